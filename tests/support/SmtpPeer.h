#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// A mail-server peer on loopback (tests/support/smtp_peer.py run by Debian's own Python, which has
// aiosmtpd): a real aiosmtpd server, one that refuses EHLO, a 554 greeting, a silent server, a
// closed port, or a mailbox that logs in with LOGIN and stores what it receives. It records the
// connections and commands it saw.
class SmtpPeer {
public:
    // options are the script's own ("--folder", path, "--user", name, ...).
    explicit SmtpPeer(const QString& mode, const QStringList& options = {});
    ~SmtpPeer();

    bool isRunning() const { return m_port != 0; }
    quint16 port() const { return m_port; }
    QString error() const { return m_error; }
    // Lines seen so far ("CONNECT", "EHLO name", "HELO name", "AUTH ...", "QUIT").
    QStringList seen();
    // Waits up to timeoutMs for a line that starts with prefix.
    bool waitForLine(const QString& prefix, int timeoutMs);

private:
    QProcess m_process;
    quint16 m_port = 0;
    QString m_error;
    QStringList m_lines;
};
