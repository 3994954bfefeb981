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

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Favorites {

namespace {

bool fail(const QString& reason, QString* error)
{
    if (error)
        *error = reason;
    return false;
}

// A shortcut file is a few lines and a browser's bookmark file a few megabytes: the limits leave
// room to spare and keep a huge file from filling memory.
constexpr qint64 ShortcutFileLimit = 64 * 1024;
constexpr qint64 BookmarkFileLimit = 64 * 1024 * 1024;

// The whole of a regular file of at most limit bytes. Anything else found under the favourites
// (a pipe, a device, a socket) is never read: opening a pipe waits for a writer that never comes.
// The check is made on the opened file, so nothing can be put in the file's place in between.
bool readRegularFile(const QString& path, qint64 limit, QByteArray* bytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    QFile file;
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= limit;
    if (!regular || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    *bytes = file.read(limit + 1);
    return bytes->size() <= limit && file.error() == QFileDevice::NoError;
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
        // Shortcut files only: regular files named "*.url", never a link out of the folder.
        if (info.isSymLink() || !info.isFile() || !info.fileName().endsWith(QLatin1String(".url"), Qt::CaseInsensitive))
            continue;
        QByteArray bytes;
        if (!readRegularFile(path, ShortcutFileLimit, &bytes)) {
            found.skipped << path;
            continue;
        }
        const QString url = shortcutUrl(TextFiles::decode(bytes));
        if (url.isEmpty())
            continue;
        found.links.append({info.fileName().chopped(4), url});
    }
    return found;
}

bool readFirefoxPlaces(const QString& placesFile, QList<Link>* links, QString* error)
{
    QTemporaryDir copyDir;
    const QString copy = copyDir.filePath(QStringLiteral("places.sqlite"));
    if (!copyDir.isValid() || !QFileInfo(placesFile).isFile() || !QFile::copy(placesFile, copy))
        return fail(QStringLiteral("无法读取文件：") + placesFile, error);
    // Recent changes may still sit in the browser's write-ahead log.
    if (QFileInfo(placesFile + QStringLiteral("-wal")).isFile())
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
    QByteArray bytes;
    if (!readRegularFile(bookmarksFile, BookmarkFileLimit, &bytes))
        return fail(QStringLiteral("无法读取文件：") + bookmarksFile, error);
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parse);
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
