#include "Clock.h"
#include "CommunicationTools.h"
#include "DatabaseBackup.h"
#include "DatabaseElsewhere.h"
#include "DatabaseUseLock.h"
#include "DbQuery.h"
#include "HttpPeer.h"
#include "ListView.h"
#include "LostSessionLock.h"
#include "MessageStaysUp.h"
#include "MessagingWindows.h"
#include "Prompt.h"
#include "RasSendEmail.h"
#include "RasSendShortMessage.h"
#include "SecretBox.h"
#include "SendingWindows.h"
#include "SendingWindowsFreed.h"
#include "SessionLock.h"
#include "SettingsStore.h"
#include "SmtpPeer.h"
#include "TestDb.h"
#include "TestMain.h"
#include "TerminationSignals.h"
#include "TestProgramFolder.h"
#include "TextFiles.h"
#include "WindowRegistry.h"
#include "dmeDatabase.h"

#include <QAbstractButton>
#include <QAction>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QInputMethodEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolTip>
#include <QTextDocumentFragment>
#include <QHelpEvent>
#include <QtTest>

#include <optional>

// Sending e-mail end to end: the composition window queues the tasks, the sending window's worker
// sends them to a real aiosmtpd mailbox on loopback (LOGIN, stored messages), and the sent items
// land in the action history.
class TestSendEmail : public QObject {
    Q_OBJECT

    std::unique_ptr<TestProgramFolder> m_folder;
    std::unique_ptr<TdmeDatabase> m_db;

