#include "DatabaseBackup.h"
#include "DatabaseElsewhere.h"
#include "DatabaseUseLock.h"
#include "DbQuery.h"
#include "FormNames.h"
#include "ListView.h"
#include "Main.h"
#include "MessageStaysUp.h"
#include "ProgramEnd.h"
#include "PrivateFolders.h"
#include "ProgramStartup.h"
#include "ProgramWindows.h"
#include "Prompt.h"
#include "RasCall.h"
#include "RasSendEmail.h"
#include "RasSendFax.h"
#include "SecretBox.h"
#include "SendingWindows.h"
#include "SendingWindowsFreed.h"
#include "SessionLock.h"
#include "SettingsStore.h"
#include "SharedDialogs.h"
#include "SmtpPeer.h"
#include "SystemLogin.h"
#include "TestDb.h"
#include "TestFiles.h"
#include "TestMain.h"
#include "TestProgramFolder.h"
#include "TextFiles.h"
#include "WindowRegistry.h"
#include "dmeDatabase.h"

#include <QAction>
#include <QLineEdit>
#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

const char* const RunUntilSignalArgument = "--run-until-signal";

// A window that refuses to close while told so (a record editor whose save fails, an export that
// runs).
class RefusingChild : public QWidget {
public:
    RefusingChild() { setObjectName(QStringLiteral("frmStubEditor")); }
    bool refuse = true;

protected:
    void closeEvent(QCloseEvent* e) override { e->setAccepted(!refuse); }
};

// Runs the application's event loop as main() does after the start-up, first calling `first` in
// it; what exec() returned, or -1 when the loop did not end within timeoutMs.
int runEventLoop(const std::function<void()>& first, int timeoutMs)
{
    bool late = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&late] {
        late = true;
        QCoreApplication::exit(-1);
    });
    guard.start(timeoutMs);
    QTimer::singleShot(0, qApp, first);
    const int result = QApplication::exec();
    return late ? -1 : result;
}

QStringList visibleWindows()
{
    QStringList names;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            names << w->objectName();
    names.sort();
    return names;
}

QStringList folderEntries(const QString& path)
{
    QStringList names = QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

} // namespace

// How VARQ ends: 退出 ends the program whatever windows are open, unless a record editor will not
// close; SIGTERM and SIGHUP end it the same way, with its clean-up; and a start removes the
// private folders that a program killed before its clean-up left behind.
class TestProgramEnd : public QObject {
    Q_OBJECT

    std::unique_ptr<TestProgramFolder> m_folder;
    std::unique_ptr<TdmeDatabase> m_db;
    std::unique_ptr<TfrmMain> m_main;

