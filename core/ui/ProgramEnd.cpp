#include "ProgramEnd.h"

#include "Main.h"
#include "OpenWindows.h"
#include "TerminationSignals.h"

#include <QPointer>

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
    CloseOpenWindows();
}

} // namespace ProgramEnd
