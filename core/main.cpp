/*
 * Starts the program: it registers the window kinds, opens the business database and then the
 * resource data module, and shows a maximized main window. A failure to open the database is only
 * shown; start-up goes on with the connection closed. The composed title replaces the first one
 * once both data modules exist.
 */
#include "AppInfo.h"
#include "CoreWindows.h"
#include "DataModuleResourceData.h"
#include "InfoLibWindows.h"
#include "MessagingWindows.h"
#include "RecordsWindows.h"
#include "Prompt.h"
#include "dmeDatabase.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    RegisterCoreWindows();
    RegisterRecordsWindows();
    RegisterMessagingWindows();
    RegisterInfoLibWindows();
    SetApplicationTitle(AppInfo::FirstTitle);

    dmeDatabase = new TdmeDatabase(&app);
    dmeDatabase->DataModuleCreate();
    if (!dmeDatabase->openError().isEmpty())
        Prompt::information(dmeDatabase->openError());
    DataModuleResourceData = new TDataModuleResourceData(&app);
    DataModuleResourceData->DataModuleCreate();

    SetApplicationTitle(AppInfo::composedTitle());

    QMainWindow window;
    window.setObjectName(QStringLiteral("frmMain"));
    window.setWindowTitle(ApplicationTitle());
    window.resize(1024, 720);
    window.showMaximized();
    return app.exec();
}
