#include "Clock.h"
#include "CommunicationTools.h"
#include "DatabaseElsewhere.h"
#include "DbQuery.h"
#include "HttpPeer.h"
#include "InputWatch.h"
#include "ListView.h"
#include "MessagingWindows.h"
#include "RasSendEmail.h"
#include "RasSendShortMessage.h"
#include "SecretBox.h"
#include "SendingWindows.h"
#include "SendingWindowsFreed.h"
#include "SettingsStore.h"
#include "SmtpPeer.h"
#include "TestDb.h"
#include "TestMain.h"
#include "TestProgramFolder.h"
#include "WindowRegistry.h"
#include "XInput.h"
#include "dmeDatabase.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <optional>

namespace {

// How long a window may take to answer a click: far below the connection's wait for a lock
// (init), generous for a loaded machine.
constexpr qint64 AnswerMs = 500;

// The event loop's longest pause while it lives, seen by a timer that asks to run every 20 ms: the
// time the program answered nothing.
class LongestPause : public QObject {
public:
    LongestPause()
    {
        m_since.start();
        connect(&m_tick, &QTimer::timeout, this, [this] {
            longest = std::max(longest, m_since.restart());
        });
        m_tick.start(20);
    }
    qint64 longest = 0;

private:
    QTimer m_tick;
    QElapsedTimer m_since;
};

} // namespace

// Another program holds the database (BEGIN EXCLUSIVE) for longer than the connection waits for
// it while the user sends and goes on clicking the sending windows through an X server: every
// click is answered at once, no box comes up, and nothing goes out other than asked.
class TestSendingUnderALock : public QObject {
    Q_OBJECT

    std::unique_ptr<TestProgramFolder> m_folder;
    std::unique_ptr<TdmeDatabase> m_db;

    // What stands between a task and its signature.
    enum class Other { LockEnds, LockOutlastsPatience, SignatureUnreadable };

    void exec(const QString& sql)
    {
        QVERIFY2(m_db->ADOConnection1.executeScript(sql), qPrintable(m_db->ADOConnection1.lastError()));
    }
    QStringList rows(const QString& sql) { return TestDb::rows(&m_db->ADOConnection1, sql); }

    // Clicks target through the X server and answers how long the application took over the
    // click: the longest of its press and release from their arrival until the event loop ran
    // again (InputWatch); -1 when answered() did not come true. A pause before the click arrived is
    // the heartbeat's (LongestPause).
    static qint64 clickTook(InputWatch& watch, QWidget* target, const std::function<bool()>& answered)
    {
        watch.longest = 0;
        QString error;
        if (!XInput::click(target, &error)) {
            qWarning("%s", qPrintable(error));
            return -1;
        }
        if (!QTest::qWaitFor(answered, 5000))
            return -1;
        QCoreApplication::sendPostedEvents(&watch);
        return watch.longest;
    }
    // The answer to a click on a window's <&< / >&>: its text changes.
    static std::function<bool()> toggled(QPushButton* button)
    {
        return [button, before = button->text()] { return button->text() != before; };
    }
    static void checkAnswered(const InputWatch& watch, const char* what, qint64 took)
    {
        QVERIFY2(watch.modals.isEmpty(), qPrintable(QStringLiteral("a modal window came up: ") + watch.modals.join('|')));
        QVERIFY2(took >= 0, qPrintable(QStringLiteral("%1: the window did not answer").arg(QString::fromUtf8(what))));
        QVERIFY2(took < AnswerMs, qPrintable(QStringLiteral("%1: answered after %2 ms").arg(QString::fromUtf8(what)).arg(took)));
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(XInput::available(&error), qPrintable(error));
        RegisterMessagingWindows();
    }
    void init()
    {
        QString why;
        QVERIFY2(TestDb::openBusinessDatabase(m_folder, m_db, &why), qPrintable(why));
        dmeDatabase = m_db.get();
        Clock::setFixed(QDateTime(QDate(2026, 3, 1), QTime(9, 5, 7)));
        exec(QStringLiteral(
            "INSERT INTO Customer (ID, Name) VALUES (5, '华星贸易有限公司');"
            "INSERT INTO CorrMan (ID, Name, Customer, Email, MobileTelephone) VALUES "
            "(11, '张伟', 5, 'a@example.com', '13811110011'), (12, '李娜', 5, 'b@example.com', ''),"
            "(13, '王芳', 5, 'c@example.com', ''), (14, '刘洋', 5, 'd@example.com', ''), (15, '陈静', 5, 'e@example.com', '');"
            "UPDATE ShortMessageSettings SET ISP=1, Login='13800000000', \"Default\"=1 WHERE ID=1;"));
        QVERIFY(TestDb::reopenWithBusyTimeout(&m_db->ADOConnection1, 1500));
    }
    void cleanup()
    {
        FreeSendingWindows();
        dmeDatabase = nullptr;
        m_db.reset();
        m_folder.reset();
    }

