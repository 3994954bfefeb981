#pragma once

#include <QDateTime>
#include <QString>

// The start-up and the end of the main program, in their fixed order. main() runs Run() and then
// the message loop; tests drive the phases one by one. The object owns everything the start-up
// creates and frees it when it goes: the windows first, last the data module.
class ProgramStartup {
public:
    ProgramStartup() = default;
    ~ProgramStartup();
    ProgramStartup(const ProgramStartup&) = delete;
    ProgramStartup& operator=(const ProgramStartup&) = delete;

    // Everything up to the message loop. False when the login was not OK: the program then ends
    // without having created any other window. False too when the program was told to end
    // (SIGTERM, SIGHUP) at any moment of the start: it does not go on to its message loop.
    bool Run();

    // The first title, the session's shared use lock of the database (SessionLock::HoldOrWait:
    // while another program has the database alone the user waits or ends), then, with the lock
    // held, the removal of the copies that a backup, restore or upgrade killed midway left
    // (DatabaseBackup::RemoveLeftoverCopies) and of private folders of programs that are gone, the
    // business data module (an open failure is shown and start-up goes on), the composed title and
    // the login. False unless the login ended OK.
    bool Login();
    // The splash with its progress bar, the main window, the about box, the shared dialogs and
    // the question about the 1.x upgrade. False when the program was told to end meanwhile.
    bool Load();
    // The main window, maximised; its show hook closes the splash and starts the reminder program.
    void ShowMainWindow();

    // The splash's progress bar runs from 0 to this.
    static constexpr int LoadingMaximum = 70;

private:
    static bool Ending();

    // When this program started: leftovers older than this belong to a program that has ended.
    QDateTime m_startedAt = QDateTime::currentDateTime();
};
