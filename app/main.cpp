#include "ChineseLocale.h"
#include "ProgramStartup.h"
#include "ProgramWindows.h"
#include "PromptDialogs.h"
#include "TerminationSignals.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // SIGTERM and SIGHUP end the program as 退出 does from its first moment: one that comes before
    // the event loop runs is seen by the start-up, which then goes no further.
    TerminationSignals::catchNow();
    QApplication app(argc, argv);
    InstallChineseLocale(&app);
    InstallPromptDialogs();
    RegisterProgramWindows();

    ProgramStartup startup;
    if (!startup.Run())
        return 0;
    return app.exec();
}
