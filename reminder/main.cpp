#include "AppInfo.h"
#include "ChineseLocale.h"
#include "NudgelMain.h"
#include "SingleInstance.h"
#include "PromptDialogs.h"

#include <QApplication>
#include <QLockFile>

int main(int argc, char* argv[])
{
    // A second copy ends before it creates anything, so there is never a second tray icon.
    QLockFile instance(SingleInstance::lockFilePath());
    // The first copy runs for days: its lock is stale only when its process is gone, never by age.
    instance.setStaleLockTime(0);
    if (!instance.tryLock(0))
        return 0;

    QApplication app(argc, argv);
    InstallChineseLocale(&app);
    InstallPromptDialogs();
    SetApplicationTitle(QStringLiteral("Kelvray  2003 - 提醒"));
    // Closing the last reminder window must not end the program; only "退出" does.
    app.setQuitOnLastWindowClosed(false);

    Nudgel::TfrmMain frmMain;
    return app.exec();
}
