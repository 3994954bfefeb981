/*
 * Watches one record window with an event filter and calls its callback once per real activation.
 * A window inside a sub-window is followed through its work area's subWindowActivated, which
 * hookWorkArea links again on each show or parent change; m_active drops repeated reports. A
 * top-level window fires on WindowActivate, and a pointer shared by all instances drops a second
 * activation of the same window.
 */
#include "ChildActivation.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>

namespace {
// The record window shown on its own that was activated last.
QPointer<QWidget>& lastTopLevel()
{
    // Shared by every instance. QPointer clears itself when that window is destroyed.
    static QPointer<QWidget> w;
    return w;
}
} // namespace

ChildActivation::ChildActivation(QWidget* window, std::function<void()> activated)
    : QObject(window), m_window(window), m_activated(std::move(activated))
{
    // The window is this object's parent, so the filter is destroyed together with it.
    window->installEventFilter(this);
}

bool ChildActivation::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::ParentChange:
        case QEvent::Show:
            hookWorkArea();
            break;
        case QEvent::WindowActivate:
            // A window inside a sub-window is not a window of its own, so only the work-area path
            // fires for it.
            if (m_window->isWindow() && lastTopLevel() != m_window) {
                lastTopLevel() = m_window;
                fire();
            }
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void ChildActivation::hookWorkArea()
{
    auto* sub = qobject_cast<QMdiSubWindow*>(m_window->parentWidget());
    QMdiArea* area = sub ? sub->mdiArea() : nullptr;
    if (area == m_area)
        return;
    disconnect(m_connection);
    m_area = area;
    // Cleared so that the first activation in the new work area fires.
    m_active = false;
    if (area)
        m_connection = connect(area, &QMdiArea::subWindowActivated, this, &ChildActivation::subWindowActivated);
}

void ChildActivation::subWindowActivated(QMdiSubWindow* sub)
{
    // No active child (the main window lost the focus) changes nothing.
    if (!sub)
        return;
    const bool mine = sub == m_window->parentWidget();
    if (!mine) {
        m_active = false;
        return;
    }
    if (m_active)
        return;
    m_active = true;
    fire();
}

void ChildActivation::fire()
{
    // m_firing stops a nested activation raised by the callback itself from calling it again.
    if (m_firing || !m_activated)
        return;
    m_firing = true;
    m_activated();
    m_firing = false;
}
