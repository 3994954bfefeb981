#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// A mail-server peer on loopback (tests/support/smtp_peer.py run by Debian's own Python, which has
// aiosmtpd): a real aiosmtpd server, one that refuses EHLO, a 554 greeting, a silent server, or a
// closed port. It records the connections and commands it saw.
class SmtpPeer {
public:
    explicit SmtpPeer(const QString& mode);
    ~SmtpPeer();

    bool isRunning() const { return m_port != 0; }
    quint16 port() const { return m_port; }
    QString error() const { return m_error; }
    // Lines seen so far ("CONNECT", "EHLO name", "HELO name", "AUTH ...", "QUIT").
    QStringList seen();

private:
    QProcess m_process;
    quint16 m_port = 0;
    QString m_error;
    QStringList m_lines;
};
