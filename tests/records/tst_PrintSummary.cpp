/*
 * Tests the record summary print window: for each kind and record id, the window's text box, the
 * string BuildRecordSummary returns, and the PDF that printing writes must agree. The PDF is read
 * back through pdfinfo and pdftotext, run as child processes. Each test gets a fresh program
 * folder and a seeded database in init, and takes the shared TfrmPrint from SharedDialogs. The
 * tests drive that window through ask, which sets SummaryKind and RecordId before showing it, and
 * printToPdf, which points the window's printer at a PDF file before clicking the print button.
 */
#include "Print.h"
#include "Prompt.h"
#include "RecordSummary.h"
#include "RecordsWindows.h"
#include "SharedDialogs.h"
#include "TestMain.h"
#include "TestProgramFolder.h"
#include "dmeDatabase.h"

#include <QPrinter>
#include <QProcess>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

namespace {
// Joins the items with CRLF and adds one after the last, so {"a", "b"} gives "a\r\nb\r\n"; this is
// the exact form the summaries test expects from BuildRecordSummary.
QString lines(const QStringList& items)
{
    return items.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// What a poppler tool prints for the file.
QString runTool(const QString& tool, const QStringList& arguments)
{
    // A tool that cannot start, runs past 30 seconds or exits nonzero yields the text "<tool
    // failed>", so a later comparison fails and names the tool instead of the test hanging.
    QProcess p;
    p.start(tool, arguments);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<%1 failed>").arg(tool);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Returns the trimmed text after the colon of the first "Field:" line, so "Pages:          1"
// gives "1"; the result is empty when no line matches, which includes a failed tool, because the
// failure marker has no such line.
QString pdfInfo(const QString& pdf, const QString& field)
{
    for (const QString& line : runTool(QStringLiteral("pdfinfo"), {pdf}).split(QLatin1Char('\n')))
        if (line.startsWith(field + QLatin1Char(':')))
            return line.mid(field.size() + 1).trimmed();
    return {};
}

// The text of the pages, one entry per line with its blanks collapsed (the PDF keeps glyphs and
// their places, not the blanks between them); form feeds end the pages.
QStringList pdfLines(const QString& pdf, int firstPage = 0, int lastPage = 0)
{
    // -layout keeps each line's glyphs in their places on the page, and -enc UTF-8 matches the
    // fromUtf8 decoding in runTool so the Chinese labels survive.
    QStringList arguments{QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8")};
    // A page range is added only when firstPage is above zero, and -l is passed with it, so
    // callers that give a first page must also give the last.
    if (firstPage > 0)
        arguments << QStringLiteral("-f") << QString::number(firstPage) << QStringLiteral("-l") << QString::number(lastPage);
    // "-" as the output name sends the text to standard output, which runTool reads.
    arguments << pdf << QStringLiteral("-");
    QStringList out;
    for (const QString& line : runTool(QStringLiteral("pdftotext"), arguments).split(QLatin1Char('\n'))) {
        // simplified collapses the runs of blanks layout mode inserts, so "客户    ：甲公司" becomes "客户
        // ：甲公司"; it also strips form feeds, so the page breaks vanish and the pages join into one
        // list.
        const QString text = line.simplified();
        if (!text.isEmpty())
            out << text;
    }
    return out;
}

// Shapes an expected summary as pdfLines shapes the PDF: CRLF splits, empty parts are skipped and
// blanks collapse, so "行业    ： " becomes "行业 ：".
QStringList simplifiedLines(const QString& text)
{
    QStringList out;
    for (const QString& line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        out << line.simplified();
    return out;
}
} // namespace

// The record summaries as the print window shows them, and as they come out of the printer (a PDF
// file read back with pdftotext).
class TestPrintSummary : public QObject {
    Q_OBJECT

    template <typename T>
    T* child(const char* name)
    {
        // A missing control aborts the whole run with qFatal, since a helper returning a pointer
        // cannot use QVERIFY.
        T* w = m_form->findChild<T*>(QLatin1String(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
    // QVERIFY2 here returns only from this helper, so a failing script is recorded with its SQL as
    // the message, but the calling test goes on.
    void exec(const QString& sql) { QVERIFY2(dmeDatabase->ADOConnection1.executeScript(sql), qPrintable(sql)); }
    QString shownText() { return child<QTextEdit>("RichEdit1")->toPlainText(); }
    // The kind and id are set before show; anOpenWindowRebuildsOnlyForAnotherRecord pins down what
    // showing again does to text already in the box.
    void ask(int kind, int id)
    {
        m_form->SummaryKind = kind;
        m_form->RecordId = id;
        m_form->show();
    }
    // The printer is redirected before the click so the job lands in the test folder; the path is
    // returned whether or not printing worked, and the pdfinfo checks then find out.
    QString printToPdf(const QString& name)
    {
        const QString pdf = m_folder->filePath(name);
        m_form->Printer()->setOutputFormat(QPrinter::PdfFormat);
        m_form->Printer()->setOutputFileName(pdf);
        QTest::mouseClick(child<QToolButton>("tbnPrint"), Qt::LeftButton);
        return pdf;
    }

private slots:
    void initTestCase() { RegisterRecordsWindows(); }
    void init()
    {
        m_folder.reset(new TestProgramFolder);
        QVERIFY(m_folder->isValid());
        dmeDatabase = new TdmeDatabase;
        dmeDatabase->DataModuleCreate();
        // An empty openError is the only sign that the database opened.
        QVERIFY2(dmeDatabase->openError().isEmpty(), qPrintable(dmeDatabase->openError()));
        // The seed holds the edge cases: customer 2 has trade 999 and city 1, and City has
        // neither. Contact 13, contract 32 and action 41 point at record 100000000, which no table
        // has. Contact 12 and contract 33 leave most fields NULL.
        exec("INSERT INTO City(ID, Name) VALUES(2, '海淀');"
             "INSERT INTO Customer(ID, Name, Abbreviation, Type, Trade, Area, Status, Telephone, Fax, WebURL, Province, City, "
             "Address, PostalCode, Bank, Account, Taxation, Remark) VALUES "
             "(1, '甲公司', 'JGS', 3, 1, 2, '有效', '010-1234', '010-5678', 'www.jia.cn', 2, 2, '中关村1号', '100080', '工行', "
             "'6222', '110108', '老客户'),"
             // a trade that no longer exists
             "(2, '乙公司', 'YGS', 2, 999, 4, '无效', '021-1', NULL, NULL, 10, 1, NULL, NULL, NULL, NULL, NULL, NULL);"
             "INSERT INTO CorrMan(ID, Name, Abbreviation, Title, Sex, Customer, Birthday, Appreciation, Remark, Status, Department, "
             "Rank, Duty, Telephone, Fax, MobileTelephone, Email, Assistant, AssistantTelephone, HomeTelephone, HomeAddress) VALUES "
             "(11, '张三', 'ZS', 2, 1, 1, '1980-05-06 00:00:00', '围棋', '决策人', '有效', 2, 4, '采购', '010-1', '010-2', "
             "'13900000000', 'zs@jia.cn', '小王', '010-3', '010-4', '海淀区'),"
             "(12, '李四', NULL, 1, NULL, NULL, NULL, NULL, NULL, NULL, 1, 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),"
             "(13, '王五', NULL, 1, 2, 100000000, '1990-01-01 08:30:00', NULL, NULL, NULL, 1, 1, NULL, NULL, NULL, NULL, NULL, "
             "NULL, NULL, NULL, NULL);"
             "INSERT INTO Project(ID, Subject, Type, Process, Probability, Premoney, Status, Customer, CorrMan, Remark, FinishedResult) "
             "VALUES(21, '新厂房', 1, 2, 3, 12345.5, '有效', 1, 11, '二期', '签约');"
             "INSERT INTO Contract(ID, Code, Subject, TotalMoney, Payed, Customer, Project, SignDate, Remark) VALUES "
             "(31, 'HT-01', '设备合同', 1000.1, 400.2, 1, 21, '2026-01-15 00:00:00', '分期'),"
             "(32, 'HT-02', '服务合同', 1000, 400, 100000000, NULL, NULL, NULL),"
             "(33, 'HT-03', '维护合同', 1000.45, NULL, NULL, NULL, NULL, NULL);"
             "INSERT INTO Action_1(ID, Subject, Content, DoDate, Importance, Method, Customer, CorrMan, Project, Contract, "
             "FinishedResult) VALUES "
             "(41, '回访', '电话回访', '2026-03-04 00:00:00', 2, 2, 100000000, 100000000, 100000000, 100000000, NULL),"
             "(42, '送货', '送样品', '2026-03-05 00:00:00', 3, 3, 1, 11, 21, 31, '已签收');");
        // The form comes from the shared dialogs; cleanup's FreeAll deletes it, so m_form is stale
        // between cleanup and the next init.
        m_form = qobject_cast<TfrmPrint*>(SharedDialogs::Get(QStringLiteral("TfrmPrint")));
        QVERIFY(m_form);
    }
    void cleanup()
    {
        // The shared dialogs are freed first, then the database is deleted and nulled, then the
        // folder is removed.
        SharedDialogs::FreeAll();
        delete dmeDatabase;
        dmeDatabase = nullptr;
        m_folder.reset();
    }

    void summaries_data()
    {
        // kind runs from 0 to 4: customer, contact person, project, contract and action, as the
        // job names show; jobName is the Title the PDF must carry.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("jobName");
        QTest::newRow("customer") << 0 << 1
                                  << lines({"客户    ：甲公司", "助记码  ：JGS", "类型    ：正式客户", "行业    ： ", "区域    ：华北",
                                            "状态    ：有效", "电话    ：010-1234", "网址    ：www.jia.cn", "省份    ：北京",
                                            "城市    ：海淀", "地址    ：中关村1号", "邮编    ：100080", "银行    ：工行",
                                            "帐号    ：6222", "税号    ：110108", "描述    ：老客户"})
                                  << "Kelvray -- 客户";
        // The missing trade empties its own line only.
        QTest::newRow("customer with a lost trade")
            << 0 << 2
            << lines({"客户    ：乙公司", "助记码  ：YGS", "类型    ：潜在客户", "行业    ： ", "区域    ：华东", "状态    ：无效",
                      "电话    ：021-1", "网址    ： ", "省份    ：上海", "城市    ： ", "地址    ： ", "邮编    ： ", "银行    ： ",
                      "帐号    ： ", "税号    ： ", "描述    ： "})
            << "Kelvray -- 客户";
        // With no record, every label ends at its colon, without the blank that an empty field of
        // an existing record gets.
        QTest::newRow("customer that is gone")
            << 0 << 999
            << lines({"客户    ：", "助记码  ：", "类型    ：", "行业    ：", "区域    ：", "状态    ：", "电话    ：", "网址    ：",
                      "省份    ：", "城市    ：", "地址    ：", "邮编    ：", "银行    ：", "帐号    ：", "税号    ：", "描述    ："})
            << "Kelvray -- 客户";
        QTest::newRow("contact person")
            << 1 << 11
            << lines({"联系人  ：张三", "助记码  ：ZS", "称谓    ：先生", "性别    ：女", "客户    ：甲公司", "生日    ：1980-05-06",
                      "爱好    ：围棋", "状态    ：有效", "部门    ：销售部", "职位    ：经理", "负责业务：采购", "工作电话：010-1",
                      "传真    ：010-2", "手机    ：13900000000", "电子邮件：zs@jia.cn", "助手    ：小王", "助手电话：010-3",
                      "家庭电话：010-4", "家庭地址：海淀区", "描述    ：决策人"})
            << "Kelvray -- 联系人";
        // Sex, customer and birthday not set: 男, and the label alone.
        QTest::newRow("contact person with little")
            << 1 << 12
            << lines({"联系人  ：李四", "助记码  ： ", "称谓    ： ", "性别    ：男", "客户    ：", "生日    ：", "爱好    ： ",
                      "状态    ： ", "部门    ： ", "职位    ： ", "负责业务： ", "工作电话： ", "传真    ： ", "手机    ： ",
                      "电子邮件： ", "助手    ： ", "助手电话： ", "家庭电话： ", "家庭地址： ", "描述    ： "})
            << "Kelvray -- 联系人";
        // Sex "not given" prints the label alone; a birthday with a time keeps it.
        QTest::newRow("contact person, sex not given")
            << 1 << 13
            << lines({"联系人  ：王五", "助记码  ： ", "称谓    ： ", "性别    ：", "客户    ：", "生日    ：1990-01-01 08:30:00",
                      "爱好    ： ", "状态    ： ", "部门    ： ", "职位    ： ", "负责业务： ", "工作电话： ", "传真    ： ",
                      "手机    ： ", "电子邮件： ", "助手    ： ", "助手电话： ", "家庭电话： ", "家庭地址： ", "描述    ： "})
            << "Kelvray -- 联系人";
        QTest::newRow("project") << 2 << 21
                                 << lines({"项目    ：新厂房", "类型    ： ", "进度    ：进行中", "可能性  ：40%", "客户    ：甲公司",
                                           "联系人  ：张三", "预计金额：12345.5", "状态    ：有效", "完成结果：签约", "描述    ：二期"})
                                 << "Kelvray -- 项目";
        // The unpaid line is the total less the paid amount: 1000.1 - 400.2 = 599.9.
        QTest::newRow("contract") << 3 << 31
                                  << lines({"合同    ：设备合同", "代码    ：HT-01", "总金额  ：1000.1", "已付金额：400.2",
                                            "客户    ：甲公司", "项目    ：新厂房", "未付款  ：599.9", "签单日期：2026-01-15",
                                            "描述    ：分期"})
                                  << "Kelvray -- 合同";
        QTest::newRow("contract without links")
            << 3 << 32
            << lines({"合同    ：服务合同", "代码    ：HT-02", "总金额  ：1000", "已付金额：400", "客户    ：", "项目    ：",
                      "未付款  ：600", "签单日期： ", "描述    ： "})
            << "Kelvray -- 合同";
        // Nothing received yet: what is unpaid is the whole amount, as the contract list shows it.
        QTest::newRow("contract with nothing received")
            << 3 << 33
            << lines({"合同    ：维护合同", "代码    ：HT-03", "总金额  ：1000.45", "已付金额： ", "客户    ：", "项目    ：",
                      "未付款  ：1000.45", "签单日期： ", "描述    ： "})
            << "Kelvray -- 合同";
        // Links to the absent record 100000000 show their labels alone.
        QTest::newRow("action without links")
            << 4 << 41
            << lines({"活动    ：回访", "执行日期：2026-03-04", "内容    ：电话回访", "重要性  ：高", "活动方式：电话", "客户    ：",
                      "联系人  ：", "项目    ：", "合同    ：", "完成结果： "})
            << "Kelvray -- 活动";
        QTest::newRow("action") << 4 << 42
                                << lines({"活动    ：送货", "执行日期：2026-03-05", "内容    ：送样品", "重要性  ：中", "活动方式：会晤",
                                          "客户    ：甲公司", "联系人  ：张三", "项目    ：新厂房", "合同    ：设备合同",
                                          "完成结果：已签收"})
                                << "Kelvray -- 活动";
    }
    void summaries()
    {
        QFETCH(int, kind);
        QFETCH(int, id);
        QFETCH(QString, expected);
        QFETCH(QString, jobName);
        ask(kind, id);
        QCOMPARE(m_form->windowTitle(), QStringLiteral("打印"));
        QVERIFY(m_form->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!m_form->isModal());
        // The text box shows the summary with its line ends as plain line breaks.
        QCOMPARE(shownText(), QString(expected).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        QString built;
        QVERIFY(BuildRecordSummary(kind, id, &built));
        // The built string is compared exactly, CRLF endings included, unlike the box and the PDF.
        QCOMPARE(built, expected);

        const QString pdf = printToPdf(QStringLiteral("summary.pdf"));
        QCOMPARE(pdfInfo(pdf, QStringLiteral("Title")), jobName);
        QCOMPARE(pdfInfo(pdf, QStringLiteral("Pages")), QStringLiteral("1"));
        // A one-line-per-field match on a single page; the blanks are compared collapsed on both
        // sides.
        QCOMPARE(pdfLines(pdf), simplifiedLines(expected));
    }

    void anOpenWindowRebuildsOnlyForAnotherRecord()
    {
        ask(0, 1);
        auto* edit = child<QTextEdit>("RichEdit1");
        edit->moveCursor(QTextCursor::Start);
        QTest::keyClicks(edit, "OK ");
        QVERIFY(shownText().startsWith(QStringLiteral("OK 客户    ：甲公司")));
        // The same record again: brought to the front with the user's text.
        ask(0, 1);
        QVERIFY(shownText().startsWith(QStringLiteral("OK 客户")));
        // Another record replaces the text, and so does another kind.
        ask(0, 2);
        QVERIFY(shownText().startsWith(QStringLiteral("客户    ：乙公司")));
        ask(3, 2);
        // Contract 2 does not exist, so the kind change rebuilds the text to labels alone.
        QVERIFY(shownText().startsWith(QStringLiteral("合同    ：\n代码    ：")));
        // A kind outside 0 to 4 leaves the text as it is.
        ask(5, 31);
        // The contract labels stay after kind 5, which proves that no rebuild took place.
        QVERIFY(shownText().startsWith(QStringLiteral("合同    ：\n")));
        // Closed and shown again: built anew.
        ask(0, 1);
        // The typed X marks the old text; after closing and showing the same record again it must
        // be gone.
        QTest::keyClicks(edit, "X");
        QTest::mouseClick(child<QToolButton>("tbnClose"), Qt::LeftButton);
        QVERIFY(!m_form->isVisible());
        ask(0, 1);
        QVERIFY(!shownText().contains(QLatin1Char('X')));
    }

    void theEditedTextIsPrintedOverAsManyPagesAsItNeeds()
    {
        QStringList remark;
        for (int i = 1; i <= 120; ++i)
            remark << QStringLiteral("第%1行").arg(i);
        // 120 remark lines joined by newlines make the summary too long for one page.
        exec(QStringLiteral("UPDATE Customer SET Remark='%1' WHERE ID=1").arg(remark.join(QLatin1Char('\n'))));
        ask(0, 1);
        auto* edit = child<QTextEdit>("RichEdit1");
        edit->moveCursor(QTextCursor::Start);
        QTest::keyClicks(edit, "Checked ");
        const QString pdf = printToPdf(QStringLiteral("long.pdf"));
        QCOMPARE(pdfInfo(pdf, QStringLiteral("Title")), QStringLiteral("Kelvray -- 客户"));
        const int pages = pdfInfo(pdf, QStringLiteral("Pages")).toInt();
        QVERIFY2(pages >= 2, qPrintable(QString::number(pages)));
        // The first printed line keeps the user's typed prefix, so the print takes the edited text
        // and not a fresh build.
        QCOMPARE(pdfLines(pdf, 1, 1).value(0), QStringLiteral("Checked 客户 ：甲公司"));
        QCOMPARE(pdfLines(pdf, pages, pages).last(), QStringLiteral("第120行"));
        // Every line once and in order, none cut or repeated at a page's end.
        QStringList expected = remark;
        expected[0].prepend(QStringLiteral("描述 ："));
        // A customer summary has 16 lines, so the 15 before 描述 are skipped; the first remark line
        // shares its line with the label, giving "描述 ：第1行".
        QCOMPARE(pdfLines(pdf).mid(15), expected);
    }

    void aPrinterThatCannotStartIsReported()
    {
        ask(0, 1);
        m_form->Printer()->setOutputFormat(QPrinter::PdfFormat);
        // The PDF is aimed at a folder that does not exist, so the printer cannot start.
        m_form->Printer()->setOutputFileName(m_folder->filePath(QStringLiteral("no such folder/summary.pdf")));
        QVERIFY(!m_form->PrintSummary());
        // Exactly one prompt, with the printer message, is shown.
        QCOMPARE(Prompt::shownTexts(), QStringList{QStringLiteral("打印机不能开始打印，请检查打印机的设置后重试......")});
    }

private:
    std::unique_ptr<TestProgramFolder> m_folder;
    TfrmPrint* m_form = nullptr;
};

KELVRAY_TEST_MAIN(TestPrintSummary)
#include "tst_PrintSummary.moc"
