/*
 * Tests the export of records to a tab-separated GB18030 text file, both through ExportRun
 * directly and through the TfrmExport wizard. init() gives each test a fresh database with a fixed
 * clock and seeds it with Fixture; cleanup() frees the shared dialogs, restores the picker
 * registration, and deletes the windows, the database and the folder in that order. The
 * data-driven tests turn captions into field indexes with fieldIndexes and drive ExportRun through
 * start, step until atEnd, then finish. The wizard tests work its named child controls, answer
 * file dialogs through Prompt's queue, and read the written file and the log in the Export folder
 * back.
 */
#include "../records/RecordsTestKit.h"
#include "TestMain.h"

#include "Export.h"
#include "ExportCatalogue.h"
#include "ExportWriter.h"
#include "FileSizeLimit.h"
#include "ProgramEnd.h"
#include "Prompt.h"
#include "RecordsWindows.h"
#include "RelatedMan.h"
#include "SharedDialogs.h"
#include "TerminationSignals.h"
#include "TextFiles.h"
#include "TransferWindows.h"
#include "WindowInterfaces.h"
#include "WindowRegistry.h"

#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include <csignal>

using namespace RecordsTestKit;

namespace {

// Stands in for a record picker: answers the keys it was given, as if the user had chosen them.
class KeysPicker : public QDialog, public IRecordPicker {
    Q_OBJECT
public:
    // Static, because the wizard builds the picker itself through the registry factory: the test
    // sets what the next picker returns before it clicks tbnAddSource.
    static inline QStringList answer;
    // Also static, and it collects calls across pickers, so a test that checks it must clear it
    // first, as pagesAndPicker does.
    static inline QStringList modes; // "on"/"off" per SetMultiSelect call
    int selectedId() const override { return -1; }
    QString selectedName() const override { return {}; }
    QStringList selectedIds() const override { return answer; }
    void SetMultiSelect(bool on) override { modes << (on ? QStringLiteral("on") : QStringLiteral("off")); }
    // Returns Accepted without showing anything, so the caller goes straight on to read
    // selectedIds.
    int exec() override { return Accepted; }
};

// Keyword rows of their own (key 50), three customers (2 lacks its area row), contact persons
// pointing at a customer, at none, at one that is gone and at a key that is no number.
const char* const Fixture =
    "INSERT INTO CustomerType(ID, Name) VALUES(50, '代理商'); INSERT INTO Trade(ID, Name) VALUES(50, '软件');"
    "INSERT INTO Area(ID, Name) VALUES(50, '华北'); INSERT INTO Province(ID, Name) VALUES(50, '北京');"
    "INSERT INTO City(ID, Name) VALUES(50, '海淀'); INSERT INTO Title(ID, Name) VALUES(50, '先生');"
    "INSERT INTO Department(ID, Name) VALUES(50, '市场部'); INSERT INTO Rank(ID, Name) VALUES(50, '总监');"
    "INSERT INTO Probability(ID, Name) VALUES(50, '五成'); INSERT INTO ProjectType(ID, Name) VALUES(50, '集成');"
    "INSERT INTO ProjectProcess(ID, Name) VALUES(50, '洽谈'); INSERT INTO PayMethod(ID, Name) VALUES(50, '电汇');"
    "INSERT INTO ActionImportance(ID, Name) VALUES(50, '紧急'); INSERT INTO ActionMethod(ID, Name) VALUES(50, '拜访');"
    "INSERT INTO ProductType(ID, Name) VALUES(50, '网络设备');"
    "INSERT INTO Customer(ID, Name, Abbreviation, Type, Trade, Area, Status, Telephone, Fax, WebURL, Province, City, Address,"
    " PostalCode, Bank, Account, Taxation, Remark) VALUES"
    " (1, '甲公司', 'JGS', 50, 50, 50, '有效', '010-1', NULL, 'http://jia.cn', 50, 50, '中关村1号', '100080', '工行', '6222',"
    " 'T1', '老客户'),"
    " (2, '乙公司', '  ', 50, 50, 99, '有效', NULL, NULL, NULL, 50, 50, NULL, NULL, NULL, NULL, NULL, 'say \"hi\"' || char(9) || 'there'),"
    " (3, '丙公司', NULL, 50, 50, 50, NULL, NULL, NULL, NULL, 50, 50, NULL, NULL, NULL, NULL, NULL, NULL);"
    "INSERT INTO CorrMan(ID, Name, Title, Sex, Abbreviation, Customer, Birthday, Appreciation, Remark, Main, Personal, Status,"
    " Department, Rank, Duty, Telephone, Fax, MobileTelephone, Email, Assistant, AssistantTelephone, HomeTelephone, HomeAddress)"
    " VALUES (1, '张三', 50, 1, 'ZS', 1, '1980-05-06 00:00:00', '下棋', '备注', 1, 0, '有效', 50, 50, '销售', '010-2', '010-3',"
    " '13900000001', 'z@jia.cn', '小李', '010-4', '010-5', '西城'),"
    " (2, '李四', 50, 0, NULL, 100000000, NULL, NULL, NULL, 0, 1, NULL, 50, 50, NULL, NULL, NULL, '13900000002', 'l@yi.cn',"
    " NULL, NULL, NULL, NULL),"
    " (3, '王五', 50, 1, NULL, 77, NULL, NULL, NULL, 0, 0, NULL, 50, 50, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),"
    " (4, '赵六', 50, 1, NULL, 'x1', NULL, NULL, NULL, 0, 0, NULL, 50, 50, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),"
    " (5, '孙七', 50, 0, NULL, 3, NULL, NULL, NULL, 0, 0, NULL, 50, 50, NULL, NULL, NULL, '13900000005', NULL, NULL, NULL, NULL, NULL);"
    "INSERT INTO Project(ID, Subject, Type, Process, Probability, Premoney, Status, Customer, CorrMan, Remark)"
    " VALUES (1, '项目甲', 50, 2, 50, 12345.5, '有效', 1, 1, '远景');"
    "INSERT INTO Contract(ID, Subject, Code, TotalMoney, SignDate, Type, Customer, Project, PayMethod, Payed, Remark)"
    " VALUES (1, '合同甲', 'HT-01', 1000.1, '2026-01-02 00:00:00', 3, 1, 1, 50, 400.05, '首付'),"
    " (2, '合同乙', 'HT-02', 300, '2026-02-03 00:00:00', 3, 1, 1, 50, NULL, NULL);"
    "INSERT INTO Action_1(ID, Subject, Content, DoDate, DoTime, WarningSpace, Importance, Method, Customer, CorrMan, Project,"
    " Contract, Template, RedoMode, FatherID) VALUES (1, '回访', '第一行' || char(13, 10) || '第二行', '2026-03-04 00:00:00',"
    " '1899-12-30 09:30:00', 15, 50, 50, 1, 100000000, 1, 9, -1, 0, -1);"
    "INSERT INTO Product(ProductID, ProductType, ProductName, ProductModel, ProductCode, ProductUnit, ProductPrice,"
    " ProductNumber, ProductRemark) VALUES (1, 50, '路由器', 'R1', 'P-01', '台', 599.9, 12, '新品');";

// Maps captions to indexes in the catalogue's field list for the kind, keeping the order of the
// captions, so {"手机", "姓名"} yields the index of 手机 first; the export writes its columns in that
// order.
QList<int> fieldIndexes(int kind, const QStringList& captions)
{
    // Dereferenced without a check, so kind must be one the catalogue knows; the tests use 0 to 5.
    const ExportCatalogue::Kind* k = ExportCatalogue::kindOf(kind);
    QList<int> fields;
    // Only an empty caption list means every field, in catalogue order.
    if (captions.isEmpty()) {
        for (int i = 0; i < k->fields.size(); ++i)
            fields << i;
    }
    // A caption that matches no field adds nothing, so the export gets fewer columns rather than
    // an error.
    for (const QString& caption : captions)
        for (int i = 0; i < k->fields.size(); ++i)
            if (k->fields.at(i).caption == caption) {
                fields << i;
                // The first field with the caption wins, so the same caption is never added twice
                // for one entry.
                break;
            }
    return fields;
}

// A missing file reads as a marker rather than as empty bytes, so it can never pass for an
// expected empty file.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Builds the expected file bytes: the lines joined by CR LF, a CR LF after the last line too, then
// encoded as GB18030; {"a", "b"} gives "a\r\nb\r\n".
QByteArray gb(const QStringList& lines)
{
    return TextFiles::encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), TextFiles::Encoding::Gb18030);
}

