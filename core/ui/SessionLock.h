#pragma once

#include <QString>

#include <functional>

class QWidget;

// The session's shared use lock of the business database, which the program never runs without
// while another program of the system has the database alone (a restore, an upgrade): it says so
// and waits for that program, or ends.
namespace SessionLock {

// What the user is told while another program has the database alone; Yes waits, No ends.
extern const QString TakenAloneText;
// The please-wait line while the program waits.
extern const QString WaitingText;

// Holds the lock, waiting as long as the user wants while another program has the database alone;
// the please-wait box of the wait is modal to the whole program.
// True once it is held, or when the lock cannot be used at all: its file cannot be opened, or its
// file system locks nothing (then no program can take it, and the session goes on without); false
// when the program is to end: the user chose it, or the program was told to end (SIGTERM, SIGHUP)
// meanwhile.
bool HoldOrWait(QWidget* parent = nullptr);

// After a task that traded the lock for the exclusive one and was refused: the trade can lose the
// shared lock when another program takes the database meanwhile. Takes it again, waiting as at the
// start; false when the program is to end.
bool Regain(QWidget* parent = nullptr);

// Runs a write the session makes of its own accord, not at the user's command just then (the
// record of a message a sending window's worker reports), once the session may write: at once
// while it holds its lock (or the lock cannot be used at all). While it is without the lock,
// another program has the database alone and may be replacing the file: the write is kept, and
// runs when HoldOrWait() or Regain() has the lock again, in the order given. Kept writes are
// dropped when the program ends without the lock.
void WhenHeld(std::function<void()> write);

} // namespace SessionLock
