/*
 * Queues reminder sounds and plays them one at a time. play() counts a request, and when no player
 * is running, startNext() consumes requests until one starts a process. finished() frees that
 * process, beeps unless it exited with code 0, and continues with the next request. A single-shot
 * timer kills a player that runs longer than PlayerTimeoutMs.
 */
#include "ReminderSound.h"

#include "AppPaths.h"
#include "SettingsStore.h"

#include <QApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

namespace ReminderSound {

QString soundFile()
{
    return AppPaths::programFile(QStringLiteral("Template/Remind.wav"));
}

QString playerCommand()
{
    // QProcess::splitCommand later splits this text into a program and its arguments; no shell
    // runs it.
    return SettingsStore::value(QStringLiteral("Programs/SoundPlayer"), QStringLiteral("aplay -q"));
}

Player::Player(QObject* parent) : QObject(parent), m_timeout(new QTimer(this))
{
    m_timeout->setSingleShot(true);
    m_timeout->setInterval(PlayerTimeoutMs);
    // A player that hangs must not hold back the sounds for good.
    connect(m_timeout, &QTimer::timeout, this, [this] {
        if (m_process)
            m_process->kill();
    });
}

Player::~Player()
{
    if (m_process) {
        // It is disconnected first, so killing it cannot call finished() on an object being
        // destroyed.
        m_process->disconnect(this);
        m_process->kill();
        m_process->waitForFinished(1000);
    }
}

void Player::play()
{
    ++m_waiting;
    if (!m_process)
        startNext();
}

void Player::startNext()
{
    // Each request that cannot play gets a beep and the loop moves on: three waiting requests
    // without a sound file give three beeps.
    while (m_waiting > 0 && !m_process) {
        --m_waiting;
        const QString file = soundFile();
        QStringList parts = QProcess::splitCommand(playerCommand());
        if (!QFileInfo(file).isFile() || parts.isEmpty()) {
            QApplication::beep();
            continue;
        }
        m_process = new QProcess(this);
        m_process->setProgram(parts.takeFirst());
        // The file goes last, so "aplay -q" becomes program "aplay" with arguments "-q" and the
        // file.
        m_process->setArguments(parts << file);
        m_process->setStandardInputFile(QProcess::nullDevice());
        // Nobody reads the player's output: a pipe left unread would stall it once full.
        m_process->setProcessChannelMode(QProcess::ForwardedChannels);
        connect(m_process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
            finished(status == QProcess::NormalExit && code == 0);
        });
        connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
            // Only a failed start is handled here, because QProcess emits no finished signal in
            // that case.
            if (error == QProcess::FailedToStart)
                finished(false);
        });
        m_timeout->start();
        m_process->start();
    }
}

void Player::finished(bool played)
{
    m_timeout->stop();
    if (m_process) {
        m_process->disconnect(this);
        // deleteLater is used because this runs inside a signal of the process itself.
        m_process->deleteLater();
        m_process = nullptr;
    }
    if (!played)
        QApplication::beep();
    startNext();
}

} // namespace ReminderSound