// Lists the *.log files directly in the folder's Export subfolder, sorted by name; gives an empty
// list when no log was ever written.
QStringList exportLogs(const QString& folder)
{
    return QDir(folder + QStringLiteral("/Export")).entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name);
}

} // namespace

// The export wizard and the file it writes: bytes per kind, the log, failures that keep the old
// file, and the whole path from the contact list.
class TestExport : public QObject {
    Q_OBJECT

    QScopedPointer<TestProgramFolder> m_folder;

    // Fetched by class name from SharedDialogs, so repeated calls within one test return the same
    // wizard until cleanup frees it.
    TfrmExport* wizard() { return qobject_cast<TfrmExport*>(SharedDialogs::Get(QStringLiteral("TfrmExport"))); }
    template <class T>
    T* child(QWidget* w, const char* name)
    {
        // findChild searches the whole widget tree by object name, not only the direct children.
        T* c = w->findChild<T*>(QLatin1String(name));
        // qFatal ends the whole test program, not just the current test, so a renamed control
        // stops every remaining test at once.
        if (!c)
            qFatal("no control %s", name);
        return c;
    }
    void click(QWidget* w, const char* name) { QTest::mouseClick(child<QAbstractButton>(w, name), Qt::LeftButton); }
    // The current tab of PageControl1 is the wizard's page: 0 is the source records and 3 is the
    // last page.
    int page(QWidget* w) { return child<QTabWidget>(w, "PageControl1")->currentIndex(); }
    // Moves the fields of these captions, in this order, to the chosen list.
    void chooseFields(QWidget* w, const QStringList& captions)
    {
        // The row is looked up again for each caption, because moving a field out of lvwAllFields
        // shifts the rows below it.
        auto* all = child<TListView>(w, "lvwAllFields");
        for (const QString& caption : captions) {
            clickRow(all, int(columnTexts(all).indexOf(caption)));
            click(w, "btnLeft");
        }
    }
    // A path inside the test's own program folder, which init() creates anew for each test.
    QString target(const QString& name) { return m_folder->filePath(name); }
    // A picture of the window for a person to look at, when KELVRAY_SHOT_DIR names a folder.
    static void shot(QWidget* w, const char* name)
    {
        // Does nothing unless the variable names a folder, so normal runs write no pictures.
        if (!qEnvironmentVariableIsEmpty("KELVRAY_SHOT_DIR"))
            w->grab().save(qEnvironmentVariable("KELVRAY_SHOT_DIR") + QLatin1Char('/') + QLatin1String(name) + ".png");
    }

private slots:
    void initTestCase()
    {
        // Registered once for the whole run, so windows can be created by name through the
        // registry.
        RegisterRecordsWindows();
        RegisterTransferWindows();
    }

