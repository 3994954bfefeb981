#pragma once

#include "DbConnection.h"

#include <QProcess>
#include <QString>

// What another program does to the database file a test's session has open.
namespace DatabaseElsewhere {

// Holds the database in an exclusive transaction (BEGIN EXCLUSIVE) through a connection of its
// own for as long as it lives, or until release(): no other connection reads or writes meanwhile,
// each waits its busy time-out and fails.
class ExclusiveHold {
public:
    explicit ExclusiveHold(const QString& databaseFile);
    ~ExclusiveHold();
    ExclusiveHold(const ExclusiveHold&) = delete;
    ExclusiveHold& operator=(const ExclusiveHold&) = delete;

    bool isHeld() const { return m_held; }
    bool release();

private:
    DbConnection m_other;
    bool m_held = false;
};

// Puts a copy of the database in its place, as a restore does (the copy renamed over the file):
// connections open on the old file go on reading what was replaced. False when it could not.
bool ReplaceFile(const QString& databaseFile);

// Another program of the system restoring a backup over the database of the program folder
// (VARQ_HOME), as its 数据恢复 does: a process of its own that takes the database alone (the use
// lock held exclusively) as it starts, and runs the program's own restore when told to. A session
// that still holds its shared lock keeps it from starting (waitUntilAlone() answers false).
class RestoreElsewhere {
public:
    explicit RestoreElsewhere(const QString& backup);
    ~RestoreElsewhere();
    RestoreElsewhere(const RestoreElsewhere&) = delete;
    RestoreElsewhere& operator=(const RestoreElsewhere&) = delete;

    // True once the other program has the database alone.
    bool waitUntilAlone();
    // Restores the backup and ends; true once the backup is in place and the program has ended,
    // letting the database go.
    bool restore();
    // What the other program said, for a failure's message.
    QString output() const { return m_output; }

private:
    bool readLine(QString* line);
    QProcess m_process;
    QString m_output;
};

} // namespace DatabaseElsewhere