    // A batch of five e-mails and a short message under the lock: the e-mail without merge fields
    // goes out (its record waits), the other tasks wait, each saying why in its row, and the
    // short-message rows name no provider while the account cannot be read. Once the other
    // program is done every message goes out merged and is recorded, and the rows name the
    // provider the user set.
    void everyClickAnsweredWhileTheTasksWait()
    {
        const QString mailbox = m_folder->filePath(QStringLiteral("mailbox"));
        QVERIFY(QDir().mkpath(mailbox));
        SmtpPeer peer(QStringLiteral("mailbox"), {QStringLiteral("--folder"), mailbox, QStringLiteral("--user"), QStringLiteral("sales"),
                                                  QStringLiteral("--password"), QStringLiteral("口令-42")});
        QVERIFY2(peer.isRunning(), qPrintable(peer.error()));
        DbQuery account(&m_db->ADOConnection1);
        account.setSql(QStringLiteral("UPDATE EmailAddress SET SMTPServerName='127.0.0.1', SMTPServerUser='sales', "
                                      "SMTPServerPassword=:Password, UserName='销售部', UserEmail='sales@huaxing.example', Port=:Port"));
        account.bindText(QStringLiteral("Password"), SecretBox::seal(QStringLiteral("口令-42")));
        account.bindInteger(QStringLiteral("Port"), peer.port());
        QVERIFY2(account.exec(), qPrintable(account.lastError()));
        QVERIFY(SettingsStore::setValue(QStringLiteral("MailPlainTextLogin/127.0.0.1"), QStringLiteral("1")));
        HttpPeer gateway([](const HttpPeer::Request&) { return HttpPeer::Reply(); });
        QVERIFY(SettingsStore::setValue(QStringLiteral("ShortMessageGateways/SohuHost"), gateway.hostSetting()));

        // The e-mail window was opened before, with its account; the short-message window is
        // opened while the other program holds the database.
        auto* mail = qobject_cast<TfrmRasSendEmail*>(SendingWindows::Obtain(SendingWindows::Email));
        QVERIFY(mail);
        DatabaseElsewhere::ExclusiveHold lock(m_db->ADOConnection1.filePath());
        QVERIFY(lock.isHeld());
        InputWatch watch;
        LongestPause pause;
        auto* sms = qobject_cast<TfrmRasSendShortMessage*>(SendingWindows::Obtain(SendingWindows::ShortMessage));
        QVERIFY(sms);
        QList<TEmailItem> mails;
        const QStringList addresses{"a@example.com", "b@example.com", "c@example.com", "d@example.com", "e@example.com"};
        for (int i = 0; i < 5; ++i) {
            TEmailItem item;
            item.RecipientKind = 1;
            item.RecipientId = 11 + i;
            item.Address = addresses.at(i);
            item.Subject = i == 0 ? QStringLiteral("通知") : QStringLiteral("报价 <%联系人姓名%>");
            item.Body = QStringLiteral("正文");
            mails << item;
        }
        mail->QueueItems(mails);
        TShortMessageItem message;
        message.RecipientKind = 1;
        message.RecipientId = 11;
        message.MobileNumber = QStringLiteral("13811110011");
        message.Content = QStringLiteral("<%联系人姓名%>您好");
        sms->QueueItems({message});
        mail->move(0, 0);
        sms->move(0, 420);
        QString error;
        QVERIFY2(XInput::makeActive(mail, &error), qPrintable(error));

        // For longer than the connection waits for a lock, several times over.
        QElapsedTimer clicking;
        clicking.start();
        while (clicking.elapsed() < 5000 && !QTest::currentTestFailed()) {
            checkAnswered(watch, "发送电子邮件", clickTook(watch, mail->BitBtn2, toggled(mail->BitBtn2)));
            checkAnswered(watch, "发送手机短消息", clickTook(watch, sms->BitBtn2, toggled(sms->BitBtn2)));
        }
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(pause.longest < AnswerMs, qPrintable(QStringLiteral("the program answered nothing for %1 ms").arg(pause.longest)));

        // The message without merge fields went out; the others wait, saying why; no provider is
        // named that was not read.
        const QString waiting = QStringLiteral("等待发送：数据库被其他程序锁定。");
        QCOMPARE(mail->lvwStatus->itemText(0, 1), QStringLiteral("成功"));
        QCOMPARE(mail->lvwStatus->itemText(1, 1), QStringLiteral("正在执行"));
        QCOMPARE(mail->lvwStatus->itemText(1, 2), waiting);
        QCOMPARE(sms->lvwStatus->itemText(0, 0), QStringLiteral("发送短消息给 13811110011"));
        QCOMPARE(sms->lvwStatus->itemText(0, 1), QStringLiteral("正在执行"));
        QCOMPARE(sms->lvwStatus->itemText(0, 2), waiting);
        QCOMPARE(QDir(mailbox).entryList({QStringLiteral("*.json")}, QDir::Files).size(), 1);
        QVERIFY(gateway.requests().isEmpty());

        QVERIFY(lock.release());
        QTRY_VERIFY_WITH_TIMEOUT(!mail->IsSending() && !sms->IsSending(), 30000);
        const QStringList names{"张伟", "李娜", "王芳", "刘洋", "陈静"};
        QStringList subjects;
        for (int i = 1; i <= 5; ++i) {
            QFile f(QDir(mailbox).filePath(QStringLiteral("%1.json").arg(i, 3, 10, QLatin1Char('0'))));
            QVERIFY(f.open(QIODevice::ReadOnly));
            subjects << QJsonDocument::fromJson(f.readAll()).object().value("subject").toString();
        }
        QCOMPARE(subjects, (QStringList{"通知", "报价 李娜", "报价 王芳", "报价 刘洋", "报价 陈静"}));
        for (int row = 0; row < 5; ++row) {
            QCOMPARE(mail->lvwStatus->itemText(row, 1), QStringLiteral("成功"));
            QCOMPARE(mail->lvwStatus->itemText(row, 2), QString());
        }
        QCOMPARE(sms->lvwStatus->itemText(0, 0), QStringLiteral("发送短消息给 13811110011（服务商：搜狐）"));
        QCOMPARE(sms->lvwStatus->itemText(0, 1), QStringLiteral("成功"));
        QCOMPARE(gateway.requests().size(), 1);
        QCOMPARE(gateway.requests().first().value("message"), QStringLiteral("张伟您好"));
        // Each window's records in the order sent; the two windows write theirs side by side.
        QTRY_COMPARE(TestDb::rows(&m_db->ADOConnection1, QStringLiteral("SELECT CorrMan, Method FROM Action_1 ORDER BY Method, ID")),
                     (QStringList{"11|5", "12|5", "13|5", "14|5", "15|5", "11|6"}));
        QVERIFY2(watch.modals.isEmpty(), qPrintable(watch.modals.join('|')));
    }

