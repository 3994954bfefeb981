#pragma once

#include <QString>

// A lock file beside a database file that tells the programs using the database from a task that
// must have it alone. The main program and the reminder program hold it shared while they run;
// restore and upgrade take it exclusively, and fail while another program holds it. The lock is
// the operating system's (flock), so it goes with the process that held it, however that process
// ended.
class DatabaseUseLock {
public:
    enum class Mode { Shared, Exclusive };

    explicit DatabaseUseLock(const QString& databaseFile);
    ~DatabaseUseLock();
    DatabaseUseLock(const DatabaseUseLock&) = delete;
    DatabaseUseLock& operator=(const DatabaseUseLock&) = delete;

    // Takes the lock without waiting; false when another process holds it in a way that conflicts,
    // or when the lock cannot be used at all, with the reason in error(): its file cannot be made
    // or opened, or the system refuses to lock it (a file system without locks). A lock held
    // already in the other mode is traded for this one; when the trade is refused, the lock held
    // before is held again (the system may let go of it while it tries, so it is taken anew).
    bool tryLock(Mode mode);
    void unlock();
    bool isLocked() const { return m_fd >= 0; }
    Mode mode() const { return m_mode; }
    QString error() const { return m_error; }

    QString lockFile() const { return m_path; }
    static QString lockFileOf(const QString& databaseFile);

private:
    // Keeps why a refusal other than another program's lock leaves the lock unusable.
    void refused(int reason);

    QString m_path;
    QString m_error;
    int m_fd = -1;
    Mode m_mode = Mode::Shared;
};
