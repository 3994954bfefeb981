#include "Clock.h"
#include "CommunicationTools.h"
#include "DatabaseBackup.h"
#include "DatabaseElsewhere.h"
#include "DbQuery.h"
#include "FaxImage.h"
#include "FaxModem.h"
#include "ListView.h"
#include "LostSessionLock.h"
#include "MessagingWindows.h"
#include "PrivateFolders.h"
#include "Prompt.h"
#include "RasSendFax.h"
#include "SendingWindows.h"
#include "SendingWindowsFreed.h"
#include "SettingsStore.h"
#include "TestDb.h"
#include "TestMain.h"
#include "TestProgramFolder.h"
#include "TestWidgets.h"
#include "TextFiles.h"
#include "TransferFileFormat.h"
#include "WindowInterfaces.h"
#include "WindowRegistry.h"
#include "dmeDatabase.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <optional>

#include <tiffio.h>

namespace {

const char* const SendAndQuitArgument = "--send-and-quit";

// A two-page RTF letter: the break between its pages is the document's own.
const char* const LetterRtf =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\paperw11906\\paperh16838\\fs24 "
    "Quarterly offer\\par First page of the letter.\\page Second page of the letter.\\par}";

// The scripted fax modem (tests/support/fax_modem.py) on a pseudo-terminal: it answers efax's
// commands as a Class 2 modem would and logs every dial, page and hang-up.
class ScriptedModem {
public:
    bool start(const QString& logPath, const QStringList& answers)
    {
        m_log = logPath;
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        QStringList{QStringLiteral(KELVRAY_SOURCE_DIR "/tests/support/fax_modem.py"), logPath} + answers);
        if (!m_process.waitForStarted(10000) || !m_process.waitForReadyRead(10000))
            return false;
        m_device = QString::fromLocal8Bit(m_process.readLine()).trimmed();
        return m_device.startsWith(QLatin1String("/dev/"));
    }
    ~ScriptedModem()
    {
        m_process.closeWriteChannel(); // the modem ends when its input closes
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
    QString device() const { return m_device; }
    // The log with the byte counts of the pages left out.
    QStringList events() const
    {
        QFile file(m_log);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList out;
        for (const QByteArray& line : file.readAll().split('\n'))
            if (!line.isEmpty())
                out << (line.startsWith("PAGE") ? QStringLiteral("PAGE") : QString::fromLatin1(line));
        return out;
    }

private:
    QProcess m_process;
    QString m_log;
    QString m_device;
};

QStringList callEvents(const QString& dial, int pages)
{
    QStringList out{QStringLiteral("DIAL ") + dial};
    for (int i = 0; i < pages; ++i)
        out << QStringLiteral("PAGE");
    return out << QStringLiteral("HANGUP");
}

// The share of black dots in a band of a page.
double blackShare(const QImage& page, int top, int height)
{
    qint64 black = 0;
    for (int y = top; y < top + height && y < page.height(); ++y) {
        const uchar* line = page.constScanLine(y);
        for (int x = 0; x < page.width(); ++x)
            black += line[x] == 0;
    }
    return double(black) / (qint64(page.width()) * height);
}

} // namespace

// Faxes end to end: documents become fax images, the sending window hands each job to efax, and a
// scripted modem on a pseudo-terminal plays the line: it answers efax's commands (Class 2), takes
// the image data of each page and hangs up, or answers busy / no answer as told.
class TestSendFax : public QObject {
    Q_OBJECT

    QTemporaryDir m_shared;       // made once: the letter and its fax image
    QString m_letter;
    QString m_letterFax;
    std::unique_ptr<TestProgramFolder> m_folder;
    std::unique_ptr<TdmeDatabase> m_db;

    void exec(const QString& sql)
    {
        QVERIFY2(m_db->ADOConnection1.executeScript(sql), qPrintable(m_db->ADOConnection1.lastError()));
    }
    QStringList rows(const QString& sql) { return TestDb::rows(&m_db->ADOConnection1, sql); }
    QString writeText(const QString& name, const QString& text)
    {
        const QString path = m_folder->filePath(name);
        return TextFiles::writeText(path, text) ? path : QString();
    }
    static TFaxItem job(int contact, const QString& name, const QString& number, const QString& cover,
                        const QStringList& attachments)
    {
        TFaxItem item;
        item.RecipientId = contact;
        item.RecipientKind = 1;
        item.CoverFile = cover;
        item.HeaderLine = QString(14, QLatin1Char(' ')) + QStringLiteral("报价");
        item.RecipientName = name;
        item.SenderName = QStringLiteral("销售部");
        item.FaxNumber = number;
        item.Attachments = attachments;
        return item;
    }

