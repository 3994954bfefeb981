#include "AdminWindows.h"
#include "ChineseLocale.h"
#include "CoreWindows.h"
#include "InfoLibWindows.h"
#include "MessagingWindows.h"
#include "ProgramStartup.h"
#include "RecordsWindows.h"
#include "TransferWindows.h"
#include "PromptDialogs.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    InstallChineseLocale(&app);
    InstallPromptDialogs();
    RegisterCoreWindows();
    RegisterAdminWindows();
    RegisterRecordsWindows();
    RegisterMessagingWindows();
    RegisterInfoLibWindows();
    RegisterTransferWindows();

    ProgramStartup startup;
    if (!startup.Run())
        return 0;
    return app.exec();
}
