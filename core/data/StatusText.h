#pragma once

#include <QString>

#include <functional>

class QObject;

// Status texts go to the first panel of the main window's status bar. The main window installs
// the sink while it exists; before that (and after) the text goes nowhere.
void ShowStatusText(const QString& text);
void SetStatusTextSink(std::function<void(const QString&)> sink);

// A text about a window's own state (the count of its list's selection): it belongs to the
// status bar only while that window is the one in front, so a window behind (a list that finishes
// its reading later) leaves the front window's text alone.
void ShowWindowStatusText(const QObject* window, const QString& text);
// Tells whether a window is the one in front; the main window installs it with the sink. Without
// one every window counts as in front.
void SetStatusTextFront(std::function<bool(const QObject* window)> inFront);