    void init()
    {
        // The clock is fixed, so the log file name built from it is the one that
        // contactListExportsChosenFields and logsOfOneSecondDoNotOverwrite expect.
        openFreshDatabase(m_folder, QDateTime(QDate(2026, 3, 10), QTime(15, 0, 7)));
        // When the database did not open, the failure is already recorded and the fixture is not
        // run against it.
        if (QTest::currentTestFailed())
            return;
        exec(QString::fromUtf8(Fixture));
        // Cleared so that Prompt::shownTexts holds only the messages shown during this test.
        Prompt::clearShown();
    }

    void cleanup()
    {
        // Freed so that the next test's wizard() starts from a new TfrmExport, with no pages or
        // choices left over.
        SharedDialogs::FreeAll();
        // Some tests replace the picker with KeysPicker; unregistering it and registering the
        // records windows again gives the next test the usual picker.
        WindowRegistry::unregisterForm(QStringLiteral("TfrmRelatedManLookForList"));
        RegisterRecordsWindows();
        deleteTopLevelWindows();
        // Nulled after delete, because init() opens the next database through the same global.
        delete dmeDatabase;
        dmeDatabase = nullptr;
        // Undoes the fixed time that init() set.
        Clock::reset();
        // Drops queued replies, such as a file name a failed test never used, so they cannot
        // answer a dialog in the next test.
        Prompt::clearReplies();
        // Removed last, once the windows and the database that may hold files in the folder are
        // gone.
        m_folder.reset();
    }