    QAction* action(const char* name) { return m_main->findChild<QAction*>(QString::fromLatin1(name)); }
    void setAccount(quint16 port)
    {
        DbQuery q(&m_db->ADOConnection1);
        q.setSql(QStringLiteral("UPDATE EmailAddress SET SMTPServerName='127.0.0.1', SMTPServerUser='sales', "
                                "SMTPServerPassword=:SMTPServerPassword, UserName='销售部', UserEmail='sales@huaxing.example', "
                                "Port=:Port"));
        q.bindText(QStringLiteral("SMTPServerPassword"), SecretBox::seal(QStringLiteral("口令-42")));
        q.bindInteger(QStringLiteral("Port"), port);
        QVERIFY2(q.exec(), qPrintable(q.lastError()));
    }
    // The mail server of the account: a mailbox on loopback that keeps what it takes in the folder
    // mailbox and answers each message after delaySeconds; the account's login is allowed in plain
    // text there.
    std::unique_ptr<SmtpPeer> startMailbox(const QString& mailbox, int delaySeconds)
    {
        QDir().mkpath(mailbox);
        auto peer = std::make_unique<SmtpPeer>(
            QStringLiteral("mailbox"), QStringList{QStringLiteral("--folder"), mailbox, QStringLiteral("--user"), QStringLiteral("sales"),
                                                   QStringLiteral("--password"), QStringLiteral("口令-42"), QStringLiteral("--delay"),
                                                   QString::number(delaySeconds)});
        if (peer->isRunning()) {
            setAccount(peer->port());
            SettingsStore::setValue(QStringLiteral("MailPlainTextLogin/127.0.0.1"), QStringLiteral("1"));
        }
        return peer;
    }
    // What a test of this session's restore during an e-mail batch starts from: the mailbox, which
    // answers each message after a second; the contact persons 7 (a@example.com) and 8
    // (b@example.com); and a backup of the data so far in the file backup.
    std::unique_ptr<SmtpPeer> startBeforeARestore(const QString& mailbox, const QString& backup)
    {
        std::unique_ptr<SmtpPeer> peer = startMailbox(mailbox, 1);
        [&] {
            QVERIFY2(peer->isRunning(), qPrintable(peer->error()));
            QVERIFY(m_db->ADOConnection1.executeScript(
                QStringLiteral("INSERT INTO CorrMan (ID, Name, Email) VALUES (7, '张伟', 'a@example.com'), (8, '李娜', 'b@example.com')")));
            QString error;
            QVERIFY2(DatabaseBackup::Backup(backup, &error), qPrintable(error));
        }();
        return peer;
    }
    static TEmailItem mail(const QString& address)
    {
        TEmailItem item;
        item.Address = address;
        item.Subject = QStringLiteral("报价");
        item.Body = QStringLiteral("正文");
        return item;
    }
    QString writeText(const QString& name, const QString& text)
    {
        const QString path = m_folder->filePath(name);
        return TextFiles::writeText(path, text, TextFiles::Encoding::Utf8, false) ? path : QString();
    }
    // The process ID of a process that has ended.

private slots:
    void initTestCase() { RegisterProgramWindows(); }
    void init()
    {
        QString why;
        QVERIFY2(TestDb::openBusinessDatabase(m_folder, m_db, &why), qPrintable(why));
        dmeDatabase = m_db.get();
        m_main.reset(new TfrmMain);
    }
    void cleanup()
    {
        DatabaseBackup::ReleaseSessionLock();
        FreeSendingWindows();
        SharedDialogs::FreeAll();
        m_main.reset();
        WindowRegistry::unregisterForm(QStringLiteral("TfrmStubEditor"));
        dmeDatabase = nullptr;
        m_db.reset();
        m_folder.reset();
    }

    // 退出 while an e-mail batch is being sent, the template manager is open and a window that will
    // not close (an export that runs) is up: the event loop ends and no window is left. The
    // message in hand is finished, as Cancel would finish it, and no further one goes out.
    void exitEndsTheProgramWhateverIsOpen()
    {
        const QString mailbox = m_folder->filePath(QStringLiteral("mailbox"));
        const std::unique_ptr<SmtpPeer> peer = startMailbox(mailbox, 2);
        QVERIFY2(peer->isRunning(), qPrintable(peer->error()));

        m_main->show();
        QPointer<TfrmRasSendEmail> sender = qobject_cast<TfrmRasSendEmail*>(SendingWindows::Obtain(SendingWindows::Email));
        QVERIFY(sender);
        sender->QueueItems({mail(QStringLiteral("a@example.com")), mail(QStringLiteral("b@example.com")),
                            mail(QStringLiteral("c@example.com"))});
        QVERIFY(peer->waitForLine(QStringLiteral("STORED 1"), 10000));
        action("mnuManageTemplates")->trigger();
        RefusingChild stubborn;
        stubborn.show();
        QCOMPARE(visibleWindows(), (QStringList{"frmActionTemplateManager", "frmMain", "frmRasSendEmail", "frmStubEditor"}));

        QSignalSpy ending(qApp, &QCoreApplication::aboutToQuit);
        QCOMPARE(runEventLoop([this] { action("mnuExit")->trigger(); }, 30000), 0);
        QCOMPARE(ending.count(), 1);
        QCOMPARE(visibleWindows(), QStringList());
        QVERIFY(sender && !sender->IsSending());
        QCOMPARE(sender->lvwStatus->itemText(0, 1), QStringLiteral("成功"));
        QCOMPARE(sender->lvwStatus->itemText(1, 1), QString());
        // Stopped: no message is said to be in work any more.
        QCOMPARE(sender->lblPrompt->text(), QString());
        QCOMPARE(folderEntries(mailbox).filter(QStringLiteral(".json")).size(), 1);
        QCOMPARE(peer->seen().count(QStringLiteral("CONNECT")), 1);
    }

