#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QMdiArea;
class QMdiSubWindow;
class QWidget;

// Tells a record window when it really becomes the active window, so that it reloads its data
// (the list windows) or offers to save and then reloads its record (the editors).
//
// Inside the main window's work area that is when its sub-window becomes the active child after
// another child was: the work area also reports the same child again whenever the main window
// itself comes back to the front (after a message box, a modal dialog, another program), and those
// reports are ignored, so a question asked by the window cannot bring the question back. A window
// shown on its own (no main window) counts as activated when it becomes the active top-level
// window after another record window was. The main window hears of an activation before the
// window does (it empties its status bar then), so a status text the window writes stays.
class ChildActivation : public QObject {
    Q_OBJECT
public:
    ChildActivation(QWidget* window, std::function<void()> activated);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void hookWorkArea();
    void subWindowActivated(QMdiSubWindow* sub);
    void fire();

    QWidget* m_window;
    std::function<void()> m_activated;
    QPointer<QMdiArea> m_area;
    QMetaObject::Connection m_connection;
    bool m_active = false;
    bool m_firing = false;
};
