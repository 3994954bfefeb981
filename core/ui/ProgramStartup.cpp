#include "ProgramStartup.h"

#include "About.h"
#include "AppInfo.h"
#include "DatabaseBackup.h"
#include "Main.h"
#include "PrivateFolders.h"
#include "ProgramEnd.h"
#include "Prompt.h"
#include "SharedDialogs.h"
#include "Splash.h"
#include "SystemLogin.h"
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
    if (!Login())
        return false;
    Load();
    // Told to end while it loaded (SIGTERM): the main window, closed, is not shown.
    if (frmMain && frmMain->IsEnding())
        return false;
    ShowMainWindow();
    return true;
}

bool ProgramStartup::Login()
{
    SetApplicationTitle(AppInfo::FirstTitle);
    // Every window of the program, the login first, carries the program's icon.
    QApplication::setWindowIcon(TfrmMain::ProgramIcon());
    // What a backup, restore or upgrade killed midway left behind goes before anything else.
    DatabaseBackup::RemoveLeftoverCopies(m_startedAt);
    // So do the fax images and dial-up passwords of a program that was killed or crashed.
    PrivateFolders::RemoveLeftovers();
    ProgramEnd::CatchTerminationSignals();
    // Held for the whole session: another program's restore or upgrade is refused while this one
    // has the data open. A program that finds the database taken alone goes on without it.
    DatabaseBackup::HoldSessionLock();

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

    frmSystemLogin = new TfrmSystemLogin;
    return frmSystemLogin->exec() == QDialog::Accepted;
}

void ProgramStartup::Load()
{
    frmSplash = new TfrmSplash;
    frmSplash->pbrLoading->setVisible(true);
    frmSplash->pbrLoading->setRange(0, LoadingMaximum);
    frmSplash->pbrLoading->setValue(0);
    frmSplash->lblProduct->setText(productText());
    frmSplash->lblVersion->setText(versionText());
    frmSplash->show();
    // Painted at once: the message loop does not run before the main window is shown.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    frmSplash->repaint();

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

    PromptOldDataUpgrade();
}

void ProgramStartup::ShowMainWindow()
{
    if (frmMain)
        frmMain->showMaximized();
}