    // Starts the modem and names its device in the settings, as 系统选项 does.
    bool useModem(ScriptedModem& modem)
    {
        return modem.start(m_folder->filePath(QStringLiteral("modem.log")), {})
               && SettingsStore::setValue(QStringLiteral("Fax/Device"), modem.device());
    }

    TfrmRasSendFax* faxWindow()
    {
        return qobject_cast<TfrmRasSendFax*>(SendingWindows::Obtain(SendingWindows::Fax));
    }
    static bool waitForBatch(TfrmRasSendFax* w)
    {
        QElapsedTimer timer;
        timer.start();
        while (w->IsSending() && timer.elapsed() < 120000)
            QTest::qWait(50);
        return !w->IsSending();
    }
    static QStringList states(const TfrmRasSendFax* w)
    {
        QStringList out;
        for (int r = 0; r < w->lvwStatus->itemCount(); ++r)
            out << w->lvwStatus->itemText(r, 1) + QLatin1Char('|') + w->lvwStatus->itemText(r, 2);
        return out;
    }
    static bool click(QAction* action) { return TestWidgets::clickAction(action); }
    // A fax file's first page below the header line that every page has (the top 10 mm; the text
    // starts at 20 mm).
    static QImage belowHeader(const QString& faxFile)
    {
        QString error;
        const QList<FaxImage::TiffPage> pages = FaxImage::readTiff(faxFile, &error);
        if (pages.isEmpty()) {
            qWarning("%s", qPrintable(error));
            return {};
        }
        const int top = qRound(15 / 25.4 * FaxImage::YDpi);
        return pages.first().image.copy(0, top, FaxImage::Width, pages.first().image.height() - top);
    }
    // The text laid out as a cover page, as a fax file gives it back (black and white).
    QImage coverOf(const QString& text)
    {
        const QString file = m_folder->filePath(QStringLiteral("expected.tif"));
        QString error;
        if (!FaxImage::writeTiff(file, {FaxImage::layoutText(text).first()}, &error))
            qWarning("%s", qPrintable(error));
        return belowHeader(file);
    }

private slots:
    void initTestCase()
    {
        RegisterMessagingWindows();
        // LibreOffice takes seconds: the letter is converted once and its image shared.
        QVERIFY(m_shared.isValid());
        m_letter = m_shared.filePath(QStringLiteral("报价 letter.rtf"));
        QFile rtf(m_letter);
        QVERIFY(rtf.open(QIODevice::WriteOnly) && rtf.write(LetterRtf) > 0);
        rtf.close();
        m_letterFax = m_shared.filePath(QStringLiteral("letter.tif"));
        TfrmTransferFileFormat conversion;
        conversion.Source = m_letter;
        conversion.Target = m_letterFax;
        conversion.WorkFolder = m_shared.path();
        QVERIFY2(conversion.ConvertDocumentToFax(), qPrintable(conversion.LastError()));
    }

    void init()
    {
        QString why;
        QVERIFY2(TestDb::openBusinessDatabase(m_folder, m_db, &why), qPrintable(why));
        dmeDatabase = m_db.get();
        Clock::setFixed(QDateTime(QDate(2026, 3, 1), QTime(9, 5, 7)));
        exec(QStringLiteral(
            "INSERT INTO Customer (ID, Name, Fax) VALUES (5, '华星贸易有限公司', '010-62345679'), (6, '远东科技', '');"
            "INSERT INTO CorrMan (ID, Name, Customer, Fax) VALUES (7, '张伟', 5, '010-62345678'), (8, '李娜', 6, '0755-1234567');"
            "UPDATE FaxSettings SET Name = '销售部', FaxClass = 2, DialPrefix = '0,', DialAttempts = 2, RetryWait = 0;"));
    }
    void cleanup()
    {
        DatabaseBackup::ReleaseSessionLock();
        FreeSendingWindows();
        dmeDatabase = nullptr;
        m_db.reset();
        m_folder.reset();
    }

