/*
 * Tests how MergeTemplate replaces <%key%> placeholders with values read for a customer (kind 0),
 * a contact person (kind 1) or a free address (kind 2). The keys and their SQL expressions come
 * from the program folder's Template.ini. The tests also cover the queries built from those
 * definitions, how date keys become quoted format patterns, and how template classes and templates
 * are loaded. Each test gets a fresh folder and database from init, with the clock fixed so date
 * fields give known text.
 */
#include "Clock.h"
#include "DatabaseElsewhere.h"
#include "DbQuery.h"
#include "TemplateCommon.h"
#include "TestMain.h"
#include "TestProgramFolder.h"
#include "TextFiles.h"
#include "dmeDatabase.h"

#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

// Merge fields against the shipped "Template.ini" and a real business database.
class TestMergeTemplate : public QObject {
    Q_OBJECT

    void exec(const QString& sql)
    {
        // A failed check returns from this helper only; the failure is recorded, but the calling
        // test goes on.
        QVERIFY2(m_db->ADOConnection1.executeScript(sql), qPrintable(m_db->ADOConnection1.lastError()));
    }
    void writeTemplateIni(const QString& text)
    {
        // Overwrites the Template.ini that the test folder ships with, so a row can supply its own
        // definitions.
        QVERIFY(TextFiles::writeText(m_folder->filePath(QStringLiteral("Template.ini")), text));
    }

private slots:
    void init()
    {
        m_folder.reset(new TestProgramFolder);
        QVERIFY(m_folder->isValid());
        m_db.reset(new TdmeDatabase);
        // The database is created before dmeDatabase points at it, so the global is only set once
        // the open has been checked.
        m_db->DataModuleCreate();
        QVERIFY2(m_db->openError().isEmpty(), qPrintable(m_db->openError()));
        // MergeTemplate reads through this global rather than through a parameter.
        dmeDatabase = m_db.get();
        // Each date and time placeholder merges against this fixed moment; for example hh:mm gives
        // 09:05.
        Clock::setFixed(QDateTime(QDate(2026, 3, 1), QTime(9, 5, 7)));
        // Customer 5's telephone has surrounding spaces and a NULL fax, which the merge tests need
        // for trimming and empty columns. Customer 6's name and address hold placeholders, and
        // contact 8 points at customer 999, which does not exist.
        exec(QStringLiteral(
            "INSERT INTO Customer (ID, Name, Abbreviation, Address, PostalCode, Telephone, Fax, Province, City) VALUES "
            "(5, '华星贸易有限公司', '华星', '北京市海淀区中关村大街1号', '100080', ' 010-62345678 ', NULL, 2, 1),"
            "(6, '<%联系人姓名%>公司', '', '<%客户名称%>', '', '', '', 1, 1);"
            "INSERT INTO CorrMan (ID, Name, Title, Customer, Department, Rank, MobileTelephone, Email) VALUES "
            "(7, '张伟', 2, 5, 2, 4, '13912345678', 'zhangwei@example.com'),"
            "(8, '李娜', 3, 999, 1, 1, '', '');"));
    }
    void cleanup()
    {
        // Cleared before the database is destroyed, so the global never points at a freed object.
        dmeDatabase = nullptr;
        m_db.reset();
        m_folder.reset();
    }

