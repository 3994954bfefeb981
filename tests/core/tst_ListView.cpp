#include "Clock.h"
#include "Common.h"
#include "ListViewCommon.h"
#include "TestDb.h"
#include "TestMain.h"
#include "TestProgramFolder.h"
#include "dmeDatabase.h"

#include "DbQuery.h"
#include "Prompt.h"

#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>

Q_DECLARE_METATYPE(ListJoinedColumn)

namespace {
const QString CustomerBase = QStringLiteral(
    "SELECT Customer.ID AS ID, Customer.Name, Trade.Name, CustomerType.Name, Status, Area.Name, CreatedTime FROM Customer, "
    "Trade, CustomerType, Area WHERE (Trade.ID=Customer.Trade) AND (CustomerType.ID=Customer.Type) AND (Area.ID=Customer.Area)");
const TDataTypes CustomerKinds{dtString, dtString, dtString, dtString, dtString, dtDateTime};

TListItem item(const QStringList& texts, int id = 0)
{
    TListItem it;
    it.texts = texts;
    it.data = id;
    return it;
}

QStringList column(const TListView& lvw, int c)
{
    QStringList out;
    for (int row = 0; row < lvw.itemCount(); ++row)
        out << lvw.itemText(row, c);
    return out;
}

QList<int> ids(const TListView& lvw)
{
    QList<int> out;
    for (int row = 0; row < lvw.itemCount(); ++row)
        out << lvw.itemId(row);
    return out;
}

void clickHeader(TListView& lvw, int section)
{
    QHeaderView* h = lvw.header();
    const QPoint at(h->sectionViewportPosition(section) + h->sectionSize(section) / 2, h->height() / 2);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
}
} // namespace

// Filling, formatting and sorting of the record list views.
class TestListView : public QObject {
    Q_OBJECT

    void run(const QString& sql) { QVERIFY2(m_db->ADOConnection1.executeScript(sql), qPrintable(sql)); }

    // A table of every kind of cell: Chinese, Latin in both cases, digits, signs, blanks, empty and
    // missing values, amounts, yes/no, dates that read and one that does not.
    void insertMixedCells()
    {
        run(QStringLiteral(
            "CREATE TABLE Mixed(ID INTEGER PRIMARY KEY, Name TEXT COLLATE NOCASE, Amount CURRENCY, Flag BOOLEAN, "
            "Moment DATETIME, Size INTEGER);"
            "INSERT INTO Mixed VALUES"
            " (1, '张三', 1000, 1, '2004-03-09 08:05:00', 1024),"
            " (2, '阿里', 200, 0, '2004-03-09 00:00:00', 9),"
            " (3, '啊哈', -50, NULL, NULL, NULL),"
            " (4, 'apple', 0, 1, '2024-12-31 23:59:59', 10),"
            " (5, 'Zebra', NULL, 0, '2004-03-09', 100),"
            " (6, 'zoo', 0.5, 1, '1899-12-30 10:00:00', 0),"
            " (7, 'ABC', 1234567.891, 0, '明天', -1),"
            " (8, 'abc', 200, 1, '2004-03-09 08:05:00', 1024),"
            " (9, '10', 99.99, 0, '', NULL),"
            " (10, '9', 100000, 5, '2004-3-9 8:05', 5),"
            " (11, '', 7, 0, '2020-02-29 12:00:00', 3),"
            " (12, NULL, NULL, NULL, NULL, NULL),"
            " (13, '  张三 ', 1000, 1, ' 2004-03-09 08:05:00 ', 2),"
            " (14, '\u3000全角空格', 3, 'yes', '2004-03-10', 4),"
            " (15, 'Ünïcode', 'x12', 0, '2004-03-08 23:00:00', 11),"
            " (16, '😀表情', 2e20, 1, '2004-03-09 08:05:01', 12),"
            " (17, 'a_', -0.001, 0, '2004-03-09 08:04:59', 13),"
            " (18, 'aB', 15, 1, '1999-12-31 00:00:00', 14),"
            " (19, '¥200.00', 15, 0, '2000-01-01', 15),"
            " (20, '-5', 1e3, 1, '2000-01-01 00:00:01', 16),"
            " (21, '   ', 0, 0, '2000-1-1', 17),"
            " (22, '张三', 1000, 1, '2004-03-09 08:05:00', 18),"
            " (23, 'ｆｕｌｌ', 1, 0, '2010-10-10 10:10:10', 19),"
            " (24, '中文English混合123', 1, 1, '2010-10-10', 20);"));
    }

    QStringList textsOf(const QString& sql)
    {
        DbQuery q(&m_db->ADOConnection1);
        q.setSql(sql);
        if (!q.open())
            qFatal("%s", qPrintable(q.lastError()));
        QStringList out;
        for (; !q.eof(); q.next())
            out << q.text(0);
        return out;
    }

