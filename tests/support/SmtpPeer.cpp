#include "SmtpPeer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

SmtpPeer::SmtpPeer(const QString& mode, const QStringList& options)
{
    m_process.setProgram(QStringLiteral("/usr/bin/python3"));
    m_process.setArguments(QStringList{QStringLiteral(KELVRAY_SOURCE_DIR "/tests/support/smtp_peer.py"), mode} + options);
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start();
    if (!m_process.waitForStarted(5000)) {
        m_error = m_process.errorString();
        return;
    }
    QDeadlineTimer deadline(10000);
    while (!m_process.canReadLine() && !deadline.hasExpired() && m_process.state() == QProcess::Running)
        m_process.waitForReadyRead(int(deadline.remainingTime()));
    const QByteArray first = m_process.readLine().trimmed();
    if (!first.startsWith("PORT ")) {
        m_error = QStringLiteral("peer did not start: ") + QString::fromUtf8(m_process.readAllStandardError());
        return;
    }
    m_port = quint16(first.mid(5).toUInt());
}

SmtpPeer::~SmtpPeer()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QStringList SmtpPeer::seen()
{
    // Give the peer a moment to write what it saw last.
    m_process.waitForReadyRead(300);
    while (m_process.canReadLine())
        m_lines << QString::fromUtf8(m_process.readLine().trimmed());
    return m_lines;
}

bool SmtpPeer::waitForLine(const QString& prefix, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        while (m_process.canReadLine())
            m_lines << QString::fromUtf8(m_process.readLine().trimmed());
        for (const QString& line : std::as_const(m_lines))
            if (line.startsWith(prefix))
                return true;
        if (deadline.hasExpired() || m_process.state() != QProcess::Running)
            return false;
        // The event loop keeps turning meanwhile: the sender's callbacks run on this thread.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        m_process.waitForReadyRead(20);
    }
}