    void shippedTemplateIniIsGb18030WithCrLf()
    {
        QFile f(m_folder->filePath(QStringLiteral("Template.ini")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        TextFiles::Encoding found;
        const QString text = TextFiles::decode(bytes, &found);
        QCOMPARE(found, TextFiles::Encoding::Gb18030);
        QVERIFY(bytes.contains("\r\n"));
        // Removing every CRLF and finding no '\n' left proves that no line ends in a bare LF; the
        // "\n\n" check also rules out a blank line with a bare ending.
        QVERIFY(!bytes.contains("\n\n") && !QByteArray(bytes).replace("\r\n", "").contains('\n'));
        QVERIFY(text.contains(QStringLiteral("客户名称=Customer.Name")));
        QVERIFY(QFile::exists(m_folder->filePath(QStringLiteral("Template/NullTemplate"))));
    }

    // Kind 0 is a customer, 1 a contact person and 2 a free address. Each row gives the recipient
    // id, the template text and the exact merged result.
    void merge_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("customer fields, values trimmed")
            << 0 << 5 << "尊敬的<%客户名称%>：<%客户地址%>（<%客户邮编%>），电话<%客户电话%>。"
            << "尊敬的华星贸易有限公司：北京市海淀区中关村大街1号（100080），电话010-62345678。";
        // The NULL Fax column merges as a single space, so "传真：<%客户传真%>。" becomes "传真： 。".
        QTest::newRow("an empty column merges as one blank") << 0 << 5 << "传真：<%客户传真%>。" << "传真： 。";
        QTest::newRow("contact fields with their keywords")
            << 1 << 7 << "<%联系人姓名%><%联系人称谓%>（<%联系人部门%><%联系人职位%>）<%联系人手机%> <%联系人邮件%>"
            << "张伟先生（销售部经理）13912345678 zhangwei@example.com";
        QTest::newRow("a contact gets its own customer's fields")
            << 1 << 7 << "<%客户名称%>的<%联系人姓名%>" << "华星贸易有限公司的张伟";
        // Contact 8's customer 999 is missing, so the customer field merges as one blank: "[ ]".
        QTest::newRow("a contact whose customer is gone: the row has an empty value")
            << 1 << 8 << "[<%客户名称%>]<%联系人姓名%>" << "[ ]李娜";
        // A customer merge leaves contact fields empty, with no blank at all, unlike an empty
        // column.
        QTest::newRow("a customer gets no contact fields") << 0 << 5 << "<%联系人姓名%>|<%客户名称%>" << "|华星贸易有限公司";
        QTest::newRow("free address: record fields empty, dates still")
            << 2 << 5 << "<%客户名称%><%联系人姓名%><%yyyy年m月d日%>" << "2026年3月1日";
        QTest::newRow("date and time fields") << 0 << 5 << "<%yyyy年m月d日%> <%hh:mm%>" << "2026年3月1日 09:05";
        QTest::newRow("placeholders in any letter case")
            << 0 << 5 << "<%YYYY年M月D日%> <%HH:MM%>" << "2026年3月1日 09:05";
        // An unknown key and an unclosed "<%" stay as written, while the complete placeholder
        // nested inside the broken one still merges.
        QTest::newRow("unknown and broken placeholders stay")
            << 0 << 5 << "<%客户生日%> <%客户名称 <%客户名称%> %> <%" << "<%客户生日%> <%客户名称 华星贸易有限公司 %> <%";
        // Customer 6's values contain placeholders; the result shows them unmerged, so the merge
        // makes a single pass over the text.
        QTest::newRow("a value holding a placeholder is not merged again")
            << 0 << 6 << "<%客户名称%>/<%客户地址%>" << "<%联系人姓名%>公司/<%客户名称%>";
        QTest::newRow("text without fields") << 0 << 5 << "你好" << "你好";
    }
    void merge()
    {
        QFETCH(int, kind);
        QFETCH(int, id);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(MergeTemplate(quint8(kind), id, text), expected);
    }

    // Each row replaces or removes Template.ini, then merges contact 7 for kind 1 and customer 5
    // otherwise.
    void definitionsFromTheFile_data()
    {
        // A value of "-" deletes the shipped file instead of writing one.
        QTest::addColumn<QString>("ini");    // "-" = no file
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        const QString text = QStringLiteral("<%客户名称%>|<%yyyy%>");
        QTest::newRow("no Template.ini") << "-" << 0 << text << text;
        QTest::newRow("no [Definition] section") << "[Other]\n客户名称=Customer.Name\n" << 0 << text << text;
        // Customer.NoSuchColumn makes only its own field empty; the other fields still merge. The
        // key with an empty expression, yyyy, is treated as a date field.
        QTest::newRow("a field whose expression fails merges as empty alone")
            << "[Definition]\n客户名称=Customer.Name\n客户坏列=Customer.NoSuchColumn\n联系人姓名=CorrMan.Name\nyyyy=\n"
            << 1 << "<%客户名称%>|<%客户坏列%>|<%联系人姓名%>|<%yyyy%>" << "华星贸易有限公司||张伟|2026";
        // Keys are matched whole, so 客户名 does not take over the longer 客户名称.
        QTest::newRow("a key that is the prefix of another")
            << "[Definition]\n客户名=Customer.Abbreviation\n客户名称=Customer.Name\n" << 0
            << "<%客户名称%>/<%客户名%>" << "华星贸易有限公司/华星";
        QTest::newRow("a key written twice: the first one counts")
            << "[Definition]\n客户名称=Customer.Name\n客户名称=Customer.Address\n" << 0 << "<%客户名称%>" << "华星贸易有限公司";
        QTest::newRow("expressions of any shape")
            << "[Definition]\n客户全称=Customer.Name || '（' || Province.Name || '）'\n" << 0 << "<%客户全称%>"
            << "华星贸易有限公司（北京）";
        // The section name is written in lower case here and is still read. Its two keys use am/pm
        // and AMPM forms, and merge under the fixed clock as "9:05 am" and "上午 9点".
        QTest::newRow("12-hour time") << "[definition]\nh:mm am/pm=\nampm h\"点\"=\n" << 2
                                      << "<%h:mm am/pm%>, <%AMPM H\"点\"%>" << "9:05 am, 上午 9点";
    }
    void definitionsFromTheFile()
    {
        QFETCH(QString, ini);
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        if (ini == QLatin1String("-"))
            QVERIFY(QFile::remove(m_folder->filePath(QStringLiteral("Template.ini"))));
        else
            writeTemplateIni(ini);
        // The contact id 7 belongs to customer 5, so both kinds read the same customer row.
        QCOMPARE(MergeTemplate(quint8(kind), kind == 1 ? 7 : 5, text), expected);
    }

    // A record's fields that cannot be read are never merged as empty: the merge fails with the
    // reason, also where an expression the database cannot take sent it to read each field on its
    // own, where the recipient's record is gone, and where an expression fails otherwise than by
    // naming a column that does not exist (that field is named). A text without a record's field
    // reads nothing and merges.
    void unreadableFieldsFailTheMerge_data()
    {
        // In "held" the other hold keeps the lock; "replaced" swaps the file after it is released;
        // "closed" closes the connection; "free" leaves the database usable.
        QTest::addColumn<QString>("state"); // "held", "replaced", "closed", "free"
        QTest::addColumn<QString>("ini");   // empty: the shipped one
        QTest::addColumn<int>("recipient"); // a contact person
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("failure"); // empty: merged as `merged`
        QTest::addColumn<QString>("merged");
        // Every failure reason starts with this text; only the field-specific cases name the field
        // inside 「“”」 instead.
        const QString cannot = QStringLiteral("无法读取合并字段的内容，没有发送：");
        const QString locked = cannot + QStringLiteral("数据库被其他程序锁定，请稍后重试。");
        // This definition file adds a bad column next to a good contact field. It checks that the
        // failure comes from the lock or the missing record, not from the bad column.
        const QString badColumn = QStringLiteral("[Definition]\n客户坏列=Customer.NoSuchColumn\n联系人姓名=CorrMan.Name\n");
        QTest::newRow("held elsewhere") << "held" << "" << 7 << "<%联系人姓名%>您好" << locked << "";
        QTest::newRow("held elsewhere, one expression the database cannot take")
            << "held" << badColumn << 7 << "<%联系人姓名%>您好" << locked << "";
        // A text with only a date field needs no database read, so it merges even while the lock
        // is held.
        QTest::newRow("held elsewhere, a date field only") << "held" << "" << 7 << "<%yyyy年m月d日%>" << "" << "2026年3月1日";
        QTest::newRow("file replaced") << "replaced" << "" << 7 << "<%客户名称%>" << cannot + QStringLiteral("数据库文件已经被替换，请重新启动程序。") << "";
        QTest::newRow("database closed") << "closed" << "" << 7 << "<%客户名称%>" << cannot + QStringLiteral("数据库没有打开。") << "";
        const QString gone = cannot + QStringLiteral("收件人的记录已经不存在。");
        // Contact 99999 does not exist.
        QTest::newRow("recipient's record gone") << "free" << "" << 99999 << "[<%客户名称%>]" << gone << "";
        QTest::newRow("recipient's record gone, one expression the database cannot take")
            << "free" << badColumn << 99999 << "[<%联系人姓名%>]" << gone << "";
        QTest::newRow("an expression that does not parse")
            << "free" << "[Definition]\n客户坏式=Customer.Name +* 1\n联系人姓名=CorrMan.Name\n" << 7 << "<%联系人姓名%>您好"
            << "无法读取合并字段“客户坏式”的内容，没有发送：数据库操作失败。" << "";
        QTest::newRow("a column name of two tables")
            << "free" << "[Definition]\n客户名称=Customer.Name\n联系人名=Name\n" << 7 << "<%客户名称%>您好"
            << "无法读取合并字段“联系人名”的内容，没有发送：数据库操作失败。" << "";
    }
    void unreadableFieldsFailTheMerge()
    {
        QFETCH(QString, state);
        QFETCH(QString, ini);
        QFETCH(int, recipient);
        QFETCH(QString, text);
        QFETCH(QString, failure);
        QFETCH(QString, merged);
        if (!ini.isEmpty())
            writeTemplateIni(ini);
        DbConnectionSettings settings = m_db->ADOConnection1.settings();
        // The short busy time-out keeps every wait for the held lock to 300 ms, which the timing
        // check after the merge relies on.
        settings.busyTimeoutMs = 300;
        QVERIFY(m_db->ADOConnection1.open(settings));
        // Taken right after the open so that the merge meets an exclusively held file; it is
        // released again for every state but "held".
        DatabaseElsewhere::ExclusiveHold other(settings.filePath);
        QVERIFY(other.isHeld());
        if (state != QLatin1String("held"))
            QVERIFY(other.release());
        if (state == QLatin1String("replaced"))
            QVERIFY(DatabaseElsewhere::ReplaceFile(settings.filePath));
        if (state == QLatin1String("closed"))
            m_db->ADOConnection1.close();
        // A value MergeTemplate must overwrite: rows that merge expect it cleared to empty, not
        // left as it was.
        QString why = QStringLiteral("not told");
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(MergeTemplate(RecipientCorrMan, recipient, text, &why), merged);
        QCOMPARE(why, failure);
        // One wait for the lock at most; none where nothing is read.
        QVERIFY2(timer.elapsed() < (failure.isEmpty() ? 1 : 2) * settings.busyTimeoutMs, qPrintable(QString::number(timer.elapsed())));
    }

    void fieldsInFileOrder()
    {
        // The definitions are loaded from the shipped Template.ini, in file order.
        const QList<TTemplateFieldDef> fields = LoadTemplateFieldDefs();
        QStringList keys;
        for (const TTemplateFieldDef& f : fields)
            keys << f.Key;
        QCOMPARE(keys.mid(0, 2), QStringList({"客户名称", "客户地址"}));
        QCOMPARE(fields.at(keys.indexOf(QStringLiteral("联系人姓名"))).Kind, quint8(TTemplateFieldDef::CorrManField));
        const TTemplateFieldDef& time = fields.at(keys.indexOf(QStringLiteral("hh:mm")));
        QCOMPARE(time.Kind, quint8(TTemplateFieldDef::DateField));
        // A date key keeps its text as Key, and its Name holds the converted pattern with the
        // colon quoted.
        QCOMPARE(time.Name, QStringLiteral("hh\":\"mm"));
        // The customer query lists its columns in definition order and leaves out contact columns.
        QVERIFY(BuildCustomerFieldQuery(fields).startsWith(QStringLiteral("SELECT Customer.Name, Customer.Address, ")));
        QVERIFY(!BuildCustomerFieldQuery(fields).contains(QStringLiteral("CorrMan.Name")));
        // The contact query has Customer.Fax directly followed by CorrMan.Name.
        QVERIFY(BuildCorrManFieldQuery(fields).contains(QStringLiteral("Customer.Fax, CorrMan.Name")));
        // No definitions give an empty query string, not a bare SELECT.
        QCOMPARE(BuildCustomerFieldQuery({}), QString());
    }

    void dateFieldNameToFormat_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("pattern");
        QTest::newRow("pattern letters only") << "yyyy" << "yyyy";
        // Each separator gets its own quotes: "yyyy-mm-dd" becomes yyyy"-"mm"-"dd.
        QTest::newRow("separators quoted one by one") << "yyyy-mm-dd" << "yyyy\"-\"mm\"-\"dd";
        QTest::newRow("a run of other characters in one pair") << "yyyy年 m月" << "yyyy\"年 \"m\"月\"";
        // Only H and M count as pattern letters among capitals, so "YYYY DD SS" is quoted as a
        // whole.
        QTest::newRow("capitals other than H and M are text") << "YYYY DD SS" << "\"YYYY DD SS\"";
        QTest::newRow("H and M are letters") << "HH:MM" << "HH\":\"MM";
        QTest::newRow("am/pm and a/p stay whole") << "hh am/pm h a/p" << "hh\" \"am/pm\" \"h\" \"a/p";
        QTest::newRow("t and z are text") << "hh:nn:ss.zzz t" << "hh\":\"nn\":\"ss\".zzz t\"";
    }
    void dateFieldNameToFormat()
    {
        QFETCH(QString, key);
        QFETCH(QString, pattern);
        QCOMPARE(DateFieldNameToFormat(key), pattern);
    }

