#include "ChineseLocale.h"
#include "ProgramStartup.h"
#include "ProgramWindows.h"
#include "PromptDialogs.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    InstallChineseLocale(&app);
    InstallPromptDialogs();
    RegisterProgramWindows();

    ProgramStartup startup;
    if (!startup.Run())
        return 0;
    return app.exec();
}
