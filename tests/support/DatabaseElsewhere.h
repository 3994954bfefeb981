#pragma once

#include "DbConnection.h"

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

} // namespace DatabaseElsewhere
