// The import wizard: how lines split, how records are created with their keyword rows and the
// customers and projects they name, the duplicate questions and their remembered answers, and a
// whole run through the window on a GB18030 file.

#include "TestMain.h"
#include "ImportData.h"
#include "ImportExistingObject.h"
#include "ImportFile.h"
#include "ImportRun.h"
#include "ProgramEnd.h"
#include "Prompt.h"
#include "SharedDialogs.h"
#include "../records/RecordsTestKit.h"
#include "TerminationSignals.h"
#include "TestDb.h"
#include "TextFiles.h"
#include "TransferWindows.h"
#include "dmeDatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopedPointer>
#include <QTimer>
#include <QTableWidget>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

#include <sqlite3.h>

#include <csignal>

namespace {

using RecordsTestKit::column;
using RecordsTestKit::exec;
using RecordsTestKit::scalar;

// Answers the duplicate questions the real dialog asks, in order, by clicking its buttons, and
// keeps what each question showed: "caption|source label|value".
class DuplicateAnswers : public QObject {
public:
    explicit DuplicateAnswers(const QStringList& buttons) : m_buttons(buttons)
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { answer(); });
        m_timer.start(5);
    }
    QStringList asked;

private:
    void answer()
    {
        auto* dialog = qobject_cast<TfrmImportExistingObject*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        asked << dialog->windowTitle() + QLatin1Char('|') + dialog->sttSource->text() + QLatin1Char('|')
                     + dialog->mmoSource->toPlainText();
        const QString button = m_buttons.isEmpty() ? QStringLiteral("btnCancel") : m_buttons.takeFirst();
        dialog->findChild<QPushButton*>(button)->click();
    }
    QStringList m_buttons;
    QTimer m_timer;
};

} // namespace

class tst_Import : public QObject {
    Q_OBJECT

    QScopedPointer<TestProgramFolder> m_folder;

    void writeFile(const QString& path, const QString& text, TextFiles::Encoding encoding = TextFiles::Encoding::Gb18030)
    {
        QVERIFY(TextFiles::writeText(path, text, encoding, true));
    }

    // Runs the lines through an import of the kind, each question answered from `answers`.
    bool runLines(int kind, const QStringList& targets, const QList<QStringList>& lines, QList<TImportAnswer> answers,
                  QStringList* asked, QString* failure)
    {
        TImportRun run(*dmeDatabase, kind, targets, [&](const TImportQuestion& q, const QString& value) {
            asked->append(q.caption + QLatin1Char('|') + value);
            return answers.isEmpty() ? TImportAnswer::Cancel : answers.takeFirst();
        });
        for (int i = 0; i < lines.size(); ++i)
            if (!run.ImportLine(lines.at(i), i + 1)) {
                *failure = run.failureReason();
                return false;
            }
        return run.finish();
    }

    // The wizard of the kind on the file, shown, its source chosen and each of the file's columns
    // mapped, in order, to the target of that caption; on the page that starts the run.
    TfrmImport* wizardReadyToRun(int kind, const QString& path, const QStringList& targets)
    {
        auto* wizard = qobject_cast<TfrmImport*>(SharedDialogs::Get(QStringLiteral("TfrmImport")));
        if (!wizard)
            return nullptr;
        wizard->SetTransferKind(kind);
        wizard->show();
        Prompt::queueFileName(path);
        QTest::mouseClick(wizard->bbnPreview, Qt::LeftButton);
        QTest::mouseClick(wizard->btnNext, Qt::LeftButton);
        QTreeWidget* list = wizard->lvwSourceFields;
        for (int row = 0; row < targets.size(); ++row) {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(row)).center());
            const int index = wizard->cbxDestFields->findText(targets.at(row));
            if (index <= 0)
                return nullptr;
            wizard->cbxDestFields->setCurrentIndex(index - 1);
            QTest::keyClick(wizard->cbxDestFields, Qt::Key_Down);
        }
        QTest::mouseClick(wizard->btnNext, Qt::LeftButton);
        return wizard->PageControl1->currentIndex() == 2 ? wizard : nullptr;
    }

