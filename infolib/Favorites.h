#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Reading the browser favourites to import as web addresses. Every source is only read: a browser
// database is copied first, as the running browser may hold it locked.
namespace Favorites {

struct Link {
    QString name;
    QString url;
};

struct Found {
    QList<Link> links;
    QStringList skipped; // files that could not be read
};

// Internet-shortcut files in a folder tree: each regular file named "*.url" (any letter case) is
// read as an INI file whose section "[InternetShortcut]" (any letter case) gives the address in
// "URL=", and is named after the file without its extension (a file name in GB18030 read as
// such). A file without it adds nothing; a shortcut file too large to be one is skipped; other
// files, pipes, devices and links to elsewhere are passed over, so the walk reads nothing but
// shortcuts inside the folder.
Found readInternetShortcuts(const QString& folder);

// The bookmarks of a Firefox profile (its "places.sqlite").
bool readFirefoxPlaces(const QString& placesFile, QList<Link>* links, QString* error);
// The bookmarks of a Chromium or Chrome profile (its "Bookmarks" file).
bool readChromiumBookmarks(const QString& bookmarksFile, QList<Link>* links, QString* error);

// The bookmark files of the browsers' profiles under this home folder.
QStringList browserBookmarkFiles(const QString& homeFolder);

// Everything under the shortcut folder (when it exists) and in the browser files; false when
// there is no source at all.
bool readAll(const QString& shortcutFolder, const QStringList& browserFiles, Found* found);

} // namespace Favorites
