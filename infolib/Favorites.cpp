#include "Favorites.h"

#include "TextFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sqlite3.h>

namespace Favorites {

namespace {

bool fail(const QString& reason, QString* error)
{
    if (error)
        *error = reason;
    return false;
}

// The address of an internet-shortcut text, or empty.
QString shortcutUrl(const QString& text)
{
    bool inSection = false;
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inSection = line.compare(QLatin1String("[InternetShortcut]"), Qt::CaseInsensitive) == 0;
            continue;
        }
        if (inSection && line.startsWith(QLatin1String("URL="), Qt::CaseInsensitive))
            return line.mid(4).trimmed();
    }
    return {};
}

void collectChromium(const QJsonObject& node, QList<Link>* links)
{
    if (node.value(QLatin1String("type")).toString() == QLatin1String("url")) {
        links->append({node.value(QLatin1String("name")).toString(), node.value(QLatin1String("url")).toString()});
        return;
    }
    const QJsonArray children = node.value(QLatin1String("children")).toArray();
    for (const QJsonValue& child : children)
        collectChromium(child.toObject(), links);
}

} // namespace

Found readInternetShortcuts(const QString& folder)
{
    Found found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        if (info.isSymLink())
            continue;
        QString text;
        if (!TextFiles::readText(path, &text)) {
            found.skipped << path;
            continue;
        }
        const QString url = shortcutUrl(text);
        if (url.isEmpty())
            continue;
        QString name = info.fileName();
        if (name.endsWith(QLatin1String(".url"), Qt::CaseInsensitive))
            name.chop(4);
        found.links.append({name, url});
    }
    return found;
}

bool readFirefoxPlaces(const QString& placesFile, QList<Link>* links, QString* error)
{
    QTemporaryDir copyDir;
    const QString copy = copyDir.filePath(QStringLiteral("places.sqlite"));
    if (!copyDir.isValid() || !QFile::copy(placesFile, copy))
        return fail(QStringLiteral("无法读取文件：") + placesFile, error);
    // Recent changes may still sit in the browser's write-ahead log.
    if (QFile::exists(placesFile + QStringLiteral("-wal")))
        QFile::copy(placesFile + QStringLiteral("-wal"), copy + QStringLiteral("-wal"));
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(copy.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return fail(QStringLiteral("无法读取文件：") + placesFile, error);
    }
    sqlite3_stmt* stmt = nullptr;
    const char* sql = "SELECT b.title, p.url FROM moz_bookmarks b JOIN moz_places p ON p.id = b.fk "
                      "WHERE b.type = 1 AND (p.url LIKE 'http:%' OR p.url LIKE 'https:%' OR p.url LIKE 'ftp:%') "
                      "ORDER BY b.parent, b.position";
    bool ok = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK;
    while (ok) {
        const int step = sqlite3_step(stmt);
        if (step == SQLITE_DONE)
            break;
        if (step != SQLITE_ROW) {
            ok = false;
            break;
        }
        const auto column = [stmt](int i) {
            return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)));
        };
        const QString url = column(1);
        const QString title = column(0);
        links->append({title.isEmpty() ? url : title, url});
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return ok || fail(QStringLiteral("无法读取文件：") + placesFile, error);
}

bool readChromiumBookmarks(const QString& bookmarksFile, QList<Link>* links, QString* error)
{
    QFile file(bookmarksFile);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("无法读取文件：") + bookmarksFile, error);
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parse);
    if (parse.error != QJsonParseError::NoError || !doc.isObject())
        return fail(QStringLiteral("无法读取文件：") + bookmarksFile, error);
    const QJsonObject roots = doc.object().value(QLatin1String("roots")).toObject();
    for (const QString& root : roots.keys())
        collectChromium(roots.value(root).toObject(), links);
    return true;
}

QStringList browserBookmarkFiles(const QString& home)
{
    QStringList files;
    const struct {
        const char* folder;
        const char* file;
    } profiles[] = {
        {".mozilla/firefox", "places.sqlite"},
        {"snap/firefox/common/.mozilla/firefox", "places.sqlite"},
        {".config/chromium", "Bookmarks"},
        {".config/google-chrome", "Bookmarks"},
    };
    for (const auto& p : profiles) {
        const QDir root(QDir(home).filePath(QLatin1String(p.folder)));
        const QStringList dirs = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString& dir : dirs) {
            const QString file = root.filePath(dir + QLatin1Char('/') + QLatin1String(p.file));
            if (QFileInfo(file).isFile())
                files << file;
        }
    }
    return files;
}

bool readAll(const QString& shortcutFolder, const QStringList& browserFiles, Found* found)
{
    const bool folder = !shortcutFolder.isEmpty() && QFileInfo(shortcutFolder).isDir();
    if (!folder && browserFiles.isEmpty())
        return false;
    if (folder)
        *found = readInternetShortcuts(shortcutFolder);
    for (const QString& file : browserFiles) {
        const bool firefox = file.endsWith(QLatin1String(".sqlite"));
        const bool ok = firefox ? readFirefoxPlaces(file, &found->links, nullptr)
                                : readChromiumBookmarks(file, &found->links, nullptr);
        if (!ok)
            found->skipped << file;
    }
    return true;
}

} // namespace Favorites
