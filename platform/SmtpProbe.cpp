/*
 * Checks that a host answers as an SMTP server: plain TCP, the 220 greeting, EHLO with a fallback
 * to HELO, then QUIT, with the first step that fails named in Result.detail. The private Session
 * wraps one QTcpSocket. connect() comes first, then command() pairs send() with readReply(), which
 * keeps the last reply's lines so probe() can scan the EHLO capabilities for STARTTLS. Each
 * failing step overwrites Session's error text, so probe() reads it right after the call that
 * returned false or 0.
 */
#include "SmtpProbe.h"

#include <QDeadlineTimer>
#include <QHostInfo>
#include <QTcpSocket>

namespace SmtpProbe {

// Keeps only the letters, digits, '-' and '.' of the host name read as Latin-1. A name such as "my
// host_1" becomes "myhost1", and a name with nothing left becomes "localhost".
QByteArray heloName()
{
    QByteArray name = QHostInfo::localHostName().toLatin1();
    QByteArray clean;
    for (char c : name)
        if (QChar::isLetterOrNumber(uchar(c)) || c == '-' || c == '.')
            clean += c;
    return clean.isEmpty() ? QByteArrayLiteral("localhost") : clean;
}

namespace {

class Session {
public:
    // One time-out serves the connect, every write, and any readReply() called without its own.
    Session(int timeoutMs) : m_timeoutMs(timeoutMs) {}

    bool connect(const QString& host, quint16 port)
    {
        m_socket.connectToHost(host, port);
        if (m_socket.waitForConnected(m_timeoutMs))
            return true;
        m_error = m_socket.errorString();
        return false;
    }

    // Reads one reply, all of its lines ("250-..." continues, "250 ..." ends); answers its code,
    // or 0 when the connection fails or the server does not answer in time.
    int readReply(int timeoutMs = -1)
    {
        // The deadline covers the whole reply, not each line, so a server that sends one line
        // every few seconds still ends at the deadline.
        QDeadlineTimer deadline(timeoutMs < 0 ? m_timeoutMs : timeoutMs);
        m_lines.clear();
        for (;;) {
            while (m_socket.canReadLine()) {
                const QByteArray line = m_socket.readLine().trimmed();
                m_lines << line;
                // A line too short to hold a three-digit code ends the reply as malformed.
                if (line.size() < 3) {
                    m_error = QStringLiteral("malformed reply");
                    return 0;
                }
                bool ok = false;
                const int code = line.left(3).toInt(&ok);
                if (!ok) {
                    m_error = QStringLiteral("malformed reply");
                    return 0;
                }
                // A fourth character other than a blank (such as '-') means more lines follow:
                // "250-SIZE" loops and "250 OK" returns 250. Because the line was trimmed, a bare
                // "250 " arrives here as "250" and ends the reply too.
                if (line.size() == 3 || line.at(3) == ' ')
                    return code;
            }
            // A server that streams a reply without end is no mail server.
            if (m_socket.bytesAvailable() > 64 * 1024) {
                m_error = QStringLiteral("reply too long");
                return 0;
            }
            // Checked only after every complete buffered line has been used, so a reply that
            // arrived whole just before the socket closed is still returned.
            if (deadline.hasExpired() || m_socket.state() != QAbstractSocket::ConnectedState) {
                m_error = deadline.hasExpired() ? QStringLiteral("no reply in time") : m_socket.errorString();
                return 0;
            }
            // The wait lasts at least 1 ms. A wait that returns nothing fails only when the socket
            // has also dropped and no line is left to read; otherwise the loop checks the deadline
            // again.
            if (!m_socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))
                && m_socket.state() != QAbstractSocket::ConnectedState && !m_socket.canReadLine()) {
                m_error = m_socket.errorString();
                return 0;
            }
        }
    }

    bool send(const QByteArray& command)
    {
        // SMTP ends every command with CR LF.
        m_socket.write(command + "\r\n");
        if (m_socket.waitForBytesWritten(m_timeoutMs))
            return true;
        m_error = m_socket.errorString();
        return false;
    }

    int command(const QByteArray& command)
    {
        return send(command) ? readReply() : 0;
    }

    void close()
    {
        // Drops the connection at once, without waiting for pending writes.
        m_socket.abort();
    }

    QString error() const { return m_error; }
    // The lines of the last reply.
    const QList<QByteArray>& lines() const { return m_lines; }

private:
    QList<QByteArray> m_lines;
    QTcpSocket m_socket;
    int m_timeoutMs;
    QString m_error;
};

} // namespace

Result probe(const QString& host, quint16 port, int timeoutMs, bool requireStartTls)
{
    Result result;
    // A blank host or port 0 is refused without any connection attempt.
    if (host.trimmed().isEmpty() || port == 0) {
        result.detail = QStringLiteral("no server given");
        return result;
    }
    Session session(timeoutMs);
    if (!session.connect(host.trimmed(), port)) {
        result.detail = session.error();
        return result;
    }
    const int greeting = session.readReply();
    if (greeting != 220) {
        // A greeting of 0 means readReply() failed, so its error text explains why; any other code
        // is reported as its number.
        result.detail = greeting ? QStringLiteral("greeting %1").arg(greeting) : session.error();
        session.close();
        return result;
    }
    const QByteArray name = heloName();
    // EHLO capability lines look like "250-STARTTLS". mid(4) skips the code and its separator, and
    // the comparison ignores case.
    int hello = session.command("EHLO " + name);
    bool offersStartTls = false;
    for (const QByteArray& line : session.lines())
        if (line.mid(4).trimmed().toUpper() == "STARTTLS")
            offersStartTls = true;
    // HELO is tried only when the server answered EHLO with another code. A 0 (no answer, or the
    // connection lost) goes straight to the failure below.
    if (hello != 250 && hello != 0)
        hello = session.command("HELO " + name);
    if (hello != 250) {
        result.detail = hello ? QStringLiteral("HELO refused with %1").arg(hello) : session.error();
        session.close();
        return result;
    }
    if (requireStartTls && !offersStartTls) {
        // A login would have to go in clear to this server, which the sending refuses.
        result.detail = QStringLiteral("STARTTLS not offered");
        result.startTlsMissing = true;
        // QUIT is sent as a courtesy, and no reply is awaited before the socket is aborted.
        session.send("QUIT");
        session.close();
        return result;
    }
    // The server has shown itself; a QUIT it answers badly or late does not change that, so its
    // answer is not waited for long.
    if (session.send("QUIT"))
        session.readReply(qMin(timeoutMs, 2000));
    session.close();
    result.ok = true;
    return result;
}

} // namespace SmtpProbe