    // The program ends while another program has the database alone (a wait for the lock the
    // user ended) and an e-mail is in hand: the worker finishes the message as the program ends,
    // and its record, which can never be written, is told before the end.
    void messageFinishedAtTheEndIsTold()
    {
        const QString mailbox = m_folder->filePath(QStringLiteral("mailbox"));
        const std::unique_ptr<SmtpPeer> peer = startMailbox(mailbox, 1);
        QVERIFY2(peer->isRunning(), qPrintable(peer->error()));
        QVERIFY(m_db->ADOConnection1.executeScript(QStringLiteral("INSERT INTO CorrMan (ID, Name, Email) VALUES (7, '张伟', 'a@example.com')")));
        QVERIFY(DatabaseBackup::HoldSessionLock());

        m_main->show();
        QPointer<TfrmRasSendEmail> sender = qobject_cast<TfrmRasSendEmail*>(SendingWindows::Obtain(SendingWindows::Email));
        QVERIFY(sender);
        TEmailItem item = mail(QStringLiteral("a@example.com"));
        item.RecipientKind = 1;
        item.RecipientId = 7;
        sender->QueueItems({item});
        QVERIFY(peer->waitForLine(QStringLiteral("STORED 1"), 10000));
        DatabaseBackup::ReleaseSessionLock();
        DatabaseUseLock other(DatabaseBackup::LocalDatabaseFile());
        QVERIFY(other.tryLock(DatabaseUseLock::Mode::Exclusive));
        QVERIFY(!DatabaseBackup::HoldSessionLock());
        Prompt::clearShown();

        QCOMPARE(runEventLoop([this] { m_main->EndNow(); }, 30000), 0);
        QVERIFY(sender && !sender->IsSending());
        QCOMPARE(sender->lvwStatus->itemText(0, 1), QStringLiteral("成功"));
        QCOMPARE(sender->lblPrompt->text(), QString());
        QCOMPARE(Prompt::shownTexts(),
                 QStringList{QStringLiteral("下列已经发送的消息没有记录到活动历史中：\r\n\r\n发给 a@example.com：报价\r\n\r\n原因：程序在"
                                            "这些记录能够写入数据库之前结束了（当时数据库正被单独用于恢复或升级数据）。")});
        other.unlock();
        QCOMPARE(TestDb::count(&m_db->ADOConnection1, QStringLiteral("Action_1")), 0);
    }