    std::unique_ptr<TListView> customerList()
    {
        auto lvw = std::make_unique<TListView>();
        lvw->setObjectName(QStringLiteral("lvwCustomer"));
        for (const char* c : {"名称", "行业", "类型", "状态", "区域", "创建时间"})
            lvw->addColumn(QString::fromUtf8(c), 90);
        return lvw;
    }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China)); }

    void init()
    {
        QString why;
        QVERIFY2(TestDb::openBusinessDatabase(m_folder, m_db, &why), qPrintable(why));
        dmeDatabase = m_db.get();
        ResetListViewSortState();
        run(QStringLiteral(
            "INSERT INTO Trade(ID, Name) VALUES(2, '通信'), (3, '金融');"
            "INSERT INTO Customer(ID, Name, Trade, Type, Area, Status, CreatedTime) VALUES"
            " (1, '张江电子', 2, 2, 2, '正式', '2004-03-09 08:05:00'),"
            " (2, '阿里商贸', 3, 3, 4, ' 潜在 ', '2004-03-10 00:00:00'),"
            " (3, 'O''Brien Ltd', 2, 1, 2, '', NULL),"
            " (4, '啊哈科技', 1, 2, 2, '正式', '2004-01-01 12:00:00');"));
    }
    void cleanup()
    {
        dmeDatabase = nullptr;
        m_db.reset();
        m_folder.reset();
    }

    void formatCellValue_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("readable");
        QTest::newRow("True is 是") << "True" << int(dtBoolean) << "是" << true;
        QTest::newRow("any case of true") << " TRUE " << int(dtBoolean) << "是" << true;
        QTest::newRow("False is 否") << "False" << int(dtBoolean) << "否" << true;
        QTest::newRow("empty is 否") << "" << int(dtBoolean) << "否" << true;
        QTest::newRow("date") << "2004-3-9 8:05:00" << int(dtDate) << "2004-03-09" << true;
        QTest::newRow("time") << "2004-3-9 8:05:00" << int(dtTime) << "08:05" << true;
        QTest::newRow("date and time") << "2004-3-9 8:05:00" << int(dtDateTime) << "2004-03-09 08:05:00" << true;
        QTest::newRow("stored date at midnight") << "2004-03-09" << int(dtDateTime) << "2004-03-09 00:00:00" << true;
        QTest::newRow("stored form") << " 2004-03-09 23:59:58 " << int(dtDateTime) << "2004-03-09 23:59:58" << true;
        QTest::newRow("time of the zero date") << "1899-12-30 10:00:00" << int(dtTime) << "10:00" << true;
        QTest::newRow("size") << " 1024 " << int(dtSize) << "1024 字节" << true;
        QTest::newRow("empty amount is zero") << "" << int(dtMoney) << "¥0.00" << true;
        QTest::newRow("amount") << "1234567.891" << int(dtMoney) << "¥1,234,567.89" << true;
        // To the cent by the money rule: a half cent rounds up whatever the binary form.
        QTest::newRow("a half cent") << "0.045" << int(dtMoney) << "¥0.05" << true;
        QTest::newRow("a half cent below 0") << "-1.005" << int(dtMoney) << "(¥1.01)" << true;
        QTest::newRow("an amount stored before the limit") << "1e+20" << int(dtMoney) << "¥100,000,000,000,000,000,000.00" << true;
        QTest::newRow("string trimmed") << "  华为 " << int(dtString) << "华为" << true;
        QTest::newRow("unknown kind") << "x" << 9 << "" << true;
        // What cannot be read is shown as it was read instead of failing the whole list.
        QTest::newRow("unreadable date") << " 明天 " << int(dtDate) << "明天" << false;
        QTest::newRow("impossible date") << "2004-02-30" << int(dtDateTime) << "2004-02-30" << false;
        QTest::newRow("unreadable amount") << "12,5元" << int(dtMoney) << "12,5元" << false;
    }
    void formatCellValue()
    {
        QFETCH(QString, value);
        QFETCH(int, kind);
        QFETCH(QString, expected);
        QFETCH(bool, readable);
        bool wasReadable = !readable;
        QCOMPARE(FormatCellValue(value, kind, &wasReadable), expected);
        QCOMPARE(wasReadable, readable);
    }

    void actionStateImage_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("finished");
        QTest::addColumn<int>("warning");
        QTest::addColumn<int>("expected");
        const QDate day(2004, 3, 9);
        QTest::newRow("long before the warning") << QDateTime(day, QTime(9, 29, 59)) << false << 30 << 3;
        QTest::newRow("warning starts") << QDateTime(day, QTime(9, 30, 0)) << false << 30 << 3;
        QTest::newRow("just after the warning starts") << QDateTime(day, QTime(9, 30, 1)) << false << 30 << 2;
        QTest::newRow("due moment") << QDateTime(day, QTime(10, 0, 0)) << false << 30 << 2;
        QTest::newRow("just overdue") << QDateTime(day, QTime(10, 0, 1)) << false << 30 << 1;
        QTest::newRow("finished though overdue") << QDateTime(day.addDays(3), QTime(0, 0)) << true << 30 << 0;
        QTest::newRow("no warning: pending until due") << QDateTime(day, QTime(10, 0, 0)) << false << 0 << 3;
        QTest::newRow("no warning: then overdue") << QDateTime(day, QTime(10, 0, 1)) << false << 0 << 1;
    }
    void actionStateImage()
    {
        QFETCH(QDateTime, now);
        QFETCH(bool, finished);
        QFETCH(int, warning);
        QFETCH(int, expected);
        Clock::setFixed(now);
        // Only the date part of the date and the time part of the time count.
        const QDateTime date(QDate(2004, 3, 9), QTime(23, 0));
        const QDateTime time(QDate(1899, 12, 30), QTime(10, 0));
        QCOMPARE(ActionStateImage(finished, warning, date, time), expected);
    }

    void compareTexts_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("expected");
        // GB2312 order, which Unicode order does not give (阿 U+963F sorts after 张 U+5F20 there).
        QTest::newRow("啊 before 阿") << "啊" << "阿" << -1;
        QTest::newRow("阿 before 张") << "阿里" << "张江" << -1;
        QTest::newRow("letters fold") << "apple" << "Zebra" << -1;
        QTest::newRow("same but case") << "ABC" << "abc" << 0;
        QTest::newRow("ASCII before Chinese") << "Zoo" << "啊" << -1;
        QTest::newRow("capitals fold before comparing") << "a_" << "aB" << -1;
        QTest::newRow("numbers as text") << "10" << "9" << -1;
        QTest::newRow("amounts as text") << "¥1,000.00" << "¥200.00" << -1;
        QTest::newRow("empty first") << "" << "a" << -1;
        QTest::newRow("a prefix first") << "张三" << "张三丰" << -1;
        QTest::newRow("by the first byte of the code") << "€" << "啊" << -1;           // A2E3 before B0A1
        QTest::newRow("four-byte before two-byte code") << "Ü" << "丂" << -1;          // 81308935 before 8140
        QTest::newRow("beyond the basic plane") << "😀" << "\u3000" << -1;           // 9439FC36 before A1A1
    }
    void compareTexts()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, expected);
        QCOMPARE(CompareListTexts(a, b), expected);
        QCOMPARE(CompareListTexts(b, a), -expected);
        // The keys a sort of many rows compares give the same order.
        const int byKeys = ListOrder::sortKey(a).compare(ListOrder::sortKey(b));
        QCOMPARE(byKeys < 0 ? -1 : byKeys > 0 ? 1 : 0, expected);
    }

    // Header clicks through the real header: the shared direction, the marks and the order.
    void headerClicksSortAndMark()
    {
        auto first = customerList();
        auto second = customerList();
        QVERIFY(FillListViewFromSql(CustomerBase, first.get(), CustomerKinds, false));
        QVERIFY(FillListViewFromSql(CustomerBase, second.get(), CustomerKinds, false));
        first->resize(700, 300);
        first->show();
        second->show();
        QVERIFY(QTest::qWaitForWindowExposed(first.get()));
        QSignalSpy clicked(first.get(), &TListView::columnClicked);

        clickHeader(*first, 1);
        QCOMPARE(ListViewSortDirection(), -1);
        QCOMPARE(ListViewSortColumn(), 1);
        QCOMPARE(first->columnCaption(1), QStringLiteral("行业 ▼"));
        QCOMPARE(column(*first, 1), (QStringList{"通信", "通信", "金融", ""}));
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked.at(0).at(0).toInt(), 1);

        clickHeader(*first, 0);
        QCOMPARE(ListViewSortDirection(), 1);
        QCOMPARE(first->columnCaption(1), QStringLiteral("行业"));
        QCOMPARE(first->columnCaption(0), QStringLiteral("名称 ▲"));
        QCOMPARE(column(*first, 0), (QStringList{"O'Brien Ltd", "啊哈科技", "阿里商贸", "张江电子"}));
        QCOMPARE(ids(*first), (QList<int>{3, 4, 2, 1}));

        // The direction is the program's, not the list's: the next click anywhere reverses it.
        clickHeader(*second, 0);
        QCOMPARE(ListViewSortDirection(), -1);
        QCOMPARE(second->columnCaption(0), QStringLiteral("名称 ▼"));
        QCOMPARE(column(*second, 0), (QStringList{"张江电子", "阿里商贸", "啊哈科技", "O'Brien Ltd"}));
        QCOMPARE(first->columnCaption(0), QStringLiteral("名称 ▲"));

        // A reloaded list that shows a mark is sorted again by its own column and direction, whatever
        // another list was clicked to since; the shared state stays for the next click.
        first->clear();
        QVERIFY(FillListViewFromSql(CustomerBase + QStringLiteral(" ORDER BY Customer.ID"), first.get(), CustomerKinds, false));
        ResortListView(first.get());
        QCOMPARE(ids(*first), (QList<int>{3, 4, 2, 1}));
        QCOMPARE(first->columnCaption(0), QStringLiteral("名称 ▲"));
        QCOMPARE(ListViewSortDirection(), -1);
        ListViewColumnClick(second.get(), 1);
        QCOMPARE(ListViewSortColumn(), 1);
        ResortListView(first.get());
        QCOMPARE(ids(*first), (QList<int>{3, 4, 2, 1}));
        QCOMPARE(ListViewSortColumn(), 1);
        QCOMPARE(ListViewSortDirection(), 1);
        TListView plain;
        plain.addColumn(QStringLiteral("名称"));
        QVERIFY(FillListViewFromSql(CustomerBase + QStringLiteral(" ORDER BY Customer.ID"), &plain, CustomerKinds, false));
        ResortListView(&plain);
        QCOMPARE(ids(plain), (QList<int>{1, 2, 3, 4}));
    }

    void selectionFollowsItemsThroughASort()
    {
        auto lvw = customerList();
        QVERIFY(FillListViewFromSql(CustomerBase + QStringLiteral(" ORDER BY Customer.ID"), lvw.get(), CustomerKinds, false));
        lvw->setItemSelected(0, true);
        lvw->setItemSelected(2, true);
        QCOMPARE(lvw->selectedIds(), (QList<int>{1, 3}));
        ListViewColumnClick(lvw.get(), 0); // descending
        SortListView(lvw.get());
        QCOMPARE(lvw->selectedCount(), 2);
        QCOMPARE(lvw->selectedIds(), (QList<int>{1, 3})); // displayed order: 张江 first, O'Brien last
        QCOMPARE(lvw->selectedRows(), (QList<int>{0, 3}));
    }

    // Many rows go in one pass: the rest keep their order, their selection and the current row;
    // repeated rows and rows outside the list are ignored.
    void removeManyRows_data()
    {
        QTest::addColumn<QList<int>>("removed");
        QTest::addColumn<QList<int>>("left");
        QTest::newRow("scattered, any order") << QList<int>{7, 0, 3, 5} << QList<int>{1, 2, 4, 6, 8, 9};
        QTest::newRow("one row") << QList<int>{4} << QList<int>{0, 1, 2, 3, 5, 6, 7, 8, 9};
        QTest::newRow("repeats and strangers") << QList<int>{9, 9, -1, 10, 8} << QList<int>{0, 1, 2, 3, 4, 5, 6, 7};
        QTest::newRow("every row") << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9} << QList<int>{};
    }

    void removeManyRows()
    {
        QFETCH(QList<int>, removed);
        QFETCH(QList<int>, left);
        TListView lvw;
        lvw.addColumn(QStringLiteral("名称"));
        for (int i = 0; i < 10; ++i)
            lvw.addItem(item({QString::number(i)}, 100 + i));
        // Rows 2 and 6 selected, row 6 current: those that stay keep both.
        lvw.setItemSelected(2, true);
        lvw.selectionModel()->setCurrentIndex(lvw.model()->index(6, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        lvw.removeItems(removed);
        QStringList expected;
        QList<int> selected;
        for (int i : left) {
            expected << QString::number(i);
            if (i == 2 || i == 6)
                selected << 100 + i;
        }
        QCOMPARE(column(lvw, 0), expected);
        QCOMPARE(lvw.model()->rowCount(), int(left.size()));
        QCOMPARE(lvw.selectedIds(), selected);
        QCOMPARE(lvw.currentIndex().isValid() ? lvw.itemId(lvw.currentIndex().row()) : -1, left.contains(6) ? 106 : -1);
    }

    // A row that lacks the sorted sub-item compares as empty instead of reading past its end.
    void compareGuardsBothItems()
    {
        const TListItem shortItem = item({"只有名称"}, 1);
        const TListItem longItem = item({"名称", "a", "b"}, 2);
        ListViewColumnClick(nullptr, 2); // sub-item 1, descending
        QCOMPARE(ListViewSortColumn(), 2);
        QVERIFY(ListViewCompare(shortItem, longItem) > 0);
        QVERIFY(ListViewCompare(longItem, shortItem) < 0);
        QCOMPARE(ListViewCompare(shortItem, shortItem), 0);

        TListView lvw;
        lvw.addColumn(QStringLiteral("a"));
        lvw.addItem(shortItem);
        lvw.addItem(longItem);
        lvw.addItem(item({"x", "y"}, 3));
        SortListView(&lvw);
        QCOMPARE(ids(lvw), (QList<int>{2, 1, 3}));
    }

    void fillFromStatement()
    {
        auto lvw = customerList();
        QVERIFY(FillListViewFromSql(CustomerBase + QStringLiteral(" ORDER BY Customer.ID"), lvw.get(), CustomerKinds, false));
        QCOMPARE(lvw->itemCount(), 4);
        QCOMPARE(ids(*lvw), (QList<int>{1, 2, 3, 4}));
        const TListItem& second = lvw->item(1);
        QCOMPARE(second.texts, (QStringList{"阿里商贸", "金融", "正式客户", "潜在", "华东", "2004-03-10 00:00:00"}));
        QCOMPARE(second.stateIndex, -1);
        QCOMPARE(lvw->item(2).texts.mid(3), (QStringList{"", "华北", ""}));

        // Amounts in the currency format; the caption column formats an empty value too.
        run(QStringLiteral("INSERT INTO Project(ID, Subject, Premoney) VALUES(1, '甲', 1500), (2, '乙', NULL)"));
        TListView projects;
        QVERIFY(FillListViewFromSql(QStringLiteral("SELECT ID, Premoney, Subject FROM Project ORDER BY ID"), &projects,
                                    {dtMoney, dtString}, false));
        QCOMPARE(column(projects, 0), (QStringList{"¥1,500.00", "¥0.00"}));

        // None of the filling routines clears the list.
        QVERIFY(FillListViewFromSql(CustomerBase, lvw.get(), CustomerKinds, false));
        QCOMPARE(lvw->itemCount(), 8);
    }

    void fillFailures_data()
    {
        QTest::addColumn<bool>("readOnDemand");
        QTest::newRow("at once") << false;
        QTest::newRow("on demand") << true;
    }

    void fillFailures()
    {
        QFETCH(bool, readOnDemand);
        TListView lvw;
        lvw.setReadOnDemand(readOnDemand);
        QVERIFY(!FillListViewFromSql(QStringLiteral("SELECT Name FROM Customer"), &lvw, {dtString}, false));
        QVERIFY(!FillListViewFromSql(QStringLiteral("SELECT nonsense"), &lvw, {dtString}, false));
        QCOMPARE(lvw.itemCount(), 0);
        // A key that is not a whole number ends the fill; the rows before it stay.
        run(QStringLiteral("UPDATE Customer SET Status='x' WHERE ID=3; UPDATE Customer SET Status=ID WHERE ID<>3"));
        QVERIFY(!FillListViewFromSql(QStringLiteral("SELECT Name, Status AS ID FROM Customer ORDER BY Customer.ID"), &lvw,
                                     {dtString}, false));
        QCOMPARE(ids(lvw), (QList<int>{1, 2}));
    }

    // A search filter's condition travels with its values onto the list's own statement.
    void graftedConditions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("apostrophe in a name") << "O'Brien" << QList<int>{3};
        QTest::newRow("injection finds nothing") << "' OR '1'='1" << QList<int>{};
        QTest::newRow("comment finds nothing") << "x'); DELETE FROM Customer; --" << QList<int>{};
        QTest::newRow("Chinese part") << "商贸" << QList<int>{2};
    }
    void graftedConditions()
    {
        QFETCH(QString, name);
        QFETCH(QList<int>, expected);
        SqlCondition filter(QStringLiteral("SELECT ID FROM Customer WHERE "));
        filter.append(SqlCondition::joined({LikeCondition(name, QStringLiteral("%"), QStringLiteral("Customer.Name")),
                                            SqlCondition(QStringLiteral("(Customer.ID > 0)"))},
                                           QStringLiteral(" AND ")));
        auto lvw = customerList();
        QVERIFY2(LoadListViewBySql(filter, lvw.get(), CustomerBase, CustomerKinds, false),
                 qPrintable(m_db->lastError()));
        QCOMPARE(ids(*lvw), expected);
        QCOMPARE(m_db->MaxIdOf(QStringLiteral("Customer")), 4);
    }

    void graftedOntoStatementsWithAndWithoutWhere()
    {
        TListView lvw;
        // A filter without condition lists the whole base statement.
        QVERIFY(LoadListViewBySql(QStringLiteral("SELECT ID FROM Customer"), &lvw, CustomerBase, CustomerKinds, false));
        QCOMPARE(lvw.itemCount(), 4);
        lvw.clear();
        // The base's own " where " takes the condition after " AND (".
        QVERIFY(LoadListViewBySql(QStringLiteral("SELECT ID FROM Customer WHERE Area=2 OR Area=4"), &lvw, CustomerBase,
                                  CustomerKinds, false));
        QCOMPARE(lvw.itemCount(), 4);
        lvw.clear();
        QVERIFY(LoadListViewBySql(QStringLiteral("SELECT ID FROM Customer where Customer.Trade=2"), &lvw,
                                  QStringLiteral("SELECT ID, Name FROM Customer"), {dtString}, false));
        QCOMPARE(ids(lvw), (QList<int>{1, 3}));
    }

    void extractWhereClause_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("expected");
        QTest::newRow("condition") << "SELECT ID FROM Customer WHERE (Area=2)" << "(Area=2)";
        QTest::newRow("any case, first only") << "select id from x where a=1 WHERE b" << "a=1 WHERE b";
        QTest::newRow("none") << "SELECT ID FROM Customer" << "";
        QTest::newRow("needs blanks around") << "SELECT ID FROM Customer\tWHERE a=1" << "";
    }
    void extractWhereClause()
    {
        QFETCH(QString, statement);
        QFETCH(QString, expected);
        QCOMPARE(ExtractWhereClause(statement).text(), expected);
    }

    void insertStateActions()
    {
        run(QStringLiteral(
            "INSERT INTO Action_1(ID, Subject, DoDate, DoTime, WarningSpace, Finished) VALUES"
            " (1, '完成的', '2004-03-01 00:00:00', '1899-12-30 10:00:00', 30, 1),"
            " (2, '过期的', '2004-03-08 00:00:00', '1899-12-30 10:00:00', 30, 0),"
            " (3, '提醒中', '2004-03-09 00:00:00', '1899-12-30 10:00:00', 30, 0),"
            " (4, '未到的', '2004-03-10 00:00:00', '1899-12-30 10:00:00', NULL, 0),"
            " (5, '无日期', NULL, NULL, 0, 0);"));
    }

    void actionListsShowStatePictures()
    {
        Clock::setFixed(QDateTime(QDate(2004, 3, 9), QTime(9, 45)));
        insertStateActions();
        TListView lvw;
        lvw.addColumn(QStringLiteral("主题"));
        lvw.addColumn(QStringLiteral("日期"));
        const QString sql = QStringLiteral(
            "SELECT Action_1.ID AS ID, Subject, DoDate, Action_1.Finished AS Finished_10, DoDate AS DoDate_10, "
            "DoTime AS DoTime_10, WarningSpace AS WarningSpace_10 FROM Action_1 ORDER BY ID");
        QVERIFY(FillListViewFromSql(sql, &lvw, {dtString, dtDate}, true));
        QCOMPARE(lvw.itemCount(), 5);
        QList<int> states;
        for (int row = 0; row < lvw.itemCount(); ++row)
            states << lvw.itemStateIndex(row);
        QCOMPARE(states, (QList<int>{0, 1, 2, 3, -1}));
        QCOMPARE(lvw.item(0).texts, (QStringList{"完成的", "2004-03-01"})); // the state fields are not columns
        QCOMPARE(lvw.model()->data(lvw.model()->index(2, 0), TListView::StateIndexRole).toInt(), 2);

        // The same list by keys.
        TListView byKeys;
        QVERIFY(LoadListViewByIds(&byKeys, {"3", "1"},
                                  QStringLiteral("SELECT Subject, DoDate, Finished AS Finished_10, DoDate AS DoDate_10, "
                                                 "DoTime AS DoTime_10, WarningSpace AS WarningSpace_10 FROM Action_1 WHERE ID=:ID"),
                                  {dtString, dtDate}, true));
        QCOMPARE(ids(byKeys), (QList<int>{3, 1}));
        QCOMPARE(byKeys.itemStateIndex(0), 2);
        QCOMPARE(byKeys.item(1).texts, (QStringList{"完成的", "2004-03-01"}));
    }

    // A list read on demand holds the keys alone until a row is shown or asked for, and then shows
    // what a list filled at once shows: texts, state pictures, the order after a sort.
    void rowsReadOnDemand()
    {
        Clock::setFixed(QDateTime(QDate(2004, 3, 9), QTime(9, 45)));
        insertStateActions();
        const QString sql = QStringLiteral(
            "SELECT Action_1.ID AS ID, Subject, DoDate, ActionImportance.Name, Action_1.Finished AS Finished_10, "
            "DoDate AS DoDate_10, DoTime AS DoTime_10, WarningSpace AS WarningSpace_10 FROM Action_1 LEFT JOIN "
            "ActionImportance ON ActionImportance.ID = Action_1.Importance WHERE Action_1.ID > 0");
        const TDataTypes kinds{dtString, dtDate, dtString};
        TListView whole, onDemand, late;
        for (TListView* lvw : {&whole, &onDemand, &late}) {
            for (const char* c : {"主题", "日期", "优先级"})
                lvw->addColumn(QString::fromUtf8(c));
            lvw->setReadOnDemand(lvw != &whole);
            QVERIFY(FillListViewFromSql(sql, lvw, kinds, true));
        }
        QCOMPARE(ids(onDemand), ids(whole));
        for (int row = 0; row < whole.itemCount(); ++row) {
            QCOMPARE(onDemand.model()->data(onDemand.model()->index(row, 1)).toString(), whole.itemText(row, 1));
            QCOMPARE(onDemand.item(row).texts, whole.item(row).texts);
            QCOMPARE(onDemand.itemStateIndex(row), whole.itemStateIndex(row));
        }
        ListViewColumnClick(&whole, 1);
        SortListView(&whole);
        SortListView(&onDemand);
        QCOMPARE(ids(onDemand), ids(whole));
        QCOMPARE(column(onDemand, 1), column(whole, 1));

        // What changed after the keys were read shows; a row gone since shows empty. Selection,
        // check marks and deletes work on the keys alone.
        run(QStringLiteral("UPDATE Action_1 SET Subject='改过' WHERE ID=2; DELETE FROM Action_1 WHERE ID=5"));
        late.selectAll();
        QCOMPARE(late.selectedIds(), (QList<int>{1, 2, 3, 4, 5}));
        late.setItemChecked(4, true);
        QStringList checked;
        QCOMPARE(CollectCheckedIds(&late, checked), 1);
        QCOMPARE(checked, QStringList{"5"});
        QCOMPARE(late.itemText(1, 0), QStringLiteral("改过"));
        QCOMPARE(late.itemText(4, 0), QString());
        QCOMPARE(late.itemStateIndex(4), -1);
        late.removeItems({0, 2});
        QCOMPARE(ids(late), (QList<int>{2, 4, 5}));
        QCOMPARE(late.itemText(1, 0), QStringLiteral("未到的"));
    }

    // A list read on demand is sorted by the database: the keys are read again in the new order,
    // so a row changed since sorts by its change and a row deleted since is gone.
    void sortReadsTheKeysAgain()
    {
        run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 6000) "
                           "INSERT INTO Action_1(ID, Subject) SELECT i, 'A' || i FROM n"));
        TListView lvw;
        lvw.addColumn(QStringLiteral("主题"));
        lvw.setReadOnDemand(true);
        QVERIFY(FillListViewFromSql(QStringLiteral("SELECT ID, Subject FROM Action_1"), &lvw, {dtString}, false));
        QCOMPARE(lvw.itemCount(), 6000);
        // The sort reads keys alone: a row is read only when shown or asked for.
        TListView counted;
        counted.addColumn(QStringLiteral("主题"));
        counted.setReadOnDemand(true);
        QVERIFY(FillListViewFromSql(QStringLiteral("SELECT ID, Subject FROM Action_1"), &counted, {dtString}, false));
        int rowsRead = 0;
        counted.setRowReader([&rowsRead](const QList<int>& keys, bool, QHash<int, TListItem>*) {
            rowsRead += int(keys.size());
            return true;
        });
        ListViewColumnClick(&counted, 0); // descending
        SortListView(&counted);
        QCOMPARE(rowsRead, 0);
        QCOMPARE(counted.itemId(0), 999);
        QCOMPARE(counted.itemId(counted.itemCount() - 1), 1);

        run(QStringLiteral("UPDATE Action_1 SET Subject='B' WHERE ID=5000; DELETE FROM Action_1 WHERE ID=3000"));
        ResetListViewSortState();
        ListViewColumnClick(&lvw, 0); // descending
        SortListView(&lvw);
        QVERIFY(lvw.keysInOrder(0, -1));
        QCOMPARE(lvw.itemCount(), 5999);
        QCOMPARE(lvw.itemId(0), 5000);
        QCOMPARE(lvw.itemText(0, 0), QStringLiteral("B"));
        QCOMPARE(lvw.itemText(1, 0), QStringLiteral("A999"));
        QCOMPARE(lvw.itemText(lvw.itemCount() - 1, 0), QStringLiteral("A1"));
        QCOMPARE(lvw.itemText(lvw.itemCount() - 2, 0), QStringLiteral("A10"));
    }

    // A list read on demand is sorted by the database; a list in memory sorts its rows. For every
    // column, display kind and direction both give the same order, and it is the list's order:
    // texts in ListOrder's order, rows that show one text in the order of their keys.
    void databaseSortsAsTheListDoes_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QList<int>>("kindNumbers");
        QTest::addColumn<bool>("actionList");
        // Columns that show a record joined by key, sorted by that record's rank: m.Size refers
        // to another row of Mixed or to none (NULL, 0, -1, 100, 1024); the names repeat ('张三',
        // 'ABC' and 'abc'), are blank or NULL, and mix scripts.
        QTest::addColumn<ListJoinedColumns>("joined");
        const ListJoinedColumn joinedName{1, QStringLiteral("m.Size"), QStringLiteral("Mixed"), QStringLiteral("Name")};
        QTest::newRow("every kind as sub-items")
            << "SELECT ID, Name, Amount, Flag, Moment, Moment AS Stamp, Moment AS Clock, Size, Name AS Again FROM Mixed"
            << QList<int>{dtString, dtMoney, dtBoolean, dtDate, dtDateTime, dtTime, dtSize, dtString} << false
            << ListJoinedColumns{};
        QTest::newRow("yes/no caption") << "SELECT ID, Flag, Amount, Name FROM Mixed" << QList<int>{dtBoolean, dtMoney, dtString}
                                        << false << ListJoinedColumns{};
        QTest::newRow("amount caption") << "SELECT Amount, ID, Moment FROM Mixed" << QList<int>{dtMoney, dtDate} << false
                                        << ListJoinedColumns{};
        QTest::newRow("date caption") << "SELECT ID, Moment, Size FROM Mixed" << QList<int>{dtDateTime, dtSize} << false
                                      << ListJoinedColumns{};
        QTest::newRow("size caption") << "SELECT ID, Size FROM Mixed" << QList<int>{dtSize} << false << ListJoinedColumns{};
        QTest::newRow("two columns of one name")
            << "SELECT m.ID AS ID, m.Name, o.Name, m.Flag FROM Mixed m LEFT JOIN Mixed o ON o.ID = m.Size WHERE m.ID > 1"
            << QList<int>{dtString, dtString, dtBoolean} << false << ListJoinedColumns{};
        QTest::newRow("joined name")
            << "SELECT m.ID AS ID, m.Name, o.Name, m.Flag FROM Mixed m LEFT JOIN Mixed o ON o.ID = m.Size WHERE m.ID > 1"
            << QList<int>{dtString, dtString, dtBoolean} << false << ListJoinedColumns{joinedName};
        // Names that read as numbers ('10', '9') find a row by the engine's conversion: a key held
        // as text is sorted by the texts themselves.
        QTest::newRow("joined by a key stored as text")
            << "SELECT m.ID AS ID, m.Name, o.Name FROM Mixed m LEFT JOIN Mixed o ON o.ID = m.Name"
            << QList<int>{dtString, dtString} << false
            << ListJoinedColumns{{1, QStringLiteral("m.Name"), QStringLiteral("Mixed"), QStringLiteral("Name")}};
        // In the caption an empty value is formatted: a missing record shows as an amount of 0.
        QTest::newRow("joined caption and amounts")
            << "select m.ID AS ID, o.Amount, o.Moment, o.Flag FROM Mixed m LEFT JOIN Mixed o ON o.ID = m.Size"
            << QList<int>{dtMoney, dtDate, dtBoolean} << false
            << ListJoinedColumns{{0, QStringLiteral("m.Size"), QStringLiteral("Mixed"), QStringLiteral("Amount")},
                                 {1, QStringLiteral("m.Size"), QStringLiteral("Mixed"), QStringLiteral("Moment")},
                                 {2, QStringLiteral("m.Size"), QStringLiteral("Mixed"), QStringLiteral("Flag")}};
        QTest::newRow("action list")
            << "SELECT ID, Name, Moment, Flag AS Finished_10, Moment AS DoDate_10, Moment AS DoTime_10, Size AS WarningSpace_10 "
               "FROM Mixed"
            << QList<int>{dtString, dtDate} << true << ListJoinedColumns{};
        QTest::newRow("action list, joined name")
            << "SELECT m.ID AS ID, m.Name, o.Name, m.Flag AS Finished_10, m.Moment AS DoDate_10, m.Moment AS DoTime_10, "
               "m.Size AS WarningSpace_10 FROM Mixed m LEFT JOIN Mixed o ON o.ID = m.Size"
            << QList<int>{dtString, dtString} << true << ListJoinedColumns{joinedName};
    }
    void databaseSortsAsTheListDoes()
    {
        QFETCH(QString, statement);
        QFETCH(QList<int>, kindNumbers);
        QFETCH(bool, actionList);
        QFETCH(ListJoinedColumns, joined);
        TDataTypes kinds;
        for (int k : kindNumbers)
            kinds << TDataType(k);
        insertMixedCells();
        TListView inMemory, onDemand;
        // One column more than the statement shows: every row is empty there.
        const int columns = int(kinds.size()) + 1;
        for (TListView* lvw : {&inMemory, &onDemand}) {
            for (int c = 0; c < columns; ++c)
                lvw->addColumn(QString::number(c));
            lvw->setReadOnDemand(lvw == &onDemand);
            QVERIFY2(FillListViewFromSql(statement, lvw, kinds, actionList, joined), qPrintable(m_db->lastError()));
        }
        QCOMPARE(onDemand.itemCount(), inMemory.itemCount());
        QVERIFY(inMemory.itemCount() >= 23);
        for (int c = 0; c < columns; ++c) {
            for (int direction : {1, -1}) {
                const QString what = QStringLiteral("column %1 direction %2").arg(c).arg(direction);
                SortListViewBy(&inMemory, c, direction);
                SortListViewBy(&onDemand, c, direction);
                QVERIFY2(onDemand.keysInOrder(c, direction), qPrintable(what));
                QCOMPARE(ids(onDemand), ids(inMemory));
                // The database shows the texts the list shows.
                QCOMPARE(column(onDemand, c), column(inMemory, c));
                for (int row = 1; row < inMemory.itemCount(); ++row) {
                    const int order = CompareListTexts(inMemory.itemText(row - 1, c), inMemory.itemText(row, c)) * direction;
                    QVERIFY2(order < 0 || (order == 0 && inMemory.itemId(row - 1) < inMemory.itemId(row)),
                             qPrintable(what + QStringLiteral(" row %1").arg(row)));
                }
            }
        }
        // The collation on its own orders the stored names as the list compares them.
        QStringList names = textsOf(QStringLiteral("SELECT Name FROM Mixed WHERE Name IS NOT NULL ORDER BY Name COLLATE LISTORDER, ID"));
        QStringList sorted = names;
        std::stable_sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) { return CompareListTexts(a, b) < 0; });
        QCOMPARE(names, sorted);
    }

    // The statement's own order: the first page of keys at once, the rest at the next turn of the
    // events (or when the whole list is asked for); a write in between is taken in whole, and the
    // selection stays with its keys.
    void firstKeysThenTheRest()
    {
        run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 450) "
                           "INSERT INTO Action_1(ID, Subject) SELECT i, 'A' || i FROM n"));
        const QString sql = QStringLiteral("SELECT ID, Subject FROM Action_1");
        TListView lvw;
        lvw.addColumn(QStringLiteral("主题"));
        lvw.setReadOnDemand(true);
        QSignalSpy read(&lvw, &TListView::keysRead);
        QVERIFY(FillListViewFromSql(sql, &lvw, {dtString}, false));
        QVERIFY(lvw.keysPending());
        QCOMPARE(lvw.model()->rowCount(), TListView::FirstKeys);
        QCOMPARE(lvw.model()->data(lvw.model()->index(0, 0)).toString(), QStringLiteral("A1"));
        QTRY_COMPARE(read.count(), 1);
        QVERIFY(!lvw.keysPending());
        QCOMPARE(lvw.model()->rowCount(), 450);
        QCOMPARE(lvw.itemId(449), 450);

        // Rows deleted and added between the first page and the rest.
        lvw.clear();
        QVERIFY(FillListViewFromSql(sql, &lvw, {dtString}, false));
        // Selected as a click would, without asking for the rest.
        lvw.selectionModel()->select(lvw.model()->index(7, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows); // key 8
        run(QStringLiteral("DELETE FROM Action_1 WHERE ID IN (3, 300); INSERT INTO Action_1(ID, Subject) VALUES (451, 'new')"));
        QCOMPARE(lvw.itemCount(), 449); // asking for the count reads the rest first
        QVERIFY(!lvw.keysPending());
        QList<int> expected;
        for (int id = 1; id <= 451; ++id)
            if (id != 3 && id != 300)
                expected << id;
        QCOMPARE(ids(lvw), expected);
        QCOMPARE(lvw.selectedIds(), QList<int>{8});

        // A sort keeps the selection and the check marks with their keys.
        lvw.setItemChecked(lvw.itemCount() - 1, true);
        ListViewColumnClick(&lvw, 0); // descending: A99 first, A1 last
        SortListView(&lvw);
        QCOMPARE(lvw.itemText(0, 0), QStringLiteral("new"));
        QCOMPARE(lvw.itemId(lvw.itemCount() - 1), 1);
        QCOMPARE(lvw.selectedIds(), QList<int>{8});
        QStringList checked;
        QCOMPARE(CollectCheckedIds(&lvw, checked), 1);
        QCOMPARE(checked, QStringList{"451"});
    }

    // The rest of the keys cannot be read while another program holds the database: the list keeps
    // its first page with no count told, waits no longer than a moment at each try, says why in its
    // own place (the reason once, in the system's words, and no message box), and has every row
    // once the database is free again, the text gone.
    void restOfKeysReadAgain()
    {
        run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 450) "
                           "INSERT INTO Action_1(ID, Subject) SELECT i, 'A' || i FROM n"));
        TListView lvw;
        lvw.addColumn(QStringLiteral("主题"));
        lvw.setReadOnDemand(true);
        QSignalSpy read(&lvw, &TListView::keysRead);
        QVERIFY(FillListViewFromSql(QStringLiteral("SELECT ID, Subject FROM Action_1"), &lvw, {dtString}, false));
        QVERIFY(lvw.keysPending());

        const DbConnectionSettings settings = m_db->ADOConnection1.settings();
        DbConnection other;
        QVERIFY(other.open(settings.filePath));
        QVERIFY(other.executeScript(QStringLiteral("BEGIN EXCLUSIVE")));
        Prompt::clearShown();
        QElapsedTimer blocked;
        blocked.start();
        lvw.show();
        QVERIFY(QTest::qWaitForWindowExposed(&lvw));
        QCOMPARE(lvw.itemCount(), TListView::FirstKeys); // asking meanwhile waits for nothing
        QVERIFY2(blocked.elapsed() < settings.busyTimeoutMs / 2, qPrintable(QString::number(blocked.elapsed())));
        QVERIFY(lvw.keysPending());
        QTRY_VERIFY(!lvw.notice().isEmpty());
        QCOMPARE(lvw.notice(), QStringLiteral("列表中其余的记录现在无法读取，列表暂时只显示前面的记录；稍后将重新读取。\n"
                                              "数据库被其他程序锁定。"));
        QVERIFY(lvw.keysPending());
        QCOMPARE(read.count(), 0);

        QVERIFY(other.executeScript(QStringLiteral("ROLLBACK")));
        QTRY_COMPARE(read.count(), 1);
        QVERIFY(!lvw.keysPending());
        QCOMPARE(lvw.itemCount(), 450);
        QCOMPARE(lvw.notice(), QString());
        QCOMPARE(Prompt::shown().size(), 0);
    }

    // A list filled again with the same records keeps where the user was: the rows selected, the
    // current one and the row at the top of the view, far past the first page. When another
    // program holds the database as it is filled again, it takes that place back once the keys are
    // in, not before; a list cleared meanwhile forgets it.
    void placeKeptThroughARefill_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::newRow("read at once") << false;
        QTest::newRow("read once the lock ends") << true;
    }
    void placeKeptThroughARefill()
    {
        QFETCH(bool, locked);
        run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 900) "
                           "INSERT INTO Action_1(ID, Subject) SELECT i, 'A' || i FROM n"));
        const QString statement = QStringLiteral("SELECT ID, Subject FROM Action_1");
        TListView lvw;
        lvw.addColumn(QStringLiteral("主题"));
        lvw.setReadOnDemand(true);
        lvw.resize(300, 200);
        QVERIFY(FillListViewFromSql(statement, &lvw, {dtString}, false));
        lvw.show();
        QVERIFY(QTest::qWaitForWindowExposed(&lvw));
        QTRY_VERIFY(!lvw.keysPending());
        lvw.scrollTo(lvw.model()->index(700, 0), QAbstractItemView::PositionAtTop);
        lvw.selectItem(705);
        lvw.setItemSelected(707, true);
        const int top = lvw.indexAt(QPoint(0, 0)).row();
        QVERIFY(top >= 690 && top <= 705);
        const TListView::Place place = lvw.place();

        DbConnection other;
        if (locked) {
            QVERIFY(other.open(m_db->ADOConnection1.settings().filePath));
            QVERIFY(other.executeScript(QStringLiteral("BEGIN EXCLUSIVE")));
        }
        lvw.clear();
        QVERIFY(FillListViewFromSql(statement, &lvw, {dtString}, false) != locked);
        lvw.restorePlace(place);
        if (locked) {
            QCOMPARE(lvw.selectedCount(), 0);
            QVERIFY(other.executeScript(QStringLiteral("ROLLBACK")));
            QTRY_VERIFY(!lvw.keysPending());
        }
        QCOMPARE(lvw.selectedIds(), (QList<int>{706, 708}));
        QCOMPARE(lvw.currentIndex().row(), 705);
        QCOMPARE(lvw.indexAt(QPoint(0, 0)).row(), top);

        // Cleared before the keys are in: the next records are not given that place.
        if (locked) {
            QVERIFY(other.executeScript(QStringLiteral("BEGIN EXCLUSIVE")));
            lvw.clear();
            QVERIFY(!FillListViewFromSql(statement, &lvw, {dtString}, false));
            lvw.restorePlace(place);
            lvw.clear();
            QVERIFY(other.executeScript(QStringLiteral("ROLLBACK")));
            QVERIFY(FillListViewFromSql(statement, &lvw, {dtString}, false));
            QTRY_VERIFY(!lvw.keysPending());
            QCOMPARE(lvw.selectedCount(), 0);
        }
    }

    // A header clicked while another program holds the database: the sort's keys wait no longer
    // than a moment, the rows keep their order meanwhile and the list says why in its own place;
    // once the database is free the rows come in the order the header marks, the text gone.
    void sortUnderALockIsReadAgain()
    {
        run(QStringLiteral("INSERT INTO Action_1(ID, Subject) VALUES (1, 'B'), (2, 'C'), (3, 'A')"));
        TListView lvw;
        lvw.addColumn(QStringLiteral("主题"));
        lvw.setReadOnDemand(true);
        QVERIFY(FillListViewFromSql(QStringLiteral("SELECT ID, Subject FROM Action_1"), &lvw, {dtString}, false));
        QCOMPARE(ids(lvw), (QList<int>{1, 2, 3}));

        const DbConnectionSettings settings = m_db->ADOConnection1.settings();
        DbConnection other;
        QVERIFY(other.open(settings.filePath));
        QVERIFY(other.executeScript(QStringLiteral("BEGIN EXCLUSIVE")));
        Prompt::clearShown();
        QElapsedTimer blocked;
        blocked.start();
        SortListViewBy(&lvw, 0, -1);
        QVERIFY2(blocked.elapsed() < settings.busyTimeoutMs / 2, qPrintable(QString::number(blocked.elapsed())));
        QCOMPARE(ids(lvw), (QList<int>{1, 2, 3}));
        QCOMPARE(lvw.notice(), QStringLiteral("列表现在无法按这一列重新排序，暂时保持原来的顺序；稍后将重新读取。\n"
                                              "数据库被其他程序锁定。"));

        QVERIFY(other.executeScript(QStringLiteral("ROLLBACK")));
        QTRY_COMPARE(ids(lvw), (QList<int>{2, 1, 3}));
        QCOMPARE(lvw.notice(), QString());
        QCOMPARE(Prompt::shown().size(), 0);
    }

    void loadByIdsNamesReferences()
    {
        run(QStringLiteral("INSERT INTO CorrMan(ID, Name) VALUES(1, '张三');"
                           "INSERT INTO Action_1(ID, Subject, CorrMan, Customer) VALUES"
                           " (1, '甲', 1, 2), (2, '乙', 100000000, 100000000), (3, '丙', 77, NULL);"));
        TListView lvw;
        const QString sql = QStringLiteral("SELECT ID, Subject, CorrMan, Customer FROM Action_1 WHERE ID=:ID");
        QVERIFY(LoadListViewByIds(&lvw, {"2", "1", "3"}, sql, {dtString, dtString, dtString}, false));
        QCOMPARE(ids(lvw), (QList<int>{2, 1, 3}));
        QCOMPARE(lvw.item(0).texts, (QStringList{"乙", "没有", "没有"}));
        QCOMPARE(lvw.item(1).texts, (QStringList{"甲", "张三", "阿里商贸"}));
        QCOMPARE(lvw.item(2).texts, (QStringList{"丙", "", ""})); // a deleted contact person shows nothing

        QVERIFY(!LoadListViewByIds(&lvw, {"1", "x"}, sql, {dtString}, false));
        QCOMPARE(lvw.itemCount(), 4);
    }

    void selectById()
    {
        TListView lvw;
        lvw.addColumn(QStringLiteral("名称"));
        for (int id : {10, 20, 30})
            lvw.addItem(item({QString::number(id)}, id));
        QPushButton next, previous;
        struct Case {
            int id;
            bool previousEnabled, nextEnabled;
            int selected;
        };
        for (const Case& c : {Case{10, false, true, 0}, Case{20, true, true, 1}, Case{30, true, false, 2}}) {
            SelectListItemById(&lvw, &next, &previous, c.id);
            QCOMPARE(previous.isEnabled(), c.previousEnabled);
            QCOMPARE(next.isEnabled(), c.nextEnabled);
            QCOMPARE(lvw.selectedRows(), QList<int>{c.selected});
        }
        SelectListItemById(&lvw, &next, &previous, 99);
        QVERIFY(!previous.isEnabled());
        QVERIFY(!next.isEnabled());
        QCOMPARE(lvw.selectedRows(), QList<int>{2});
        SelectListItemById(&lvw, &next, &previous, -1);
        QVERIFY(!next.isEnabled());
        QCOMPARE(IndexOfItemId(20, &lvw), 1);
        QCOMPARE(IndexOfItemId(99, &lvw), -1);
    }

    void checkedKeysAndMoves()
    {
        TListView source, target;
        source.setCheckboxes(true);
        source.addColumn(QStringLiteral("名称"));
        target.addColumn(QStringLiteral("名称"));
        TListItem a = item({"甲", "x"}, 5);
        a.stateIndex = 2;
        source.addItem(a);
        source.addItem(item({"乙"}, 6));
        source.addItem(item({"丙"}, 7));
        source.setItemChecked(0, true);
        source.setItemChecked(2, true);
        QCOMPARE(source.model()->data(source.model()->index(0, 0), Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QStringList keys{QStringLiteral("1")};
        QCOMPARE(CollectCheckedIds(&source, keys), 2);
        QCOMPARE(keys, (QStringList{"1", "5", "7"}));

        target.addItem(item({"已有"}, 9));
        QVERIFY(MoveListItemTo(&source, &target, 0));
        QCOMPARE(ids(source), (QList<int>{6, 7}));
        QCOMPARE(ids(target), (QList<int>{5, 9}));
        QCOMPARE(target.item(0).texts, (QStringList{"甲", "x"}));
        QCOMPARE(target.item(0).stateIndex, 2);
        QVERIFY(target.item(0).checked);
        QVERIFY(!MoveListItemTo(&source, &target, 5));
        QVERIFY(!MoveListItemTo(&source, nullptr, 0));
        QCOMPARE(source.itemCount(), 2);

        QComboBox combo;
        combo.addItem(QStringLiteral("华北"), 2);
        combo.addItem(QStringLiteral("-- 不限制 --"), NoneId);
        QCOMPARE(IndexOfObjectId(NoneId, &combo), 1);
        QCOMPARE(IndexOfObjectId(3, &combo), -1);
        QCOMPARE(IndexOfText(QStringLiteral("abc"), {"ABC", "abc"}), 1);
        QCOMPARE(IndexOfText(QStringLiteral("ab"), {"ABC", "abc"}), -1);
    }

private:
    std::unique_ptr<TestProgramFolder> m_folder;
    std::unique_ptr<TdmeDatabase> m_db;
};

KELVRAY_TEST_MAIN(TestListView)
#include "tst_ListView.moc"