    void exec(const QString& sql)
    {
        QVERIFY2(m_db->ADOConnection1.executeScript(sql), qPrintable(m_db->ADOConnection1.lastError()));
    }
    QStringList rows(const QString& sql)
    {
        DbQuery q(&m_db->ADOConnection1);
        q.setSql(sql);
        QStringList out;
        if (!q.open())
            return {QStringLiteral("error: ") + q.lastError()};
        for (; !q.eof(); q.next()) {
            QStringList cells;
            for (int i = 0; i < q.fieldCount(); ++i)
                cells << q.text(i);
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    void setAccount(const QString& host, quint16 port, const QString& user, const QString& password)
    {
        DbQuery q(&m_db->ADOConnection1);
        q.setSql(QStringLiteral("UPDATE EmailAddress SET SMTPServerName=:SMTPServerName, SMTPServerUser=:SMTPServerUser, "
                                "SMTPServerPassword=:SMTPServerPassword, UserName=:UserName, UserEmail=:UserEmail, Port=:Port"));
        q.bindText(QStringLiteral("SMTPServerName"), host);
        q.bindText(QStringLiteral("SMTPServerUser"), user);
        q.bindText(QStringLiteral("SMTPServerPassword"), SecretBox::seal(password));
        q.bindText(QStringLiteral("UserName"), QStringLiteral("华星贸易 销售部"));
        q.bindText(QStringLiteral("UserEmail"), QStringLiteral("sales@huaxing.example"));
        q.bindInteger(QStringLiteral("Port"), port);
        QVERIFY2(q.exec(), qPrintable(q.lastError()));
    }
    QString mailFolder()
    {
        const QString path = m_folder->filePath(QStringLiteral("mailbox"));
        QDir().mkpath(path);
        return path;
    }
    static QStringList mailboxOptions(const QString& folder, double delay = 0)
    {
        return {QStringLiteral("--folder"), folder, QStringLiteral("--user"), QStringLiteral("sales"),
                QStringLiteral("--password"), QStringLiteral("口令-42"), QStringLiteral("--delay"), QString::number(delay)};
    }
    static QJsonObject stored(const QString& folder, int number)
    {
        QFile f(QDir(folder).filePath(QStringLiteral("%1.json").arg(number, 3, 10, QLatin1Char('0'))));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(f.readAll()).object();
    }
    static int storedCount(const QString& folder)
    {
        return int(QDir(folder).entryList({QStringLiteral("*.json")}, QDir::Files).size());
    }
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_folder->filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write(bytes);
        return path;
    }
    static QString sha256(const QByteArray& bytes)
    {
        return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    }
    // Types as the user does: Latin-1 from the keyboard, Chinese from the input method.
    static void typeText(QWidget* w, const QString& text)
    {
        w->setFocus();
        for (QChar c : text) {
            if (c.unicode() < 0x80) {
                QTest::keyClicks(w, QString(c));
            } else {
                QInputMethodEvent commit;
                commit.setCommitString(QString(c));
                QApplication::sendEvent(w, &commit);
            }
        }
    }
    // Clicks the button that shows the action, as the user would.
    static bool click(QAction* action)
    {
        for (QObject* o : action->associatedObjects())
            if (auto* b = qobject_cast<QAbstractButton*>(o); b && b->isVisible()) {
                QTest::mouseClick(b, Qt::LeftButton);
                return true;
            }
        return false;
    }
    static TEmailItem task(const QString& address, const QString& subject, int id = -1, quint8 kind = 2)
    {
        TEmailItem item;
        item.RecipientId = id;
        item.RecipientKind = kind;
        item.Address = address;
        item.Subject = subject;
        item.Body = QStringLiteral("正文");
        return item;
    }
    // The e-mail window as the composition window makes it, with short time-outs.
    TfrmRasSendEmail* emailWindow()
    {
        auto* w = qobject_cast<TfrmRasSendEmail*>(SendingWindows::Obtain(SendingWindows::Email));
        if (w)
            w->setTimeouts(3000, 3000);
        return w;
    }

private slots:
    void initTestCase()
    {
        RegisterMessagingWindows();
    }

    void init()
    {
        m_folder.reset(new TestProgramFolder);
        QVERIFY(m_folder->isValid());
        m_db.reset(new TdmeDatabase);
        m_db->DataModuleCreate();
        QVERIFY2(m_db->openError().isEmpty(), qPrintable(m_db->openError()));
        dmeDatabase = m_db.get();
        Clock::setFixed(QDateTime(QDate(2026, 3, 1), QTime(9, 5, 7)));
        // The mailbox on loopback offers no STARTTLS; the login may go to it in plain text.
        QVERIFY(SettingsStore::setValue(QStringLiteral("MailPlainTextLogin/127.0.0.1"), QStringLiteral("1")));
        exec(QStringLiteral(
            "INSERT INTO Customer (ID, Name) VALUES (5, '华星贸易有限公司'), (6, '远东科技');"
            "INSERT INTO CorrMan (ID, Name, Customer, Email) VALUES "
            "(7, '张伟', 5, '  zhangwei@example.com '), (8, '李娜', 6, 'lina@example.com'), (9, '王芳', 5, 'wangfang at example.com');"));
    }
    void cleanup()
    {
        DatabaseBackup::ReleaseSessionLock();
        FreeSendingWindows();
        dmeDatabase = nullptr;
        m_db.reset();
        m_folder.reset();
    }

    // Two contact persons and an imported address get exactly their own merged message with both
    // attachments; the two contact persons' messages are recorded as finished actions, the
    // imported address's is not; the contact person with a bad address is skipped.
    void sendsMergedMessagesToEveryRecipient()
    {
        const QString folder = mailFolder();
        SmtpPeer peer(QStringLiteral("mailbox"), mailboxOptions(folder));
        QVERIFY2(peer.isRunning(), qPrintable(peer.error()));
        setAccount(QStringLiteral("127.0.0.1"), peer.port(), QStringLiteral("sales"), QStringLiteral("口令-42"));

        QByteArray binary;
        for (int i = 0; i < 5000; ++i)
            binary.append(char((i * 7) % 256));
        const QString first = writeFile(QStringLiteral("价格表.xls"), binary);
        const QByteArray second = QByteArrayLiteral("plain\r\n.\r\nlast line without end");
        const QString secondPath = writeFile(QStringLiteral("notes.txt"), second);
        const QString imported = m_folder->filePath(QStringLiteral("addresses.txt"));
        QVERIFY(TextFiles::writeText(imported, QStringLiteral("\n  free@example.org  \n\n")));

        std::unique_ptr<QWidget> window(WindowRegistry::create(QStringLiteral("TfrmCommunicationTools")));
        auto* compose = qobject_cast<TfrmCommunicationTools*>(window.get());
        QVERIFY(compose);
        compose->SetContactIds(QStringList{QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9")});
        compose->SetChannel(0);
        compose->show();
        QVERIFY(QTest::qWaitForWindowExposed(compose));

        Prompt::queueFileName(imported);
        QTest::mouseClick(compose->findChild<QAbstractButton*>(QStringLiteral("tbnImport")), Qt::LeftButton,
                          Qt::NoModifier, QPoint(5, 5));
        QCOMPARE(compose->ListView1->itemCount(), 4);

        const QString subject = QStringLiteral("<%客户名称%>报价（<%联系人姓名%>）");
        typeText(compose->edtEmailSubject, QStringLiteral("  ") + subject + QStringLiteral(" "));
        const QString body = QStringLiteral("\n\n尊敬的<%联系人姓名%>：\n附件是<%客户名称%>的报价。\n\n");
        compose->retEmailContent->setPlainText(body);
        Prompt::queueFileName(first);
        QTest::mouseClick(compose->findChild<QPushButton*>(QStringLiteral("btnAddEmailAttachment")), Qt::LeftButton);
        Prompt::queueFileName(secondPath);
        QTest::mouseClick(compose->findChild<QPushButton*>(QStringLiteral("btnAddEmailAttachment")), Qt::LeftButton);

        QVERIFY(click(compose->acnSendEmail));
        auto* sender = qobject_cast<TfrmRasSendEmail*>(SendingWindows::Current(SendingWindows::Email));
        QVERIFY(sender);
        QVERIFY(sender->isVisible());
        QCOMPARE(compose->ListView1->itemText(0, 1), QStringLiteral("zhangwei@example.com"));
        QTRY_COMPARE_WITH_TIMEOUT(sender->BitBtn1->text(), QStringLiteral("关闭(&C)"), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!sender->IsSending(), 10000);

        const QStringList addresses{QStringLiteral("zhangwei@example.com"), QStringLiteral("lina@example.com"),
                                    QStringLiteral("free@example.org")};
        QCOMPARE(sender->lvwStatus->itemCount(), 3);
        for (int row = 0; row < 3; ++row) {
            QCOMPARE(sender->lvwStatus->itemText(row, 0),
                     QStringLiteral("发送邮件给 ") + addresses[row] + QStringLiteral("（主题：") + subject + QStringLiteral("）"));
            QCOMPARE(sender->lvwStatus->itemText(row, 1), QStringLiteral("成功"));
            QVERIFY(sender->QueuedItems().at(row).Sent);
        }

        const QStringList subjects{QStringLiteral("华星贸易有限公司报价（张伟）"), QStringLiteral("远东科技报价（李娜）"),
                                   QStringLiteral("报价（）")};
        const QStringList bodies{QStringLiteral("尊敬的张伟：\r\n附件是华星贸易有限公司的报价。"),
                                 QStringLiteral("尊敬的李娜：\r\n附件是远东科技的报价。"),
                                 QStringLiteral("尊敬的：\r\n附件是的报价。")};
        QCOMPARE(storedCount(folder), 3);
        for (int i = 0; i < 3; ++i) {
            const QJsonObject mail = stored(folder, i + 1);
            QCOMPARE(mail.value("rcpt_tos").toArray(), QJsonArray{addresses[i]});
            QCOMPARE(mail.value("mechanism").toString(), QStringLiteral("LOGIN"));
            QCOMPARE(mail.value("login").toString(), QStringLiteral("sales"));
            QCOMPARE(mail.value("subject").toString(), subjects[i]);
            QCOMPARE(mail.value("body").toString(), bodies[i]);
            QCOMPARE(mail.value("from_name").toString(), QStringLiteral("华星贸易 销售部"));
            QCOMPARE(mail.value("from_address").toString(), QStringLiteral("sales@huaxing.example"));
            QCOMPARE(mail.value("mail_from").toString(), QStringLiteral("sales@huaxing.example"));
            QCOMPARE(mail.value("x_priority").toString(), QStringLiteral("1"));
            QVERIFY(mail.value("receipt_to").toString().endsWith(QStringLiteral("<sales@huaxing.example>")));
            const QJsonArray files = mail.value("attachments").toArray();
            QCOMPARE(files.size(), 2);
            QCOMPARE(files.at(0).toObject().value("filename").toString(), QStringLiteral("价格表.xls"));
            QCOMPARE(files.at(0).toObject().value("sha256").toString(), sha256(binary));
            QCOMPARE(files.at(1).toObject().value("filename").toString(), QStringLiteral("notes.txt"));
            QCOMPARE(files.at(1).toObject().value("sha256").toString(), sha256(second));
        }

        // The subject as composed (trimmed), the text as composed (untrimmed), both unmerged.
        const QString common = QStringLiteral("True|%1|%2|5|").arg(subject, body);
        const QString tail = QStringLiteral("|100000000|100000000|2026-03-01 09:05:07|2026-03-01 09:05:07|0|1|-1|0|"
                                            "2026-03-01 09:05:07|2026-03-01 09:05:07|成功发送电子邮件|False|False|-1|"
                                            "2026-03-01 09:05:07|2026-03-01 09:05:07");
        QCOMPARE(rows(QStringLiteral("SELECT Finished, Subject, Content, Method, Customer, CorrMan, Project, Contract, DoDate, "
                                     "DoTime, WarningSpace, Importance, Template, RedoMode, RedoBeginDate, RedoEndDate, "
                                     "FinishedResult, Autoexecute, CycFinished, FatherID, CreatedTime, UpdatedTime FROM Action_1 "
                                     "ORDER BY ID")),
                 (QStringList{common + QStringLiteral("5|7") + tail, common + QStringLiteral("6|8") + tail}));
    }

    // A batch handed over while the first is being sent joins it; nothing is lost or sent twice.
    void batchWhileSendingIsAppended()
    {
        const QString folder = mailFolder();
        SmtpPeer peer(QStringLiteral("mailbox"), mailboxOptions(folder, 1.5));
        QVERIFY2(peer.isRunning(), qPrintable(peer.error()));
        setAccount(QStringLiteral("127.0.0.1"), peer.port(), QStringLiteral("sales"), QStringLiteral("口令-42"));

        TfrmRasSendEmail* sender = emailWindow();
        QVERIFY(sender);
        sender->QueueItems({task(QStringLiteral("a@example.com"), QStringLiteral("第一批"), 7, 1)});
        QVERIFY(peer.waitForLine(QStringLiteral("STORED 1"), 10000));
        QVERIFY(sender->IsSending());
        QCOMPARE(SendingWindows::Obtain(SendingWindows::Email), sender);
        sender->QueueItems({task(QStringLiteral("b@example.com"), QStringLiteral("第二批")),
                            task(QStringLiteral("c@example.com"), QStringLiteral("第二批"))});
        QCOMPARE(sender->lvwStatus->itemCount(), 3);
        QTRY_VERIFY_WITH_TIMEOUT(!sender->IsSending(), 30000);

        QCOMPARE(sender->BitBtn1->text(), QStringLiteral("关闭(&C)"));
        QCOMPARE(storedCount(folder), 3);
        const QStringList expected{QStringLiteral("a@example.com"), QStringLiteral("b@example.com"), QStringLiteral("c@example.com")};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(stored(folder, i + 1).value("rcpt_tos").toArray(), QJsonArray{expected[i]});
            QCOMPARE(sender->lvwStatus->itemText(i, 1), QStringLiteral("成功"));
        }
        QCOMPARE(rows(QStringLiteral("SELECT CorrMan, Customer, Subject FROM Action_1")),
                 QStringList{QStringLiteral("7|5|第一批")});
    }

    // The session lost its use lock to another program, which has the database alone to replace
    // the file, and waits for it. The message the worker had in hand is finished and reported, but
    // not recorded meanwhile; the next one is not even taken (its merge fields would be read from
    // the file being replaced). Once the lock is back the record is written and the rest go out,
    // each recorded, in the order sent.
    void sentItemsWaitForTheSessionsLock()
    {
        const QString folder = mailFolder();
        SmtpPeer peer(QStringLiteral("mailbox"), mailboxOptions(folder, 0.5));
        QVERIFY2(peer.isRunning(), qPrintable(peer.error()));
        setAccount(QStringLiteral("127.0.0.1"), peer.port(), QStringLiteral("sales"), QStringLiteral("口令-42"));
        QVERIFY(DatabaseBackup::HoldSessionLock());
        TfrmRasSendEmail* sender = emailWindow();
        QVERIFY(sender);
        sender->QueueItems({task(QStringLiteral("a@example.com"), QStringLiteral("一 <%联系人姓名%>"), 7, 1),
                            task(QStringLiteral("b@example.com"), QStringLiteral("二"), 5, 0),
                            task(QStringLiteral("c@example.com"), QStringLiteral("三 <%联系人姓名%>"), 8, 1)});
        auto recorded = [this] { return rows(QStringLiteral("SELECT CorrMan, Customer, Subject FROM Action_1 ORDER BY ID")); };
        QVERIFY(peer.waitForLine(QStringLiteral("STORED 1"), 10000));

        // The wait lasts until a second message would have been taken, or a while after the first
        // was reported.
        QStringList whileWaiting{QStringLiteral("the wait ended first")};
        QVERIFY(WaitForLostSessionLock(
            [&] { return peer.seen().count(QStringLiteral("CONNECT")) > 1; },
            [&] {
                whileWaiting = recorded();
                whileWaiting << sender->lvwStatus->itemText(0, 1) << QString::number(peer.seen().count(QStringLiteral("CONNECT")));
            },
            4000));
        QCOMPARE(whileWaiting, (QStringList{QStringLiteral("成功"), QStringLiteral("1")}));

        QTRY_VERIFY_WITH_TIMEOUT(!sender->IsSending(), 30000);
        QCOMPARE(storedCount(folder), 3);
        QCOMPARE(stored(folder, 3).value("subject").toString(), QStringLiteral("三 李娜"));
        for (int row = 0; row < 3; ++row)
            QCOMPARE(sender->lvwStatus->itemText(row, 1), QStringLiteral("成功"));
        QCOMPARE(recorded(), (QStringList{QStringLiteral("7|5|一 <%联系人姓名%>"), QStringLiteral("-1|5|二"),
                                          QStringLiteral("8|6|三 <%联系人姓名%>")}));
    }

    // Messages the e-mail and the short-message window sent whose records could not be written
    // are told to the user once, in one message naming each by recipient and subject with the
    // reason, when the last batch in work has ended or the program ends: the records refused by
    // the database; records kept while the session lost its use lock to another program, whose
    // restore then replaced the file (each window's message after that one is not sent: its
    // task fails, saying the program must be started again) or which still had the database
    // alone when the program ended; records kept while another program held the database (its
    // write) when the program ended. When a signal ends the program nobody may be there to
    // answer a box: the list goes to the log.
    void unrecordedSentItemsAreToldOnce_data()
    {
        QTest::addColumn<QString>("ending"); // "replaced", "declined" (the user ends it), "signal", "refused", "locked"
        QTest::addColumn<QString>("reason");
        const QString endedFirst = QStringLiteral("程序在这些记录能够写入数据库之前结束了（当时数据库正被单独用于恢复或升级数据）。");
        QTest::newRow("file replaced by another program's restore") << "replaced" << "数据库文件已经被替换，请重新启动程序";
        QTest::newRow("program ended during the wait") << "declined" << endedFirst;
        QTest::newRow("signal during the wait") << "signal" << endedFirst;
        QTest::newRow("records refused by the database") << "refused" << "发送记录被拒绝";
        QTest::newRow("program ended while another program held the database")
            << "locked" << "程序在这些记录能够写入数据库之前结束了（当时数据库被其他程序锁定）。";
    }
    void unrecordedSentItemsAreToldOnce()
    {
        QFETCH(QString, ending);
        QFETCH(QString, reason);
        const bool replaced = ending == QLatin1String("replaced");
        const QString folder = mailFolder();
        SmtpPeer peer(QStringLiteral("mailbox"), mailboxOptions(folder, 0.5));
        QVERIFY2(peer.isRunning(), qPrintable(peer.error()));
        setAccount(QStringLiteral("127.0.0.1"), peer.port(), QStringLiteral("sales"), QStringLiteral("口令-42"));
        HttpPeer gateway([](const HttpPeer::Request&) {
            HttpPeer::Reply reply;
            reply.delayMs = 500;
            return reply;
        });
        QVERIFY(SettingsStore::setValue(QStringLiteral("ShortMessageGateways/SinaHost"), gateway.hostSetting()));
        exec(QStringLiteral("UPDATE ShortMessageSettings SET ISP=0, Login='13800000000', \"Default\"=1 WHERE ID=1"));
        // The backup the other program restores, made before anything was sent.
        const QString backup = m_folder->filePath(QStringLiteral("backup.mdb"));
        QString error;
        QVERIFY2(DatabaseBackup::Backup(backup, &error), qPrintable(error));
        if (ending == QLatin1String("refused"))
            exec(QStringLiteral("CREATE TRIGGER NoSentRecords BEFORE INSERT ON Action_1 BEGIN SELECT RAISE(ABORT, '发送记录被拒绝'); END"));
        QVERIFY(DatabaseBackup::HoldSessionLock());

        TfrmRasSendEmail* mail = emailWindow();
        auto* sms = qobject_cast<TfrmRasSendShortMessage*>(SendingWindows::Obtain(SendingWindows::ShortMessage));
        QVERIFY(mail && sms);
        // After the restore, texts without merge fields: nothing to read would keep them from going.
        QList<TEmailItem> mails{task(QStringLiteral("a@example.com"), QStringLiteral("报价 <%联系人姓名%>"), 7, 1)};
        TShortMessageItem message;
        message.RecipientId = 8;
        message.RecipientKind = 1;
        message.MobileNumber = QStringLiteral("13812345678");
        message.Content = QStringLiteral("你好");
        QList<TShortMessageItem> messages{message};
        if (replaced) {
            mails << task(QStringLiteral("b@example.com"), QStringLiteral("通知"), 8, 1);
            message.MobileNumber = QStringLiteral("13900001111");
            messages << message;
        }
        Prompt::clearShown();
        mail->QueueItems(mails);
        sms->QueueItems(messages);
        QVERIFY(peer.waitForLine(QStringLiteral("STORED 1"), 10000));
        QTRY_COMPARE(gateway.requests().size(), 1);

        // While both are in hand another program takes the database alone, or holds it for a write.
        DatabaseUseLock other(DatabaseBackup::LocalDatabaseFile());
        std::optional<DatabaseElsewhere::RestoreElsewhere> restore;
        std::optional<DatabaseElsewhere::ExclusiveHold> held;
        if (replaced) {
            DatabaseBackup::ReleaseSessionLock();
            restore.emplace(backup);
            QVERIFY2(restore->waitUntilAlone(), qPrintable(restore->output()));
            QVERIFY(!DatabaseBackup::HoldSessionLock());
        } else if (ending == QLatin1String("locked")) {
            held.emplace(m_db->ADOConnection1.filePath());
            QVERIFY(held->isHeld());
        } else if (ending != QLatin1String("refused")) {
            DatabaseBackup::ReleaseSessionLock();
            QVERIFY(other.tryLock(DatabaseUseLock::Mode::Exclusive));
            QVERIFY(!DatabaseBackup::HoldSessionLock());
        }
        QTRY_COMPARE_WITH_TIMEOUT(mail->lvwStatus->itemText(0, 1), QStringLiteral("成功"), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(sms->lvwStatus->itemText(0, 1), QStringLiteral("成功"), 10000);

        const QString told = QStringLiteral("下列已经发送的消息没有记录到活动历史中：\r\n\r\n");
        auto toldTexts = [&told] {
            QStringList shown;
            for (const QString& text : Prompt::shownTexts())
                if (text.startsWith(told))
                    shown << text;
            return shown;
        };
        if (replaced) {
            // The restore puts the backup in place; the session has its lock again.
            QVERIFY2(restore->restore(), qPrintable(restore->output()));
            QVERIFY(SessionLock::Regain());
        } else if (ending == QLatin1String("declined") || ending == QLatin1String("signal")) {
            // The other program still has the database alone when the program ends.
            QTRY_VERIFY_WITH_TIMEOUT(!mail->IsSending() && !sms->IsSending(), 10000);
            QCOMPARE(toldTexts(), QStringList());
            if (ending == QLatin1String("declined"))
                Prompt::queueAnswer(Prompt::Answer::No);
            else
                TerminationSignals::requestEnd();
            if (ending == QLatin1String("signal")) {
                // Nobody may be there to answer a box: the list goes to the log, in the order reported.
                const QRegularExpression logged(QStringLiteral("^") + QRegularExpression::escape(told) + QStringLiteral(".*")
                                                + QRegularExpression::escape(QStringLiteral("\r\n\r\n原因：") + reason)
                                                + QStringLiteral("$"),
                                                QRegularExpression::DotMatchesEverythingOption);
                QTest::ignoreMessage(QtWarningMsg, logged);
            }
            QVERIFY(!SessionLock::Regain());
            TerminationSignals::clearEndRequest();
        } else if (ending == QLatin1String("locked")) {
            // Each record waits for the other program's write, the window answering meanwhile;
            // then the program ends (退出) before it is done.
            QTRY_VERIFY_WITH_TIMEOUT(!mail->IsSending() && !sms->IsSending(), 10000);
            QCOMPARE(toldTexts(), QStringList());
            SessionLock::DropKeptWrites();
        }
        QTRY_VERIFY_WITH_TIMEOUT(!mail->IsSending() && !sms->IsSending(), 10000);

        const QStringList shown = toldTexts();
        if (ending == QLatin1String("signal")) {
            QCOMPARE(shown, QStringList());
        } else {
            QCOMPARE(shown.size(), 1);
            QVERIFY2(shown.first().endsWith(QStringLiteral("\r\n\r\n原因：") + reason), qPrintable(shown.first()));
            QStringList named = shown.first().mid(told.size()).section(QStringLiteral("\r\n\r\n"), 0, 0).split(QStringLiteral("\r\n"));
            named.sort();
            QCOMPARE(named, (QStringList{QStringLiteral("发给 13812345678：自动发送的手机短消息给 13812345678"),
                                         QStringLiteral("发给 a@example.com：报价 <%联系人姓名%>")}));
        }
        // Nothing went out after the restore: what was left fails with the reason.
        QCOMPARE(storedCount(folder), 1);
        QCOMPARE(gateway.requests().size(), 1);
        if (replaced) {
            const QString notSent = QStringLiteral("没有发送：数据库文件已经被替换，请重新启动程序。");
            for (TRasSendWindow* window : {static_cast<TRasSendWindow*>(mail), static_cast<TRasSendWindow*>(sms)}) {
                QCOMPARE(window->lvwStatus->itemText(1, 1), QStringLiteral("失败"));
                QCOMPARE(window->lvwStatus->itemText(1, 2), notSent);
                QCOMPARE(window->BitBtn1->text(), QStringLiteral("关闭(&C)"));
            }
            QCOMPARE(mail->QueuedItems().at(1).ResultText, notSent);
            return;
        }
        other.unlock();
        if (held)
            QVERIFY(held->release());
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM Action_1")), QStringList{QStringLiteral("0")});
    }

    // The list of unrecorded messages is one box at a time: a record that fails on its next try
    // while the list is open (kept for another program's write, then refused by the database) is
    // told in the next box, once the user has answered the one in front, never in a second box on
    // top of it.
    void unrecordedListOpensNoSecondOnTop()
    {
        const QString folder = mailFolder();
        SmtpPeer peer(QStringLiteral("mailbox"), mailboxOptions(folder, 0.5));
        QVERIFY2(peer.isRunning(), qPrintable(peer.error()));
        setAccount(QStringLiteral("127.0.0.1"), peer.port(), QStringLiteral("sales"), QStringLiteral("口令-42"));
        exec(QStringLiteral("CREATE TRIGGER NoSentRecords BEFORE INSERT ON Action_1 BEGIN SELECT RAISE(ABORT, '发送记录被拒绝'); END"));
        QVERIFY(DatabaseBackup::HoldSessionLock());
        TfrmRasSendEmail* sender = emailWindow();
        QVERIFY(sender);

        sender->QueueItems({task(QStringLiteral("a@example.com"), QStringLiteral("一"), 7, 1),
                            task(QStringLiteral("b@example.com"), QStringLiteral("二"), 8, 1)});
        // The first record is refused at once; the second waits for another program's write.
        QVERIFY(peer.waitForLine(QStringLiteral("STORED 2"), 10000));
        DatabaseElsewhere::ExclusiveHold held(m_db->ADOConnection1.filePath());
        QVERIFY(held.isHeld());
        // With the first list up, the other program's write ends; the record kept for it is tried
        // again half a second later, and refused.
        bool keptRecordTried = false;
        bool released = false;
        MessageStaysUp screen;
        screen.stays = [&] {
            if (!released) {
                released = true;
                SessionLock::WhenHeld([&keptRecordTried] { keptRecordTried = true; });
                held.release();
            }
            return !keptRecordTried;
        };
        screen.show();
        QTRY_VERIFY_WITH_TIMEOUT(keptRecordTried && !sender->IsSending(), 20000);
        screen.putAway();

        const QString told = QStringLiteral("下列已经发送的消息没有记录到活动历史中：\r\n\r\n");
        const QString refused = QStringLiteral("\r\n\r\n原因：发送记录被拒绝");
        QCOMPARE(screen.texts(), (QStringList{told + QStringLiteral("发给 a@example.com：一") + refused,
                                             told + QStringLiteral("发给 b@example.com：二") + refused}));
        QCOMPARE(screen.beneath(), (QList<int>{0, 0}));
    }

    // Another program holds the database (an outside BEGIN EXCLUSIVE) while a message with a merge
    // field is to go out: the message is not sent with the field blank. The window reads only
    // briefly and its task waits for the lock, said in its row; once the lock has ended it goes
    // out merged. A lock that outlasts the window's patience fails the task with the reason, and
    // nothing is recorded for it; once the lock has ended, the same window sends the same task
    // merged. A mail account that cannot be read is not taken for a missing one. A text without a
    // record's field needs no read and goes out at once; its record waits for the lock. After
    // another program's restore put another file in place, nothing is sent any more, and a
    // recipient whose record is gone is not sent a message with blank fields.
    void unreadableFieldsAreNotSent_data()
    {
        QTest::addColumn<QString>("state");        // "held", "held for a while" (ends as the task waits), "replaced", "free"
        QTest::addColumn<bool>("windowUnderLock"); // the window is made (its account read) meanwhile
        QTest::addColumn<int>("recipient");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("reason");       // empty: sent
        const QString locked = QStringLiteral("数据库被其他程序锁定，请稍后重试。");
        const QString fields = QStringLiteral("无法读取合并字段的内容，没有发送：");
        QTest::newRow("merge fields in both texts") << "held" << false << 10 << "合并 <%联系人姓名%>" << "您好 <%联系人姓名%>"
                                                    << fields + locked;
        QTest::newRow("a merge field in the text only") << "held" << false << 10 << "通知" << "您好 <%联系人姓名%>"
                                                        << fields + locked;
        QTest::newRow("only a date field: nothing to read") << "held" << false << 10 << "通知 <%yyyy年m月d日%>" << "您好" << "";
        QTest::newRow("account read under the lock")
            << "held" << true << 10 << "合并 <%联系人姓名%>" << "您好 <%联系人姓名%>"
            << QStringLiteral("无法读取“系统选项”中的邮件设置，没有发送：") + locked;
        QTest::newRow("merge fields: the task waits for the lock")
            << "held for a while" << false << 10 << "合并 <%联系人姓名%>" << "您好 <%联系人姓名%>" << "";
        QTest::newRow("account: the task waits for the lock")
            << "held for a while" << true << 10 << "合并 <%联系人姓名%>" << "您好 <%联系人姓名%>" << "";
        QTest::newRow("file replaced by a restore") << "replaced" << false << 10 << "合并 <%联系人姓名%>" << "您好 <%联系人姓名%>"
                                                    << QStringLiteral("没有发送：数据库文件已经被替换，请重新启动程序。");
        QTest::newRow("recipient's record gone") << "free" << false << 99 << "合并 <%联系人姓名%>" << "您好"
                                                 << fields + QStringLiteral("收件人的记录已经不存在。");
    }
    void unreadableFieldsAreNotSent()
    {
        QFETCH(QString, state);
        QFETCH(bool, windowUnderLock);
        QFETCH(int, recipient);
        QFETCH(QString, subject);
        QFETCH(QString, body);
        QFETCH(QString, reason);
        const bool held = state.startsWith(QLatin1String("held"));
        exec(QStringLiteral("INSERT INTO CorrMan (ID, Name, Customer, Email) VALUES (10, '王明', 5, 'wangming@example.com')"));
        // A read that waits for another program's lock fails after the connection's busy time-out;
        // the window waits for it no longer than its patience.
        constexpr int BusyMs = 2000;
        constexpr int PatienceMs = 3000;
        QVERIFY(TestDb::reopenWithBusyTimeout(&m_db->ADOConnection1, BusyMs));
        const QString folder = mailFolder();
        SmtpPeer peer(QStringLiteral("mailbox"), mailboxOptions(folder));
        QVERIFY2(peer.isRunning(), qPrintable(peer.error()));
        setAccount(QStringLiteral("127.0.0.1"), peer.port(), QStringLiteral("sales"), QStringLiteral("口令-42"));
        TEmailItem item = task(QStringLiteral("wangming@example.com"), subject, recipient, 1);
        item.Body = body;
        auto merged = [](QString text) { return text.replace(QStringLiteral("<%联系人姓名%>"), QStringLiteral("王明")); };
        auto recorded = [this] { return rows(QStringLiteral("SELECT CorrMan, Subject, FinishedResult FROM Action_1")); };

        TfrmRasSendEmail* sender = windowUnderLock ? nullptr : emailWindow();
        DatabaseElsewhere::ExclusiveHold other(m_db->ADOConnection1.filePath());
        QVERIFY(other.isHeld());
        if (!held)
            QVERIFY(other.release());
        if (state == QLatin1String("replaced"))
            QVERIFY(DatabaseElsewhere::ReplaceFile(m_db->ADOConnection1.filePath()));
        QElapsedTimer timer;
        timer.start();
        if (!sender)
            sender = emailWindow();
        QVERIFY(sender);
        // Made without waiting for the lock.
        QVERIFY2(timer.elapsed() < BusyMs / 2, qPrintable(QString::number(timer.elapsed())));
        sender->setLockPatience(PatienceMs);
        sender->QueueItems({item});
        if (held && reason.isEmpty() && state == QLatin1String("held")) {
            // Nothing to read: it goes out without waiting for the lock, and its record once the
            // lock has ended.
            QVERIFY(peer.waitForLine(QStringLiteral("STORED 1"), 60000));
            QVERIFY2(timer.elapsed() < BusyMs, qPrintable(QString::number(timer.elapsed())));
            QTRY_COMPARE(sender->lvwStatus->itemText(0, 1), QStringLiteral("成功"));
            QCOMPARE(stored(folder, 1).value("subject").toString(), QStringLiteral("通知 2026年3月1日"));
            QVERIFY(other.release());
            QTRY_COMPARE(recorded(), QStringList{QStringLiteral("10|") + subject + QStringLiteral("|成功发送电子邮件")});
            return;
        }
        if (state == QLatin1String("held for a while")) {
            QTRY_COMPARE(sender->lvwStatus->itemText(0, 2), QStringLiteral("等待发送：数据库被其他程序锁定。"));
            QCOMPARE(sender->lvwStatus->itemText(0, 1), QStringLiteral("正在执行"));
            QCOMPARE(storedCount(folder), 0);
            QVERIFY(other.release());
        }
        QTRY_VERIFY_WITH_TIMEOUT(!sender->IsSending(), 60000);
        const qint64 elapsed = timer.elapsed();

        if (reason.isEmpty()) {
            QCOMPARE(sender->lvwStatus->itemText(0, 1), QStringLiteral("成功"));
            QCOMPARE(sender->lvwStatus->itemText(0, 2), QString());
            QCOMPARE(stored(folder, 1).value("subject").toString(), merged(subject));
            QCOMPARE(stored(folder, 1).value("body").toString(), merged(body));
            QCOMPARE(recorded(), QStringList{QStringLiteral("10|") + subject + QStringLiteral("|成功发送电子邮件")});
            return;
        }
        QCOMPARE(sender->lvwStatus->itemText(0, 1), QStringLiteral("失败"));
        QCOMPARE(sender->lvwStatus->itemText(0, 2), reason);
        QCOMPARE(sender->QueuedItems().at(0).ResultText, reason);
        QCOMPARE(storedCount(folder), 0);
        if (!held)
            return;
        // It waited for the lock as long as the window's patience, no longer.
        QVERIFY2(elapsed >= PatienceMs && elapsed < PatienceMs + BusyMs, qPrintable(QString::number(elapsed)));
        QVERIFY(other.release());
        QCOMPARE(recorded(), QStringList());

        sender->QueueItems({item});
        QTRY_VERIFY_WITH_TIMEOUT(!sender->IsSending(), 30000);
        QCOMPARE(sender->lvwStatus->itemText(0, 1), QStringLiteral("成功"));
        const QJsonObject mail = stored(folder, 1);
        QCOMPARE(mail.value("subject").toString(), merged(subject));
        QCOMPARE(mail.value("body").toString(), merged(body));
        QCOMPARE(recorded(), QStringList{QStringLiteral("10|") + subject + QStringLiteral("|成功发送电子邮件")});
    }

    // Every task fails with the reason and the window ends with 关闭(&C): nothing hangs. A server
    // offering no STARTTLS, where a login is not allowed in plain text, is told of as the connection
    // test of 系统选项 tells of it: with the line of the settings file that allows a trusted one.
    void failedTasks_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("plainAllowed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no mail server") << "mailbox" << "" << "sales" << "口令-42" << true << "没有设置发送邮件服务器，请在“系统选项”的邮件设置中填写。";
        QTest::newRow("no account") << "mailbox" << "127.0.0.1" << "" << "" << true << "没有设置发送邮件的账号，请在“系统选项”的邮件设置中填写。";
        QTest::newRow("closed port") << "closed" << "127.0.0.1" << "sales" << "口令-42" << true << "无法连接到邮件服务器 127.0.0.1:";
        QTest::newRow("535") << "mailbox" << "127.0.0.1" << "sales" << "wrong" << true
                             << "邮件服务器拒绝登录，请检查邮件账号和密码。（服务器应答：535 5.7.8 Authentication credentials invalid）";
        QTest::newRow("no STARTTLS, no plain login") << "mailbox" << "127.0.0.1" << "sales" << "口令-42" << false
                                                     << "邮件服务器不提供加密连接（STARTTLS），为保护邮件账号的密码，没有登录发送。";
    }
    void failedTasks()
    {
        QFETCH(QString, mode);
        QFETCH(QString, host);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, plainAllowed);
        QFETCH(QString, expected);
        if (!plainAllowed)
            QVERIFY(SettingsStore::setValue(QStringLiteral("MailPlainTextLogin/127.0.0.1"), QString()));
        const QString folder = mailFolder();
        SmtpPeer peer(mode, mode == QLatin1String("mailbox") ? mailboxOptions(folder) : QStringList());
        QVERIFY2(peer.isRunning(), qPrintable(peer.error()));
        setAccount(host, peer.port(), user, password);

        TfrmRasSendEmail* sender = emailWindow();
        QVERIFY(sender);
        sender->QueueItems({task(QStringLiteral("a@example.com"), QStringLiteral("一"), 7, 1),
                            task(QStringLiteral("b@example.com"), QStringLiteral("二"), 8, 1)});
        QTRY_VERIFY_WITH_TIMEOUT(!sender->IsSending(), 30000);
        QCOMPARE(sender->BitBtn1->text(), QStringLiteral("关闭(&C)"));
        for (int row = 0; row < 2; ++row) {
            QCOMPARE(sender->lvwStatus->itemText(row, 1), QStringLiteral("失败"));
            QVERIFY2(sender->lvwStatus->itemText(row, 2).startsWith(expected), qPrintable(sender->lvwStatus->itemText(row, 2)));
            QCOMPARE(sender->QueuedItems().at(row).ResultText, sender->lvwStatus->itemText(row, 2));
            QVERIFY(!sender->QueuedItems().at(row).Sent);
            QVERIFY(!sender->lvwStatus->itemText(row, 2).contains(QStringLiteral("口令-42")));
            if (!plainAllowed) {
                // The hint right after the reason, nothing in another language between them.
                const QString hint = QStringLiteral("如果这是您信任的服务器（例如您自己网络中的服务器），可以在设置文件“%1”的 "
                                                    "[MailPlainTextLogin] 一节中加入一行“127.0.0.1=1”，允许以明文登录这台服务器。")
                                         .arg(QDir::toNativeSeparators(SettingsStore::filePath()));
                QCOMPARE(sender->lvwStatus->itemText(row, 2), expected + hint);
            }
        }
        // A reason longer than its cell is read in full as the cell's tooltip; a cell that shows
        // all of its text has none.
        QVERIFY(QTest::qWaitForWindowExposed(sender));
        auto tipAt = [sender](int column) {
            const QRect cell = sender->lvwStatus->visualRect(sender->lvwStatus->model()->index(0, column));
            QHelpEvent tip(QEvent::ToolTip, cell.center(), sender->lvwStatus->viewport()->mapToGlobal(cell.center()));
            QApplication::sendEvent(sender->lvwStatus->viewport(), &tip);
        };
        tipAt(1);
        QVERIFY(!QToolTip::isVisible());
        tipAt(2);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QTextDocumentFragment::fromHtml(QToolTip::text()).toPlainText(), sender->lvwStatus->itemText(0, 2));
        QToolTip::hideText();
        QCOMPARE(storedCount(folder), 0);
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM Action_1")), QStringList{QStringLiteral("0")});
    }

