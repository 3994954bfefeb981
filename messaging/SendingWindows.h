#pragma once

#include <QString>

class QWidget;

// The sending window of each channel (0 e-mail, 1 short messages, 2 faxes) lives in a variable of
// its own: the first send command of the channel makes it through the window registry, later send
// commands hand their batch to the same window, and its own Cancel/Close button releases it, after
// which the next send command makes a new one. Closing it with the title bar only hides it.
//
// A sending window is a top-level widget (no parent: it outlives the composition window that
// started it) implementing ITaskQueue of the channel's task items (TaskItems.h).
namespace SendingWindows {

enum Channel { Email = 0, ShortMessage = 1, Fax = 2 };

// "TfrmRasSendEmail", "TfrmRasSendShortMessage", "TfrmRasSendFax"; empty for another channel.
QString FormClass(int channel);
// Whether the channel's sending window is part of this build.
bool IsAvailable(int channel);
// The channel's window, or nullptr.
QWidget* Current(int channel);
// The channel's window, made when there is none; nullptr when its form is not registered.
QWidget* Obtain(int channel);
// Forgets the window (its Cancel/Close): the next send command of its channel makes a new one.
void Release(QWidget* window);

} // namespace SendingWindows
