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
// runs when HoldOrWait() or Regain() has the lock again, in the order given. A write that meets
// another program's lock on the database (its write under way) waits for it only briefly, as the
// lists' reads do (RunBriefly), so the window answers meanwhile: it is kept too, with those after
// it, and tried again every half second until that lock is gone.
// write answers why it could not be made (empty once made); unwritten names it for the user
// ("发给 a@example.com：报价"). A write that could not be made (the database refused it, the file
// was replaced meanwhile, the data were closed for a restore) or that never can be (the program
// ends first: DropKeptWrites()) is told with its reason. They are told together, in one message,
// once no sending batch is in work (BatchBegins) or the program ends, whichever comes first, and
// one box at a time: the message waits for a prompt the user has not answered yet (the restore's
// own message), and what fails while it waits joins it; what fails while it is open is told in
// the next one, after it.
void WhenHeld(std::function<QString()> write, const QString& unwritten);

// Runs act once the session may read and write the database: at once while it holds its lock,
// else after the writes kept before it, once the lock is back. Dropped without a word when the
// program ends first (a worker waiting for its next task is stopped then anyway).
void WhenHeld(std::function<void()> act);

// The program ends: the writes kept until now can never be made. Tells the user which, with the
// other writes that could not be made, in one message, and drops them; nothing when there is none.
// While a sending batch is still in work (its worker is stopped as the program ends, and may
// report the message in hand then) the message waits for the last one to end. Called where the
// program ends without the lock (the wait ends without it; a restore or an upgrade ends the
// program) and by the sending windows once their workers have stopped at the end.
// When a signal (SIGTERM, SIGHUP) ends the program nobody may be there to answer a message box,
// which would keep it running: the list then goes to the program's log (its error output).
void DropKeptWrites();

// A sending window's batch is in work from BatchBegins() until its BatchEnds(): its worker may still
// report messages sent, whose records are then written. What could not be written is told once
// the last batch in work has ended, for every sending window in one message.
void BatchBegins();
void BatchEnds();

} // namespace SessionLock