    // Once a batch has ended, whether its last message went or failed, the e-mail and the
    // short-message window no longer say a message is being sent: no prompt naming one above
    // the rows, and the button closes the window.
    void batchEndNamesNoMessageInWork_data()
    {
        QTest::addColumn<bool>("email"); // else short messages
        QTest::addColumn<bool>("lastFails");
        QTest::newRow("e-mail") << true << false;
        QTest::newRow("e-mail, the last refused") << true << true;
        QTest::newRow("short message") << false << false;
        QTest::newRow("short message, the last refused") << false << true;
    }
    void batchEndNamesNoMessageInWork()
    {
        QFETCH(bool, email);
        QFETCH(bool, lastFails);
        const QString folder = mailFolder();
        SmtpPeer peer(QStringLiteral("mailbox"), mailboxOptions(folder));
        QVERIFY2(peer.isRunning(), qPrintable(peer.error()));
        setAccount(QStringLiteral("127.0.0.1"), peer.port(), QStringLiteral("sales"), QStringLiteral("口令-42"));
        const QString refused = QStringLiteral("13900001111");
        HttpPeer gateway([&refused](const HttpPeer::Request& request) {
            HttpPeer::Reply reply;
            if (request.value(QStringLiteral("mobile")) == refused)
                reply.body = gbk(QStringLiteral("<b>手机号／登录密码错误</b>"));
            return reply;
        });
        QVERIFY(SettingsStore::setValue(QStringLiteral("ShortMessageGateways/SinaHost"), gateway.hostSetting()));
        exec(QStringLiteral("UPDATE ShortMessageSettings SET ISP=0, Login='13800000000', \"Default\"=1 WHERE ID=1"));

        TRasSendWindow* window = nullptr;
        if (email) {
            TfrmRasSendEmail* mail = emailWindow();
            QVERIFY(mail);
            mail->QueueItems({task(QStringLiteral("a@example.com"), QStringLiteral("一")),
                              task(lastFails ? QStringLiteral("b at example.com") : QStringLiteral("b@example.com"),
                                   QStringLiteral("二"))});
            window = mail;
        } else {
            auto* sms = qobject_cast<TfrmRasSendShortMessage*>(SendingWindows::Obtain(SendingWindows::ShortMessage));
            QVERIFY(sms);
            TShortMessageItem message;
            message.Content = QStringLiteral("你好");
            QList<TShortMessageItem> messages;
            for (const QString& mobile : {QStringLiteral("13812345678"), lastFails ? refused : QStringLiteral("13700002222")}) {
                message.MobileNumber = mobile;
                messages << message;
            }
            sms->QueueItems(messages);
            window = sms;
        }
        QTRY_VERIFY_WITH_TIMEOUT(!window->IsSending(), 30000);
        QCOMPARE(window->lvwStatus->itemText(0, 1), QStringLiteral("成功"));
        QCOMPARE(window->lvwStatus->itemText(1, 1), lastFails ? QStringLiteral("失败") : QStringLiteral("成功"));
        QCOMPARE(window->lblPrompt->text(), QString());
        QCOMPARE(window->BitBtn1->text(), QStringLiteral("关闭(&C)"));
    }