    // This session's restore (数据恢复) while an e-mail batch is being sent: while the message that
    // says the program must be started again is up, the message in hand is finished and reported,
    // but no further one goes out, not even one without merge fields: the tasks left fail, saying
    // why, and the record of the message sent, which the replaced data cannot take, is told. Then
    // the program ends, with the restored data in place.
    void ownRestoreEndsTheSending()
    {
        const QString mailbox = m_folder->filePath(QStringLiteral("mailbox"));
        const QString backup = m_folder->filePath(QStringLiteral("backup.mdb"));
        const std::unique_ptr<SmtpPeer> peer = startBeforeARestore(mailbox, backup);
        if (QTest::currentTestFailed())
            return;
        // Not in the backup: gone once the restore has put it in place.
        QVERIFY(m_db->ADOConnection1.executeScript(QStringLiteral("INSERT INTO Customer (ID, Name) VALUES (99, '备份之后')")));
        QVERIFY(DatabaseBackup::HoldSessionLock());

        m_main->show();
        QPointer<TfrmRasSendEmail> sender = qobject_cast<TfrmRasSendEmail*>(SendingWindows::Obtain(SendingWindows::Email));
        QVERIFY(sender);
        QList<TEmailItem> items{mail(QStringLiteral("a@example.com")), mail(QStringLiteral("b@example.com")),
                                mail(QStringLiteral("c@example.com"))};
        for (int i : {0, 1}) {
            items[i].RecipientKind = 1;
            items[i].RecipientId = 7 + i;
        }
        sender->QueueItems(items);
        QVERIFY(peer->waitForLine(QStringLiteral("STORED 1"), 10000));

        MessageStaysUp screen;
        screen.fileName = backup;
        screen.stays = [&sender] { return sender && sender->IsSending(); };
        Prompt::clearShown();
        screen.show();
        const int result = runEventLoop([this] { action("mnuRestore")->trigger(); }, 60000);
        screen.putAway();
        QCOMPARE(result, 0);
        QVERIFY(m_main->IsEnding());

        QVERIFY(sender && !sender->IsSending());
        QCOMPARE(folderEntries(mailbox).filter(QStringLiteral(".json")).size(), 1);
        QCOMPARE(peer->seen().count(QStringLiteral("CONNECT")), 1);
        QCOMPARE(sender->lvwStatus->itemText(0, 1), QStringLiteral("成功"));
        const QString notSent = QStringLiteral("没有发送：数据库文件已经被替换，请重新启动程序。");
        for (int row : {1, 2}) {
            QCOMPARE(sender->lvwStatus->itemText(row, 1), QStringLiteral("失败"));
            QCOMPARE(sender->lvwStatus->itemText(row, 2), notSent);
        }
        QStringList shown;
        for (const Prompt::Record& prompt : Prompt::shown())
            if (prompt.kind == Prompt::Kind::Information)
                shown << prompt.text;
        QCOMPARE(shown.size(), 2);
        QVERIFY2(shown.at(0).startsWith(QStringLiteral("成功从文件“") + backup + QStringLiteral("”恢复数据！")), qPrintable(shown.at(0)));
        QCOMPARE(shown.at(1), QStringLiteral("下列已经发送的消息没有记录到活动历史中：\r\n\r\n发给 a@example.com：报价\r\n\r\n"
                                             "原因：数据库文件已经被替换，请重新启动程序"));

        DbConnection restored;
        QVERIFY(restored.open(DatabaseBackup::LocalDatabaseFile()));
        QCOMPARE(TestDb::count(&restored, QStringLiteral("Customer"), QStringLiteral("ID=99")), 0);
        QCOMPARE(TestDb::count(&restored, QStringLiteral("Action_1")), 0);
    }

