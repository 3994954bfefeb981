#include "DatabaseUseLock.h"

#include <QFile>

#include <cerrno>
#include <cstring>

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

bool DatabaseUseLock::tryLock(Mode mode)
{
    unlock();
    m_error.clear();
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        m_error = QStringLiteral("无法打开文件“%1”：%2").arg(m_path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    if (::flock(fd, (mode == Mode::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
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