    // Cancel (or freeing the window) while the server delays its reply to the message in hand:
    // that message is finished and, once the server accepts it, reported and recorded; no
    // further message reaches the server, and the window goes away once its worker has ended.
    void cancelDuringDelayedReply_data()
    {
        QTest::addColumn<bool>("byButton");
        QTest::newRow("Cancel button") << true;
        QTest::newRow("window freed") << false;
    }
    void cancelDuringDelayedReply()
    {
        QFETCH(bool, byButton);
        const QString folder = mailFolder();
        SmtpPeer peer(QStringLiteral("mailbox"), mailboxOptions(folder, 2));
        QVERIFY2(peer.isRunning(), qPrintable(peer.error()));
        setAccount(QStringLiteral("127.0.0.1"), peer.port(), QStringLiteral("sales"), QStringLiteral("口令-42"));

        QPointer<TfrmRasSendEmail> sender = emailWindow();
        QVERIFY(sender);
        sender->QueueItems({task(QStringLiteral("a@example.com"), QStringLiteral("一"), 7, 1),
                            task(QStringLiteral("b@example.com"), QStringLiteral("二"), 8, 1),
                            task(QStringLiteral("c@example.com"), QStringLiteral("三"))});
        QVERIFY(peer.waitForLine(QStringLiteral("STORED 1"), 10000));
        QCOMPARE(sender->lvwStatus->itemText(0, 1), QStringLiteral("正在执行"));

        QElapsedTimer timer;
        timer.start();
        if (byButton) {
            QTest::mouseClick(sender->BitBtn1, Qt::LeftButton);
            QVERIFY(!SendingWindows::Current(SendingWindows::Email));
            QVERIFY(!sender.isNull() && !sender->isVisible());
            QTRY_VERIFY_WITH_TIMEOUT(sender.isNull(), 8000);
        } else {
            delete sender.data();
        }
        // Bounded by the server's answer (2 s), well within the time-out.
        QVERIFY2(timer.elapsed() < 6000, qPrintable(QString::number(timer.elapsed())));

        QTest::qWait(1500);
        QCOMPARE(storedCount(folder), 1);
        QCOMPARE(peer.seen().count(QStringLiteral("CONNECT")), 1);
        // The mail the server holds is in the action history.
        QCOMPARE(rows(QStringLiteral("SELECT Subject, CorrMan, FinishedResult FROM Action_1")),
                 QStringList{QStringLiteral("一|7|成功发送电子邮件")});
    }

    // The title bar only hides the window: it stays the e-mail window for the next send command.
    void closeBoxOnlyHides()
    {
        TfrmRasSendEmail* sender = emailWindow();
        QVERIFY(sender);
        setAccount(QString(), 25, QString(), QString());
        sender->QueueItems({task(QStringLiteral("a@example.com"), QStringLiteral("一"))});
        QTRY_VERIFY_WITH_TIMEOUT(!sender->IsSending(), 10000);
        sender->close();
        QVERIFY(!sender->isVisible());
        QCOMPARE(SendingWindows::Current(SendingWindows::Email), sender);
        QTest::mouseClick(sender->BitBtn2, Qt::LeftButton);
        QCOMPARE(sender->BitBtn2->text(), QStringLiteral(">&>"));
        QTest::mouseClick(sender->BitBtn2, Qt::LeftButton);
        QCOMPARE(sender->BitBtn2->text(), QStringLiteral("<&<"));
    }
};

KELVRAY_TEST_MAIN(TestSendEmail)
#include "tst_SendEmail.moc"