    // A word-processor document and a text file become G3 fax images: A4 pages 1728 dots wide at
    // 204 x 196 dots per inch, each page with its own content.
    void conversion_data()
    {
        QTest::addColumn<bool>("letter");
        QTest::addColumn<int>("pages");
        QTest::newRow("RTF letter with a page break") << true << 2;
        QTest::newRow("text of 150 lines") << false << 3;
    }
    void conversion()
    {
        QFETCH(bool, letter);
        QFETCH(int, pages);
        QString fax = m_letterFax;
        if (!letter) {
            QStringList lines;
            for (int i = 1; i <= 150; ++i)
                lines << QStringLiteral("第 %1 行 报价单 line").arg(i);
            TfrmTransferFileFormat conversion;
            conversion.Source = writeText(QStringLiteral("价目.txt"), lines.join(QStringLiteral("\r\n")));
            conversion.Target = m_folder->filePath(QStringLiteral("价目.tif"));
            conversion.WorkFolder = m_folder->path();
            QVERIFY2(conversion.ConvertDocumentToFax(), qPrintable(conversion.LastError()));
            fax = conversion.Target;
        }
        QString error;
        const QList<FaxImage::TiffPage> read = FaxImage::readTiff(fax, &error);
        QVERIFY2(!read.isEmpty(), qPrintable(error));
        QCOMPARE(read.size(), pages);
        for (const FaxImage::TiffPage& page : read) {
            QCOMPARE(page.image.width(), 1728);
            QVERIFY2(qAbs(page.image.height() - 2292) <= 2, qPrintable(QString::number(page.image.height())));
            QCOMPARE(page.xDpi, 204.0);
            QCOMPARE(page.yDpi, 196.0);
            QCOMPARE(page.compression, int(COMPRESSION_CCITTFAX3));
            // Text in the upper part of the page, white paper around it.
            QVERIFY(blackShare(page.image, 150, 300) > 0.0005);
            QVERIFY(blackShare(page.image, 0, page.image.height()) < 0.1);
        }
    }

    // Without the word processor the user is told in the system's words and nothing is written.
    void missingWordProcessor()
    {
        QVERIFY(SettingsStore::setValue(QStringLiteral("Fax/OfficeProgram"), m_folder->filePath(QStringLiteral("none/soffice"))));
        TfrmTransferFileFormat conversion;
        conversion.Source = m_letter;
        conversion.Target = m_folder->filePath(QStringLiteral("letter.tif"));
        conversion.WorkFolder = m_folder->path();
        QVERIFY(!conversion.ConvertDocumentToFax());
        QCOMPARE(Prompt::lastText(), QStringLiteral("无法找到并打开 LibreOffice，可能因为您还没有安装 LibreOffice，清首先安装，否则无法执行下面的功能！"));
        QVERIFY(!QFile::exists(conversion.Target));
    }

    // The fax options become efax's arguments; the serial device is a setting of its own.
    void modemArguments_data()
    {
        QTest::addColumn<QString>("update");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("attempts");
        QTest::addColumn<int>("retryWait");
        const QStringList tail{"-h", " ", "-v", "ewic", "-t"};
        QTest::newRow("no settings row: defaults") << "DELETE FROM FaxSettings"
            << (QStringList{"-d", "/dev/ttyFAX", "-c", "1,3,0,2,0,0,0,0"} + tail + QStringList{"T555", "f.tif"}) << 3 << 60;
        QTest::newRow("class 1 at 4800 with prefix, init and station")
            << "UPDATE FaxSettings SET FaxClass=1, FaxVelocity=0, DialPrefix=' 9, ', ModemInit=' ATM0 ', StationID=' +86 10 1234 ', DialAttempts=5, RetryWait=30"
            << (QStringList{"-d", "/dev/ttyFAX", "-o1", "-c", "1,1,0,2,0,0,0,0", "-i", "M0", "-l", "+86 10 1234"} + tail
                + QStringList{"T9,555", "f.tif"}) << 5 << 30;
        QTest::newRow("class 2 at 19200") << "UPDATE FaxSettings SET FaxClass=2, FaxVelocity=2, DialPrefix=''"
            << (QStringList{"-d", "/dev/ttyFAX", "-o2", "-c", "1,5,0,2,0,0,0,0"} + tail + QStringList{"T555", "f.tif"}) << 2 << 0;
        QTest::newRow("class 2.0; a speed of 7 keeps 9600") << "UPDATE FaxSettings SET FaxClass=3, FaxVelocity=7, DialPrefix=''"
            << (QStringList{"-d", "/dev/ttyFAX", "-o0", "-c", "1,3,0,2,0,0,0,0"} + tail + QStringList{"T555", "f.tif"}) << 2 << 0;
    }
    void modemArguments()
    {
        QFETCH(QString, update);
        QFETCH(QStringList, expected);
        QFETCH(int, attempts);
        QFETCH(int, retryWait);
        QVERIFY(SettingsStore::setValue(QStringLiteral("Fax/Device"), QStringLiteral("/dev/ttyFAX")));
        exec(update);
        TfrmRasSendFax* w = faxWindow();
        QVERIFY(w);
        QCOMPARE(FaxModem::arguments(w->ModemSettings(), QStringLiteral("555"), QStringLiteral("f.tif")), expected);
        QCOMPARE(w->ModemSettings().DialAttempts, attempts);
        QCOMPARE(w->ModemSettings().RetryWait, retryWait);
    }