    // 使用短消息署名 down and a click on 立即发送短消息: the signature is read on the task's turn, as
    // the task's other fields are, so the click is answered at once under the lock and the task
    // waits, saying why. Once the lock ends the message goes out signed. A lock that outlasts the
    // window's patience fails the task with the reason, and so does a signature that cannot be read
    // for another reason: nothing goes out unsigned, nothing is recorded.
    void signatureReadOnTheTasksTurn_data()
    {
        QTest::addColumn<int>("other");
        QTest::addColumn<QString>("reason"); // the task's failure; empty when the message goes out
        const QString unread = QStringLiteral("无法读取“系统选项”中的短消息设置，没有发送：");
        QTest::newRow("lock ends meanwhile") << int(Other::LockEnds) << QString();
        QTest::newRow("lock outlasts the patience")
            << int(Other::LockOutlastsPatience) << unread + QStringLiteral("数据库被其他程序锁定，请稍后重试。");
        QTest::newRow("signature unreadable") << int(Other::SignatureUnreadable) << unread + QStringLiteral("数据库操作失败。");
    }
    void signatureReadOnTheTasksTurn()
    {
        QFETCH(int, other);
        QFETCH(QString, reason);
        HttpPeer gateway([](const HttpPeer::Request&) { return HttpPeer::Reply(); });
        QVERIFY(SettingsStore::setValue(QStringLiteral("ShortMessageGateways/SohuHost"), gateway.hostSetting()));
        exec(QStringLiteral("UPDATE ShortMessageSettings SET Name='华星销售部' WHERE ID=1;"));
        if (Other(other) == Other::SignatureUnreadable)
            exec(QStringLiteral("ALTER TABLE ShortMessageSettings RENAME COLUMN Name TO Sender;"));

        // The sending window was made before the lock and has read its account: the signature is
        // the first thing the task reads.
        auto* sms = qobject_cast<TfrmRasSendShortMessage*>(SendingWindows::Obtain(SendingWindows::ShortMessage));
        QVERIFY(sms);
        if (Other(other) == Other::LockOutlastsPatience)
            sms->setLockPatience(1500);
        std::unique_ptr<TfrmCommunicationTools> compose(
            qobject_cast<TfrmCommunicationTools*>(WindowRegistry::create(QStringLiteral("TfrmCommunicationTools"))));
        QVERIFY(compose);
        compose->SetContactIds({QStringLiteral("11")});
        compose->SetChannel(1);
        // Its openers show it modal to their own window; without one it need not be modal, and the
        // watch below closes every modal window as a box that would hold the test.
        compose->setWindowModality(Qt::NonModal);
        compose->mmoShortMessageContent->setPlainText(QStringLiteral("<%联系人姓名%>您好"));
        QVERIFY(compose->acnUseShortMessageSignature->isChecked());
        QString error;
        QVERIFY2(XInput::makeActive(compose.get(), &error), qPrintable(error));
        QCOMPARE(compose->ListView1->itemCount(), 1);
        QToolButton* send = nullptr;
        for (QObject* o : compose->acnSendShortMessage->associatedObjects())
            if (auto* button = qobject_cast<QToolButton*>(o))
                send = button;
        QVERIFY(send && send->isEnabled());

        std::optional<DatabaseElsewhere::ExclusiveHold> lock;
        if (Other(other) != Other::SignatureUnreadable) {
            lock.emplace(m_db->ADOConnection1.filePath());
            QVERIFY(lock->isHeld());
        }
        InputWatch watch;
        LongestPause pause;
        checkAnswered(watch, "立即发送短消息", clickTook(watch, send, [sms] { return sms->isVisible(); }));
        if (QTest::currentTestFailed())
            return;
        if (lock) {
            QTRY_COMPARE(sms->lvwStatus->itemText(0, 2), QStringLiteral("等待发送：数据库被其他程序锁定。"));
            QCOMPARE(sms->lvwStatus->itemText(0, 1), QStringLiteral("正在执行"));
        }
        if (Other(other) == Other::LockEnds) {
            // For longer than the connection waits for a lock.
            QElapsedTimer clicking;
            clicking.start();
            while (clicking.elapsed() < 2000 && !QTest::currentTestFailed())
                checkAnswered(watch, "发送手机短消息", clickTook(watch, sms->BitBtn2, toggled(sms->BitBtn2)));
            if (QTest::currentTestFailed())
                return;
            QVERIFY(gateway.requests().isEmpty());
            QVERIFY(lock->release());
        }
        QTRY_VERIFY_WITH_TIMEOUT(!sms->IsSending(), 30000);
        QVERIFY2(pause.longest < AnswerMs, qPrintable(QStringLiteral("the program answered nothing for %1 ms").arg(pause.longest)));
        QVERIFY2(watch.modals.isEmpty(), qPrintable(watch.modals.join('|')));

        if (reason.isEmpty()) {
            QCOMPARE(sms->lvwStatus->itemText(0, 1), QStringLiteral("成功"));
            QCOMPARE(gateway.requests().size(), 1);
            QCOMPARE(gateway.requests().first().value("message"), QStringLiteral("张伟您好"));
            QCOMPARE(gateway.requests().first().value("username"), QStringLiteral("华星销售部"));
            QTRY_COMPARE(rows(QStringLiteral("SELECT CorrMan, Content FROM Action_1")),
                         QStringList{QStringLiteral("11|<%联系人姓名%>您好\r\n华星销售部")});
        } else {
            QCOMPARE(sms->lvwStatus->itemText(0, 1), QStringLiteral("失败"));
            QCOMPARE(sms->lvwStatus->itemText(0, 2), reason);
            QVERIFY(gateway.requests().isEmpty());
            if (lock)
                QVERIFY(lock->release());
            QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM Action_1")), QStringList{QStringLiteral("0")});
        }
    }
};

KELVRAY_TEST_MAIN(TestSendingUnderALock)
#include "tst_SendingUnderALock.moc"
