#pragma once

#include <QString>

// A lock file beside a database file that tells the programs using the database from a task that
// must have it alone. The reminder program holds it shared while it runs; restore and upgrade take
// it exclusively, and fail while anybody holds it. The lock is the operating system's (flock), so
// it goes with the process that held it, however that process ended.
class DatabaseUseLock {
public:
    enum class Mode { Shared, Exclusive };

    explicit DatabaseUseLock(const QString& databaseFile);
    ~DatabaseUseLock();
    DatabaseUseLock(const DatabaseUseLock&) = delete;
    DatabaseUseLock& operator=(const DatabaseUseLock&) = delete;

    // Takes the lock without waiting; false when another process holds it in a way that conflicts
    // (or the lock file cannot be made, with the reason in error()).
    bool tryLock(Mode mode);
    void unlock();
    bool isLocked() const { return m_fd >= 0; }
    QString error() const { return m_error; }

    static QString lockFileOf(const QString& databaseFile);

private:
    QString m_path;
    QString m_error;
    int m_fd = -1;
};