    // The cover is merged for each recipient, then its tags are filled in.
    void coverText_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("composed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("contact person, fields and tags")
            << 1 << 7 << "尊敬的<%联系人姓名%>：传真 <%客户传真%>\r\n日期 : $D 时间 : $T 来自 : $F 发给 : $R（$I）"
            << "尊敬的张伟：传真 010-62345678\r\n日期 : 2026-03-01 时间 : 09:05 来自 : 销售部 发给 : 李四（+86 1）";
        QTest::newRow("imported address: no fields, a lone $ stays") << 2 << -1 << "$R 付 $5" << "李四 付 $5";
    }
    void coverText()
    {
        QFETCH(int, kind);
        QFETCH(int, id);
        QFETCH(QString, composed);
        QFETCH(QString, expected);
        exec(QStringLiteral("UPDATE Customer SET Fax = '010-62345678' WHERE ID = 5"));
        TFaxItem item = job(id, QStringLiteral("李四"), QStringLiteral("555"), QString(), {});
        item.RecipientKind = quint8(kind);
        QCOMPARE(TfrmRasSendFax::CoverText(item, composed, QStringLiteral("+86 1")), expected);
    }

    // Two jobs with two attachments each: one call per file to each number, in order, the cover
    // page before the first file's pages; both jobs "成功" and recorded once; the images live in
    // the window's own temporary folder, which goes with it, and nothing is written beside the
    // user's files.
    void batchOfTwoJobs()
    {
        ScriptedModem modem;
        QVERIFY(useModem(modem));
        const QString cover = writeText(QStringLiteral("FaxCover.txt"), QStringLiteral("尊敬的$R：\r\n    报价见附件。"));
        const QString list = writeText(QStringLiteral("价目.txt"), QStringLiteral("价目表\r\n产品 A 100 元"));
        const QStringList userFiles = QDir(m_folder->path()).entryList(QDir::Files);

        TfrmRasSendFax* w = faxWindow();
        QVERIFY(w);
        w->QueueItems({job(7, QStringLiteral("张伟"), QStringLiteral("01062345678"), cover, {m_letterFax, list}),
                       job(8, QStringLiteral("李娜"), QStringLiteral("07551234567"), cover, {list, m_letterFax})});
        QVERIFY(waitForBatch(w));

        QCOMPARE(modem.events(), callEvents("T0,01062345678", 1 + 2) + callEvents("T0,01062345678", 1)
                                 + callEvents("T0,07551234567", 1 + 1) + callEvents("T0,07551234567", 2));
        QCOMPARE(states(w), (QStringList{"成功|", "成功|"}));
        QCOMPARE(w->BitBtn1->text(), QStringLiteral("关闭(&C)"));
        QCOMPARE(rows(QStringLiteral("SELECT Method, Subject, Content, FinishedResult, Finished, Customer, CorrMan FROM Action_1 ORDER BY ID")),
                 (QStringList{"4|自动发送的传真给 01062345678|" + cover + "|成功发送传真|True|5|7",
                              "4|自动发送的传真给 07551234567|" + cover + "|成功发送传真|True|6|8"}));
        QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files), userFiles);

        const QString temporary = w->TemporaryFolder();
        QVERIFY(QDir(temporary).exists());
        QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
        QTRY_VERIFY(!QDir(temporary).exists());
        QVERIFY(!SendingWindows::Current(SendingWindows::Fax));
    }

    // A fax in hand when the session loses its use lock (another program has the database alone
    // to replace the file) is sent while the session waits for the lock, and recorded once the
    // lock is back, not meanwhile.
    void sentFaxWaitsForTheSessionsLock()
    {
        ScriptedModem modem;
        QVERIFY(useModem(modem));
        const QString cover = writeText(QStringLiteral("FaxCover.txt"), QStringLiteral("尊敬的$R："));
        QVERIFY(DatabaseBackup::HoldSessionLock());
        TfrmRasSendFax* w = faxWindow();
        QVERIFY(w);
        w->QueueItems({job(7, QStringLiteral("张伟"), QStringLiteral("01062345678"), cover, {m_letterFax})});
        auto recorded = [this] { return rows(QStringLiteral("SELECT Subject, CorrMan FROM Action_1")); };
        QTRY_VERIFY_WITH_TIMEOUT(!modem.events().isEmpty(), 30000);

        QStringList recordedWhileWaiting{QStringLiteral("the wait ended first")};
        QVERIFY(WaitForLostSessionLock([w] { return !w->IsSending(); }, [&] { recordedWhileWaiting = recorded(); }, 60000));

        QCOMPARE(states(w), QStringList{QStringLiteral("成功|")});
        QCOMPARE(recordedWhileWaiting, QStringList());
        QCOMPARE(recorded(), QStringList{QStringLiteral("自动发送的传真给 01062345678|7")});
    }

    // Another program holds the database longer than the window waits for it: a cover whose merge
    // field cannot be read is not sent blank, and modem settings that cannot be read are not taken for the
    // defaults; the job says why, no call is made, nothing is recorded. Once the lock has ended
    // the same window sends the job.
    void unreadableFieldsAreNotSent_data()
    {
        QTest::addColumn<bool>("windowUnderLock");
        QTest::addColumn<QString>("reason");
        const QString locked = QStringLiteral("数据库被其他程序锁定，请稍后重试。");
        QTest::newRow("cover merge field") << false << QStringLiteral("无法读取合并字段的内容，没有发送：") + locked;
        QTest::newRow("modem settings") << true << QStringLiteral("无法读取“系统选项”中的传真设置，没有发送：") + locked;
    }
    void unreadableFieldsAreNotSent()
    {
        QFETCH(bool, windowUnderLock);
        QFETCH(QString, reason);
        QVERIFY(TestDb::reopenWithBusyTimeout(&m_db->ADOConnection1, 1000));
        ScriptedModem modem;
        QVERIFY(useModem(modem));
        const QString cover = writeText(QStringLiteral("FaxCover.txt"), QStringLiteral("尊敬的<%联系人姓名%>："));
        const TFaxItem item = job(7, QStringLiteral("张伟"), QStringLiteral("01062345678"), cover, {});

        TfrmRasSendFax* w = windowUnderLock ? nullptr : faxWindow();
        DatabaseElsewhere::ExclusiveHold other(m_db->ADOConnection1.filePath());
        QVERIFY(other.isHeld());
        if (!w)
            w = faxWindow();
        QVERIFY(w);
        w->setLockPatience(1500);
        w->QueueItems({item});
        QVERIFY(waitForBatch(w));
        QCOMPARE(states(w), QStringList{QStringLiteral("失败|") + reason});
        QCOMPARE(modem.events(), QStringList());
        QVERIFY(other.release());
        QCOMPARE(TestDb::count(&m_db->ADOConnection1, QStringLiteral("Action_1")), 0);

        w->QueueItems({item});
        QVERIFY(waitForBatch(w));
        QCOMPARE(states(w), QStringList{QStringLiteral("成功|")});
        QCOMPARE(modem.events(), callEvents("T0,01062345678", 1));
    }

    // 使用传真署名 down and a click on 立即发送传真: the sender is read on the job's turn, as the
    // job's other fields are, so the click is answered at once under another program's lock and
    // the job waits, saying why, its row naming no sender yet. Once the lock ends the fax goes out
    // with the sender on its cover. A lock that outlasts the window's patience fails the job with
    // the reason, and so does a signature that cannot be read for another reason: no call is made
    // with a cover signed by nobody, nothing is recorded.
    void signatureReadOnTheJobsTurn_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::addColumn<int>("patienceMs");
        QTest::addColumn<QString>("reason"); // the job's failure; empty when the fax goes out
        const QString unread = QStringLiteral("无法读取“系统选项”中的传真设置，没有发送：");
        QTest::newRow("lock ends meanwhile") << true << TfrmRasSendFax::TaskLockPatienceMs << QString();
        QTest::newRow("lock outlasts the patience") << true << 1500 << unread + QStringLiteral("数据库被其他程序锁定，请稍后重试。");
        QTest::newRow("signature unreadable") << false << TfrmRasSendFax::TaskLockPatienceMs
                                              << unread + QStringLiteral("数据库操作失败。");
    }
    void signatureReadOnTheJobsTurn()
    {
        QFETCH(bool, locked);
        QFETCH(int, patienceMs);
        QFETCH(QString, reason);
        QVERIFY(TestDb::reopenWithBusyTimeout(&m_db->ADOConnection1, 1000));
        ScriptedModem modem;
        QVERIFY(useModem(modem));
        if (!locked)
            exec(QStringLiteral("ALTER TABLE FaxSettings RENAME COLUMN Name TO Sender;"));
        // The sending window was made before the lock and has read its modem settings: the sender
        // is the first thing the job reads.
        TfrmRasSendFax* w = faxWindow();
        QVERIFY(w);
        w->setLockPatience(patienceMs);
        std::unique_ptr<TfrmCommunicationTools> compose(
            qobject_cast<TfrmCommunicationTools*>(WindowRegistry::create(QStringLiteral("TfrmCommunicationTools"))));
        QVERIFY(compose);
        static_cast<IIdReceiver*>(compose.get())->SetContactIds({QStringLiteral("7")});
        static_cast<IChannelWindow*>(compose.get())->SetChannel(2);
        compose->show();
        compose->edtFaxSubject->setText(QStringLiteral("报价"));
        compose->retFaxCover->setPlainText(QStringLiteral("来自 : $F"));
        QVERIFY(compose->acnUseFaxSignature->isChecked());

        std::optional<DatabaseElsewhere::ExclusiveHold> other;
        if (locked) {
            other.emplace(m_db->ADOConnection1.filePath());
            QVERIFY(other->isHeld());
        }
        QElapsedTimer clicked;
        clicked.start();
        QVERIFY(click(compose->acnSendFax));
        const qint64 took = clicked.elapsed();
        QVERIFY2(took < 500, qPrintable(QStringLiteral("立即发送传真 answered after %1 ms").arg(took)));
        QCOMPARE(SendingWindows::Current(SendingWindows::Fax), w);
        if (locked) {
            QTRY_COMPARE(states(w), QStringList{QStringLiteral("正在执行|等待发送：数据库被其他程序锁定。")});
            QCOMPARE(w->lvwStatus->itemText(0, 0), QStringLiteral("发送传真给 01062345678"));
            QCOMPARE(modem.events(), QStringList());
        }
        if (reason.isEmpty())
            QVERIFY(other->release());
        QVERIFY(waitForBatch(w));

        if (!reason.isEmpty()) {
            QCOMPARE(states(w), QStringList{QStringLiteral("失败|") + reason});
            QCOMPARE(modem.events(), QStringList());
            if (other)
                QVERIFY(other->release());
            QCOMPARE(TestDb::count(&m_db->ADOConnection1, QStringLiteral("Action_1")), 0);
            return;
        }
        QCOMPARE(states(w), QStringList{QStringLiteral("成功|")});
        QCOMPARE(w->lvwStatus->itemText(0, 0), QStringLiteral("发送传真给 01062345678（发送者：销售部）"));
        QCOMPARE(modem.events(), callEvents("T0,01062345678", 1));
        QTRY_COMPARE(TestDb::count(&m_db->ADOConnection1, QStringLiteral("Action_1")), 1);
        // The cover page sent is the composed cover signed by the sender of the options.
        QString composed;
        QVERIFY(TextFiles::readText(TfrmCommunicationTools::FaxCoverFile(), &composed));
        const QStringList sent = QDir(w->TemporaryFolder()).entryList({QStringLiteral("fax-*.tif")}, QDir::Files);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(belowHeader(QDir(w->TemporaryFolder()).filePath(sent.first())),
                 coverOf(composed.replace(QStringLiteral("$F"), QStringLiteral("销售部"))));
    }

    // A window used again converts an attachment as it is now, not as it was for the last batch.
    void changedAttachmentIsConvertedAgain()
    {
        ScriptedModem modem;
        QVERIFY(useModem(modem));
        const QString cover = writeText(QStringLiteral("FaxCover.txt"), QStringLiteral("封面"));
        const QString list = writeText(QStringLiteral("价目.txt"), QStringLiteral("价目表"));
        TfrmRasSendFax* w = faxWindow();
        QVERIFY(w);
        w->QueueItems({job(7, QStringLiteral("张伟"), QStringLiteral("01062345678"), cover, {list})});
        QVERIFY(waitForBatch(w));

        // The same file, three pages long now.
        QStringList lines;
        for (int i = 1; i <= 150; ++i)
            lines << QStringLiteral("第 %1 行 价目表").arg(i);
        QVERIFY(!writeText(QStringLiteral("价目.txt"), lines.join(QStringLiteral("\r\n"))).isEmpty());
        w->QueueItems({job(7, QStringLiteral("张伟"), QStringLiteral("01062345678"), cover, {list})});
        QVERIFY(waitForBatch(w));
        QCOMPARE(modem.events(), callEvents("T0,01062345678", 1 + 1) + callEvents("T0,01062345678", 1 + 3));
        QCOMPARE(states(w), QStringList{"成功|"});
    }

    // A second batch composed while the first still waits writes the one cover file again: the
    // jobs of the first batch still go out with the cover they were composed with.
    void eachBatchKeepsItsCover()
    {
        ScriptedModem modem;
        QVERIFY(useModem(modem));
        const QString cover = writeText(QStringLiteral("FaxCover.txt"), QStringLiteral("简短封面"));
        TfrmRasSendFax* w = faxWindow();
        QVERIFY(w);
        w->QueueItems({job(7, QStringLiteral("张伟"), QStringLiteral("01062345678"), cover, {}),
                       job(8, QStringLiteral("李娜"), QStringLiteral("07551234567"), cover, {})});
        QStringList lines;
        for (int i = 1; i <= 100; ++i)
            lines << QStringLiteral("第 %1 行 第二批的封面").arg(i);
        QVERIFY(!writeText(QStringLiteral("FaxCover.txt"), lines.join(QStringLiteral("\r\n"))).isEmpty());
        w->QueueItems({job(7, QStringLiteral("张伟"), QStringLiteral("01062345678"), cover, {})});
        QVERIFY(waitForBatch(w));
        QCOMPARE(states(w), (QStringList{"成功|", "成功|", "成功|"}));
        QCOMPARE(modem.events(), callEvents("T0,01062345678", 1) + callEvents("T0,07551234567", 1)
                                 + callEvents("T0,01062345678", 2));
    }

    // The sending window has no parent and stays until its own Close: when the program ends in the
    // middle of a job, its fax images go with it. A child process sends and quits.
    void imagesGoWhenTheProgramEnds()
    {
        const QString marker = m_folder->filePath(QStringLiteral("efax-started"));
        const QString efax = m_folder->filePath(QStringLiteral("slow-efax"));
        QVERIFY(TextFiles::writeText(efax, QStringLiteral("#!/bin/sh\ntouch \"%1\"\nexec sleep 60\n").arg(marker),
                                     TextFiles::Encoding::Utf8, false));
        QVERIFY(QFile::setPermissions(efax, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(SettingsStore::setValue(QStringLiteral("Fax/EfaxProgram"), efax));
        const QString cover = writeText(QStringLiteral("FaxCover.txt"), QStringLiteral("封面"));
        const QString list = writeText(QStringLiteral("价目.txt"), QStringLiteral("价目表"));
        QTemporaryDir temp;
        QVERIFY(temp.isValid());

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), temp.path());
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("tst_SendFax"), QLatin1String(SendAndQuitArgument), cover, list, marker});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitCode(), 0);
        const QString folder = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
        QVERIFY2(folder.startsWith(PrivateFolders::runtimeFolder() + QStringLiteral("/kelvray-fax-")), qPrintable(folder));
        QVERIFY(QFile::exists(marker));
        QVERIFY(!QDir(folder).exists());
        QCOMPARE(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }

    // A busy line is dialled again up to the dial attempts; no answer, or a line that cannot be
    // opened, fails the job with its reason. A job without attachments sends its cover alone.
    void callResults_data()
    {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<bool>("deviceMissing");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("events");
        QTest::newRow("busy on both attempts") << QStringList{"busy", "busy"} << false << "失败|对方占线"
            << QStringList{"DIAL T0,01062345678", "HANGUP", "DIAL T0,01062345678", "HANGUP"};
        QTest::newRow("busy, then answered") << QStringList{"busy"} << false << "成功|"
            << (QStringList{"DIAL T0,01062345678", "HANGUP"} + callEvents("T0,01062345678", 1));
        QTest::newRow("no answer on both attempts") << QStringList{"noanswer", "noanswer"} << false << "失败|对方没有应答"
            << QStringList{"DIAL T0,01062345678", "HANGUP", "DIAL T0,01062345678", "HANGUP"};
        QTest::newRow("line cannot be opened: the device tried is named")
            << QStringList{} << true << "失败|无法链接发送设备“%1”（传真调制解调器的设备由设置文件“%2”中 [Fax] 一节的 Device 指定）"
            << QStringList{};
    }
    void callResults()
    {
        QFETCH(QStringList, answers);
        QFETCH(bool, deviceMissing);
        QFETCH(QString, state);
        QFETCH(QStringList, events);
        ScriptedModem modem;
        QVERIFY(modem.start(m_folder->filePath(QStringLiteral("modem.log")), answers));
        const QString device = deviceMissing ? m_folder->filePath(QStringLiteral("ttyNONE")) : modem.device();
        QVERIFY(SettingsStore::setValue(QStringLiteral("Fax/Device"), device));
        if (deviceMissing)
            state = state.arg(device, SettingsStore::filePath());
        const QString cover = writeText(QStringLiteral("FaxCover.txt"), QStringLiteral("封面"));
        TfrmRasSendFax* w = faxWindow();
        QVERIFY(w);
        w->QueueItems({job(7, QStringLiteral("张伟"), QStringLiteral("01062345678"), cover, {})});
        QVERIFY(waitForBatch(w));
        QCOMPARE(states(w), QStringList{state});
        QCOMPARE(modem.events(), events);
        QCOMPARE(TestDb::count(&m_db->ADOConnection1, QStringLiteral("Action_1")), state.startsWith(QStringLiteral("成功")) ? 1 : 0);
    }

    // An attachment that cannot be converted or read fails its job before any call, with the
    // reason in the system's words; the batch goes on.
    void conversionFailureFailsItsJob_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("content"); // empty: the file does not exist
        QTest::addColumn<QString>("reason");  // %1: the file's path
        QTest::newRow("document gone") << "已删除.doc" << "" << "文件“%1”不存在。";
        QTest::newRow("not a fax image") << "传真.tif" << "这不是图像"
                                         << "无法读取传真文件“%1”：文件不是传真图像（TIFF 文件），或者已经损坏。";
    }
    void conversionFailureFailsItsJob()
    {
        QFETCH(QString, name);
        QFETCH(QString, content);
        QFETCH(QString, reason);
        ScriptedModem modem;
        QVERIFY(useModem(modem));
        const QString cover = writeText(QStringLiteral("FaxCover.txt"), QStringLiteral("封面"));
        const QString attachment = content.isEmpty() ? m_folder->filePath(name) : writeText(name, content);
        TfrmRasSendFax* w = faxWindow();
        QVERIFY(w);
        w->QueueItems({job(7, QStringLiteral("张伟"), QStringLiteral("01062345678"), cover, {attachment}),
                       job(8, QStringLiteral("李娜"), QStringLiteral("07551234567"), cover, {})});
        QVERIFY(waitForBatch(w));
        QCOMPARE(states(w), (QStringList{QStringLiteral("失败|") + reason.arg(attachment), "成功|"}));
        QCOMPARE(modem.events(), callEvents("T0,07551234567", 1));
        QCOMPARE(rows(QStringLiteral("SELECT CorrMan FROM Action_1")), QStringList{"8"});
    }

    // The whole way: a fax composed with a cover page, an RTF letter and a price list to two
    // contact persons reaches each number in two calls and lands in the action history.
    void composeAndSend()
    {
        ScriptedModem modem;
        QVERIFY(useModem(modem));
        const QString letter = m_folder->filePath(QStringLiteral("报价.rtf"));
        QVERIFY(QFile::copy(m_letter, letter));
        const QString list = writeText(QStringLiteral("价目.txt"), QStringLiteral("价目表"));

        std::unique_ptr<TfrmCommunicationTools> compose(
            qobject_cast<TfrmCommunicationTools*>(WindowRegistry::create(QStringLiteral("TfrmCommunicationTools"))));
        QVERIFY(compose);
        static_cast<IIdReceiver*>(compose.get())->SetContactIds({QStringLiteral("7"), QStringLiteral("8")});
        static_cast<IChannelWindow*>(compose.get())->SetChannel(2);
        compose->show();
        compose->edtFaxSubject->setText(QStringLiteral("季度报价"));
        for (const QString& a : {letter, list}) {
            Prompt::queueFileName(a);
            QTest::mouseClick(compose->findChild<QPushButton*>(QStringLiteral("btnAddFaxAttachment")), Qt::LeftButton);
        }
        QVERIFY(click(compose->acnSendFax));

        TfrmRasSendFax* w = qobject_cast<TfrmRasSendFax*>(SendingWindows::Current(SendingWindows::Fax));
        QVERIFY(w);
        QVERIFY(waitForBatch(w));
        QCOMPARE(states(w), (QStringList{"成功|", "成功|"}));
        QCOMPARE(modem.events(), callEvents("T0,01062345678", 1 + 2) + callEvents("T0,01062345678", 1)
                                 + callEvents("T0,07551234567", 1 + 2) + callEvents("T0,07551234567", 1));
        QCOMPARE(rows(QStringLiteral("SELECT Method, Subject, CorrMan, Customer FROM Action_1 ORDER BY ID")),
                 (QStringList{"4|自动发送的传真给 01062345678|7|5", "4|自动发送的传真给 07551234567|8|6"}));
        // Nothing was written beside the user's documents.
        QCOMPARE(QDir(m_folder->path()).entryList({QStringLiteral("*.tif"), QStringLiteral("*.pdf"), QStringLiteral("~*")}, QDir::Files),
                 QStringList());
    }
};

