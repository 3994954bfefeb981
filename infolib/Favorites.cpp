#include "Favorites.h"

#include "TextFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <dirent.h>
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

// The whole of a regular file of at most limit bytes, named in a folder (AT_FDCWD: the current
// one) by the bytes of its name. Anything else found under the favourites (a pipe, a device, a
// socket) is never read: opening a pipe waits for a writer that never comes. The check is made on
// the opened file, so nothing can be put in the file's place in between.
bool readRegularFileAt(int folder, const QByteArray& name, qint64 limit, QByteArray* bytes)
{
    const int fd = ::openat(folder, name.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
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

bool readRegularFile(const QString& path, qint64 limit, QByteArray* bytes)
{
    return readRegularFileAt(AT_FDCWD, QFile::encodeName(path), limit, bytes);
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

// The shortcuts of an opened folder and of its sub-folders, walked by the bytes of their names:
// a name another system wrote in its own code page (GB18030 from Windows) is no UTF-8, and a
// path made from its decoded text would name no file. Names are shown UTF-8 when they are, else
// GB18030. Links are never followed. Takes the folder's descriptor over.
void readShortcutsIn(int folder, const QString& folderText, Found* found)
{
    DIR* dir = ::fdopendir(folder);
    if (!dir) {
        ::close(folder);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        struct stat st {};
        if (::fstatat(::dirfd(dir), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        const QString text = TextFiles::decode(name);
        const QString path = folderText + QLatin1Char('/') + text;
        if (S_ISDIR(st.st_mode)) {
            const int sub = ::openat(::dirfd(dir), name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub >= 0)
                readShortcutsIn(sub, path, found);
            continue;
        }
        // Shortcut files only: regular files named "*.url".
        if (!S_ISREG(st.st_mode) || !text.endsWith(QLatin1String(".url"), Qt::CaseInsensitive))
            continue;
        QByteArray bytes;
        if (!readRegularFileAt(::dirfd(dir), name, ShortcutFileLimit, &bytes)) {
            found->skipped << path;
            continue;
        }
        const QString url = shortcutUrl(TextFiles::decode(bytes));
        if (!url.isEmpty())
            found->links.append({text.chopped(4), url});
    }
    ::closedir(dir);
}

} // namespace

Found readInternetShortcuts(const QString& folder)
{
    Found found;
    const int root = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root >= 0)
        readShortcutsIn(root, QDir::cleanPath(folder), &found);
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
