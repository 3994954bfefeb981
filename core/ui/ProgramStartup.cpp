#include "ProgramStartup.h"

#include "About.h"
#include "AppInfo.h"
#include "DatabaseBackup.h"
#include "Main.h"
#include "PrivateFolders.h"
#include "ProgramEnd.h"
#include "Prompt.h"
#include "SessionLock.h"
#include "SharedDialogs.h"
#include "Splash.h"
#include "SystemLogin.h"
#include "TerminationSignals.h"
#include "UpgradePrompt.h"
#include "DataModuleResourceData.h"
#include "dmeDatabase.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>

namespace {
QString productText()
{
    return AppInfo::ProductName + QLatin1Char(' ') + AppInfo::EditionName;
}
QString versionText()
{
    return QStringLiteral("（") + AppInfo::Year + QLatin1Char(' ') + AppInfo::Build + QStringLiteral("）");
}
} // namespace

ProgramStartup::~ProgramStartup()
{
    SharedDialogs::FreeAll();
    delete frmAbout;
    delete frmMain;
    delete frmSplash;
    delete frmSystemLogin;
    delete DataModuleResourceData;
    DataModuleResourceData = nullptr;
    delete dmeDatabase;
    dmeDatabase = nullptr;
    DatabaseBackup::ReleaseSessionLock();
}

bool ProgramStartup::Run()
{
    // Told to end at any moment of the start (SIGTERM, SIGHUP), the program goes no further: not
    // to the next step, not to its event loop.
    if (!Login() || Ending())
        return false;
    if (!Load() || Ending())
        return false;
    ShowMainWindow();
    return !Ending();
}

bool ProgramStartup::Ending()
{
    return TerminationSignals::endRequested() || (frmMain && frmMain->IsEnding());
}

bool ProgramStartup::Login()
{
    SetApplicationTitle(AppInfo::FirstTitle);
    // Every window of the program, the login first, carries the program's icon.
    QApplication::setWindowIcon(TfrmMain::ProgramIcon());
    ProgramEnd::CatchTerminationSignals();
    // Held for the whole session: another program's restore or upgrade is refused while this one
    // has the data open. While another program has the database alone, the user waits or ends.
    if (!SessionLock::HoldOrWait())
        return false;
    // Only now can no restore or upgrade be under way: what one killed midway left behind goes
    // before anything opens the database, and no copy that another program is still making.
    DatabaseBackup::RemoveLeftoverCopies(m_startedAt);
    // So do the fax images and dial-up passwords of a program that was killed or crashed.
    PrivateFolders::RemoveLeftovers();
    if (Ending())
        return false;

    dmeDatabase = new TdmeDatabase;
    dmeDatabase->DataModuleCreate();
    // The login that follows cannot read its password and says so at each attempt; only Cancel
    // leads out. Opening never creates the file.
    if (!dmeDatabase->openError().isEmpty())
        Prompt::information(dmeDatabase->openError());
    // The reference connections only learn their files here; each opens on first use.
    DataModuleResourceData = new TDataModuleResourceData;
    DataModuleResourceData->DataModuleCreate();

    SetApplicationTitle(AppInfo::composedTitle());
    if (Ending())
        return false;

    frmSystemLogin = new TfrmSystemLogin;
    return frmSystemLogin->exec() == QDialog::Accepted && !Ending();
}

bool ProgramStartup::Load()
{
    frmSplash = new TfrmSplash;
    frmSplash->pbrLoading->setVisible(true);
    frmSplash->pbrLoading->setRange(0, LoadingMaximum);
    frmSplash->pbrLoading->setValue(0);
    frmSplash->lblProduct->setText(productText());
    frmSplash->lblVersion->setText(versionText());
    frmSplash->show();
    // Painted at once: the message loop does not run before the main window is shown. A signal
    // that comes meanwhile closes the splash and ends the start here.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (frmSplash)
        frmSplash->repaint();
    if (Ending())
        return false;

    frmSplash->Advance(2);
    frmMain = new TfrmMain;
    frmSplash->Advance(2);

    frmAbout = new TfrmAbout;
    frmAbout->lblProduct->setText(productText());
    frmAbout->lblVersion->setText(versionText());
    frmSplash->Advance(2);
    frmSplash->Advance(2);

    SharedDialogs::CreateAll([](const QString&) {
        if (frmSplash)
            frmSplash->Advance(2);
    });
    if (Ending())
        return false;

    PromptOldDataUpgrade();
    return !Ending();
}

void ProgramStartup::ShowMainWindow()
{
    if (frmMain)
        frmMain->showMaximized();
}
