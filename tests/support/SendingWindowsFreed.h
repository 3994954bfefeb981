#pragma once

#include "SendingWindows.h"

#include <QWidget>

// Frees the sending windows a test made, of every channel: each waits for its worker to stop, and
// ends its batch, so that no window, worker or batch in work is left to the next test.
inline void FreeSendingWindows()
{
    for (int channel = 0; channel < 3; ++channel) {
        QWidget* window = SendingWindows::Current(channel);
        SendingWindows::Release(window);
        delete window;
    }
}
