#include "DatabaseUseLock.h"

#include "ErrorReasons.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

DatabaseUseLock::DatabaseUseLock(const QString& databaseFile) : m_path(lockFileOf(databaseFile)) {}

DatabaseUseLock::~DatabaseUseLock()
{
    unlock();
}

QString DatabaseUseLock::lockFileOf(const QString& databaseFile)
{
    return databaseFile + QStringLiteral(".lock");
}

namespace {
// The lock taken without waiting; 0, or the reason it was not.
int takeLock(int fd, DatabaseUseLock::Mode mode)
{
    const int operation = (mode == DatabaseUseLock::Mode::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
    int result;
    do
        result = ::flock(fd, operation);
    while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
}
} // namespace

void DatabaseUseLock::refused(int reason)
{
    // Another program holding the lock is the one refusal that says something about the
    // database. Any other (a file system without locks) means nobody can take the lock there,
    // as where its file cannot be opened.
    if (reason != EWOULDBLOCK)
        m_error = QStringLiteral("无法锁定文件“%1”：%2").arg(m_path, ErrorReasons::System(reason));
}

bool DatabaseUseLock::tryLock(Mode mode)
{
    m_error.clear();
    if (m_fd >= 0) {
        if (mode == m_mode)
            return true;
        // The trade is not one step: refused, the system has already let go of the lock held.
        const int reason = takeLock(m_fd, mode);
        if (reason == 0) {
            m_mode = mode;
            return true;
        }
        refused(reason);
        if (takeLock(m_fd, m_mode) != 0)
            unlock(); // another program took it meanwhile
        return false;
    }
    // Never through a link: a dead one would have the file made wherever it points.
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        m_error = QStringLiteral("无法打开文件“%1”：%2").arg(m_path, ErrorReasons::System(errno));
        return false;
    }
    if (const int reason = takeLock(fd, mode); reason != 0) {
        ::close(fd);
        refused(reason);
        return false;
    }
    m_fd = fd;
    m_mode = mode;
    return true;
}

void DatabaseUseLock::unlock()
{
    if (m_fd >= 0) {
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
        m_fd = -1;
    }
}