private slots:
    void initTestCase()
    {
        RegisterTransferWindows();
    }

    void init()
    {
        RecordsTestKit::openFreshDatabase(m_folder);
    }

    void cleanup()
    {
        SharedDialogs::FreeAll();
        delete dmeDatabase;
        dmeDatabase = nullptr;
        m_folder.reset();
    }

    void splitImportLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("delimiters");
        QTest::addColumn<QString>("other");
        QTest::addColumn<QString>("qualifier");
        QTest::addColumn<QStringList>("fields");
        const QString q = QStringLiteral("\"");
        QTest::newRow("two tabs give a blank field") << "a\t\tc" << int(idTab) << "" << "" << QStringList{"a", " ", "c"};
        QTest::newRow("a closing tab adds no field") << "a\tb\t" << int(idTab) << "" << "" << QStringList{"a", "b"};
        QTest::newRow("a leading tab gives a blank field") << "\ta" << int(idTab) << "" << "" << QStringList{" ", "a"};
        QTest::newRow("empty line") << "" << int(idTab) << "" << "" << QStringList{};
        QTest::newRow("no delimiter chosen") << "a\tb" << 0 << "" << "" << QStringList{"a\tb"};
        QTest::newRow("any chosen delimiter ends a field")
            << "a;b c,d" << int(idSemicolon | idBlank) << "" << "" << QStringList{"a", "b", "c,d"};
        QTest::newRow("further character, its first only") << "a|b" << int(idOther) << "|x" << "" << QStringList{"a", "b"};
        QTest::newRow("further character needs its bit") << "a|b" << int(idTab) << "|" << "" << QStringList{"a|b"};
        QTest::newRow("qualified field keeps the delimiter")
            << "\"x,y\",z" << int(idComma) << "" << q << QStringList{"x,y", "z"};
        QTest::newRow("the character after the closing qualifier is skipped")
            << "\"x\"y,z" << int(idComma) << "" << q << QStringList{"x", " ", "z"};
        QTest::newRow("unclosed qualifier runs to the end") << "\"x,y" << int(idComma) << "" << q << QStringList{"x,y"};
        QTest::newRow("closing qualifier and one character end the line")
            << "a,\"b\"," << int(idComma) << "" << q << QStringList{"a", "b"};
        QTest::newRow("empty qualified field is a blank") << "\"\",z" << int(idComma) << "" << q << QStringList{" ", "z"};
        QTest::newRow("qualifier inside a field is text")
            << "a\"b\",c" << int(idComma) << "" << q << QStringList{"a\"b\"", "c"};
        QTest::newRow("single quote qualifier") << "'a\tb'\tc" << int(idTab) << "" << "'" << QStringList{"a\tb", "c"};
        QTest::newRow("no qualifier chosen: quotes are text")
            << "\"x,y\",z" << int(idComma) << "" << "" << QStringList{"\"x", "y\"", "z"};
    }

    void splitImportLine()
    {
        QFETCH(QString, line);
        QFETCH(int, delimiters);
        QFETCH(QString, other);
        QFETCH(QString, qualifier);
        QFETCH(QStringList, fields);
        QCOMPARE(SplitImportLine(line, delimiters, other, qualifier), fields);
    }

    // Records spanning lines and the file's code page and line ends.
    void fileRecords_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("delimiters");
        QTest::addColumn<QStringList>("records");
        const QByteArray gbk = TextFiles::encode(QStringLiteral("名称\t地址\r\n华联\t杭州\r\n"), TextFiles::Encoding::Gb18030);
        QTest::newRow("GB18030 with CR LF") << gbk << int(idTab) << QStringList{"名称\t地址", "华联\t杭州"};
        QTest::newRow("UTF-8 with its mark, LF and a last line without end")
            << QByteArray("\xEF\xBB\xBF名称\n华联") << int(idTab) << QStringList{"名称", "华联"};
        QTest::newRow("lone CR ends a line") << QByteArray("a\rb\r") << int(idTab) << QStringList{"a", "b"};
        QTest::newRow("open quote after a tab joins the next line")
            << QByteArray("a\t\"b\r\nc\"\td\r\ne\r\n") << int(idTab) << QStringList{"a\t\"b\r\nc\"\td", "e"};
        QTest::newRow("joining stops at the end of the file")
            << QByteArray("a\t\"b\r\nc\r\n") << int(idTab) << QStringList{"a\t\"b\r\nc"};
        QTest::newRow("a line ending with the quote is whole")
            << QByteArray("a\t\"b \"c\"\r\nd\r\n") << int(idTab) << QStringList{"a\t\"b \"c\"", "d"};
        QTest::newRow("without tab or blank nothing joins")
            << QByteArray("a,\"b\r\nc\"\r\n") << int(idComma) << QStringList{"a,\"b", "c\""};
        QTest::newRow("blank chosen joins after a blank")
            << QByteArray("a \"b\r\nc\"\r\n") << int(idBlank) << QStringList{"a \"b\r\nc\""};
    }

    void fileRecords()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, delimiters);
        QFETCH(QStringList, records);
        const QString path = m_folder->filePath(QStringLiteral("Import/records.txt"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        TImportFileLines lines;
        QString error;
        QVERIFY2(lines.load(path, &error), qPrintable(error));
        QStringList read;
        while (!lines.atEnd())
            read << lines.readRecord(delimiters);
        QCOMPARE(read, records);
    }

    // The three remembered answers of the record's own question: each row imports three lines of
    // one name that exists once already.
    void rememberedAnswers_data()
    {
        QTest::addColumn<QList<TImportAnswer>>("answers");
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("ok");
        using A = TImportAnswer;
        QTest::newRow("yes, no, yes") << QList<A>{A::Yes, A::No, A::Yes} << 3 << 3 << true;
        QTest::newRow("yes to all asks once") << QList<A>{A::YesToAll} << 1 << 4 << true;
        QTest::newRow("no to all asks once") << QList<A>{A::NoToAll} << 1 << 1 << true;
        QTest::newRow("no, then yes to all") << QList<A>{A::No, A::YesToAll} << 2 << 3 << true;
        QTest::newRow("cancel stops the run") << QList<A>{A::Yes, A::Cancel} << 2 << 2 << false;
    }

    void rememberedAnswers()
    {
        QFETCH(QList<TImportAnswer>, answers);
        QFETCH(int, questions);
        QFETCH(int, rows);
        QFETCH(bool, ok);
        exec(QStringLiteral("INSERT INTO Product(ProductID, ProductName) VALUES(1, '打印机')"));
        QStringList asked;
        QString failure;
        const QStringList line{QStringLiteral(" 打印机 "), QStringLiteral("激光")};
        QCOMPARE(runLines(ikProduct, {QStringLiteral("名称"), QStringLiteral("分类")}, {line, line, line}, answers, &asked,
                          &failure),
                 ok);
        QCOMPARE(asked.size(), questions);
        QCOMPARE(asked.value(0), QStringLiteral("同名产品已经存在|打印机"));
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM Product WHERE ProductName LIKE '%打印机%'")), QString::number(rows));
        QCOMPARE(failure, ok ? QString() : QStringLiteral("使用者放弃导入"));
        if (rows > 1) // the category was made once and shared
            QCOMPARE(column(QStringLiteral("SELECT DISTINCT t.Name FROM Product p LEFT JOIN ProductType t ON t.ID = "
                                           "p.ProductType WHERE p.ProductID > 1")),
                     QStringList{QStringLiteral("激光")});
    }

    // A contact line naming a new customer creates it with its name only; with "no to all" for
    // customers every later line of that name is linked to the existing one without a question.
    void contactLinesFindOrCreateTheirCustomer()
    {
        exec(QStringLiteral("INSERT INTO Customer(ID, Name) VALUES(7, '华联商厦')"));
        const QStringList targets{QStringLiteral("姓名"), QStringLiteral("客户"), QStringLiteral("是否主联系人"),
                                  QStringLiteral("称谓")};
        QStringList asked;
        QString failure;
        QVERIFY(runLines(ikCorrMan, targets,
                         {{"张三", "华联商厦", "是", "经理"}, {"李四", "华联商厦", "False", "经理"}, {"王五", "西湖茶社", "1", " "}},
                         {TImportAnswer::NoToAll}, &asked, &failure));
        QCOMPARE(asked, QStringList{QStringLiteral("联系人的同名客户已经存在|华联商厦")});
        QCOMPARE(column(QStringLiteral("SELECT c.Name || '/' || c.Customer || '/' || c.Main || '/' || IFNULL(t.Name, '?') "
                                       "FROM CorrMan c LEFT JOIN Title t ON t.ID = c.Title ORDER BY c.ID")),
                 (QStringList{QStringLiteral("张三/7/1/经理"), QStringLiteral("李四/7/0/经理"),
                              QStringLiteral("王五/8/1/")}));
        QCOMPARE(scalar(QStringLiteral("SELECT Name FROM Customer WHERE ID = 8")), QStringLiteral("西湖茶社"));
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM Title WHERE Name = '经理'")), QStringLiteral("1"));
    }

    // A contract line names a customer, a project and a contract type that do not exist: all three
    // are made and linked. A line the database refuses leaves nothing of itself, not even the
    // customer, project and keyword it made; the lines before it stay.
    void contractLinesAndOneTransactionPerLine()
    {
        exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Contract WHEN NEW.Subject = '坏合同' "
                            "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        const QStringList targets{QStringLiteral("主题"), QStringLiteral("金额"), QStringLiteral("签单日期"),
                                  QStringLiteral("类型"), QStringLiteral("客户"), QStringLiteral("项目")};
        QStringList asked;
        QString failure;
        QVERIFY(!runLines(ikContract, targets,
                          {{"年度供货", "12000.5", "2024-03-01", "框架合同", "华联商厦", "华联新店"},
                           {"坏合同", "1", "2024-03-02", "临时合同", "西湖茶社", "茶社装修"}},
                          {}, &asked, &failure));
        QVERIFY2(failure.contains(QStringLiteral("第 2 条数据")), qPrintable(failure));
        QCOMPARE(scalar(QStringLiteral("SELECT c.Subject, c.TotalMoney, c.SignDate, t.Name, cu.Name, p.Subject FROM Contract c "
                                       "LEFT JOIN ContractType t ON t.ID = c.Type LEFT JOIN Customer cu ON cu.ID = c.Customer "
                                       "LEFT JOIN Project p ON p.ID = c.Project")),
                 QStringLiteral("年度供货|12000.5|2024-03-01|框架合同|华联商厦|华联新店"));
        QCOMPARE(column(QStringLiteral("SELECT Name FROM Customer ORDER BY ID")), QStringList{QStringLiteral("华联商厦")});
        QCOMPARE(column(QStringLiteral("SELECT Subject FROM Project ORDER BY ID")), QStringList{QStringLiteral("华联新店")});
        // The project made for the contract starts as a new project does: not yet started, a state
        // the list's commands know; no state row of its own is made for it.
        QCOMPARE(scalar(QStringLiteral("SELECT s.Name FROM Project p LEFT JOIN ProjectProcess s ON s.ID = p.Process")),
                 QStringLiteral("未启动"));
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM ProjectProcess")), QStringLiteral("5"));
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM ContractType WHERE Name = '临时合同'")), QStringLiteral("0"));
    }

    // Once a run has met each kind of line, the lines that follow compile no statement: records,
    // new keyword and city rows and the duplicate look-ups run statements kept from before, with
    // their keys bound. The engine consults the authorizer only while it compiles a statement.
    void linesRunCompiledStatements()
    {
        const QStringList targets{QStringLiteral("名称"), QStringLiteral("类型"), QStringLiteral("省份"),
                                  QStringLiteral("城市"), QStringLiteral("电话")};
        const auto line = [](int i) {
            return QStringList{QStringLiteral("客户%1").arg(i), QStringLiteral("类型%1").arg(i),
                               QStringLiteral("省份%1").arg(i % 2), QStringLiteral("城市%1").arg(i), QStringLiteral("0571-%1").arg(i)};
        };
        TImportRun run(*dmeDatabase, ikCustomer, targets, [](const TImportQuestion&, const QString&) {
            return TImportAnswer::Cancel;
        });
        int compiled = 0;
        // Setting an authorizer makes the engine compile every kept statement again once.
        sqlite3_set_authorizer(
            dmeDatabase->ADOConnection1.handle(),
            [](void* count, int, const char*, const char*, const char*, const char*) {
                ++*static_cast<int*>(count);
                return SQLITE_OK;
            },
            &compiled);
        for (int i = 0; i < 5; ++i)
            QVERIFY2(run.ImportLine(line(i), i + 1), qPrintable(run.failureReason()));
        QVERIFY(compiled > 0);
        compiled = 0;
        bool ok = true;
        for (int i = 5; i < 30 && ok; ++i)
            ok = run.ImportLine(line(i), i + 1);
        sqlite3_set_authorizer(dmeDatabase->ADOConnection1.handle(), nullptr, nullptr);
        QVERIFY2(ok, qPrintable(run.failureReason()));
        QVERIFY(run.finish());
        QCOMPARE(compiled, 0);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM Customer")), QStringLiteral("30"));
        QCOMPARE(scalar(QStringLiteral("SELECT c.Name, t.Name, p.Name, ci.Name FROM Customer c "
                                       "LEFT JOIN CustomerType t ON t.ID = c.Type LEFT JOIN Province p ON p.ID = c.Province "
                                       "LEFT JOIN City ci ON ci.ID = c.City WHERE c.Name = '客户29'")),
                 QStringLiteral("客户29|类型29|省份1|城市29"));
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM ProvinceCity WHERE Child IN (SELECT ID FROM City WHERE Name LIKE '城市%')")),
                 QStringLiteral("30"));
    }

    // A value its column cannot take fails the line with a reason that names it, before anything is
    // asked or written.
    void valuesTheColumnCannotTake_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("targets");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("reason");
        QTest::newRow("birthday") << int(ikCorrMan) << QStringList{"姓名", "生日", "客户"} << QStringList{"张三", "明天", "新客户"}
                                  << "第 1 条数据的“生日”：“明天”不是有效的日期时间。";
        QTest::newRow("money") << int(ikContract) << QStringList{"主题", "金额"} << QStringList{"合同", "1万"}
                               << "第 1 条数据的“金额”：“1万”不是有效的数字。";
        // Money by the rule of the amount fields: nothing beyond what a money column holds exactly.
        QTest::newRow("money beyond what is kept") << int(ikContract) << QStringList{"主题", "金额"} << QStringList{"合同", "1e20"}
                                                   << "第 1 条数据的“金额”：“1e20”超出了可以准确保存的范围，"
                                                      "金额必须在 -99999999999.9999 和 99999999999.9999 之间。";
        QTest::newRow("received beyond it") << int(ikContract) << QStringList{"主题", "已付金额"}
                                            << QStringList{"合同", "-100000000000"}
                                            << "第 1 条数据的“已付金额”：“-100000000000”超出了可以准确保存的范围，"
                                               "金额必须在 -99999999999.9999 和 99999999999.9999 之间。";
        QTest::newRow("price beyond it") << int(ikProduct) << QStringList{"名称", "单价", "分类"}
                                         << QStringList{"纸", "99999999999.99995", "耗材"}
                                         << "第 1 条数据的“单价”：“99999999999.99995”超出了可以准确保存的范围，"
                                            "金额必须在 -99999999999.9999 和 99999999999.9999 之间。";
        QTest::newRow("stock") << int(ikProduct) << QStringList{"名称", "库存", "分类"} << QStringList{"纸", "许多", "耗材"}
                               << "第 1 条数据的“库存”：“许多”不是有效的数字。";
    }

    void valuesTheColumnCannotTake()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, targets);
        QFETCH(QStringList, fields);
        QFETCH(QString, reason);
        QStringList asked;
        QString failure;
        QVERIFY(!runLines(kind, targets, {fields}, {}, &asked, &failure));
        QCOMPARE(failure, reason);
        for (const char* table : {"CorrMan", "Customer", "Contract", "Product", "ProductType"})
            QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID > 1").arg(QLatin1String(table))
                                .replace(QStringLiteral("Product WHERE ID"), QStringLiteral("Product WHERE ProductID"))),
                     QStringLiteral("0"));
    }

    // A disk that fills up during the import fails it with the reason in the system's words; the
    // engine's text follows only as detail.
    void fullDiskIsNamed()
    {
        // The file may not grow past its present size: SQLite then fails as on a full disk.
        exec(QStringLiteral("PRAGMA max_page_count = ") + scalar(QStringLiteral("PRAGMA page_count")));
        QList<QStringList> lines;
        for (int i = 0; i < 40; ++i)
            lines << QStringList{QStringLiteral("客户%1").arg(i) + QString(2000, QChar(0x957f)), QStringLiteral("0571-%1").arg(i)};
        QStringList asked;
        QString failure;
        QVERIFY(!runLines(ikCustomer, {QStringLiteral("名称"), QStringLiteral("电话")}, lines, {}, &asked, &failure));
        QVERIFY2(failure.endsWith(QStringLiteral("磁盘已满，数据无法写入数据库。（database or disk is full）")), qPrintable(failure));
    }

    // The whole wizard on a spreadsheet's GB18030 TAB text with a caption line: mapping by the
    // user, a duplicate answered "no to all", keyword rows, provinces and cities made by name, the
    // message, the log in the Import folder, and the window closed.
    void customerFileThroughTheWizard()
    {
        exec(QStringLiteral("INSERT INTO Customer(ID, Name) VALUES(5, '华联商厦')"));
        const QString path = m_folder->filePath(QStringLiteral("Import/客户.txt"));
        writeFile(path, QStringLiteral("名称\t类型\t省份\t城市\t电话\n"
                                       "华联商厦\t零售客户\t浙江\t杭州\t0571-1\n"
                                       "西湖茶社\t零售客户\t浙江\t宁波\t0574-2\n"
                                       "华联商厦\t批发客户\t浙江\t杭州\t0571-3\n"
                                       "\t\t\t\t\n"
                                       "钱塘书局\t\t\t\t0571-4\n"));
        auto* wizard = qobject_cast<TfrmImport*>(SharedDialogs::Get(QStringLiteral("TfrmImport")));
        QVERIFY(wizard);
        wizard->SetTransferKind(ikCustomer);
        wizard->show();
        QCOMPARE(wizard->windowTitle(), QStringLiteral("导入数据 － 客户"));

        Prompt::clearShown();
        QTest::mouseClick(wizard->btnNext, Qt::LeftButton);
        QCOMPARE(Prompt::lastText(), QStringLiteral("请选择需要从其中导入数据的源文件，否则无法执行”下一步“操作......"));
        Prompt::queueFileName(path);
        QTest::mouseClick(wizard->bbnPreview, Qt::LeftButton);
        QCOMPARE(wizard->sgdPreview->columnCount(), 5);
        QCOMPARE(wizard->sgdPreview->item(1, 0)->text(), QStringLiteral("华联商厦"));
        QTest::mouseClick(wizard->btnNext, Qt::LeftButton);
        QCOMPARE(wizard->PageControl1->currentIndex(), 1);
        QTest::mouseClick(wizard->btnNext, Qt::LeftButton);
        QCOMPARE(Prompt::lastText(), QStringLiteral("请为导入的数据字段设置正确的目标字段，否则无法执行”下一步“操作......"));

        QTreeWidget* list = wizard->lvwSourceFields;
        const auto map = [&](int row, const QString& caption) {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(row)).center());
            QComboBox* combo = wizard->cbxDestFields;
            QVERIFY(combo->isVisible());
            const int index = combo->findText(caption);
            QVERIFY(index > 0);
            combo->setCurrentIndex(index - 1);
            QTest::keyClick(combo, Qt::Key_Down);
        };
        // 城市 needs 省份 on a row above it; a target is taken once.
        map(3, QStringLiteral("城市"));
        QCOMPARE(Prompt::lastText(), QStringLiteral("在选定“城市”之前必须首先选定“省份”，请重试......"));
        QCOMPARE(list->topLevelItem(3)->text(1), QString());
        map(0, QStringLiteral("名称"));
        map(1, QStringLiteral("名称"));
        QCOMPARE(Prompt::lastText(), QStringLiteral("已经存在选择字段的设置，不能重复，请重试......"));
        map(1, QStringLiteral("类型"));
        map(2, QStringLiteral("省份"));
        map(3, QStringLiteral("城市"));
        map(4, QStringLiteral("电话"));
        QTest::mouseClick(wizard->btnNext, Qt::LeftButton);
        QCOMPARE(wizard->PageControl1->currentIndex(), 2);

        DuplicateAnswers answers({QStringLiteral("btnNoToAll")});
        QTest::mouseClick(wizard->bbnStart, Qt::LeftButton);
        QCOMPARE(answers.asked, QStringList{QStringLiteral("同名客户已经存在|正在导入的客户|华联商厦")});
        QCOMPARE(Prompt::lastText(), QStringLiteral("成功导入选择的 5 条数据！"));
        QCOMPARE(wizard->result(), int(QDialog::Accepted));
        QVERIFY(!wizard->isVisible());

        QCOMPARE(column(QStringLiteral(
                     "SELECT c.Name || '/' || t.Name || '/' || p.Name || '/' || ci.Name || '/' || IFNULL(c.Telephone, '') "
                     "FROM Customer c LEFT JOIN CustomerType t ON t.ID = c.Type LEFT JOIN Province p ON p.ID = c.Province "
                     "LEFT JOIN City ci ON ci.ID = c.City WHERE c.ID > 5 ORDER BY c.ID")),
                 (QStringList{QStringLiteral("西湖茶社/零售客户/浙江/宁波/0574-2"), QStringLiteral("钱塘书局///"
                                                                                        "/0571-4")}));
        // A skipped line still made its keyword rows; a city belongs to its province.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM CustomerType WHERE Name IN ('零售客户', '批发客户')")),
                 QStringLiteral("2"));
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM City c JOIN ProvinceCity pc ON pc.Child = c.ID JOIN Province p "
                                       "ON p.ID = pc.Parent WHERE p.Name = '浙江' AND c.Name IN ('杭州', '宁波')")),
                 QStringLiteral("2"));

        QString log;
        TextFiles::Encoding encoding;
        QVERIFY(TextFiles::readText(wizard->lastLogFile(), &log, &encoding));
        QCOMPARE(encoding, TextFiles::Encoding::Gb18030);
        QVERIFY(wizard->lastLogFile().startsWith(m_folder->filePath(QStringLiteral("Import/"))));
        QCOMPARE(log.split(QStringLiteral("\r\n")),
                 (QStringList{"正在计算导入数据需要的时间，请稍侯......", "", "正在导入选择的数据，请稍候......", "",
                              "正在导入第 1 条数据......", "正在导入第 2 条数据......", "正在导入第 3 条数据......",
                              "正在导入第 4 条数据......", "正在导入第 5 条数据......", "", "成功导入选择的 5 条数据！", ""}));
    }

    // A file whose first line does not end within what the preview reads (100,000 fields on one
    // line), or an empty file, is taken but cannot be previewed: choosing it and Next say why;
    // a good file chosen after it works as usual.
    void fileThatCannotBePreviewed_data()
    {
        QTest::addColumn<bool>("empty");
        QTest::addColumn<QString>("reason");
        QTest::newRow("first line of 100,000 fields") << false << "的第一行太长，超出了预览能够读取的范围，无法预览和导入。";
        QTest::newRow("empty file") << true << "是空文件，没有可以导入的数据";
    }
    void fileThatCannotBePreviewed()
    {
        QFETCH(bool, empty);
        QFETCH(QString, reason);
        const QString path = m_folder->filePath(QStringLiteral("Import/宽.txt"));
        QStringList fields;
        for (int i = 0; i < 100000 && !empty; ++i)
            fields << QStringLiteral("字段%1").arg(i);
        writeFile(path, empty ? QString() : fields.join(QLatin1Char('\t')) + QStringLiteral("\n值\n"));
        auto* wizard = qobject_cast<TfrmImport*>(SharedDialogs::Get(QStringLiteral("TfrmImport")));
        QVERIFY(wizard);
        wizard->SetTransferKind(ikCustomer);
        wizard->show();

        // A good file first: its fields must not stay behind the bad one.
        const QString good = m_folder->filePath(QStringLiteral("Import/c.txt"));
        writeFile(good, QStringLiteral("名称\t电话\n新客户\t1\n"));
        Prompt::queueFileName(good);
        QTest::mouseClick(wizard->bbnPreview, Qt::LeftButton);
        QCOMPARE(wizard->lvwSourceFields->topLevelItemCount(), 2);

        Prompt::clearShown();
        Prompt::queueFileName(path);
        QTest::mouseClick(wizard->bbnPreview, Qt::LeftButton);
        const QString said = QStringLiteral("所选文件“%1”").arg(path) + reason;
        QVERIFY2(Prompt::lastText().startsWith(said), qPrintable(Prompt::lastText()));
        QCOMPARE(wizard->sgdPreview->rowCount(), 0);
        QCOMPARE(wizard->lvwSourceFields->topLevelItemCount(), 0);
        Prompt::clearShown();
        QTest::mouseClick(wizard->btnNext, Qt::LeftButton);
        QCOMPARE(wizard->PageControl1->currentIndex(), 0);
        QVERIFY2(Prompt::lastText().startsWith(said), qPrintable(Prompt::lastText()));

        Prompt::queueFileName(good);
        QTest::mouseClick(wizard->bbnPreview, Qt::LeftButton);
        QTest::mouseClick(wizard->btnNext, Qt::LeftButton);
        QCOMPARE(wizard->PageControl1->currentIndex(), 1);
        wizard->btnCancel->click();
    }

    // A contract file whose second line holds an amount beyond what a money column keeps: the run
    // stops there with the reason, in the message and in the log; the line before it stays.
    void moneyBeyondWhatIsKeptThroughTheWizard()
    {
        const QString path = m_folder->filePath(QStringLiteral("Import/合同.txt"));
        writeFile(path, QStringLiteral("主题\t金额\n维护合同\t1000.5\n大合同\t1e20\n"));
        TfrmImport* wizard = wizardReadyToRun(ikContract, path, {QStringLiteral("主题"), QStringLiteral("金额")});
        QVERIFY(wizard);

        QTest::mouseClick(wizard->bbnStart, Qt::LeftButton);
        const QString reason = QStringLiteral("第 2 条数据的“金额”：“1e20”超出了可以准确保存的范围，"
                                              "金额必须在 -99999999999.9999 和 99999999999.9999 之间。");
        QCOMPARE(Prompt::lastText(), QStringLiteral("导入数据时发生错误，错误原因如下：\r\n\r\n") + reason
                                         + QStringLiteral("\r\n\r\n请重试......"));
        QVERIFY(wizard->isVisible());
        QCOMPARE(column(QStringLiteral("SELECT Subject || '|' || TotalMoney FROM Contract ORDER BY ID")),
                 QStringList{QStringLiteral("维护合同|1000.5")});
        QString log;
        QVERIFY(TextFiles::readText(wizard->lastLogFile(), &log));
        QVERIFY2(log.split(QStringLiteral("\r\n")).contains(reason), qPrintable(log));
        wizard->btnCancel->click();
    }

    // SIGTERM or SIGHUP while a long import runs (the session ends): the run stops between two
    // lines and keeps the lines it imported, whole; no message or log keeps the ending program up.
    void signalStopsTheImport()
    {
        ProgramEnd::CatchTerminationSignals();
        constexpr int Lines = 20000;
        QString text = QStringLiteral("名称\t电话\n");
        for (int i = 1; i <= Lines; ++i)
            text += QStringLiteral("客户%1\t%1\n").arg(i);
        const QString path = m_folder->filePath(QStringLiteral("Import/many.txt"));
        writeFile(path, text);
        TfrmImport* wizard = wizardReadyToRun(ikCustomer, path, {QStringLiteral("名称"), QStringLiteral("电话")});
        QVERIFY(wizard);
        const QStringList logsBefore = QDir(m_folder->filePath(QStringLiteral("Import"))).entryList({QStringLiteral("*.log")});
        Prompt::clearShown();
        // The signal comes with the first progress the window shows.
        connect(wizard->pgbImport, &QProgressBar::valueChanged, this, [](int value) {
            if (value > 0 && !TerminationSignals::endRequested())
                ::raise(SIGTERM);
        });

        QTest::mouseClick(wizard->bbnStart, Qt::LeftButton);
        const bool requested = TerminationSignals::endRequested();
        TerminationSignals::clearEndRequest();
        QVERIFY(requested);
        QCOMPARE(Prompt::shownTexts(), QStringList());
        QCOMPARE(QDir(m_folder->filePath(QStringLiteral("Import"))).entryList({QStringLiteral("*.log")}), logsBefore);
        QTRY_VERIFY(!wizard->isVisible()); // closed as the program ends
        // What was imported is there for another connection, each line whole, and the rest is not.
        DbConnection other;
        QVERIFY(other.open(m_folder->databasePath()));
        const int imported = TestDb::scalar(&other, QStringLiteral("SELECT COUNT(*) FROM Customer")).toInt();
        QVERIFY2(imported > 0 && imported < Lines, qPrintable(QString::number(imported)));
        QCOMPARE(TestDb::scalar(&other, QStringLiteral("SELECT COUNT(*) FROM Customer WHERE Telephone = SUBSTR(Name, 3)")).toInt(),
                 imported);
        QCOMPARE(TestDb::scalar(&other, QStringLiteral("SELECT MAX(CAST(Telephone AS INTEGER)) FROM Customer")).toInt(), imported);
    }

    // Cancel in a question and a file of its caption line alone: the messages of the Part and
    // the window stays open.
    void cancelAndEmptyFile()
    {
        exec(QStringLiteral("INSERT INTO Customer(ID, Name) VALUES(5, '华联商厦')"));
        const QString path = m_folder->filePath(QStringLiteral("Import/c.txt"));
        writeFile(path, QStringLiteral("名称\n新客户\n华联商厦\n"));
        auto* wizard = qobject_cast<TfrmImport*>(SharedDialogs::Get(QStringLiteral("TfrmImport")));
        wizard->SetTransferKind(ikCustomer);
        wizard->show();
        Prompt::queueFileName(path);
        QTest::mouseClick(wizard->bbnPreview, Qt::LeftButton);
        QTest::mouseClick(wizard->btnNext, Qt::LeftButton);
        QTreeWidget* list = wizard->lvwSourceFields;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(0)).center());
        wizard->cbxDestFields->setCurrentIndex(0);
        QTest::keyClick(wizard->cbxDestFields, Qt::Key_Down);
        QTest::mouseClick(wizard->btnNext, Qt::LeftButton);

        DuplicateAnswers answers({QStringLiteral("btnCancel")});
        QTest::mouseClick(wizard->bbnStart, Qt::LeftButton);
        QCOMPARE(answers.asked.size(), 1);
        QCOMPARE(Prompt::lastText(), QStringLiteral("导入数据时发生错误，错误原因如下：\r\n\r\n使用者放弃导入\r\n\r\n请重试......"));
        QVERIFY(wizard->isVisible());
        QVERIFY(wizard->btnCancel->isEnabled());
        QVERIFY(!wizard->pnlResult->isVisible());
        QCOMPARE(column(QStringLiteral("SELECT Name FROM Customer ORDER BY ID")),
                 (QStringList{QStringLiteral("华联商厦"), QStringLiteral("新客户")}));
        QString log;
        QVERIFY(TextFiles::readText(wizard->lastLogFile(), &log));
        QVERIFY(log.contains(QStringLiteral("使用者放弃导入")));

        writeFile(path, QStringLiteral("名称\n"));
        const int logs = int(QDir(m_folder->filePath(QStringLiteral("Import"))).entryList({QStringLiteral("*.log")}).size());
        QTest::mouseClick(wizard->bbnStart, Qt::LeftButton);
        QCOMPARE(Prompt::lastText(), QStringLiteral("没有需要导入的数据，请重试......"));
        QCOMPARE(QDir(m_folder->filePath(QStringLiteral("Import"))).entryList({QStringLiteral("*.log")}).size(), logs);
        QVERIFY(wizard->isVisible());
        wizard->btnCancel->click();
        QCOMPARE(wizard->result(), int(QDialog::Rejected));
    }
};

KELVRAY_TEST_MAIN(tst_Import)
#include "tst_Import.moc"