    // The boxes of this session's restore come one at a time, the one in front answered first:
    // the message that the data were restored, then the one list of the sent messages left
    // unrecorded, never on top of it. A record the database refused before the restore and one
    // kept for another program's write, which fails on its next try after the restore while the
    // restore's message is up, are told in that one list. A third task, waiting for that write to
    // end, keeps the batch in work until the restore, after which it fails.
    void ownRestoreTellsItsBoxesOneAtATime()
    {
        const QString mailbox = m_folder->filePath(QStringLiteral("mailbox"));
        const QString backup = m_folder->filePath(QStringLiteral("backup.mdb"));
        const std::unique_ptr<SmtpPeer> peer = startBeforeARestore(mailbox, backup);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(m_db->ADOConnection1.executeScript(QStringLiteral(
            "CREATE TRIGGER NoFirstRecord BEFORE INSERT ON Action_1 WHEN NEW.Subject = '一' "
            "BEGIN SELECT RAISE(ABORT, '发送记录被拒绝'); END")));
        QVERIFY(DatabaseBackup::HoldSessionLock());

        m_main->show();
        QPointer<TfrmRasSendEmail> sender = qobject_cast<TfrmRasSendEmail*>(SendingWindows::Obtain(SendingWindows::Email));
        QVERIFY(sender);
        QList<TEmailItem> items{mail(QStringLiteral("a@example.com")), mail(QStringLiteral("b@example.com")),
                                mail(QStringLiteral("a@example.com"))};
        const QStringList subjects{QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三 <%联系人姓名%>")};
        for (int i = 0; i < 3; ++i) {
            items[i].Subject = subjects.at(i);
            items[i].RecipientKind = 1;
            items[i].RecipientId = i == 1 ? 8 : 7;
        }
        sender->QueueItems(items);
        // The first record is refused; while the second message is in hand another program holds
        // the database for a write: that record is kept for it, and the third task, whose merge
        // field cannot be read, waits.
        QVERIFY(peer->waitForLine(QStringLiteral("STORED 2"), 10000));
        DatabaseElsewhere::ExclusiveHold held(m_db->ADOConnection1.filePath());
        QVERIFY(held.isHeld());
        QTRY_VERIFY_WITH_TIMEOUT(sender->lvwStatus->itemText(2, 2).startsWith(QStringLiteral("等待发送：")), 10000);
        QCOMPARE(sender->lvwStatus->itemText(1, 1), QStringLiteral("成功"));
        // Runs once the kept record has been tried after the restore.
        bool keptRecordTried = false;
        SessionLock::WhenHeld([&keptRecordTried] { keptRecordTried = true; });
        QVERIFY(!keptRecordTried);

        MessageStaysUp screen;
        screen.fileName = backup;
        screen.stays = [&] { return !keptRecordTried || (sender && sender->IsSending()); };
        screen.show();
        const int result = runEventLoop([this] { action("mnuRestore")->trigger(); }, 60000);
        screen.putAway();
        QCOMPARE(result, 0);
        QVERIFY(m_main->IsEnding());
        QVERIFY(keptRecordTried);
        QVERIFY(held.release());

        QCOMPARE(screen.beneath(), (QList<int>{0, 0}));
        const QStringList texts = screen.texts();
        QVERIFY2(texts.at(0).startsWith(QStringLiteral("成功从文件“") + backup + QStringLiteral("”恢复数据！")), qPrintable(texts.at(0)));
        QCOMPARE(texts.at(1), QStringLiteral("下列已经发送的消息没有记录到活动历史中：\r\n\r\n发给 a@example.com：一\r\n"
                                             "发给 b@example.com：二\r\n\r\n原因：发送记录被拒绝\r\n数据库文件已经被替换，请重新启动程序"));
        QCOMPARE(sender->lvwStatus->itemText(2, 1), QStringLiteral("失败"));
        QCOMPARE(folderEntries(mailbox).filter(QStringLiteral(".json")).size(), 2);
    }

    // A record editor that will not close keeps the program running with every window it has; once
    // it closes, 退出 ends the program.
    void refusedCloseKeepsTheProgramRunning()
    {
        QPointer<RefusingChild> editor;
        WindowRegistry::registerForm(QStringLiteral("TfrmStubEditor"), WindowRegistry::Kind::Child, [&editor](QWidget*) {
            editor = new RefusingChild;
            return editor.data();
        });
        m_main->show();
        m_main->OpenChildWindow(QStringLiteral("TfrmStubEditor"));
        QVERIFY(editor);
        action("mnuManageTemplates")->trigger();

        QStringList afterRefusal;
        const int result = runEventLoop(
            [&] {
                action("mnuExit")->trigger();
                // A later turn of the loop: the loop still runs and every window is there.
                QTimer::singleShot(100, qApp, [&] {
                    afterRefusal = visibleWindows();
                    editor->refuse = false;
                    action("mnuExit")->trigger();
                });
            },
            30000);
        QCOMPARE(afterRefusal, (QStringList{"frmActionTemplateManager", "frmMain"}));
        QCOMPARE(result, 0);
        QCOMPARE(visibleWindows(), QStringList());
    }

    // A session that ends (SIGTERM, SIGHUP) leaves nobody to answer a question: an editor with
    // unsaved changes and a window that will not close do not keep the program running, and no
    // question is asked.
    void endOfSessionAsksNothing()
    {
        QPointer<RefusingChild> stubborn;
        WindowRegistry::registerForm(QStringLiteral("TfrmStubEditor"), WindowRegistry::Kind::Child, [&stubborn](QWidget*) {
            stubborn = new RefusingChild;
            return stubborn.data();
        });
        frmMain = m_main.get();
        m_main->show();
        QWidget* editor = m_main->OpenChildWindow(FormName::CustomerProperty);
        QVERIFY(editor);
        auto* name = editor->findChild<QLineEdit*>(QStringLiteral("edtName"));
        QVERIFY(name);
        name->setFocus();
        QTest::keyClicks(name, QStringLiteral("unsaved"));
        m_main->OpenChildWindow(QStringLiteral("TfrmStubEditor"));
        QVERIFY(stubborn);
        ProgramEnd::CatchTerminationSignals();
        Prompt::clearShown();

        QSignalSpy ending(qApp, &QCoreApplication::aboutToQuit);
        QCOMPARE(runEventLoop([] { ::raise(SIGTERM); }, 30000), 0);
        QCOMPARE(ending.count(), 1);
        QCOMPARE(Prompt::shown().size(), 0);
        QCOMPARE(visibleWindows(), QStringList());
    }

    // SIGTERM and SIGHUP end VARQ as 退出 does, during a fax call and a dial: the fax images and
    // the dial-up password go with it; they lay in the user's runtime folder. At its start it
    // removed the private folders of a process that had ended from the temporary folder, where
    // older versions made them, and left those of one that runs and what only looks like one.
    void signalsEndTheProgramWithItsCleanUp_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP (the session logs out)") << int(SIGHUP);
    }
    void signalsEndTheProgramWithItsCleanUp()
    {
        QFETCH(int, signalNumber);
        QTemporaryDir temp;
        QVERIFY(temp.isValid());
        const qint64 gone = TestFiles::endedProcessId();
        QVERIFY(gone > 0);
        const QString runs = QStringLiteral("kelvray-dial-%1-g7H8i9").arg(QCoreApplication::applicationPid());
        const QString unnamed = QStringLiteral("kelvray-fax-Ab12Cd");
        QVERIFY(TestFiles::makeFolder(temp.filePath(QStringLiteral("kelvray-fax-%1-a1B2c3").arg(gone)), QStringLiteral("page.tif")));
        QVERIFY(TestFiles::makeFolder(temp.filePath(QStringLiteral("kelvray-dial-%1-d4E5f6").arg(gone)), QStringLiteral("secrets")));
        QVERIFY(TestFiles::makeFolder(temp.filePath(runs), QStringLiteral("secrets")));
        QVERIFY(TestFiles::makeFolder(temp.filePath(unnamed), QStringLiteral("page.tif")));
        // Another user's link that only looks like a leftover: nothing is removed through it.
        const QString link = QStringLiteral("kelvray-fax-%1-LiNk00").arg(gone);
        const QString victim = m_folder->filePath(QStringLiteral("victim"));
        QVERIFY(TestFiles::makeFolder(victim, QStringLiteral("keep.txt")));
        QVERIFY(QFile::link(victim, temp.filePath(link)));

        // efax that is still on its call, nmcli that is still dialling.
        const QString efaxStarted = m_folder->filePath(QStringLiteral("efax-started"));
        const QString efax = writeText(QStringLiteral("slow-efax"), QStringLiteral("#!/bin/sh\ntouch \"%1\"\nexec sleep 60\n").arg(efaxStarted));
        QVERIFY(QFile::setPermissions(efax, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(SettingsStore::setValue(QStringLiteral("Fax/EfaxProgram"), efax));
        QVERIFY(SettingsStore::setValue(QStringLiteral("DialUp/Nmcli"), QStringLiteral(KELVRAY_SOURCE_DIR "/tests/support/fake_nmcli.py")));
        QVERIFY(!writeText(QStringLiteral("connections"), QStringLiteral("电信宽带|u-dsl|pppoe|dsl-user|dsl 密码\n")).isEmpty());
        QVERIFY(!writeText(QStringLiteral("hold"), QString()).isEmpty());
        QVERIFY(SettingsStore::setValue(QStringLiteral("Flags/NeedNotprompt"), QStringLiteral("1")));
        const QString cover = writeText(QStringLiteral("FaxCover.txt"), QStringLiteral("封面"));
        const QString list = writeText(QStringLiteral("价目.txt"), QStringLiteral("价目表"));

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), temp.path());
        env.insert(QStringLiteral("FAKE_NMCLI_DIR"), m_folder->path());
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("tst_ProgramEnd"), QLatin1String(RunUntilSignalArgument), cover, list, efaxStarted});
        QVERIFY(child.waitForStarted(10000));
        QStringList ready;
        QElapsedTimer timer;
        timer.start();
        while (ready.size() < 2 && timer.elapsed() < 90000 && child.state() == QProcess::Running) {
            if (!child.canReadLine())
                child.waitForReadyRead(1000);
            while (child.canReadLine())
                ready << QString::fromUtf8(child.readLine()).trimmed();
        }
        QCOMPARE(ready.size(), 2);
        const QString faxFolder = ready.at(0);
        const QString dialFolder = ready.at(1);
        const QString own = QStringLiteral("-%1-").arg(child.processId());
        // In the user's runtime folder, where nobody else can make an entry.
        const QString runtime = PrivateFolders::runtimeFolder();
        QCOMPARE(QFileInfo(faxFolder).path(), runtime);
        QCOMPARE(QFileInfo(dialFolder).path(), runtime);
        QVERIFY2(QFileInfo(faxFolder).fileName().startsWith(QStringLiteral("kelvray-fax") + own), qPrintable(faxFolder));
        QVERIFY2(QFileInfo(dialFolder).fileName().startsWith(QStringLiteral("kelvray-dial") + own), qPrintable(dialFolder));
        QVERIFY(QFile::exists(QDir(dialFolder).filePath(QStringLiteral("secrets"))));
        QStringList whileRunning{runs, unnamed, link};
        whileRunning.sort();
        QCOMPARE(folderEntries(temp.path()), whileRunning);

        QCOMPARE(::kill(pid_t(child.processId()), signalNumber), 0);
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(folderEntries(temp.path()), whileRunning);
        QVERIFY(!QFileInfo::exists(faxFolder));
        QVERIFY(!QFileInfo::exists(dialFolder));
        QVERIFY(QFile::exists(QDir(victim).filePath(QStringLiteral("keep.txt"))));
    }
};

