#include "NudgelMain.h"

#include "AppInfo.h"
#include "AppPaths.h"
#include "Clock.h"
#include "DueReminders.h"
#include "Prompt.h"
#include "ReminderSound.h"
#include "ReminderText.h"
#include "Reminding.h"
#include "WatchedActions.h"
#include "dmeDatabase.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QSystemTrayIcon>

namespace Nudgel {

TfrmMain::TfrmMain(QWidget* parent) : QWidget(parent), ADOQuery_Nudgel(&ADOConnection_Nudgel)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Kelvray 1.01 －【提醒】"));
    // The reminder windows and the tray show the program's own icon.
    QApplication::setWindowIcon(ProgramIcon());

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    mniExit = PopupMenu1->addAction(QStringLiteral("退出"));
    mniExit->setObjectName(QStringLiteral("mniExit"));
    connect(mniExit, &QAction::triggered, this, &QWidget::close);

    // Where the desktop has no tray the program runs on without its icon.
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        TrayIcon = new QSystemTrayIcon(this);
        TrayIcon->setIcon(ProgramIcon());
        TrayIcon->setToolTip(ApplicationTitle());
        TrayIcon->setContextMenu(PopupMenu1);
        TrayIcon->show();
    }

    Timer_Nudgel.setInterval(1000);
    connect(&Timer_Nudgel, &QTimer::timeout, this, &TfrmMain::Timer_NudgelTimer);
    Timer_Nudgel.start();

    databaseUse.tryLock(DatabaseUseLock::Mode::Shared);
    // The checks already run while this message waits for its OK.
    if (!mailSender.start())
        Prompt::information(QStringLiteral("邮件发送组件缺失，系统无法完成全部提醒功能，请重新安装系统！"));
}

QIcon TfrmMain::ProgramIcon()
{
    return QIcon(QStringLiteral(":/icons/Nudgel.png"));
}

TfrmMain::~TfrmMain()
{
    Timer_Nudgel.stop();
    mailSender.stop();
}

QString TfrmMain::databaseFile()
{
    const QString found = AppPaths::resolveDatabaseFile(QStringLiteral("VARQ.mdb"));
    return found.isEmpty() ? AppPaths::databaseFolder() + QStringLiteral("/VARQ.mdb") : found;
}

void TfrmMain::Timer_NudgelTimer()
{
    // The timer is off while a check runs, so checks never overlap; after an error it stays off.
    Timer_Nudgel.stop();
    if (check() == CheckEnd::Again)
        Timer_Nudgel.start();
}

TfrmMain::CheckEnd TfrmMain::failed(const QString& error, bool busy)
{
    // The main program writing longer than the connection waits is no fault: the next tick tries
    // again, and nothing of this check was written. Any other error ends the checks.
    if (busy)
        return CheckEnd::Again;
    Prompt::information(error);
    return CheckEnd::Stop;
}

TfrmMain::CheckEnd TfrmMain::check()
{
    // While a restore or an upgrade has the database alone, the checks wait for it. A folder where
    // no lock file can be made leaves the checks to run without one.
    if (!databaseUse.isLocked() && !databaseUse.tryLock(DatabaseUseLock::Mode::Shared) && databaseUse.error().isEmpty())
        return CheckEnd::Again;
    if (!ADOConnection_Nudgel.isOpen()
        && !ADOConnection_Nudgel.open(BuildJetConnectionString(databaseFile(), DatabasePassword())))
        return failed(ADOConnection_Nudgel.lastError(), ADOConnection_Nudgel.lastErrorIsBusy());

    QList<ReminderRow> rows;
    QString error;
    const WatchResult read = ReadWatchedActions(&ADOQuery_Nudgel, &rows, &error);
    if (read != WatchResult::Done)
        return failed(error, read == WatchResult::Busy);

    const DueCheck due = DueReminders(rows, Clock::now());
    for (const ReminderRow& row : due.due) {
        const WatchResult marked = MarkReminded(&ADOConnection_Nudgel, row, &error);
        if (marked == WatchResult::NotWatched)
            continue;
        if (marked != WatchResult::Done)
            return failed(error, marked == WatchResult::Busy);
        remind(ReminderText(row));
    }
    if (!due.error.isEmpty())
        return failed(due.error, false);
    return CheckEnd::Again;
}

void TfrmMain::remind(const QString& text)
{
    // The sound plays beside the window, not before it: the program goes on meanwhile.
    sound.play();
    auto* window = new TfrmReminding(this);
    window->setReminderText(text);
    window->show();
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    Timer_Nudgel.stop();
    mailSender.stop();
    if (TrayIcon)
        TrayIcon->hide();
    event->accept();
    // The window was never shown, so closing it does not end the program by itself.
    QCoreApplication::quit();
}

} // namespace Nudgel
