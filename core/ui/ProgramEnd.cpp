#include "ProgramEnd.h"

#include "Main.h"
#include "TerminationSignals.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace ProgramEnd {

void CatchTerminationSignals()
{
    static QPointer<TerminationSignals> connected;
    TerminationSignals* caught = TerminationSignals::instance();
    if (!caught || caught == connected)
        return;
    connected = caught;
    QObject::connect(caught, &TerminationSignals::received, caught, [] { Request(); });
}

void Request()
{
    // A long task that runs meanwhile (an import, an export, an upgrade) stops at its next step.
    TerminationSignals::requestEnd();
    if (frmMain) {
        frmMain->EndNow();
        return;
    }
    QList<QPointer<QWidget>> open;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            open << w;
    for (const QPointer<QWidget>& w : std::as_const(open))
        if (w)
            w->close();
}

} // namespace ProgramEnd
