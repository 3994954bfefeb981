#include "PrivateFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace PrivateFolders {

namespace {

QString namePrefix(const QString& kind)
{
    return QStringLiteral("kelvray-") + kind + QLatin1Char('-');
}

// Whether the process may still run: only a process that the system does not know is gone (one of
// another user answers EPERM and counts as running).
bool processGone(qint64 pid)
{
    return pid > 0 && ::kill(pid_t(pid), 0) == -1 && errno == ESRCH;
}

// The folder itself (not a link to one), owned by this user, written by nobody else.
bool isPrivateFolder(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

QString privateCacheFolder()
{
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cache.isEmpty() || !QDir::isAbsolutePath(cache))
        cache = QDir::homePath() + QStringLiteral("/.cache");
    QDir().mkpath(cache);
    const QString folder = cache + QStringLiteral("/Kelvray-runtime");
    const QByteArray name = QFile::encodeName(folder);
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    // A folder of our own left open by an older version is closed; one of anybody else is refused.
    struct stat st {};
    if (::lstat(name.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid()
        && (st.st_mode & 077) != 0)
        ::chmod(name.constData(), 0700);
    return isPrivateFolder(folder) ? folder : QString();
}

// Opens a folder inside `parent` without following a link, and only when it is this user's own.
int openOwnFolder(int parent, const char* name)
{
    const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Removes what the open folder holds, relative to it: a link is removed as a link, a folder only
// when it is this user's own. True when it is empty afterwards.
bool removeContents(int folder)
{
    const int listed = ::dup(folder);
    if (listed < 0)
        return false;
    DIR* dir = ::fdopendir(listed);
    if (!dir) {
        ::close(listed);
        return false;
    }
    bool empty = true;
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (qstrcmp(name, ".") == 0 || qstrcmp(name, "..") == 0)
            continue;
        // Whatever the listing said, unlinkat without AT_REMOVEDIR never removes a folder, and a
        // folder is opened without following a link before anything in it goes.
        if (::unlinkat(folder, name, 0) == 0)
            continue;
        const int sub = openOwnFolder(folder, name);
        if (sub < 0) {
            empty = false;
            continue;
        }
        const bool subEmpty = removeContents(sub);
        ::close(sub);
        if (!subEmpty || ::unlinkat(folder, name, AT_REMOVEDIR) != 0)
            empty = false;
    }
    ::closedir(dir);
    return empty;
}

} // namespace

QString runtimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && isPrivateFolder(runtime))
        return QDir::cleanPath(runtime);
    return privateCacheFolder();
}

std::unique_ptr<QTemporaryDir> create(const QString& kind)
{
    const QString runtime = runtimeFolder();
    const QDir folder = runtime.isEmpty() ? QDir::temp() : QDir(runtime);
    return std::make_unique<QTemporaryDir>(folder.filePath(
        namePrefix(kind) + QString::number(QCoreApplication::applicationPid()) + QStringLiteral("-XXXXXX")));
}

void RemoveLeftoversIn(const QString& path)
{
    static const QRegularExpression name(QStringLiteral("^kelvray-(?:%1|%2)-([0-9]{1,9})-[^-/]+$").arg(Fax, DialUp));
    const int folder = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return;
    const QStringList entries = QDir(path).entryList({namePrefix(Fax) + QLatin1Char('*'), namePrefix(DialUp) + QLatin1Char('*')},
                                                     QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        const QRegularExpressionMatch m = name.match(entry);
        if (!m.hasMatch() || !processGone(m.captured(1).toLongLong()))
            continue;
        const QByteArray encoded = QFile::encodeName(entry);
        const int leftover = openOwnFolder(folder, encoded.constData());
        if (leftover < 0)
            continue;
        const bool empty = removeContents(leftover);
        ::close(leftover);
        // A link swapped in for the folder meanwhile is no folder: AT_REMOVEDIR leaves it.
        if (empty)
            ::unlinkat(folder, encoded.constData(), AT_REMOVEDIR);
    }
    ::close(folder);
}

void RemoveLeftovers()
{
    const QString runtime = runtimeFolder();
    if (!runtime.isEmpty())
        RemoveLeftoversIn(runtime);
    const QString temp = QDir::tempPath();
    if (QDir(temp) != QDir(runtime))
        RemoveLeftoversIn(temp);
}

} // namespace PrivateFolders
