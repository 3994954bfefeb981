#include "AppInfo.h"
#include "ChineseLocale.h"
#include "NudgelMain.h"
#include "OpenWindows.h"
#include "SingleInstance.h"
#include "PromptDialogs.h"
#include "TerminationSignals.h"

#include <QApplication>
#include <QLockFile>

#include <cstdio>

int main(int argc, char* argv[])
{
    // From the first moment on, SIGTERM and SIGHUP (the end of the session, a shutdown) end the
    // program as "退出" does, whatever it is doing: the mail sender goes with it.
    TerminationSignals::catchNow();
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

    // While the window is made, a message may wait for its OK (a missing mail sender): a signal
    // then closes it, and the program ends as soon as the window is complete.
    TerminationSignals* caught = TerminationSignals::instance();
    const QMetaObject::Connection duringStart =
        QObject::connect(caught, &TerminationSignals::received, &app, [] { CloseOpenWindows(); });
    Nudgel::TfrmMain frmMain;
    QObject::disconnect(duringStart);
    if (TerminationSignals::endRequested()) {
        frmMain.close();
        return 0;
    }
    QObject::connect(caught, &TerminationSignals::received, &frmMain, &QWidget::close);
    return app.exec();
}
