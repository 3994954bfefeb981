/*
 * Keeps at most one sending window per channel in a guarded pointer slot indexed by the channel
 * number: Obtain fills an empty slot through the window registry, Current only reads it and
 * Release empties every slot holding that window.
 */
#include "SendingWindows.h"

#include "FormNames.h"
#include "WindowRegistry.h"

#include <QPointer>
#include <QWidget>

namespace SendingWindows {

namespace {
// QPointer slots: a window destroyed elsewhere reads as null here, so the next Obtain makes a new
// one.
QPointer<QWidget> g_windows[3];

bool isChannel(int channel)
{
    return channel >= Email && channel <= Fax;
}
} // namespace

QString FormClass(int channel)
{
    switch (channel) {
    case Email:
        return FormName::RasSendEmail;
    case ShortMessage:
        return FormName::RasSendShortMessage;
    case Fax:
        return FormName::RasSendFax;
    default:
        return {};
    }
}

bool IsAvailable(int channel)
{
    return isChannel(channel) && WindowRegistry::isRegistered(FormClass(channel));
}

QWidget* Current(int channel)
{
    return isChannel(channel) ? g_windows[channel].data() : nullptr;
}

QWidget* Obtain(int channel)
{
    if (!isChannel(channel))
        return nullptr;
    if (!g_windows[channel])
        g_windows[channel] = WindowRegistry::create(FormClass(channel), nullptr);
    return g_windows[channel].data();
}

void Release(QWidget* window)
{
    for (QPointer<QWidget>& w : g_windows)
        if (w == window)
            w.clear();
}

} // namespace SendingWindows
