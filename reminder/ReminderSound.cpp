#include "ReminderSound.h"

#include "AppPaths.h"
#include "ProcessStarter.h"
#include "SettingsStore.h"

#include <QApplication>
#include <QFileInfo>

namespace ReminderSound {

namespace {
// A player that hangs must not freeze the reminders for good; no reminder sound lasts this long.
constexpr int PlayerTimeoutMs = 60000;
} // namespace

QString soundFile()
{
    return AppPaths::programFile(QStringLiteral("Template/Remind.wav"));
}

QString playerCommand()
{
    return SettingsStore::value(QStringLiteral("Programs/SoundPlayer"), QStringLiteral("aplay -q"));
}

void play()
{
    const QString file = soundFile();
    if (!QFileInfo(file).isFile()) {
        QApplication::beep();
        return;
    }
    if (!ProcessStarter::runCommandAndWait(playerCommand(), {file}, PlayerTimeoutMs))
        QApplication::beep();
}

} // namespace ReminderSound
