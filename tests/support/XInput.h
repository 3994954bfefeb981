#pragma once

#include <QPoint>
#include <QStringList>

class QWidget;

// Real input through the X server, for the few tests that the offscreen platform cannot show a
// fault to: a popup that a mouse release closes, keys that reach another widget than the one
// QTest would send them to. The events are made by xdotool (through the XTEST extension) and
// travel the whole way a user's keys and clicks take: X server, the platform plugin, the
// application's focus and shortcut handling, the widget.
//
// These tests run under a private X server (ctest starts them through xvfb-run, with
// QT_QPA_PLATFORM=xcb) without a window manager; see the XTESTS of kelvray_add_test_folder.
// Every call waits until the X server has handled its events; the caller then waits for their
// effect in the widgets (QTRY_*), which the event loop delivers. While a call waits for xdotool the
// event loop turns for everything but user input (timers, the program's own work), so that the
// time xdotool takes is never a pause of the application's.
namespace XInput {

// False (with the reason in *error) unless the application runs on an X server and xdotool can
// be started.
bool available(QString* error);

// Shows the window, raises it and gives it the X input focus; true once Qt calls it active.
bool makeActive(QWidget* window, QString* error);

// Left click (press, then release) at a point of the widget (its centre by default); returns once
// the application has handled the release.
bool click(QWidget* widget, QString* error, QPoint at = QPoint(-1, -1));

// Right click (press, then release) at a point of the widget, as a person opens a pop-up menu;
// returns once the application has handled the release (the menu is open by then).
bool rightClick(QWidget* widget, QString* error, QPoint at = QPoint(-1, -1));

// A left click on a widget whose window a modal window blocks, so that the application hands no
// release to a widget: returns once the X server has the click. A click() the application takes
// afterwards is handled after this one.
bool clickBlocked(QWidget* widget, QString* error, QPoint at = QPoint(-1, -1));

// Moves the pointer to a point of the widget (its centre by default) and leaves it resting there,
// as a hand that waits for a tooltip; returns once the X server has moved it.
bool moveTo(QWidget* widget, QString* error, QPoint at = QPoint(-1, -1));

// Turns the mouse wheel over a point of the widget (its centre by default) by steps notches, away
// from the user where steps is positive; returns once the application has read them.
bool wheel(QWidget* widget, int steps, QString* error, QPoint at = QPoint(-1, -1));

// Types the text as key presses, one character after the other; returns once the application has
// read every key (what they did is handled by then, but for work they posted).
bool type(const QString& text, QString* error);

// Hands the text to the widget with the focus as an input method commits it: characters no key of
// the keyboard makes ("年", "月"...) reach a program that way, from the Chinese input method. Call
// it after type() has returned, so that it comes after the keys.
void commit(const QString& text);

// Presses key combinations in xdotool's names, one after the other: "ctrl+a", "Home", "Down";
// returns once the application has read them.
bool keys(const QStringList& combinations, QString* error);

} // namespace XInput
