#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// Backup and restore of the local business database "Database/VARQ.mdb", whatever data source the
// main window shows. A backup is a consistent copy of the database even while the reminder
// program writes to it; a restore takes only a sound business database and replaces the local
// file in one step, and only while no other program of the system has the database open.
namespace DatabaseBackup {

// The local business database of the program folder.
QString LocalDatabaseFile();
// The tables a file must hold to be taken for a business database.
QStringList BusinessTables();

bool Backup(const QString& target, QString* error);

// The use lock (DatabaseUseLock) this program holds shared on the local business database for its
// whole session, so that another program's restore or upgrade is refused while this one has the
// data open. Taken at start, and again where a task that traded it lost it; false when another
// program has the database alone right now, or when the lock cannot be used at all: its file
// cannot be opened, or its file system locks nothing (SessionLockError() tells why; no program can
// take the lock there either).
bool HoldSessionLock();
void ReleaseSessionLock();
bool SessionLockHeld();
// True while the session is without its shared lock though the lock can be used: another program
// has the database alone (it took it when a refused trade lost the lock, or before the session
// first held it), or this one holds it alone for a restore or an upgrade. False while it is held,
// before it was first tried, and where it cannot be used at all.
bool SessionLockMissing();
// Why the lock could not be used at the last attempt; empty when it could.
QString SessionLockError();

// The local business database for this program alone while a task replaces it (a restore, an
// upgrade): the session's shared use lock traded for the exclusive one, and back when the object
// goes. Not held while another program uses the database; the session then holds its shared lock
// as before.
class ExclusiveUse {
public:
    ExclusiveUse();
    ~ExclusiveUse();
    ExclusiveUse(const ExclusiveUse&) = delete;
    ExclusiveUse& operator=(const ExclusiveUse&) = delete;

    bool isHeld() const { return m_held; }
    // Why the lock could not even be tried (its file cannot be opened, made or locked), in words
    // for the user; empty when another program holds the database.
    QString error() const { return m_error; }

private:
    bool m_held = false;
    bool m_sharedBefore = false;
    QString m_error;
};

enum class RestoreResult {
    Done,
    NotABackup, // the chosen file is not a sound business database; nothing was touched
    InUse,      // another program (the reminder program and its mail sender, another main
                // program) has the database open; nothing was touched
    NoLock,     // the use lock cannot be used (its file cannot be opened or locked), so nobody
                // can tell whether another program has the database open; nothing was touched
    Failed,     // the copy failed; the database file is as it was
    DoneNotOnDisk, // the restored file is in place, but its folder could not be written to the
                   // disk after the rename (*error tells): a power cut soon after could bring the
                   // old file back. The restore happened; the connections are closed.
};
// Checks the chosen file first, then takes the database for this program alone and replaces the
// local file. Only then, once the restored data are in place, are the business connections of
// both data modules closed; they stay closed, and the program is started again to use the
// restored data. A refusal or a failure leaves them open: the session goes on with its data.
RestoreResult Restore(const QString& chosen, QString* error);

// Closes the business connections of the business and the reference data module, for good: the
// data are being replaced under the session (a restore, an upgrade), which from then on takes its
// data for replaced (TdmeDatabase::DataReplaced) until the program is started again.
void CloseBusinessConnections();

// A backup, restore or upgrade writes its copy beside the target as a hidden file
// ".<name>.copy-XXXXXXXX" (with a "-journal" while it is written) and renames it over the target
// at the end; a program killed midway leaves them behind, each as large as the database. Removes
// such leftovers from the database folder and from the folder of a backup that did not end, but
// only those last written before `startedAt` that no other process holds open for writing (a
// copy another running program is making stays). Answers how many files went.
int RemoveLeftoverCopies(const QDateTime& startedAt);
// The same for one folder.
int RemoveLeftoverCopiesIn(const QString& folder, const QDateTime& startedAt);

} // namespace DatabaseBackup
