#include "About.h"
#include "AppInfo.h"
#include "DatabaseBackup.h"
#include "DatabaseUseLock.h"
#include "Main.h"
#include "SessionLock.h"
#include "PasswordHash.h"
#include "ProgramStartup.h"
#include "Prompt.h"
#include "SettingsStore.h"
#include "Splash.h"
#include "LoginBands.h"
#include "SystemLogin.h"
#include "TerminationSignals.h"
#include "TestMain.h"
#include "TestProgramFolder.h"
#include "UpgradePrompt.h"
#include "WaitPrompt.h"
#include "WindowRegistry.h"
#include "dmeDatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDialog>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <functional>

namespace {
const QString ComposedTitle = QStringLiteral("Kelvray Sollern（2003 Build 040018）");

// Acts on the login dialog once it is up, one step per turn of its modal loop.
class LoginDriver : public QObject {
public:
    explicit LoginDriver(QList<std::function<void(TfrmSystemLogin*)>> steps) : m_steps(std::move(steps))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (!frmSystemLogin || !frmSystemLogin->isVisible() || m_steps.isEmpty())
                return;
            m_steps.takeFirst()(frmSystemLogin);
        });
        m_timer.start(5);
    }
    bool done() const { return m_steps.isEmpty(); }

private:
    QList<std::function<void(TfrmSystemLogin*)>> m_steps;
    QTimer m_timer;
};

std::function<void(TfrmSystemLogin*)> typeAndLogin(const QString& password)
{
    return [password](TfrmSystemLogin* d) {
        d->LabeledEdit1->setText(password);
        QTest::mouseClick(d->BitBtn1, Qt::LeftButton);
    };
}
std::function<void(TfrmSystemLogin*)> cancel()
{
    return [](TfrmSystemLogin* d) { QTest::mouseClick(d->BitBtn2, Qt::LeftButton); };
}

int countWidgets(const char* className)
{
    int n = 0;
    for (QWidget* w : QApplication::allWidgets())
        if (w->inherits(className))
            ++n;
    return n;
}
} // namespace

// The start-up of VARQ in its order, driven phase by phase on a real program folder.
class TestProgramStartup : public QObject {
    Q_OBJECT

