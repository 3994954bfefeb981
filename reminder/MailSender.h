#pragma once

#include <QProcess>
#include <QString>

// The outside mail sender "Quillet", which sends the mails of the actions queued in EmailAction.
// It is taken from the program folder only, never looked up in the current folder or on the
// search path, so the folder the reminder was started in can never decide what runs.
class MailSender {
public:
    MailSender() = default;
    ~MailSender();
    MailSender(const MailSender&) = delete;
    MailSender& operator=(const MailSender&) = delete;

    static QString programFile();

    // Starts it without arguments; false when it is missing or cannot be started.
    bool start();
    // Ends it; nothing happens when it never started or has ended already.
    void stop();
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    qint64 processId() const { return m_process.processId(); }

private:
    QProcess m_process;
};