// Run as a child process by signalsEndTheProgramWithItsCleanUp: starts as VARQ does (logging in
// with the empty password), sends a fax whose call does not end, dials from the dial-up dialog
// that the main window shows, prints the fax window's and the dial's private folders and runs
// until it is told to end.
static int runUntilSignal(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc != 5)
        return 2;
    Prompt::setTestMode(true);
    RegisterProgramWindows();
    const QString efaxStarted = QString::fromLocal8Bit(argv[4]);

    ProgramStartup startup;
    QTimer login;
    QObject::connect(&login, &QTimer::timeout, [&login] {
        if (frmSystemLogin && frmSystemLogin->isVisible()) {
            login.stop();
            QTest::mouseClick(frmSystemLogin->BitBtn1, Qt::LeftButton);
        }
    });
    login.start(10);
    if (!startup.Run())
        return 3;

    auto* fax = qobject_cast<TfrmRasSendFax*>(SendingWindows::Obtain(SendingWindows::Fax));
    if (!fax)
        return 4;
    TFaxItem item;
    item.CoverFile = QString::fromLocal8Bit(argv[2]);
    item.FaxNumber = QStringLiteral("555");
    item.Attachments = {QString::fromLocal8Bit(argv[3])};
    fax->QueueItems({item});

    // Once the fax is on its call, the dial-up dialog (modal) is opened from the main window's menu.
    bool opened = false;
    bool dialled = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!opened) {
            if (QFile::exists(efaxStarted)) {
                opened = true;
                QTimer::singleShot(0, frmMain, [] { frmMain->findChild<QAction*>(QStringLiteral("mnuRasCall"))->trigger(); });
            }
            return;
        }
        TfrmRasCall* dialog = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<TfrmRasCall*>(w); d && d->isVisible())
                dialog = d;
        if (!dialog)
            return;
        if (!dialled) {
            dialled = true;
            QTest::mouseClick(dialog->btnCall, Qt::LeftButton);
            return;
        }
        const QDir runtime(PrivateFolders::runtimeFolder());
        const QStringList dials = runtime.entryList(
            {QStringLiteral("kelvray-dial-%1-*").arg(QCoreApplication::applicationPid())}, QDir::Dirs);
        if (!dialog->IsDialling() || dials.size() != 1)
            return;
        watch.stop();
        std::printf("%s\n%s\n", qPrintable(fax->TemporaryFolder()), qPrintable(runtime.filePath(dials.first())));
        std::fflush(stdout);
    });
    watch.start(20);
    return app.exec();
}

static int runProgramEndTest(int argc, char* argv[])
{
    if (argc >= 2 && qstrcmp(argv[1], RunUntilSignalArgument) == 0)
        return runUntilSignal(argc, argv);
    return TestMain::Run<TestProgramEnd, QApplication>(argc, argv, __FILE__);
}

KELVRAY_TEST_CUSTOM_MAIN(runProgramEndTest)
#include "tst_ProgramEnd.moc"
