/*
 * Tests the main window on its own, with each test slot starting from a fresh program folder and a
 * new TfrmMain built in init and destroyed in cleanup. Child forms are registered in
 * WindowRegistry through registerChild, whose factories build StubChild objects that append every
 * call they receive to g_calls. Tests then trigger actions, click navigation items or press keys,
 * and compare g_calls, the MDI sub-window list, status panels, printed pages and the argument
 * lines that shell scripts write. cleanup unregisters every form a test added, so the next test
 * sees only the administration commands registered in initTestCase.
 */
#include "AdminWindows.h"
#include "AppPaths.h"
#include "Clock.h"
#include "DatabaseBackup.h"
#include "FormNames.h"
#include "Main.h"
#include "NavBar.h"
#include "Prompt.h"
#include "SessionLock.h"
#include "SettingsStore.h"
#include "SharedDialogs.h"
#include "StatusText.h"
#include "TestMain.h"
#include "TestProgramFolder.h"
#include "WindowInterfaces.h"
#include "WindowRegistry.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPrinter>
#include <QProcess>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

namespace {
// Shared by every stub and cleared in init; tests compare the whole list, so both the order of
// calls and any repeated call count.
QStringList g_calls; // "<objectName>.<method>[(arg)]", in call order
}

// A stand-in child window with the members the main window calls.
class StubChild : public QWidget, public IChildCommands, public IViewTabs, public IRecordWindow {
    Q_OBJECT
public:
    // Seven tabs let SetViewTab reach index 6, the highest view the find tests use. The red
    // background lets the print test find the child's area on the rendered page.
    explicit StubChild(const QString& name)
    {
        setObjectName(name);
        // The tab bar is the child's only inner widget, so when keyboard focus is inside a
        // StubChild it lands here; childWindowKeys relies on that.
        TabControl1 = new QTabBar(this);
        TabControl1->setObjectName(QStringLiteral("TabControl1"));
        for (int i = 0; i < 7; ++i)
            TabControl1->addTab(QString::number(i));
        // No test ever expects a ".currentChanged" entry, so any view switch the main window makes
        // through SetViewTab must stay silent, or the g_calls comparisons fail.
        connect(TabControl1, &QTabBar::currentChanged, this, [this] { g_calls << objectName() + ".currentChanged"; });
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, Qt::red);
        setPalette(p);
    }
    void SaveData() override { g_calls << objectName() + ".SaveData"; }
    void RefreshData() override { g_calls << objectName() + ".RefreshData"; }
    // The blocker suppresses currentChanged while the index moves. Any TabControl1Change entry
    // must therefore come from an explicit call, which is why findOpensTheSearchView expects
    // exactly one.
    void SetViewTab(int index) override
    {
        const QSignalBlocker block(TabControl1);
        TabControl1->setCurrentIndex(index);
    }
    // Records the index the tab bar holds at the time of the call; the find command for actions,
    // for example, yields "frmAction.TabControl1Change(6)".
    void TabControl1Change() override
    {
        g_calls << objectName() + QStringLiteral(".TabControl1Change(%1)").arg(TabControl1->currentIndex());
    }
    // The logged label reads LoadCustomer whatever form this is. Visibility is recorded so
    // newRecordLoadsBeforeShowing can check that the first load happens before the window is
    // shown, as in "LoadCustomer(-1,hidden)".
    bool LoadRecord(int id) override
    {
        g_calls << objectName() + QStringLiteral(".LoadCustomer(%1,%2)").arg(id).arg(isVisible() ? "shown" : "hidden");
        return true;
    }
    // When true, closeEvent ignores the close, so closingAsksEveryChild can make closing the main
    // window fail.
    bool refuseClose = false;
    QTabBar* TabControl1;

protected:
    void closeEvent(QCloseEvent* e) override
    {
        if (refuseClose)
            e->ignore();
        else
            e->accept();
    }
};

// A stand-in for the action editor: announces one save while it is shown modally.
class StubActionEditor : public QDialog, public IRecordWindow, public ISavedNotify {
    Q_OBJECT
public:
    // The object name is fixed, so LoadRecord's log entry always begins with "frmActionProperty"
    // however the dialog was registered.
    StubActionEditor() { setObjectName(QStringLiteral("frmActionProperty")); }
    bool LoadRecord(int id) override
    {
        g_calls << QStringLiteral("frmActionProperty.LoadAction(%1)").arg(id);
        return true;
    }
    // Stores whatever callback the main window supplies; newActionRefreshesAnOpenActionList checks
    // that it refreshes an open action list and is cleared once the editor closes.
    void SetOnSaved(std::function<void()> onSaved) override { m_onSaved = std::move(onSaved); }
    // Lets a test fire the stored callback after the dialog has closed, to show that no call
    // reaches g_calls any more.
    void saveNow() { OnSaved(); }
    void OnSaved()
    {
        if (m_onSaved)
            m_onSaved();
    }

protected:
    // The zero-delay timer runs once the modal loop is running, so the save and the accept that
    // ends exec happen while the dialog is shown.
    void showEvent(QShowEvent* e) override
    {
        QDialog::showEvent(e);
        // The dialog is the context object, so the queued lambda is dropped if the dialog is
        // destroyed first.
        QTimer::singleShot(0, this, [this] {
            OnSaved();
            accept();
        });
    }

private:
    std::function<void()> m_onSaved;
};