    // A stand-in reminder program that writes one line per start beside itself.
    void installNudgel()
    {
        const QString path = m_folder->filePath(QStringLiteral("Nudgel"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\necho \"$#\" >> \"$(dirname \"$0\")/nudgel-starts.txt\"\n");
        f.close();
        QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    QStringList nudgelStarts() const
    {
        QFile f(m_folder->filePath(QStringLiteral("nudgel-starts.txt")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Registers a stand-in for a form; each creation is logged by its form class.
    void registerStub(const QString& formClass, WindowRegistry::Kind kind)
    {
        m_registered << formClass;
        WindowRegistry::registerForm(formClass, kind, [this, formClass, kind](QWidget* parent) -> QWidget* {
            m_created << formClass;
            QWidget* w = kind == WindowRegistry::Kind::Dialog ? new QDialog(parent) : new QWidget(parent);
            w->setObjectName(QStringLiteral("frm") + formClass.mid(4));
            return w;
        });
    }

private slots:
    void init()
    {
        m_folder.reset(new TestProgramFolder);
        QVERIFY(m_folder->isValid());
        m_created.clear();
        installNudgel();
    }
    void cleanup()
    {
        m_startup.reset();
        TerminationSignals::clearEndRequest();
        for (const QString& f : std::as_const(m_registered))
            WindowRegistry::unregisterForm(f);
        m_registered.clear();
        m_folder.reset();
    }

    void cancelledLoginCreatesAndStartsNothing()
    {
        registerStub(QStringLiteral("TfrmActionProperty"), WindowRegistry::Kind::Dialog);
        registerStub(QStringLiteral("TfrmMyCalendar"), WindowRegistry::Kind::Child);
        m_startup.reset(new ProgramStartup);
        LoginDriver driver({cancel()});
        QVERIFY(!m_startup->Run());
        QVERIFY(driver.done());
        QVERIFY(frmMain == nullptr);
        QVERIFY(frmSplash == nullptr);
        QVERIFY(frmAbout == nullptr);
        QCOMPARE(countWidgets("TfrmMain"), 0);
        QCOMPARE(countWidgets("TfrmSplash"), 0);
        QVERIFY(m_created.isEmpty());
        QVERIFY(Prompt::shownTexts().isEmpty()); // not even the upgrade question
        QTest::qWait(300);
        QVERIFY(nudgelStarts().isEmpty());
    }

    void startUpInOrder()
    {
        // Registered in another order than the start-up's; three of the shared dialogs exist.
        registerStub(QStringLiteral("TfrmSetLatterFace"), WindowRegistry::Kind::Dialog);
        registerStub(QStringLiteral("TfrmExport"), WindowRegistry::Kind::Dialog);
        registerStub(QStringLiteral("TfrmActionProperty"), WindowRegistry::Kind::Dialog);
        registerStub(QStringLiteral("TfrmMyCalendar"), WindowRegistry::Kind::Child);

        m_startup.reset(new ProgramStartup);
        LoginDriver driver({typeAndLogin(QString())});
        QVERIFY(m_startup->Login());
        QCOMPARE(ApplicationTitle(), ComposedTitle);
        QCOMPARE(Prompt::caption(), ComposedTitle);
        QVERIFY(dmeDatabase && dmeDatabase->ADOConnection1.isOpen());
        QVERIFY(frmMain == nullptr);

        m_startup->Load();
        QVERIFY(frmSplash && frmSplash->isVisible());
        QCOMPARE(frmSplash->lblProduct->text(), QStringLiteral("Kelvray Sollern"));
        QCOMPARE(frmSplash->lblVersion->text(), QStringLiteral("（2003 Build 040018）"));
        QCOMPARE(frmSplash->pbrLoading->maximum(), 70);
        // Centred on the desktop.
        const QRect desktop = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY2((frmSplash->frameGeometry().center() - desktop.center()).manhattanLength() <= 2,
                 qPrintable(QStringLiteral("%1,%2").arg(frmSplash->frameGeometry().center().x()).arg(frmSplash->frameGeometry().center().y())));
        QCOMPARE(frmSplash->pbrLoading->value(), 2 + 2 + 2 + 2 + 3 * 2);
        QVERIFY(frmMain && !frmMain->isVisible());
        QVERIFY(frmAbout && !frmAbout->isVisible());
        QCOMPARE(frmAbout->lblProduct->text(), frmSplash->lblProduct->text());
        QCOMPARE(frmAbout->lblVersion->text(), frmSplash->lblVersion->text());
        QCOMPARE(m_created, (QStringList{"TfrmActionProperty", "TfrmExport", "TfrmSetLatterFace"}));
        // The upgrade question was asked while the splash was up; No keeps it for the next start.
        QCOMPARE(Prompt::shownTexts(), QStringList{UpgradePromptText});
        QCOMPARE(SettingsStore::value(QStringLiteral("Flags/NeedNotprompt")), QStringLiteral("0"));

        QList<int> progress;
        connect(frmSplash->pbrLoading, &QProgressBar::valueChanged, this, [&progress](int v) { progress << v; });
        m_startup->ShowMainWindow();
        QVERIFY(frmSplash == nullptr);
        QCOMPARE(progress, (QList<int>{34, 70}));
        QVERIFY(frmMain->isVisible());
        QVERIFY(frmMain->isMaximized());
        QCOMPARE(frmMain->windowTitle(), ComposedTitle);
        QCOMPARE(frmMain->cbxeClientList->currentText(), QStringLiteral("我自己的商务数据"));
        QCOMPARE(m_created.count(QStringLiteral("TfrmMyCalendar")), 1);
        QVERIFY(frmMain->ActiveChild() && frmMain->ActiveChild()->objectName() == QLatin1String("frmMyCalendar"));
        // Started once, without arguments.
        QTRY_COMPARE(nudgelStarts(), QStringList{"0"});

        // The about box's caption follows the composed title.
        frmAbout->show();
        QCOMPARE(frmAbout->windowTitle(), QStringLiteral("关于 ") + ComposedTitle);
        frmAbout->hide();

        // Restored from minimised: the show hook does not run again.
        frmMain->showMinimized();
        frmMain->showMaximized();
        QTest::qWait(300);
        QCOMPARE(nudgelStarts().size(), 1);

        // Hidden and shown again (the declined upgrade): the calendar, closed meanwhile, comes back,
        // the own data is selected again and the reminder program is started again.
        frmMain->ActiveChild()->close();
        QTRY_VERIFY(frmMain->ActiveChild() == nullptr);
        frmMain->cbxeClientList->addItem(QStringLiteral("“另一台”的商务数据"));
        frmMain->cbxeClientList->setCurrentIndex(1);
        frmMain->hide();
        frmMain->showMaximized();
        QCOMPARE(m_created.count(QStringLiteral("TfrmMyCalendar")), 2);
        QCOMPARE(frmMain->cbxeClientList->currentIndex(), 0);
        QCOMPARE(frmMain->cbxeClientList->currentText(), QStringLiteral("我自己的商务数据"));
        QTRY_COMPARE(nudgelStarts().size(), 2);
        QTest::qWait(300);
        QCOMPARE(nudgelStarts().size(), 2);
    }

    void progressEndsAtSeventyWithEveryDialog()
    {
        // All 24 shared dialogs made at start-up: 8 + 48 = 56 before the show hook, whose +20
        // stops at 70.
        const QStringList all{"TfrmActionTemplateManager", "TfrmActionProperty", "TfrmActionTemplateLookForList",
                              "TfrmImportExistingObject", "TfrmActionSetTimeRange", "TfrmProjectLookForList",
                              "TfrmCustomerSearch", "TfrmRelatedManSearch", "TfrmActionSearch", "TfrmProjectSearch",
                              "TfrmContractSearch", "TfrmActionMethod", "TfrmContractLookForList", "TfrmCustomerLookForList",
                              "TfrmRelatedManLookForList", "TfrmPrint", "TfrmRelationDef", "TfrmExport",
                              "TfrmActionLookForList", "TfrmImport", "TfrmActionResult", "TfrmContractNewPaying",
                              "TfrmAttachmentProperty", "TfrmSetLatterFace"};
        for (auto it = all.crbegin(); it != all.crend(); ++it)
            registerStub(*it, WindowRegistry::Kind::Dialog);
        SettingsStore::setValue(QStringLiteral("Flags/NeedNotprompt"), QStringLiteral("1"));

        m_startup.reset(new ProgramStartup);
        LoginDriver driver({typeAndLogin(QString())});
        QVERIFY(m_startup->Login());
        m_startup->Load();
        QCOMPARE(m_created, all);
        QCOMPARE(frmSplash->pbrLoading->value(), 56);
        QVERIFY(Prompt::shownTexts().isEmpty()); // the question was turned off
        QList<int> progress;
        connect(frmSplash->pbrLoading, &QProgressBar::valueChanged, this, [&progress](int v) { progress << v; });
        m_startup->ShowMainWindow();
        QCOMPARE(progress, QList<int>{70});
        QVERIFY(frmSplash == nullptr);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("QDialog"))
                QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
    }

    // SIGTERM (or SIGHUP) during the start-up ends it as the login's Cancel does: the main window is
    // never shown and the program does not go on to its event loop.
    void signalDuringStartUpEndsIt_data()
    {
        QTest::addColumn<bool>("whileLoading");
        QTest::newRow("at the login") << false;
        QTest::newRow("while the windows are made") << true;
    }
    void signalDuringStartUpEndsIt()
    {
        QFETCH(bool, whileLoading);
        registerStub(QStringLiteral("TfrmMyCalendar"), WindowRegistry::Kind::Child);
        // The signal arrives while a shared dialog is made; the splash's painting lets it in.
        m_registered << QStringLiteral("TfrmActionProperty");
        WindowRegistry::registerForm(QStringLiteral("TfrmActionProperty"), WindowRegistry::Kind::Dialog, [](QWidget* parent) {
            ::raise(SIGTERM);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            return new QDialog(parent);
        });
        m_startup.reset(new ProgramStartup);
        LoginDriver driver({whileLoading ? typeAndLogin(QString()) : [](TfrmSystemLogin*) { ::raise(SIGTERM); }});
        QVERIFY(!m_startup->Run());
        QVERIFY(driver.done());
        QCOMPARE(frmMain != nullptr, whileLoading);
        QVERIFY(!frmMain || !frmMain->isVisible());
        QVERIFY(!frmSystemLogin->isVisible());
        QVERIFY(!m_created.contains(QStringLiteral("TfrmMyCalendar")));
    }

    // A signal while the splash is painted (the first events the start-up lets in) ends the start
    // there: no main window is made, and the program does not go on to its event loop.
    void signalWhileTheSplashPaintsEndsTheStart()
    {
        registerStub(QStringLiteral("TfrmMyCalendar"), WindowRegistry::Kind::Child);
        m_startup.reset(new ProgramStartup);
        LoginDriver driver({typeAndLogin(QString())});
        QVERIFY(m_startup->Login());
        ::raise(SIGTERM);
        QVERIFY(!m_startup->Load());
        QVERIFY(frmMain == nullptr);
        QVERIFY(!frmSplash || !frmSplash->isVisible());
        QVERIFY(m_created.isEmpty());
    }

    // While another program has the database alone (its restore or upgrade under way, its copy
    // beside the database not yet renamed), the start-up says so and waits for it or ends; it
    // never removes that copy, and never runs a session without the use lock.
    void databaseTakenAloneAtStart_data()
    {
        QTest::addColumn<bool>("wait");
        QTest::newRow("the user ends") << false;
        QTest::newRow("the user waits") << true;
    }
    void databaseTakenAloneAtStart()
    {
        QFETCH(bool, wait);
        const QString copy = m_folder->filePath(QStringLiteral("Database/.VARQ.mdb.copy-0badc0de"));
        {
            // Between its last write and its rename the copy holds no lock of SQLite's.
            QFile f(copy);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write("x") == 1 && f.flush());
            QVERIFY(f.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
        }
        DatabaseUseLock other(DatabaseBackup::LocalDatabaseFile());
        QVERIFY(other.tryLock(DatabaseUseLock::Mode::Exclusive));
        Prompt::queueAnswer(wait ? Prompt::Answer::Yes : Prompt::Answer::No);
        bool keptWhileWaiting = false;
        QTimer release;
        connect(&release, &QTimer::timeout, this, [&] {
            if (!frmPrompt()->isVisible() || frmPrompt()->lblCaption->text() != SessionLock::WaitingText)
                return;
            release.stop();
            keptWhileWaiting = QFile::exists(copy);
            // The other program is done: its copy took the database's place.
            QFile::remove(copy);
            other.unlock();
        });
        release.start(10);
        m_startup.reset(new ProgramStartup);
        LoginDriver driver({typeAndLogin(QString())});

        QCOMPARE(m_startup->Login(), wait);
        QCOMPARE(Prompt::shownTexts().value(0), SessionLock::TakenAloneText);
        if (!wait) {
            QVERIFY(QFile::exists(copy));
            QVERIFY(dmeDatabase == nullptr);
            QVERIFY(!driver.done()); // no login was asked for
            return;
        }
        QVERIFY(keptWhileWaiting);
        QVERIFY(driver.done());
        QVERIFY(!frmPrompt()->isVisible());
        QVERIFY(DatabaseBackup::SessionLockHeld());
        QVERIFY(!other.tryLock(DatabaseUseLock::Mode::Exclusive));
    }

    // A lock file that cannot be opened at all (a folder or a dead link in its place): no program
    // can take the lock there, and the session goes on without it, asking nothing.
    void unopenableLockFileLetsTheSessionGoOn_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("a folder") << "folder";
        QTest::newRow("a dead link") << "link";
    }
    void unopenableLockFileLetsTheSessionGoOn()
    {
        QFETCH(QString, what);
        const QString lockFile = DatabaseUseLock::lockFileOf(DatabaseBackup::LocalDatabaseFile());
        const QString nowhere = m_folder->filePath(QStringLiteral("elsewhere.lock"));
        QVERIFY(what == QLatin1String("folder") ? QDir().mkpath(lockFile) : QFile::link(nowhere, lockFile));
        m_startup.reset(new ProgramStartup);
        LoginDriver driver({typeAndLogin(QString())});
        QVERIFY(m_startup->Login());
        QVERIFY(Prompt::shownTexts().isEmpty());
        QVERIFY(!DatabaseBackup::SessionLockHeld());
        QVERIFY(!DatabaseBackup::SessionLockError().isEmpty());
        QVERIFY(!QFileInfo::exists(nowhere)); // nothing made through the link
    }

    // A restore killed midway left its copy and journal in the database folder: the next start
    // removes them before anything opens the database; the database itself stays.
    void leftoversOfAKilledRestoreGoAtStart()
    {
        const QString copy = m_folder->filePath(QStringLiteral("Database/.VARQ.mdb.copy-7e57c0de"));
        for (const QString& path : {copy, copy + QStringLiteral("-journal")}) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write("x") == 1 && f.flush());
            QVERIFY(f.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
        }
        m_startup.reset(new ProgramStartup);
        LoginDriver driver({cancel()});
        QVERIFY(!m_startup->Login());
        QVERIFY(!QFile::exists(copy));
        QVERIFY(!QFile::exists(copy + QStringLiteral("-journal")));
        QVERIFY(QFile::exists(m_folder->databasePath()));
    }

    // The program holds the database's use lock shared for its whole session, from before the
    // login to its end: another program's restore or upgrade is refused meanwhile, while the
    // reminder program shares it.
    void sessionHoldsTheUseLock()
    {
        DatabaseUseLock other(DatabaseBackup::LocalDatabaseFile());
        m_startup.reset(new ProgramStartup);
        bool refusedDuringLogin = false;
        LoginDriver driver({[&](TfrmSystemLogin* d) {
            refusedDuringLogin = !other.tryLock(DatabaseUseLock::Mode::Exclusive);
            other.unlock();
            typeAndLogin(QString())(d);
        }});
        QVERIFY(m_startup->Login());
        QVERIFY(refusedDuringLogin);
        QVERIFY(!other.tryLock(DatabaseUseLock::Mode::Exclusive));
        QVERIFY(other.tryLock(DatabaseUseLock::Mode::Shared));
        other.unlock();
        m_startup.reset();
        QVERIFY(other.tryLock(DatabaseUseLock::Mode::Exclusive));
    }

    void unopenableDatabaseLeadsIntoTheLoginLoop()
    {
        const QString database = m_folder->databasePath();
        QVERIFY(QFile::remove(database));
        m_startup.reset(new ProgramStartup);
        QStringList visibleAfterAttempts;
        LoginDriver driver({typeAndLogin(QString()), typeAndLogin(QStringLiteral("x")),
                            [&visibleAfterAttempts](TfrmSystemLogin* d) {
                                visibleAfterAttempts << (d->isVisible() ? "open" : "closed");
                                QTest::mouseClick(d->BitBtn2, Qt::LeftButton);
                            }});
        QVERIFY(!m_startup->Login());
        QCOMPARE(visibleAfterAttempts, QStringList{"open"});
        // The open failure first, then one message per attempt, each the database's own.
        const QStringList shown = Prompt::shownTexts();
        QCOMPARE(shown.size(), 3);
        QVERIFY(!shown.at(0).isEmpty());
        QVERIFY(!shown.contains(WrongSystemPasswordText));
        QVERIFY(!QFile::exists(database));
        QVERIFY(frmMain == nullptr && frmSplash == nullptr);
    }

    void upgradeQuestion_data()
    {
        QTest::addColumn<QString>("flag"); // "<missing>" for no value at all
        QTest::addColumn<bool>("answerYes");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("storedAfter");
        QTest::newRow("missing, Yes turns it off") << "<missing>" << true << true << "1";
        QTest::newRow("missing, No keeps it") << "<missing>" << false << true << "0";
        QTest::newRow("empty, No keeps it") << "" << false << true << "0";
        QTest::newRow("0, Yes turns it off") << "0" << true << true << "1";
        QTest::newRow("1, not asked") << "1" << true << false << "1";
        QTest::newRow("any other value counts as 1") << "yes" << false << false << "yes";
    }
    void upgradeQuestion()
    {
        QFETCH(QString, flag);
        QFETCH(bool, answerYes);
        QFETCH(bool, asked);
        QFETCH(QString, storedAfter);
        if (flag != QLatin1String("<missing>"))
            SettingsStore::setValue(QStringLiteral("Flags/NeedNotprompt"), flag);
        Prompt::queueAnswer(answerYes ? Prompt::Answer::Yes : Prompt::Answer::No);
        PromptOldDataUpgrade();
        QCOMPARE(Prompt::shownTexts(), asked ? QStringList{UpgradePromptText} : QStringList{});
        QCOMPARE(SettingsStore::value(QStringLiteral("Flags/NeedNotprompt")), storedAfter);
        // Asked once per start: the next start follows the stored answer.
        Prompt::clearShown();
        Prompt::clearReplies();
        PromptOldDataUpgrade();
        QCOMPARE(Prompt::shownTexts().isEmpty(), storedAfter != QLatin1String("0"));
    }

private:
    std::unique_ptr<TestProgramFolder> m_folder;
    std::unique_ptr<ProgramStartup> m_startup;
    QStringList m_registered;
    QStringList m_created;
};

KELVRAY_TEST_MAIN(TestProgramStartup)
#include "tst_ProgramStartup.moc"
