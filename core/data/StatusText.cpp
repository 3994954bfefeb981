#include "StatusText.h"

namespace {
std::function<void(const QString&)>& sink()
{
    static std::function<void(const QString&)> s;
    return s;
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
