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

enum class RestoreResult {
    Done,
    NotABackup, // the chosen file is not a sound business database; nothing was touched
    InUse,      // the reminder program (and with it the mail sender) has the database open
    Failed,     // the copy failed; the database file is as it was
};
// Checks the chosen file first; then closes the business connections of both data modules and
// replaces the local file. The connections stay closed afterwards, whatever the result: the
// program is started again to use the restored data.
RestoreResult Restore(const QString& chosen, QString* error);

// Closes the business connections of the business and the reference data module.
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
