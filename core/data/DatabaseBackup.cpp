#include "DatabaseBackup.h"

#include "AppPaths.h"
#include "DataModuleResourceData.h"
#include "DatabaseFiles.h"
#include "DatabaseUseLock.h"
#include "SettingsStore.h"
#include "dmeDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <fcntl.h>
#include <unistd.h>

namespace DatabaseBackup {

namespace {

// The folder of a backup being written, kept until it has ended: a backup killed midway leaves
// its copy there, outside the folders the program knows.
const QString BackupFolderKey = QStringLiteral("Backup/CopyFolder");

// The names DatabaseFiles::CopyDatabase gives its copy and the copy's journal.
const QRegularExpression LeftoverName(QStringLiteral("^\\..+\\.copy-[0-9a-f]{8}(-journal)?$"));

// True when another process holds a lock on the file, as SQLite does while it writes a database
// or reads it (the copy is written, then read back for its check).
bool lockedByAnotherProcess(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock probe = {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = 0;
    probe.l_len = 0; // the whole file, SQLite's lock bytes included
    const bool locked = ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    ::close(fd);
    return locked;
}

// The session's use lock, on the database of the program folder in use (tests change folders).
std::unique_ptr<DatabaseUseLock>& sessionLockSlot()
{
    static std::unique_ptr<DatabaseUseLock> lock;
    return lock;
}

DatabaseUseLock& sessionLock()
{
    std::unique_ptr<DatabaseUseLock>& lock = sessionLockSlot();
    const QString file = LocalDatabaseFile();
    if (!lock || lock->lockFile() != DatabaseUseLock::lockFileOf(file))
        lock = std::make_unique<DatabaseUseLock>(file);
    return *lock;
}

} // namespace

bool HoldSessionLock()
{
    return sessionLock().tryLock(DatabaseUseLock::Mode::Shared);
}

void ReleaseSessionLock()
{
    sessionLockSlot().reset();
}

bool SessionLockHeld()
{
    const std::unique_ptr<DatabaseUseLock>& lock = sessionLockSlot();
    return lock && lock->isLocked() && lock->mode() == DatabaseUseLock::Mode::Shared;
}

bool SessionLockMissing()
{
    const std::unique_ptr<DatabaseUseLock>& lock = sessionLockSlot();
    return lock && !SessionLockHeld() && lock->error().isEmpty();
}

QString SessionLockError()
{
    return sessionLock().error();
}

ExclusiveUse::ExclusiveUse()
{
    DatabaseUseLock& lock = sessionLock();
    m_sharedBefore = lock.isLocked();
    m_held = lock.tryLock(DatabaseUseLock::Mode::Exclusive);
    if (!lock.error().isEmpty())
        m_error = QStringLiteral("数据库的使用锁文件不能使用，无法确定是否有其他程序正在使用数据库：") + lock.error();
}

ExclusiveUse::~ExclusiveUse()
{
    if (!m_held)
        return;
    DatabaseUseLock& lock = sessionLock();
    if (m_sharedBefore)
        lock.tryLock(DatabaseUseLock::Mode::Shared);
    else
        lock.unlock();
}

QString LocalDatabaseFile()
{
    const QString found = AppPaths::resolveDatabaseFile(QStringLiteral("VARQ.mdb"));
    return found.isEmpty() ? AppPaths::databaseFolder() + QStringLiteral("/VARQ.mdb") : found;
}

QStringList BusinessTables()
{
    return {QStringLiteral("Customer"), QStringLiteral("CorrMan"), QStringLiteral("Project"), QStringLiteral("Contract"),
            QStringLiteral("Action_1"), QStringLiteral("ActionMethod"), QStringLiteral("SystemPassword")};
}

bool Backup(const QString& target, QString* error)
{
    // A copy renamed over the database itself would leave every open connection on the old file.
    const QString local = LocalDatabaseFile();
    const QString existing = QFileInfo(target).canonicalFilePath();
    if (!existing.isEmpty() && existing == QFileInfo(local).canonicalFilePath()) {
        *error = QStringLiteral("不能备份到数据库文件本身。");
        return false;
    }
    const QString folder = QFileInfo(target).absolutePath();
    SettingsStore::setValue(BackupFolderKey, folder);
    const bool done = DatabaseFiles::CopyDatabase(local, target, error);
    SettingsStore::setValue(BackupFolderKey, QString());
    return done;
}

void CloseBusinessConnections()
{
    if (dmeDatabase)
        dmeDatabase->CloseForReplacement();
    if (DataModuleResourceData) {
        // Pointing it at the same file again closes it and lets its data sets go.
        TLazyConnection& main = DataModuleResourceData->ADOConnection_Main;
        main.setConnectionString(main.connectionString());
    }
}

RestoreResult Restore(const QString& chosen, QString* error)
{
    if (!DatabaseFiles::IsSoundDatabase(chosen, BusinessTables(), error))
        return RestoreResult::NotABackup;
    const ExclusiveUse use;
    if (!use.isHeld()) {
        *error = use.error();
        return error->isEmpty() ? RestoreResult::InUse : RestoreResult::NoLock;
    }
    // The connections stay open on the file they have while the copy is made; a copy that fails
    // leaves them working on the data as they were.
    bool renamed = false;
    const bool copied = DatabaseFiles::CopyDatabase(chosen, LocalDatabaseFile(), error, &renamed);
    if (!renamed)
        return RestoreResult::Failed;
    if (copied)
        error->clear();
    // Once renamed, the restored file is the one in place whatever else failed: the connections
    // hold the old file, which is gone.
    CloseBusinessConnections();
    return copied ? RestoreResult::Done : RestoreResult::DoneNotOnDisk;
}

int RemoveLeftoverCopiesIn(const QString& folder, const QDateTime& startedAt)
{
    int removed = 0;
    const QDir dir(folder);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : names) {
        if (!LeftoverName.match(name).hasMatch())
            continue;
        const QString path = dir.filePath(name);
        const QFileInfo info(path);
        if (info.isSymLink() || !info.isFile() || info.lastModified() >= startedAt)
            continue;
        // A journal belongs to its copy: while somebody writes the copy, both stay.
        const QString copy = name.endsWith(QLatin1String("-journal")) ? path.chopped(8) : path;
        if (lockedByAnotherProcess(copy) || (copy != path && lockedByAnotherProcess(path)))
            continue;
        if (QFile::remove(path))
            ++removed;
    }
    return removed;
}

int RemoveLeftoverCopies(const QDateTime& startedAt)
{
    int removed = RemoveLeftoverCopiesIn(AppPaths::databaseFolder(), startedAt);
    const QString backupFolder = SettingsStore::value(BackupFolderKey);
    if (!backupFolder.isEmpty()) {
        removed += RemoveLeftoverCopiesIn(backupFolder, startedAt);
        SettingsStore::setValue(BackupFolderKey, QString());
    }
    return removed;
}

} // namespace DatabaseBackup
