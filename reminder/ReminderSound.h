#pragma once

#include <QString>

// The reminder's sound: "Template/Remind.wav" of the program folder, played to its end before the
// reminder window shows. The player is the command setting Programs/SoundPlayer ("aplay -q" unless
// set), started without a shell with the file as its last argument. A missing file, or a player
// that cannot play it, gives the default beep instead.
namespace ReminderSound {

QString soundFile();
QString playerCommand();
void play();

} // namespace ReminderSound