// Run as a child process by imagesGoWhenTheProgramEnds: hands one job to the sending window, waits
// until efax has started on it, prints the window's temporary folder and ends the program.
static int sendAndQuit(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc != 5)
        return 2;
    Prompt::setTestMode(true);
    RegisterMessagingWindows();
    auto* w = qobject_cast<TfrmRasSendFax*>(SendingWindows::Obtain(SendingWindows::Fax));
    if (!w)
        return 3;
    TFaxItem item;
    item.CoverFile = QString::fromLocal8Bit(argv[2]);
    item.FaxNumber = QStringLiteral("555");
    item.Attachments = {QString::fromLocal8Bit(argv[3])};
    w->QueueItems({item});
    const QString marker = QString::fromLocal8Bit(argv[4]);
    QElapsedTimer timer;
    timer.start();
    while (!QFile::exists(marker) && timer.elapsed() < 30000)
        QTest::qWait(20);
    if (!QFile::exists(marker) || w->TemporaryFolder().isEmpty())
        return 4;
    printf("%s\n", qPrintable(w->TemporaryFolder()));
    fflush(stdout);
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}

static int runSendFaxTest(int argc, char* argv[])
{
    if (argc >= 2 && qstrcmp(argv[1], SendAndQuitArgument) == 0)
        return sendAndQuit(argc, argv);
    return TestMain::Run<TestSendFax, QApplication>(argc, argv, __FILE__);
}

KELVRAY_TEST_CUSTOM_MAIN(runSendFaxTest)
#include "tst_SendFax.moc"
