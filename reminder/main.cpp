#include "AppInfo.h"
#include "ChineseLocale.h"
#include "NudgelMain.h"
#include "SingleInstance.h"
#include "PromptDialogs.h"
#include "TerminationSignals.h"

#include <QApplication>
#include <QLockFile>

#include <cstdio>

int main(int argc, char* argv[])
{
    // A second copy ends before it creates anything, so there is never a second tray icon. The
    // lock lives where no other user can take its name first.
    const QString lockFile = SingleInstance::lockFilePath();
    if (lockFile.isEmpty()) {
        fprintf(stderr, "Nudgel: no private folder for the lock file (XDG_RUNTIME_DIR or ~/.cache/Kelvray-runtime)\n");
        return 1;
    }
    QLockFile instance(lockFile);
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

    // The end of the session or a shutdown ends the program as "退出" does: the mail sender goes
    // with it. A signal that comes while the window is being made waits in the socket.
    TerminationSignals* caught = TerminationSignals::instance();
    Nudgel::TfrmMain frmMain;
    QObject::connect(caught, &TerminationSignals::received, &frmMain, &QWidget::close);
    return app.exec();
}