// The main window on its own: navigation, commands, routing to children, status bar, printing.
class TestMainWindow : public QObject {
    Q_OBJECT

    void registerChild(const QString& formClass, const QString& objectName)
    {
        // Recorded so that cleanup unregisters the form again, even when a test fails part way.
        m_registered << formClass;
        // The factory ignores the parent and logs the form class to m_created on each call, which
        // lets tests count how many children were actually built.
        WindowRegistry::registerForm(formClass, WindowRegistry::Kind::Child, [this, formClass, objectName](QWidget*) {
            m_created << formClass;
            return new StubChild(objectName);
        });
    }
    // Finds the action by object name anywhere under the main window and returns null if none
    // exists; findOpensTheSearchView checks for null before triggering.
    QAction* action(const char* name) { return m_main->findChild<QAction*>(QString::fromLatin1(name)); }
    QToolButton* navItem(const char* name) { return m_main->fcOutlookBar1->item(QString::fromLatin1(name)); }
    // Returns null when there is no active child or it is not a StubChild, so callers that
    // dereference it first check that a child is open.
    StubChild* active() { return qobject_cast<StubChild*>(m_main->ActiveChild()); }

    // A stand-in outside program that writes its name and arguments beside itself.
    QString installRecorder(const QString& name)
    {
        // The script appends its base name, a bar, and each argument in brackets to started.txt
        // next to itself. Started as "recorder" with "a b", for example, it writes "recorder|[a
        // b]". It needs /bin/sh.
        const QString path = m_folder->filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("#!/bin/sh\n{ printf '%s|' \"$(basename \"$0\")\"; for a in \"$@\"; do printf '[%s]' \"$a\"; done; echo; }"
                " >> \"$(dirname \"$0\")/started.txt\"\n");
        f.close();
        // Only the owner gets the execute bit, which is enough for the test process to start the
        // script.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    QStringList started() const
    {
        QFile f(m_folder->filePath(QStringLiteral("started.txt")));
        // A missing file yields an empty list, so QTRY_COMPARE keeps retrying until the started
        // program has written its line.
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // SkipEmptyParts drops the empty piece after the final newline, so each run gives exactly
        // one entry.
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private slots:
    // The File menu's backup, restore and upgrade are the administration's commands.
    void initTestCase() { RegisterAdminWindows(); }
    // Runs before every test slot: a new program folder, empty call logs and a new main window, so
    // each comparison sees only what that test did.
    void init()
    {
        m_folder.reset(new TestProgramFolder);
        QVERIFY(m_folder->isValid());
        g_calls.clear();
        m_created.clear();
        m_main.reset(new TfrmMain);
        // A fixed size gives every test, the print test included, the same window geometry.
        m_main->resize(1000, 700);
    }
    // The main window goes first, then the shared dialogs are freed, then the forms this test
    // registered are removed, so the next test starts with unregistered forms disabled.
    void cleanup()
    {
        m_main.reset();
        SharedDialogs::FreeAll();
        for (const QString& f : std::as_const(m_registered))
            WindowRegistry::unregisterForm(f);
        m_registered.clear();
        m_folder.reset();
    }

    // Three pages with the first active; item and page captions are compared in order, so any
    // reordering fails.
    void navigationPages()
    {
        NavBar* bar = m_main->fcOutlookBar1;
        QCOMPARE(bar->pageCount(), 3);
        QCOMPARE(bar->activePage(), 0);
        const QList<QStringList> expected{
            {"日历", "活动", "客户", "联系人", "项目", "合同", "产品"},
            {"密码薄", "个人理财", "常用网址", "常用软件"},
            {"邮编/区号", "航班时刻表", "火车时刻表", "手机号码地区", "公交信息"},
        };
        const QStringList pages{"日常商务", "个人资讯", "常用资讯"};
        for (int p = 0; p < 3; ++p) {
            QCOMPARE(bar->pageCaption(p), pages.at(p));
            QStringList captions;
            for (QToolButton* b : bar->items(p))
                captions << b->text();
            QCOMPARE(captions, expected.at(p));
        }
        // The template and edit menus are never shown.
        QStringList visibleMenus;
        for (QAction* a : m_main->menuBar()->actions())
            if (a->isVisible())
                visibleMenus << a->text();
        // Only visible menu titles are collected; the exact list, including the spaces around the
        // File menu's title, shows which menus stay hidden.
        QCOMPARE(visibleMenus, (QStringList{" 文件(&F) ", "查找(&F)", "查看(&V)", "工具(&T)", "帮助(&H)"}));
    }

    // A queued No answers the upgrade question. The window must remain visible and
    // quitOnLastWindowClosed must still be set, so declining leaves the program running normally.
    void declinedUpgradeShowsTheWindowAgain()
    {
        m_main->show();
        Prompt::clearShown();
        Prompt::queueAnswer(Prompt::Answer::No);
        action("mnuUpgrade")->trigger();
        QVERIFY(Prompt::lastText().startsWith(QStringLiteral("即将升级本软件1.x版本的用户数据")));
        QVERIFY(m_main->isVisible());
        QVERIFY(QApplication::quitOnLastWindowClosed());
    }

    // The session ends while the upgrade asks its question (the signal closes it, and the main
    // window ends): the window is not shown again, the program goes on ending.
    void endDuringTheUpgradeQuestionKeepsEnding()
    {
        m_main->show();
        TfrmMain* main = m_main.get();
        // Replaces the upgrade command with one that ends the main window while the command is
        // running and reports failure.
        WindowRegistry::registerCommand(CommandName::UpgradeOldData, [main](QWidget*) {
            main->EndNow();
            return false;
        });
        action("mnuUpgrade")->trigger();
        // Puts the real administration commands back, so later tests and cleanup see them.
        RegisterAdminWindows(); // the real command again
        QVERIFY(m_main->IsEnding());
        QVERIFY(!m_main->isVisible());
    }

    // A restore that replaced the data ends the program. What the session did of its own accord
    // while the restore had the database alone (a sending window's records) was kept for the
    // lock and can never be written now: the user is told which, in one message, before the end.
    void restoredDataEndTellWhatWasNotRecorded()
    {
        m_main->show();
        // The session lock must be held for the restore to end the program; it is released only
        // after the command has run.
        QVERIFY(DatabaseBackup::HoldSessionLock());
        int written = 0;
        // The replaced restore command keeps exclusive use of the database while it queues two
        // writes. Returning isHeld reports a restore that replaced the data.
        WindowRegistry::registerCommand(CommandName::RestoreData, [&written](QWidget*) {
            // While this guard is alive the queued WhenHeld work is not run, which is why written
            // must still be 0 at the end.
            const DatabaseBackup::ExclusiveUse restoring;
            for (const char* line : {"发给 a@example.com：报价", "发给 13812345678：自动发送的手机短消息给 13812345678"})
                SessionLock::WhenHeld(
                    [&written] {
                        ++written;
                        return QString();
                    },
                    QString::fromUtf8(line));
            return restoring.isHeld();
        });
        Prompt::clearShown();
        action("mnuRestore")->trigger();
        RegisterAdminWindows(); // the real command again
        // Released after the command, so what was queued under the lock is never written and is
        // reported instead.
        DatabaseBackup::ReleaseSessionLock();
        QVERIFY(m_main->IsEnding());
        QCOMPARE(written, 0);
        // One message lists both unwritten lines, each followed by CRLF, then a blank line and the
        // reason.
        QCOMPARE(Prompt::shownTexts(),
                 QStringList{QStringLiteral("下列已经发送的消息没有记录到活动历史中：\r\n\r\n发给 a@example.com：报价\r\n"
                                            "发给 13812345678：自动发送的手机短消息给 13812345678\r\n\r\n原因：程序在这些记录能够写入"
                                            "数据库之前结束了（当时数据库正被单独用于恢复或升级数据）。")});
    }

    // Commands whose forms are unregistered start disabled, while Save and the administration
    // commands start enabled.
    void commandsFollowTheRegistry()
    {
        m_main->show();
        QVERIFY(!navItem("itmCustomer")->isEnabled());
        QVERIFY(!action("mnuFindCustomer")->isEnabled());
        QVERIFY(!action("tbnFindCustomer")->isEnabled());
        QVERIFY(!action("mnuNewCustomer")->isEnabled());
        QVERIFY(!navItem("itmInfoPerson")->isEnabled());
        QVERIFY(action("mnuSave")->isEnabled());
        // Backup, restore and the upgrade are registered (initTestCase).
        QVERIFY(action("mnuBackup")->isEnabled() && action("mnuRestore")->isEnabled() && action("mnuUpgrade")->isEnabled());

        // Registered after the window was built: the next show (or an opened menu) checks again.
        registerChild(QStringLiteral("TfrmCustomer"), QStringLiteral("frmCustomer"));
        // Registered after the window was built, so enabling depends on the window checking the
        // registry again.
        registerChild(QStringLiteral("TfrmInfoPerson"), QStringLiteral("frmInfoPerson"));
        // Hiding and showing again is what triggers the recheck here.
        m_main->hide();
        m_main->show();
        QVERIFY(navItem("itmCustomer")->isEnabled());
        QVERIFY(action("mnuFindCustomer")->isEnabled());
        QVERIFY(action("tbnFindCustomer")->isEnabled());
        // Stays disabled because TfrmCustomerProperty is not registered in this test;
        // newRecordLoadsBeforeShowing registers it before triggering this command.
        QVERIFY(!action("mnuNewCustomer")->isEnabled());
        // The password book needs its password check as well.
        QVERIFY(!navItem("itmInfoPerson")->isEnabled());
        // Listed before registering, so cleanup removes the dialog form too.
        m_registered << QStringLiteral("TfrmTestNoteBookPass");
        WindowRegistry::registerForm(QStringLiteral("TfrmTestNoteBookPass"), WindowRegistry::Kind::Dialog,
                                     [](QWidget* parent) { return new QDialog(parent); });
        // Emitting aboutToShow on the File menu stands for the user opening a menu, and makes the
        // window check the registry again.
        emit m_main->findChild<QMenu*>(QStringLiteral("mnuFile"))->aboutToShow();
        QVERIFY(navItem("itmInfoPerson")->isEnabled());
    }

    // Two clicks on the same navigation item must reuse the existing sub-window and build only one
    // child.
    void oneChildPerForm()
    {
        registerChild(QStringLiteral("TfrmCustomer"), QStringLiteral("frmCustomer"));
        m_main->show();
        QTest::mouseClick(navItem("itmCustomer"), Qt::LeftButton);
        QTest::mouseClick(navItem("itmCustomer"), Qt::LeftButton);
        QCOMPARE(m_created, QStringList{"TfrmCustomer"});
        QCOMPARE(m_main->MDIClient->subWindowList().size(), 1);
        QVERIFY(m_main->MDIClient->subWindowList().first()->isMaximized());
        // Each click selects the first view quietly and runs it once.
        QCOMPARE(g_calls, (QStringList{"frmCustomer.TabControl1Change(0)", "frmCustomer.TabControl1Change(0)"}));

        // 返回 closes the active child; the next click makes a new one.
        QTest::mouseClick(m_main->tbrMain->widgetForAction(action("tbnBack")), Qt::LeftButton);
        QTRY_COMPARE(m_main->MDIClient->subWindowList().size(), 0);
        QTest::mouseClick(navItem("itmCustomer"), Qt::LeftButton);
        QCOMPARE(m_created.size(), 2);
        QCOMPARE(m_main->MDIClient->subWindowList().size(), 1);
    }

    // The main window and its child windows carry the program's icon, not Qt's: a maximised
    // child shows it at the left of the menu bar.
    void childrenCarryTheProgramIcon()
    {
        registerChild(QStringLiteral("TfrmCustomer"), QStringLiteral("frmCustomer"));
        m_main->show();
        QTest::mouseClick(navItem("itmCustomer"), Qt::LeftButton);
        QMdiSubWindow* sub = m_main->MDIClient->subWindowList().value(0);
        QVERIFY(sub && sub->isMaximized());
        // The program icon must load and differ from the style's standard title-bar icon; the main
        // window, the sub-window and the child all carry it.
        const QImage own = TfrmMain::ProgramIcon().pixmap(16).toImage();
        QVERIFY(!own.isNull());
        QVERIFY(own != QApplication::style()->standardIcon(QStyle::SP_TitleBarMenuButton).pixmap(16).toImage());
        QCOMPARE(m_main->windowIcon().pixmap(16).toImage(), own);
        QCOMPARE(sub->windowIcon().pixmap(16).toImage(), own);
        QCOMPARE(sub->widget()->windowIcon().pixmap(16).toImage(), own);
    }

    // Each row pairs a command with the form it opens and the view index it selects; tbnFind falls
    // back to actions at view 6.
    void findOpensTheSearchView_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("formClass");
        QTest::addColumn<QString>("formName");
        QTest::addColumn<int>("tab");
        QTest::newRow("actions") << "mnuFindAction" << "TfrmAction" << "frmAction" << 6;
        QTest::newRow("customers") << "mnuFindCustomer" << "TfrmCustomer" << "frmCustomer" << 5;
        QTest::newRow("contact persons") << "mnuFindRelatedMan" << "TfrmRelatedMan" << "frmRelatedMan" << 4;
        QTest::newRow("projects") << "mnuFindProject" << "TfrmProject" << "frmProject" << 5;
        QTest::newRow("contracts") << "mnuFindContract" << "TfrmContract" << "frmContract" << 3;
        QTest::newRow("tool bar drop-down, projects") << "tbnFindProject" << "TfrmProject" << "frmProject" << 5;
        QTest::newRow("tool bar button, actions") << "tbnFind" << "TfrmAction" << "frmAction" << 6;
    }
    void findOpensTheSearchView()
    {
        QFETCH(QString, command);
        QFETCH(QString, formClass);
        QFETCH(QString, formName);
        QFETCH(int, tab);
        registerChild(formClass, formName);
        m_main->show();
        // Called directly because the form was registered after the window was built.
        m_main->UpdateCommands();
        QAction* a = action(command.toLatin1().constData());
        QVERIFY(a && a->isEnabled());
        a->trigger();
        // Exactly one entry: the switch itself stayed silent, and the main window then ran
        // TabControl1Change once for the chosen view.
        QCOMPARE(g_calls, QStringList{formName + QStringLiteral(".TabControl1Change(%1)").arg(tab)});
        QCOMPARE(active()->objectName(), formName);
        QCOMPARE(active()->TabControl1->currentIndex(), tab);
    }

    // Editors accept both Save and Refresh, lists and the calendar only Refresh, and the web
    // address form neither, so routing depends on which form is active.
    void saveAndRefreshGoToTheActiveChild_data()
    {
        QTest::addColumn<QString>("formName");
        QTest::addColumn<bool>("saves");
        QTest::addColumn<bool>("refreshes");
        QTest::newRow("customer editor") << "frmCustomerProperty" << true << true;
        QTest::newRow("contact person editor") << "frmRelatedManProperty" << true << true;
        QTest::newRow("project editor") << "frmProjectProperty" << true << true;
        QTest::newRow("contract editor") << "frmContractProperty" << true << true;
        QTest::newRow("action list") << "frmAction" << false << true;
        QTest::newRow("customer list") << "frmCustomer" << false << true;
        QTest::newRow("contact person list") << "frmRelatedMan" << false << true;
        QTest::newRow("project list") << "frmProject" << false << true;
        QTest::newRow("contract list") << "frmContract" << false << true;
        QTest::newRow("calendar") << "frmMyCalendar" << false << true;
        QTest::newRow("web addresses") << "frmInfoWebURL" << false << false;
    }
    void saveAndRefreshGoToTheActiveChild()
    {
        QFETCH(QString, formName);
        QFETCH(bool, saves);
        QFETCH(bool, refreshes);
        registerChild(QStringLiteral("TfrmOther"), QStringLiteral("frmOther"));
        registerChild(QStringLiteral("TfrmUnderTest"), formName);
        m_main->show();
        // The other child opens first, so the form under test ends up active and the other must
        // receive nothing.
        m_main->OpenChildWindow(QStringLiteral("TfrmOther"));
        m_main->OpenChildWindow(QStringLiteral("TfrmUnderTest"));
        QCOMPARE(active()->objectName(), formName);

        action("mnuSave")->trigger();
        action("tbnSave")->trigger();
        action("mnuRefresh")->trigger();
        QStringList expected;
        if (saves)
            expected << formName + ".SaveData" << formName + ".SaveData";
        if (refreshes)
            expected << formName + ".RefreshData";
        QCOMPARE(g_calls, expected); // the other child is never called
    }

    // With no child open, Save, Refresh, Print and Back must call nothing, and the configured
    // printer must not produce a file.
    void commandsWithoutChildDoNothing()
    {
        const QString pdf = m_folder->filePath(QStringLiteral("page.pdf"));
        m_main->Printer()->setOutputFormat(QPrinter::PdfFormat);
        m_main->Printer()->setOutputFileName(pdf);
        m_main->show();
        action("mnuSave")->trigger();
        action("mnuRefresh")->trigger();
        action("mnuPrint")->trigger();
        action("tbnBack")->trigger();
        QVERIFY(g_calls.isEmpty());
        QVERIFY(!QFile::exists(pdf));
    }

    // The printed page is checked with the external pdfinfo and pdftoppm tools, which must be
    // installed.
    void printPrintsTheActiveChild()
    {
        registerChild(QStringLiteral("TfrmCustomer"), QStringLiteral("frmCustomer"));
        m_main->show();
        m_main->OpenChildWindow(QStringLiteral("TfrmCustomer"));
        const QString pdf = m_folder->filePath(QStringLiteral("page.pdf"));
        m_main->Printer()->setOutputFormat(QPrinter::PdfFormat);
        m_main->Printer()->setOutputFileName(pdf);
        action("mnuPrint")->trigger();
        QVERIFY(QFile::exists(pdf));

        // One page whose upper left part is the red child window.
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {pdf});
        QVERIFY(info.waitForFinished());
        QVERIFY(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
        const QString prefix = m_folder->filePath(QStringLiteral("page"));
        // A 20 dpi single-file render writes prefix + ".ppm", which QImage then reads.
        QCOMPARE(QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("20"),
                                                                QStringLiteral("-singlefile"), pdf, prefix}), 0);
        QImage page(prefix + QStringLiteral(".ppm"));
        QVERIFY(!page.isNull());
        // Sampled at half the width and a fifth of the width down, a point inside the upper left
        // area where the red child should be drawn.
        const QColor inside = page.pixelColor(page.width() / 2, page.width() / 5);
        QVERIFY2(inside.red() > 200 && inside.green() < 80 && inside.blue() < 80, qPrintable(inside.name()));
        // Five pixels above the bottom edge the page must stay white, so the child is not
        // stretched over the whole page.
        const QColor below = page.pixelColor(page.width() / 2, page.height() - 5);
        QCOMPARE(below, QColor(Qt::white));
    }

    // A printer that cannot start a page is reported with the printer message, not passed over.
    void printWithoutUsablePrinterIsReported()
    {
        registerChild(QStringLiteral("TfrmCustomer"), QStringLiteral("frmCustomer"));
        m_main->show();
        m_main->OpenChildWindow(QStringLiteral("TfrmCustomer"));
        m_main->Printer()->setOutputFormat(QPrinter::PdfFormat);
        // The output folder does not exist, so the printer cannot begin a page and the printer
        // message must be shown.
        m_main->Printer()->setOutputFileName(m_folder->filePath(QStringLiteral("no such folder/page.pdf")));
        Prompt::clearShown();
        action("mnuPrint")->trigger();
        QCOMPARE(Prompt::shownTexts(), QStringList{QStringLiteral("打印机不能开始打印，请检查打印机的设置后重试......")});
    }

    // The status text of a list's selection goes once another window comes to the front, and
    // when the last window closes.
    void statusTextGoesWithTheFrontWindow()
    {
        registerChild(QStringLiteral("TfrmCustomer"), QStringLiteral("frmCustomer"));
        registerChild(QStringLiteral("TfrmAction"), QStringLiteral("frmAction"));
        m_main->show();
        // The window has to be active for child activation to reach the status bar logic.
        QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
        m_main->OpenChildWindow(QStringLiteral("TfrmCustomer"));
        m_main->OpenChildWindow(QStringLiteral("TfrmAction"));
        const QString selection = QStringLiteral("选择了 2 个活动对象（共 5 个活动对象）");
        // The selection text stays while its list is in front and clears when another child comes
        // to the front.
        ShowStatusText(selection);
        QCOMPARE(m_main->sbrPanel0->text(), selection);
        m_main->OpenChildWindow(QStringLiteral("TfrmCustomer"));
        QCOMPARE(active()->objectName(), QStringLiteral("frmCustomer"));
        QCOMPARE(m_main->sbrPanel0->text(), QString());

        ShowStatusText(QStringLiteral("选择了 1 个客户（共 3 个客户）"));
        // With all children closed the text must clear again, even though a different child set
        // it.
        m_main->MDIClient->closeAllSubWindows();
        QTRY_COMPARE(m_main->MDIClient->subWindowList().size(), 0);
        QCOMPARE(m_main->sbrPanel0->text(), QString());
    }

    // The first New loads record -1 before the editor is shown. A second New reloads the open
    // editor rather than building another one.
    void newRecordLoadsBeforeShowing()
    {
        registerChild(QStringLiteral("TfrmCustomerProperty"), QStringLiteral("frmCustomerProperty"));
        m_main->show();
        m_main->UpdateCommands();
        action("mnuNewCustomer")->trigger();
        QCOMPARE(g_calls, QStringList{"frmCustomerProperty.LoadCustomer(-1,hidden)"});
        QCOMPARE(active()->objectName(), QStringLiteral("frmCustomerProperty"));
        // An open editor is loaded again for the new record.
        action("mnuNewCustomer")->trigger();
        QCOMPARE(g_calls.last(), QStringLiteral("frmCustomerProperty.LoadCustomer(-1,shown)"));
        QCOMPARE(m_created.size(), 1);
    }

    // The action editor is a shared dialog that the stub accepts as soon as it is shown, so
    // triggering New runs straight through.
    void newActionRefreshesAnOpenActionList()
    {
        m_registered << QStringLiteral("TfrmActionProperty");
        WindowRegistry::registerForm(QStringLiteral("TfrmActionProperty"), WindowRegistry::Kind::Dialog,
                                     [](QWidget*) { return new StubActionEditor; });
        m_main->show();
        m_main->UpdateCommands();
        // Without an action list the save notifies nobody.
        action("mnuNewAction")->trigger();
        QCOMPARE(g_calls, QStringList{"frmActionProperty.LoadAction(-1)"});

        registerChild(QStringLiteral("TfrmAction"), QStringLiteral("frmAction"));
        m_main->OpenChildWindow(QStringLiteral("TfrmAction"));
        g_calls.clear();
        // tbnNew, with the action list active, opens a new action; its save refreshes the open
        // list.
        action("tbnNew")->trigger();
        QCOMPARE(g_calls, (QStringList{"frmActionProperty.LoadAction(-1)", "frmAction.RefreshData"}));
        // The notification is cleared once the editor is closed.
        qobject_cast<StubActionEditor*>(SharedDialogs::Get(QStringLiteral("TfrmActionProperty")))->saveNow();
        QCOMPARE(g_calls.size(), 2);
    }

    // One refusing child makes the whole close fail and leaves every window visible; once it
    // agrees, the close succeeds and the sub-windows go.
    void closingAsksEveryChild()
    {
        registerChild(QStringLiteral("TfrmCustomerProperty"), QStringLiteral("frmCustomerProperty"));
        registerChild(QStringLiteral("TfrmCustomer"), QStringLiteral("frmCustomer"));
        m_main->show();
        m_main->OpenChildWindow(QStringLiteral("TfrmCustomer"));
        auto* editor = qobject_cast<StubChild*>(m_main->OpenChildWindow(QStringLiteral("TfrmCustomerProperty")));
        editor->refuseClose = true;
        QVERIFY(!m_main->close());
        QVERIFY(m_main->isVisible());
        QVERIFY(editor->isVisible());
        editor->refuseClose = false;
        QVERIFY(m_main->close());
        QTRY_COMPARE(m_main->MDIClient->subWindowList().size(), 0);
    }

    // The work area's keys, pressed in the child in front: Ctrl+F4 closes it, Ctrl+Tab and
    // Ctrl+Shift+Tab bring the next and the previous child (in the order they were opened) to the
    // front, round the end of the list. Ctrl+F4 does so whatever keys the desktop gives a
    // sub-window's own Close.
    // keys: T Ctrl+Tab, S Ctrl+Shift+Tab (reported as Backtab), F Ctrl+F4.
    void childWindowKeys_data()
    {
        // Trace with children opened in the order customer, project, contract and contract in
        // front: T wraps to customer, TT reaches project, and SSS steps through project and
        // customer back to contract.
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QStringList>("remaining");
        QTest::addColumn<QString>("front"); // empty: the work area chooses
        const QStringList all{"frmCustomer", "frmProject", "frmContract"};
        QTest::newRow("Ctrl+Tab from the last to the first") << "T" << all << "frmCustomer";
        QTest::newRow("Ctrl+Tab twice") << "TT" << all << "frmProject";
        QTest::newRow("Ctrl+Shift+Tab") << "S" << all << "frmProject";
        QTest::newRow("Ctrl+Shift+Tab from the first to the last") << "SSS" << all << "frmContract";
        QTest::newRow("there and back") << "TS" << all << "frmContract";
        QTest::newRow("Ctrl+F4") << "F" << QStringList{"frmCustomer", "frmProject"} << "";
        QTest::newRow("Ctrl+Tab, then Ctrl+F4") << "TF" << QStringList{"frmProject", "frmContract"} << "";
        QTest::newRow("Ctrl+F4 twice") << "FF" << QStringList{"frmProject"} << "frmProject";
    }
    void childWindowKeys()
    {
        QFETCH(QString, keys);
        QFETCH(QStringList, remaining);
        QFETCH(QString, front);
        registerChild(QStringLiteral("TfrmCustomer"), QStringLiteral("frmCustomer"));
        registerChild(QStringLiteral("TfrmProject"), QStringLiteral("frmProject"));
        registerChild(QStringLiteral("TfrmContract"), QStringLiteral("frmContract"));
        m_main->show();
        // Made active explicitly so key clicks are delivered to a window that is active.
        QApplication::setActiveWindow(m_main.get());
        QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
        for (const char* form : {"TfrmCustomer", "TfrmProject", "TfrmContract"})
            m_main->OpenChildWindow(QLatin1String(form));
        QCOMPARE(active()->objectName(), QStringLiteral("frmContract"));
        auto children = [this] {
            QStringList names;
            for (QMdiSubWindow* sub : m_main->MDIClient->subWindowList())
                names << sub->widget()->objectName();
            return names;
        };
        for (QChar key : keys) {
            // Keys are pressed from the focus widget, which must lie inside the child in front,
            // the way a user presses them.
            QWidget* target = QApplication::focusWidget();
            QVERIFY(target && active() && active()->isAncestorOf(target));
            const QString inFront = active()->objectName();
            if (key == QLatin1Char('T')) {
                QTest::keyClick(target, Qt::Key_Tab, Qt::ControlModifier);
            } else if (key == QLatin1Char('S')) {
                QTest::keyClick(target, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
            } else {
                QTest::keyClick(target, Qt::Key_F4, Qt::ControlModifier);
                // Each Ctrl+F4 is checked as soon as it is pressed. The wait covers a deferred
                // close, and the message lists the children that remain.
                QTRY_VERIFY2(!children().contains(inFront), qPrintable(children().join(',')));
            }
        }
        QCOMPARE(children(), remaining);
        QVERIFY(active());
        if (!front.isEmpty())
            QCOMPARE(active()->objectName(), front);
        // Whichever child ends in front must still be maximised.
        QVERIFY(m_main->MDIClient->currentSubWindow()->isMaximized());
    }

    // A hint is shown from the part after its bar when it has one, or whole when it has none. A
    // command without a hint clears the panel.
    void hintsAndStatusTexts_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("shown");
        QTest::newRow("long part after the bar") << "mnuNewRelatedMan" << "各种人，包括\"同学\"、\"客户联系人\"等";
        QTest::newRow("hint without a bar shows whole") << "mnuNewCustomer" << "与您有业务联系的单位或个人";
        QTest::newRow("find") << "mnuFindProject" << "查询符合查询条件的项目";
        QTest::newRow("no hint") << "mnuSendFax" << "";
    }
    void hintsAndStatusTexts()
    {
        QFETCH(QString, command);
        QFETCH(QString, shown);
        m_main->show();
        // Panel 0 holds a text first, so the "no hint" row proves the text is replaced, not left
        // in place.
        ShowStatusText(QStringLiteral("找到3条符合条件的数据"));
        QCOMPARE(m_main->sbrPanel0->text(), QStringLiteral("找到3条符合条件的数据"));
        action(command.toLatin1().constData())->showStatusText(m_main.get());
        QCOMPARE(m_main->sbrPanel0->text(), shown);
    }

    // The clock is set to a fixed time. The 2.5 s wait bounds how fast the panels follow: a leap
    // day, a rollover at midnight into March, and 09:05:59 showing 09:05, with minutes cut off,
    // not rounded.
    void clockPanelsFollowTheClock()
    {
        m_main->show();
        Clock::setFixed(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58)));
        QTRY_COMPARE_WITH_TIMEOUT(m_main->sbrPanel2->text(), QStringLiteral("23:59"), 2500);
        QCOMPARE(m_main->sbrPanel1->text(), QStringLiteral("2024年02月29日"));
        Clock::setFixed(QDateTime(QDate(2024, 3, 1), QTime(0, 0, 0)));
        QTRY_COMPARE_WITH_TIMEOUT(m_main->sbrPanel2->text(), QStringLiteral("00:00"), 2500);
        QCOMPARE(m_main->sbrPanel1->text(), QStringLiteral("2024年03月01日"));
        Clock::setFixed(QDateTime(QDate(2024, 3, 1), QTime(9, 5, 59)));
        QTRY_COMPARE_WITH_TIMEOUT(m_main->sbrPanel2->text(), QStringLiteral("09:05"), 2500);
    }

    // The tool bar action hides only tbrMain, leaving the client list bar and the menu bar, and
    // toggling it again brings the tool bar back.
    void viewMenuShowsAndHidesBars()
    {
        m_main->show();
        QVERIFY(action("mnuViewToolBar")->isChecked());
        QVERIFY(action("mnuViewStatusBar")->isChecked());
        action("mnuViewToolBar")->trigger();
        QVERIFY(!m_main->tbrMain->isVisible());
        QVERIFY(m_main->tbrClientList->isVisible());
        QVERIFY(m_main->menuBar()->isVisible());
        action("mnuViewStatusBar")->trigger();
        QVERIFY(!m_main->sbrMain->isVisible());
        action("mnuViewToolBar")->trigger();
        QVERIFY(m_main->tbrMain->isVisible());
    }

    // Each row names a command, an optional setting that names the program to run, and the line
    // the started script must write.
    void outsidePrograms_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("settingKey");
        QTest::addColumn<QString>("settingValue"); // "%1" stands for the recorder
        QTest::addColumn<QString>("expected");     // "%1" stands for the program folder
        QTest::newRow("help opens the help page") << "mnuHelpContents" << "Programs/Opener" << "%1"
                                                  << "recorder|[%1/Help/VARQ.html]";
        QTest::newRow("help from the tool bar") << "tbnHelp" << "Programs/Opener" << "%1" << "recorder|[%1/Help/VARQ.html]";
        QTest::newRow("support page") << "mnuSupport" << "Programs/Opener" << "%1"
                                      << "recorder|[https://kelvray.example/support]";
        QTest::newRow("calculator with its arguments") << "mnuCalculator" << "Programs/Calculator"
                                                       << "%1 --mode \"a b;c\" $HOME" << "recorder|[--mode][a b;c][$HOME]";
        // With no setting, the second script in the program folder is started without arguments.
        QTest::newRow("template manager from the program folder") << "mnuTemplateManager" << "" << "" << "Plenwick|";
    }
    void outsidePrograms()
    {
        QFETCH(QString, command);
        QFETCH(QString, settingKey);
        QFETCH(QString, settingValue);
        QFETCH(QString, expected);
        const QString recorder = installRecorder(QStringLiteral("recorder"));
        installRecorder(QStringLiteral("Plenwick"));
        // %1 in the setting becomes the recorder's path, so the command starts the script with any
        // arguments that follow.
        if (!settingKey.isEmpty())
            SettingsStore::setValue(settingKey, QString(settingValue).replace(QLatin1String("%1"), recorder));
        action(command.toLatin1().constData())->trigger();
        // Nothing passes through a shell: quotes group words, "$HOME" and ";" arrive as typed.
        QTRY_COMPARE(started(), QStringList{QString(expected).replace(QLatin1String("%1"), AppPaths::programFolder())});
    }

private:
    // Created fresh in init; installRecorder and the PDF paths put their files in this folder.
    std::unique_ptr<TestProgramFolder> m_folder;
    std::unique_ptr<TfrmMain> m_main;
    // Form classes registered by the current test, unregistered in cleanup.
    QStringList m_registered;
    // Form classes in the order the registered factories built them; cleared in init.
    QStringList m_created;
};

KELVRAY_TEST_MAIN(TestMainWindow)
#include "tst_MainWindow.moc"