    void templateLists()
    {
        // Class 3 has a NULL UpdatedTime, and template 3's CreatedTime cannot be read as a time.
        exec(QStringLiteral(
            "INSERT INTO ActionTClass (ID, Name, Type, CreatedTime, UpdatedTime) VALUES "
            "(1, '报价', 2, '2026-01-01 08:00:00', '2026-01-02 08:00:00'),"
            "(2, '问候', 0, '2026-01-01 08:00:00', '2026-01-03 09:30:00'),"
            "(3, '节日', 0, '2026-01-01 08:00:00', NULL);"
            "INSERT INTO ActionTemplate (ID, Name, ClassID, Path, Type, Remark, CreatedTime, UpdatedTime) VALUES "
            "(1, '新年', 2, 'a.txt', 0, '备注', '2026-01-01 08:00:00', '2026-01-01 08:00:00'),"
            "(2, '报价单', 1, 'b.htm', 1, '', '2026-01-01 08:00:00', '2026-01-01 08:00:00'),"
            "(3, '坏时间', 3, 'c.txt', 0, '', 'not a time', '2026-01-01 08:00:00');"));
        QList<TTemplateClass> classes;
        QString error;
        QVERIFY2(LoadTemplateClasses(classes, &error), qPrintable(error));
        QStringList names;
        for (const TTemplateClass& c : classes)
            names << c.Name;
        // Type first, then name.
        QCOMPARE(names, QStringList({"节日", "问候", "报价"}));
        QCOMPARE(classes.at(1).ClassId, 2);
        QCOMPARE(classes.at(1).TemplateType, quint8(EmailTemplate));
        QCOMPARE(classes.at(1).UpdatedTime, QDateTime(QDate(2026, 1, 3), QTime(9, 30)));
        // A NULL update time loads as an invalid QDateTime, not as a load error.
        QVERIFY(!classes.at(0).UpdatedTime.isValid());

        // A time that cannot be read ends the load; what was read before it stays.
        QList<TActionTemplate> templates;
        // The load stops at template 3's unreadable time and reports it; the two templates read
        // before it stay in the list.
        QVERIFY(!LoadActionTemplates(templates, &error));
        QVERIFY(error.contains(QStringLiteral("not a time")));
        QCOMPARE(templates.size(), 2);
        QCOMPARE(templates.at(0).Name, QStringLiteral("报价单"));
        QCOMPARE(templates.at(0).Path, QStringLiteral("b.htm"));
        QCOMPARE(templates.at(1).Remark, QStringLiteral("备注"));
    }

private:
    // Recreated by init for every test and dropped by cleanup.
    std::unique_ptr<TestProgramFolder> m_folder;
    std::unique_ptr<TdmeDatabase> m_db;
};

KELVRAY_TEST_GUILESS_MAIN(TestMergeTemplate)
#include "tst_MergeTemplate.moc"
