#pragma once

#include <QString>

#include <functional>

// Status texts go to the first panel of the main window's status bar. The main window installs
// the sink while it exists; before that (and after) the text goes nowhere.
void ShowStatusText(const QString& text);
void SetStatusTextSink(std::function<void(const QString&)> sink);
