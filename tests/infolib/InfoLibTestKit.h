#pragma once

// Helpers of the information library's window tests.

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace InfoLibTestKit {

// Acts on the next modal dialog of the class once it is up (the call that shows it follows this
// one), then closes it if it is still open.
template <class Dialog>
void onNextDialog(QObject* context, std::function<void(Dialog*)> act)
{
    QTimer::singleShot(0, context, [act] {
        auto* d = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        QVERIFY2(d, "the expected dialog is not up");
        act(d);
        if (d->isVisible())
            d->reject();
    });
}

} // namespace InfoLibTestKit
