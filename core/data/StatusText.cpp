/*
 * Keeps two process-wide callbacks in function-local statics. One is a sink that receives status
 * texts; the other is a front-window test that filters per-window texts before they reach the
 * sink. When the sink is unset the text is dropped, and when the test is unset every window
 * passes.
 */
#include "StatusText.h"

namespace {
std::function<void(const QString&)>& sink()
{
    static std::function<void(const QString&)> s;
    return s;
}

std::function<bool(const QObject*)>& front()
{
    static std::function<bool(const QObject*)> f;
    return f;
}
} // namespace

void ShowStatusText(const QString& text)
{
    if (sink())
        sink()(text);
}

void SetStatusTextSink(std::function<void(const QString&)> s)
{
    sink() = std::move(s);
}

void ShowWindowStatusText(const QObject* window, const QString& text)
{
    if (front() && !front()(window))
        return;
    ShowStatusText(text);
}

void SetStatusTextFront(std::function<bool(const QObject*)> inFront)
{
    front() = std::move(inFront);
}