    // kind selects the catalogue entry, keys are record IDs in the order given, and lines are the
    // expected file lines without their CR LF. In the expected lines an empty, NULL or unresolved
    // value is written as a quoted single space, and quotes or tabs inside a value stay as they
    // are.
    void fileBytesPerKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("fields"); // captions in order; empty: every field
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("skipped");
        // Customer 2 points at area 99, which has no row, so its area is written as a quoted
        // space; its abbreviation of two spaces is written the same way.
        QTest::newRow("customers, every field; 账号 on the caption line; an area row gone")
            << 0 << QStringList() << QList<int>{1, 2}
            << QStringList{"名称\t助记码\t类型\t行业\t区域\t描述\t状态\t电话\t传真\t网址\t省份\t城市\t地址\t邮政编码\t开户银行\t账号\t税号",
                           "\"甲公司\"\t\"JGS\"\t\"代理商\"\t\"软件\"\t\"华北\"\t\"老客户\"\t\"有效\"\t\"010-1\"\t\" \"\t"
                           "\"http://jia.cn\"\t\"北京\"\t\"海淀\"\t\"中关村1号\"\t\"100080\"\t\"工行\"\t\"6222\"\t\"T1\"",
                           "\"乙公司\"\t\" \"\t\"代理商\"\t\"软件\"\t\" \"\t\"say \"hi\"\tthere\"\t\"有效\"\t\" \"\t\" \"\t\" \"\t"
                           "\"北京\"\t\"海淀\"\t\" \"\t\" \"\t\" \"\t\" \"\t\" \""}
            << 0;
        // Contact 2's customer key gives "没有", while contact 3's customer 77, which does not
        // exist, gives a quoted space; the flags are written as True or False and the birthday
        // without its time.
        QTest::newRow("contacts: own, no and gone customer; yes/no; date")
            << 1 << QStringList{"姓名", "客户", "是否主联系人", "是否个人联系人", "生日"} << QList<int>{1, 2, 3}
            << QStringList{"姓名\t客户\t是否主联系人\t是否个人联系人\t生日",
                           "\"张三\"\t\"甲公司\"\t\"True\"\t\"False\"\t\"1980-05-06\"",
                           "\"李四\"\t\"没有\"\t\"False\"\t\"True\"\t\" \"",
                           "\"王五\"\t\" \"\t\"False\"\t\"False\"\t\" \""}
            << 0;
        // The type and process columns are written as the stored numbers (50 and 2), while the
        // probability is looked up to its name.
        QTest::newRow("projects: type and state as keys")
            << 2 << QStringList() << QList<int>{1}
            << QStringList{"主题\t类型\t状态\t可能性\t预计金额\t有效\t描述\t客户\t联系人",
                           "\"项目甲\"\t\"50\"\t\"2\"\t\"五成\"\t\"12345.5\"\t\"有效\"\t\"远景\"\t\"甲公司\"\t\"张三\""}
            << 0;
        // The sum still owed is derived: 1000.1 minus 400.05 gives 600.05.
        QTest::newRow("contracts: payment method, the sum still owed")
            << 3 << QStringList() << QList<int>{1}
            << QStringList{"主题\t编号\t金额\t签单日期\t类型\t客户\t项目\t付款方式\t已付金额\t未付金额\t描述",
                           "\"合同甲\"\t\"HT-01\"\t\"1000.1\"\t\"2026-01-02\"\t\"3\"\t\"甲公司\"\t\"项目甲\"\t\"电汇\"\t"
                           "\"400.05\"\t\"600.05\"\t\"首付\""}
            << 0;
        // Nothing received yet: the whole sum is owed, as the contract list reckons it.
        QTest::newRow("contracts: nothing received yet")
            << 3 << QStringList() << QList<int>{2}
            << QStringList{"主题\t编号\t金额\t签单日期\t类型\t客户\t项目\t付款方式\t已付金额\t未付金额\t描述",
                           "\"合同乙\"\t\"HT-02\"\t\"300\"\t\"2026-02-03\"\t\"3\"\t\"甲公司\"\t\"项目甲\"\t\"电汇\"\t"
                           "\" \"\t\"300\"\t\" \""}
            << 0;
        // The content holds CR LF, so the one record spans two expected lines. CorrMan gives "没有",
        // contract 9 does not exist and gives a quoted space, and the time is written with the
        // full stored date.
        QTest::newRow("actions: references, memo over two lines")
            << 4 << QStringList() << QList<int>{1}
            << QStringList{"执行日期\t执行时间\t是否警告\t优先级\t客户\t联系人\t项目\t合同\t活动方式\t是否使用模板\t主题\t内容",
                           "\"2026-03-04\"\t\"1899-12-30 09:30:00\"\t\"15\"\t\"紧急\"\t\"甲公司\"\t\"没有\"\t\"项目甲\"\t\" \"\t"
                           "\"拜访\"\t\"-1\"\t\"回访\"\t\"第一行",
                           "第二行\""}
            << 0;
        QTest::newRow("products")
            << 5 << QStringList() << QList<int>{1}
            << QStringList{"名称\t型号\t分类\t编码\t单位\t单价\t数量\t备注",
                           "\"路由器\"\t\"R1\"\t\"网络设备\"\t\"P-01\"\t\"台\"\t\"599.9\"\t\"12\"\t\"新品\""}
            << 0;
        // Key 99 has no contact, so it is skipped and counted (skipped 1); key 2 appears twice and
        // is written twice, and the log still gets one entry for each of the four keys.
        QTest::newRow("a key twice is written twice, a deleted record is skipped")
            << 1 << QStringList{"手机", "姓名"} << QList<int>{2, 99, 2, 5}
            << QStringList{"手机\t姓名", "\"13900000002\"\t\"李四\"", "\"13900000002\"\t\"李四\"",
                           "\"13900000005\"\t\"孙七\""}
            << 1;
    }

    // Runs ExportRun through its whole sequence of start, slices until atEnd, and finish, then
    // checks the text, the exact bytes, the skipped count and the log.
    void fileBytesPerKind()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, fields);
        QFETCH(QList<int>, keys);
        QFETCH(QStringList, lines);
        QFETCH(int, skipped);
        const QString path = target(QStringLiteral("out.txt"));
        // Pulls the records from the test database's connection; the path is in the test folder,
        // so no file is left over between rows.
        ExportRun run(&dmeDatabase->ADOConnection1, kind, fieldIndexes(kind, fields), keys, path);
        QVERIFY2(run.start(), qPrintable(run.error()));
        QStringList log;
        while (!run.atEnd())
            QVERIFY2(run.step(2, &log), qPrintable(run.error())); // several slices
        QVERIFY2(run.finish(), qPrintable(run.error()));
        // Comparing the decoded text first gives a readable difference when the content is wrong;
        // the byte comparison that follows checks the encoding.
        QCOMPARE(TextFiles::decode(fileBytes(path)), lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
        QCOMPARE(fileBytes(path), gb(lines));
        QCOMPARE(run.skipped(), skipped);
        // The log gets one line per key read, skipped keys included.
        QCOMPARE(log.size(), keys.size());
        QCOMPARE(log.last(), QStringLiteral("正在导出第 %1 条数据......").arg(keys.size()));
    }

    void chineseTextIsGb18030()
    {
        const QString path = target(QStringLiteral("gb.txt"));
        // A single key, so the one step of 10 reads everything.
        ExportRun run(&dmeDatabase->ADOConnection1, 0, fieldIndexes(0, {"名称", "帐号"}), {1}, path);
        QStringList log;
        // The && chain stops at the first call that fails, so step and finish never run after a
        // failed start.
        QVERIFY(run.start() && run.step(10, &log) && run.finish());
        // 名称 TAB 账号 CR LF "甲公司" TAB "6222" CR LF
        QCOMPARE(fileBytes(path), QByteArray("\xC3\xFB\xB3\xC6\t\xD5\xCB\xBA\xC5\r\n\"\xBC\xD7\xB9\xAB\xCB\xBE\"\t\"6222\"\r\n"));
    }

    // A run that fails leaves what stood at the target as it was and says why.
    void failedRunKeepsTheTarget_data()
    {
        // targetName is relative to the test folder; "blocker/out.txt" cannot be created because
        // the test makes blocker a file.
        QTest::addColumn<QString>("targetName");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("reason");
        // Key 4's customer is stored as 'x1', so the run fails when it reaches the second key.
        QTest::newRow("a reference that is no number") << "old.txt" << QList<int>{1, 4} << "引用的编号“x1”不是整数";
        QTest::newRow("a folder that is a file") << "blocker/out.txt" << QList<int>{1} << "无法写入文件";
    }

    void failedRunKeepsTheTarget()
    {
        QFETCH(QString, targetName);
        QFETCH(QList<int>, keys);
        QFETCH(QString, reason);
        // Both files are created in every row, so each row checks that neither of them was
        // touched.
        for (const QString& name : {QStringLiteral("old.txt"), QStringLiteral("blocker")}) {
            QFile f(target(name));
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write("old content") == 11);
        }
        const QString path = target(targetName);
        ExportRun run(&dmeDatabase->ADOConnection1, 1, fieldIndexes(1, {"姓名", "客户"}), keys, path);
        QStringList log;
        bool ok = run.start();
        // The loop stops at the first failing step, so ok ends false whether start, a step or
        // finish failed.
        while (ok && !run.atEnd())
            ok = run.step(10, &log);
        ok = ok && run.finish();
        QVERIFY(!ok);
        // Only the start of the error is fixed; the rest carries the details.
        QVERIFY2(run.error().startsWith(reason), qPrintable(run.error()));
        QCOMPARE(fileBytes(target(QStringLiteral("old.txt"))), QByteArray("old content"));
        QCOMPARE(fileBytes(target(QStringLiteral("blocker"))), QByteArray("old content"));
        // filter matches names that contain old.txt, hidden ones included, so a single match means
        // no temporary file of that name was left.
        QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("old.txt")),
                 QStringList{"old.txt"}); // no temporary file left beside it
    }

    // A disk that fills up part-way: the run fails with the system's reason (never an unknown
    // error), whether the slice waited in the buffer or went straight to the file, and the file
    // that stood there stays; the log, written the same way, says the same.
    void fullDiskIsNamed_data()
    {
        QTest::addColumn<QList<int>>("keys");
        // Four short lines, a small write for the run to hold.
        QTest::newRow("a slice in the buffer") << QList<int>{1, 2, 3, 5};
        // 3000 copies of key 2 fill one large slice, far more output than the four short lines of
        // the first row.
        QTest::newRow("a slice written straight") << QList<int>(3000, 2);
    }
    void fullDiskIsNamed()
    {
        QFETCH(QList<int>, keys);
        const QString path = target(QStringLiteral("old.txt"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old content") == 11);
        old.close();
        ExportRun run(&dmeDatabase->ADOConnection1, 1, fieldIndexes(1, {"姓名", "手机"}), keys, path);
        QStringList log;
        bool ok = true;
        QString logError;
        QString logPath;
        {
            // The limit holds only inside this block, so the files the test reads back afterwards,
            // and cleanup, are not affected by it; isSet is checked because without the limit
            // nothing would fail.
            const FileSizeLimit limit(40);
            QVERIFY(limit.isSet());
            ok = run.start();
            while (ok && !run.atEnd())
                ok = run.step(int(keys.size()), &log);
            ok = ok && run.finish();
            // The log is saved under the same limit and must fail too, so its error can be checked
            // below.
            QVERIFY(!SaveExportLog(log, Clock::now(), &logPath, &logError));
        }
        QVERIFY(!ok);
        // The expected error names the target with native separators, as the user would see it.
        const QString reason = QStringLiteral("无法写入文件“%1”：写入文件时发生错误。（").arg(QDir::toNativeSeparators(path));
        QVERIFY2(run.error().startsWith(reason) && !run.error().contains(QStringLiteral("Unknown")), qPrintable(run.error()));
        QVERIFY2(logError.startsWith(QStringLiteral("写入文件时发生错误。（")) && !logError.contains(QStringLiteral("Unknown")),
                 qPrintable(logError));
        QCOMPARE(fileBytes(path), QByteArray("old content"));
        QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("old.txt")),
                 QStringList{"old.txt"});
    }

    // Three contact persons selected in the contact list, four fields chosen and ordered, the
    // file and the log read back.
    void contactListExportsChosenFields()
    {
        auto* list = new TfrmRelatedMan;
        list->resize(1000, 600);
        list->show();
        // The rows clicked below must come from the list that the fourth tab shows.
        clickTab(list->TabControl1, 3);
        TListView* rows = list->listView();
        const QStringList names = columnTexts(rows);
        // A plain click selects 张三 alone; the Ctrl clicks add the other two, for three selected
        // rows.
        clickRow(rows, int(names.indexOf(QStringLiteral("张三"))));
        clickRow(rows, int(names.indexOf(QStringLiteral("李四"))), Qt::ControlModifier);
        clickRow(rows, int(names.indexOf(QStringLiteral("孙七"))), Qt::ControlModifier);
        QVERIFY(list->acnExport->isEnabled());
        const QString path = target(QStringLiteral("联系人.txt"));
        QStringList sourceRows;
        int result = -1;
        // The lambda runs while the wizard is open and trigger() returns after it closes; a failed
        // check inside the lambda ends only the lambda, so what is needed later is copied out into
        // sourceRows.
        whenModal(this, [&](QDialog* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("导出  联系人数据"));
            auto* source = child<TListView>(d, "lvwSource");
            sourceRows = rowTexts(source);
            for (int r = 0; r < source->itemCount(); ++r)
                QVERIFY(source->isItemChecked(r));
            shot(d, "export-source");
            click(d, "btnNext");
            // Page 1 is where the fields are chosen.
            QCOMPARE(page(d), 1);
            chooseFields(d, {"姓名", "客户", "电子邮件", "手机"});
            auto* chosen = child<TListView>(d, "lvwSelectedFields");
            // Row 3 is 手机, the last field chosen; btnUp moves it one place up.
            clickRow(chosen, 3);
            click(d, "btnUp"); // 手机 before 电子邮件
            QVERIFY(!child<QPushButton>(d, "btnLeft")->isEnabled());
            QVERIFY(child<QPushButton>(d, "btnDown")->isEnabled());
            shot(d, "export-fields");
            click(d, "btnNext");
            // Queued before bbnPreview, so the file dialog that bbnPreview opens takes this name
            // instead of asking.
            Prompt::queueFileName(path);
            click(d, "bbnPreview");
            QCOMPARE(child<QLabel>(d, "sttDest")->text(), path);
            click(d, "btnNext");
            QCOMPARE(page(d), 3);
            // On the last page there is no page to go on to, so Next is disabled.
            QVERIFY(!child<QPushButton>(d, "btnNext")->isEnabled());
            click(d, "bbnStart");
        });
        list->acnExport->trigger();
        result = wizard()->result();
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(sourceRows.size(), 3);
        // Row texts join their columns with '|': the name, the customer, then a flag.
        QVERIFY2(sourceRows.first().startsWith(QStringLiteral("张三|甲公司|否")), qPrintable(sourceRows.join('\n')));
        const QStringList expected{"姓名\t客户\t手机\t电子邮件", "\"张三\"\t\"甲公司\"\t\"13900000001\"\t\"z@jia.cn\"",
                                   "\"李四\"\t\"没有\"\t\"13900000002\"\t\"l@yi.cn\"",
                                   "\"孙七\"\t\"丙公司\"\t\"13900000005\"\t\" \""};
        // The list keeps its own order; compare the lines of the three records whatever it was.
        QStringList written = TextFiles::decode(fileBytes(path)).split(QStringLiteral("\r\n"));
        // The final CR LF leaves an empty element after the split.
        QCOMPARE(written.takeLast(), QString()); // the last line ends with CR LF too
        QCOMPARE(written.takeFirst(), expected.first());
        // The records come out in the list's order, so both sides are sorted before the
        // comparison; the caption line is taken off first, so it is still checked in place.
        written.sort();
        QStringList expectedRows = expected.mid(1);
        expectedRows.sort();
        QCOMPARE(written, expectedRows);
        QCOMPARE(Prompt::lastText(), QStringLiteral("成功导出选择的 3 条数据！"));

        const QStringList logs = exportLogs(m_folder->path());
        // Exactly one log, named from the fixed clock.
        QCOMPARE(logs, QStringList{"20260310150007.log"});
        QString logText;
        QVERIFY(TextFiles::readText(m_folder->filePath("Export/" + logs.first()), &logText));
        // The log lines are joined by CR LF, with a blank line after the heading and one before
        // the result.
        QCOMPARE(logText, QStringLiteral("正在导出选择的联系人数据，请稍候......\r\n\r\n正在导出第 1 条数据......\r\n"
                                         "正在导出第 2 条数据......\r\n正在导出第 3 条数据......\r\n\r\n"
                                         "成功导出选择的 3 条数据！\r\n"));
        // Deleted here; cleanup would also delete any window left open.
        delete list;
    }

    // Opened from the main menu: no records until the user adds some with the picker; the pages
    // refuse to be left unchecked, and their tabs follow Next and Back.
    void pagesAndPicker()
    {
        // Replaces the usual picker with KeysPicker so that tbnAddSource returns the keys set
        // below; cleanup restores the usual picker.
        WindowRegistry::unregisterForm(QStringLiteral("TfrmRelatedManLookForList"));
        WindowRegistry::registerForm(QStringLiteral("TfrmRelatedManLookForList"), WindowRegistry::Kind::Dialog,
                                     [](QWidget*) { return new KeysPicker; });
        KeysPicker::modes.clear();
        TfrmExport* d = wizard();
        // Kind 1 is contacts; no source IDs, as when the wizard is opened from the main menu.
        d->SetTransferKind(1);
        d->SetSourceIds({});
        d->show();
        auto* tabs = child<QTabWidget>(d, "PageControl1");
        QVERIFY(!child<QPushButton>(d, "btnPre")->isEnabled());
        // The tab bar refuses to leave page 0 while it has no records, and it shows no message for
        // that.
        clickTab(tabs->tabBar(), 2); // refused before Next was used
        QCOMPARE(page(d), 0);
        QCOMPARE(Prompt::shownTexts(), QStringList());
        // Next with no records also stays on page 0, but it says why.
        click(d, "btnNext");
        QCOMPARE(page(d), 0);
        QCOMPARE(Prompt::lastText(), QStringLiteral("请选择需要导出的数据，否则无法执行”下一步“操作......"));

        // Key 2 is given twice and is kept twice.
        KeysPicker::answer = {"2", "2", "3"};
        click(d, "tbnAddSource");
        // The picker is put into multi-select before it is used and taken out of it afterwards.
        QCOMPARE(KeysPicker::modes, (QStringList{"on", "off"}));
        auto* source = child<TListView>(d, "lvwSource");
        QCOMPARE(columnTexts(source), (QStringList{"李四", "李四", "王五"}));
        QCOMPARE(source->itemText(0, 1), QStringLiteral("没有"));
        clickRow(source, 2);
        click(d, "tbnDeleteSource");
        // 王五 was removed; both rows of key 2 stay, so CheckedKeys keeps the duplicate.
        QCOMPARE(d->CheckedKeys(), (QList<int>{2, 2}));

        // The tab jumps from page 0 to page 2; only page 0 is checked, and it now has records.
        clickTab(tabs->tabBar(), 2); // forward: page 0 passes, page 2 is shown
        QCOMPARE(page(d), 2);
        // Back goes to page 1, whose check then refuses Next because no field has been chosen.
        click(d, "btnPre");
        QCOMPARE(page(d), 1);
        click(d, "btnNext");
        QCOMPARE(page(d), 1);
        QCOMPARE(Prompt::lastText(), QStringLiteral("请选择需要导出的数据字段，否则无法执行”下一步“操作......"));
        // Moving every field to the chosen list empties lvwAllFields; moving them all back puts 姓名
        // first again.
        click(d, "btnLeftAll");
        QCOMPARE(child<TListView>(d, "lvwAllFields")->itemCount(), 0);
        click(d, "btnRightAll");
        QCOMPARE(columnTexts(child<TListView>(d, "lvwAllFields")).first(), QStringLiteral("姓名"));
        chooseFields(d, {"姓名"});
        click(d, "btnNext");
        QCOMPARE(page(d), 2);
        click(d, "btnNext");
        QCOMPARE(page(d), 2);
        QCOMPARE(Prompt::lastText(), QStringLiteral("请选择导出的文件名，否则无法执行”下一步“操作......"));

        // The target cannot be written: the run says why, keeps the window and logs the failure.
        QFile blocker(target(QStringLiteral("blocker")));
        // blocker is a file, so blocker/out.txt cannot be created and the run fails on the last
        // page.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        Prompt::queueFileName(target(QStringLiteral("blocker/out.txt")));
        click(d, "bbnPreview");
        click(d, "btnNext");
        click(d, "bbnStart");
        // After a failure the wizard stays open, with its result panel hidden, so the user can try
        // again.
        QVERIFY(d->isVisible());
        QVERIFY(!child<QWidget>(d, "pnlResult")->isVisibleTo(d));
        const QString message = Prompt::lastText();
        QVERIFY2(message.startsWith(QStringLiteral("导出数据时发生错误，错误原因如下：\r\n\r\n无法写入文件“")), qPrintable(message));
        QVERIFY(message.endsWith(QStringLiteral("\r\n\r\n请重试......")));
        QString logText;
        // value(0) gives an empty name when no log was written, so readText then fails the check.
        QVERIFY(TextFiles::readText(m_folder->filePath("Export/" + exportLogs(m_folder->path()).value(0)), &logText));
        QVERIFY2(logText.startsWith(QStringLiteral("正在导出选择的联系人数据，请稍候......\r\n\r\n\r\n导出数据时发生错误，错误原因如下：\r\n\r\n无法写入文件")),
                 qPrintable(logText));
        QVERIFY(logText.endsWith(QStringLiteral("\r\n\r\n请重试......\r\n")));
        // Cancel is enabled again after the failed run, so the wizard can be closed.
        QVERIFY(child<QPushButton>(d, "btnCancel")->isEnabled());
        d->reject();
    }

    // SIGTERM or SIGHUP while an export runs (the session ends): the run stops at its next slice,
    // the file it was writing is not put in place, the file that stood there stays, and no message
    // or log keeps the ending program up.
    void signalStopsTheExport()
    {
        // The test expects the SIGTERM raised below to be recorded as an end request, which
        // TerminationSignals::endRequested reports.
        ProgramEnd::CatchTerminationSignals();
        WindowRegistry::unregisterForm(QStringLiteral("TfrmRelatedManLookForList"));
        WindowRegistry::registerForm(QStringLiteral("TfrmRelatedManLookForList"), WindowRegistry::Kind::Dialog,
                                     [](QWidget*) { return new KeysPicker; });
        const QString path = target(QStringLiteral("old.txt"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old content") == 11);
        old.close();
        TfrmExport* d = wizard();
        d->SetTransferKind(1);
        d->SetSourceIds({});
        d->show();
        // 5000 keys keep the run going for several slices, so the signal comes while it is still
        // writing.
        KeysPicker::answer = QStringList(5000, QStringLiteral("2"));
        click(d, "tbnAddSource");
        click(d, "btnNext");
        chooseFields(d, {"姓名"});
        click(d, "btnNext");
        Prompt::queueFileName(path);
        click(d, "bbnPreview");
        click(d, "btnNext");
        // Cleared so that shownTexts holds only what the run itself shows.
        Prompt::clearShown();
        // The signal comes once the first slice is written.
        connect(child<QProgressBar>(d, "ProgressBar1"), &QProgressBar::valueChanged, this, [](int value) {
            // The check on endRequested raises the signal only once, although the progress bar
            // changes again after it.
            if (value > 0 && !TerminationSignals::endRequested())
                ::raise(SIGTERM);
        });

        click(d, "bbnStart");
        // Read and cleared before the checks, so a failing check cannot leave the request set for
        // later tests.
        const bool requested = TerminationSignals::endRequested();
        TerminationSignals::clearEndRequest();
        QVERIFY(requested);
        QCOMPARE(fileBytes(path), QByteArray("old content"));
        QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("old.txt")),
                 QStringList{"old.txt"});
        // No log may be written while the program ends.
        QCOMPARE(exportLogs(m_folder->path()), QStringList());
        QCOMPARE(Prompt::shownTexts(), QStringList());
        // The wizard is closed through the event loop, so this polls until it is hidden.
        QTRY_VERIFY(!d->isVisible()); // closed as the program ends
    }

    // Two runs ending in the same second keep two logs.
    void logsOfOneSecondDoNotOverwrite()
    {
        QString first;
        QString second;
        QString error;
        // Both logs are saved with the same fixed Clock::now(), so the second name gets the _2
        // suffix instead of overwriting the first.
        QVERIFY(SaveExportLog({"a"}, Clock::now(), &first, &error));
        QVERIFY(SaveExportLog({"b"}, Clock::now(), &second, &error));
        QCOMPARE(exportLogs(m_folder->path()), (QStringList{"20260310150007.log", "20260310150007_2.log"}));
        // Each log line ends with CR LF.
        QCOMPARE(fileBytes(first), QByteArray("a\r\n"));
        QCOMPARE(fileBytes(second), QByteArray("b\r\n"));
    }
};

KELVRAY_TEST_MAIN(TestExport)
#include "tst_Export.moc"
