#pragma once

#include <QProcess>
#include <QString>

// The outside mail sender "Quillet", which sends the mails of the actions queued in EmailAction.
// It is taken from the program folder only, never looked up in the current folder or on the
// search path, so the folder the reminder was started in can never decide what runs.
//
// Its process id is recorded in the user's private runtime folder. A reminder program that ended
// without stopping it (killed, crashed) leaves it running; the next one finds it by that record,
// checks that the process is still this program, and takes it over instead of starting a second
// sender on the same queue.
class MailSender {
public:
    MailSender() = default;
    ~MailSender();
    MailSender(const MailSender&) = delete;
    MailSender& operator=(const MailSender&) = delete;

    static QString programFile();
    // The record of the running sender's process id; empty without a private runtime folder.
    static QString pidFile();

    // Starts it without arguments, or takes over the one a former reminder program started;
    // false when it is missing or cannot be started.
    bool start();
    // Ends it; nothing happens when it never started or has ended already.
    void stop();
    bool isRunning() const;
    qint64 processId() const;

private:
    QProcess m_process;
    qint64 m_adopted = 0; // the sender a former reminder program started, taken over
};
