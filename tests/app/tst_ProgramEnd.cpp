#include "DbQuery.h"
#include "FormNames.h"
#include "ListView.h"
#include "Main.h"
#include "ProgramWindows.h"
#include "Prompt.h"
#include "RasSendEmail.h"
#include "SecretBox.h"
#include "SendingWindows.h"
#include "SettingsStore.h"
#include "SharedDialogs.h"
#include "SmtpPeer.h"
#include "TestMain.h"
#include "TestProgramFolder.h"
#include "WindowRegistry.h"
#include "dmeDatabase.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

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
// close.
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
    static TEmailItem mail(const QString& address)
    {
        TEmailItem item;
        item.Address = address;
        item.Subject = QStringLiteral("报价");
        item.Body = QStringLiteral("正文");
        return item;
    }

private slots:
    void initTestCase() { RegisterProgramWindows(); }
    void init()
    {
        m_folder.reset(new TestProgramFolder);
        QVERIFY(m_folder->isValid());
        m_db.reset(new TdmeDatabase);
        m_db->DataModuleCreate();
        QVERIFY2(m_db->openError().isEmpty(), qPrintable(m_db->openError()));
        dmeDatabase = m_db.get();
        m_main.reset(new TfrmMain);
    }
    void cleanup()
    {
        for (int channel = 0; channel < 3; ++channel) {
            QWidget* w = SendingWindows::Current(channel);
            SendingWindows::Release(w);
            delete w;
        }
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
        QVERIFY(QDir().mkpath(mailbox));
        SmtpPeer peer(QStringLiteral("mailbox"), {QStringLiteral("--folder"), mailbox, QStringLiteral("--user"), QStringLiteral("sales"),
                                                  QStringLiteral("--password"), QStringLiteral("口令-42"), QStringLiteral("--delay"),
                                                  QStringLiteral("2")});
        QVERIFY2(peer.isRunning(), qPrintable(peer.error()));
        setAccount(peer.port());
        QVERIFY(SettingsStore::setValue(QStringLiteral("MailPlainTextLogin/127.0.0.1"), QStringLiteral("1")));

        m_main->show();
        QPointer<TfrmRasSendEmail> sender = qobject_cast<TfrmRasSendEmail*>(SendingWindows::Obtain(SendingWindows::Email));
        QVERIFY(sender);
        sender->QueueItems({mail(QStringLiteral("a@example.com")), mail(QStringLiteral("b@example.com")),
                            mail(QStringLiteral("c@example.com"))});
        QVERIFY(peer.waitForLine(QStringLiteral("STORED 1"), 10000));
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
        QCOMPARE(folderEntries(mailbox).filter(QStringLiteral(".json")).size(), 1);
        QCOMPARE(peer.seen().count(QStringLiteral("CONNECT")), 1);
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
};

KELVRAY_TEST_MAIN(TestProgramEnd)
#include "tst_ProgramEnd.moc"
