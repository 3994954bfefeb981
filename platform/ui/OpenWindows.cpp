#include "OpenWindows.h"

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QWidget>

void CloseOpenWindows(QWidget* except)
{
    // Closing one window may close or free others: each is looked at again before its turn.
    QList<QPointer<QWidget>> open;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != except && w->isVisible())
            open << w;
    for (const QPointer<QWidget>& w : std::as_const(open))
        if (w && !w->close() && w)
            w->hide();
}
