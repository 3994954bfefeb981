/*
 * Tests the cash journal at three levels: its money arithmetic, its balance chain, and its
 * windows. parseMoney and moneyText keep amounts exact to four decimals. insertEntry, updateEntry
 * and deleteEntry keep every Financing row's Balance equal to the running sum of income minus
 * expense, in order of date and then key; balances() and runningSums() compare the two. viewRange
 * and the query plans cover the periods and the date index. The journal window (TfrmCheck), its
 * editor (TfrmCheckProperty) and the category window are driven through their widgets. A modal
 * dialog is handled by queuing onDialog before the click that opens it, and Prompt answers are
 * queued before the click that asks. Before each test, init builds a fresh data module, fixes the
 * clock at 2026-12-16 15:30:00 and adds three categories.
 */
#include "CashJournal.h"
#include "Check.h"
#include "CheckProperty.h"
#include "Clock.h"
#include "DBGrid.h"
#include "DataModuleResourceData.h"
#include "DbConversions.h"
#include "DbQuery.h"
#include "IncomeAndExpensesType.h"
#include "InfoLibTestKit.h"
#include "InfoLibWindows.h"
#include "Prompt.h"
#include "TestDb.h"
#include "TestMain.h"
#include "TestProgramFolder.h"
#include "TestWidgets.h"
#include "WindowRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <functional>

// The journal's own namespace is opened inside this file's only: the files built with it in one
// unit never see its names.
namespace CashJournalTests {
using namespace CashJournal;

// The cash journal: the balance chain kept by its data routines, the views by period, and the
// journal window with its editor and category window driven through their widgets.
class TestCashJournal : public QObject {
    Q_OBJECT

    std::unique_ptr<TestProgramFolder> m_folder;
    std::unique_ptr<TDataModuleResourceData> m_module;
    // Set by tests that open the journal window and deleted in cleanup; it stays null when a test
    // opens none.
    TfrmCheck* m_window = nullptr;

    TLazyConnection* db() { return &m_module->ADOConnection_Main; }
    void exec(const QString& sql) { QVERIFY2(db()->executeScript(sql), qPrintable(db()->lastError())); }

    // Balances, and the amounts' running sum, in the journal's order (date, then key).
    QStringList balances() { return TestDb::rows(db(), QStringLiteral("SELECT Balance FROM Financing ORDER BY IncomeAndExpensesDate, FinancingID")); }
    // Recomputes the balances independently of the stored Balance column. Each row's amounts are
    // summed as exact integer Money and printed with moneyText, so comparing the result with
    // balances() checks the whole chain. Each row arrives as one text with its columns joined by
    // '|'.
    QStringList runningSums()
    {
        Money sum = 0;
        QStringList out;
        const QStringList rows = TestDb::rows(db(), QStringLiteral("SELECT IncomeMoney, ExpensesMoney FROM Financing "
                                                                   "ORDER BY IncomeAndExpensesDate, FinancingID"));
        for (const QString& row : rows) {
            const QStringList f = row.split(QLatin1Char('|'));
            sum += moneyFromText(f.at(0)) - moneyFromText(f.at(1));
            out << moneyText(sum);
        }
        return out;
    }

    // Passes this test object as the timer's context to InfoLibTestKit::onNextDialog.
    template <class Dialog>
    void onDialog(std::function<void(Dialog*)> act)
    {
        InfoLibTestKit::onNextDialog<Dialog>(this, std::move(act));
    }
    // The expense goes into LabeledEdit1 and the income into LabeledEdit2. A category that
    // findText cannot find gives index -1, which leaves no category chosen.
    static void fill(TfrmCheckProperty* e, const QString& expense, const QString& income, const QString& category,
                     const QString& remark = {})
    {
        e->LabeledEdit1->setText(expense);
        e->LabeledEdit2->setText(income);
        e->ComboBox1->setCurrentIndex(e->ComboBox1->findText(category));
        e->Memo1->setPlainText(remark);
    }

private slots:
    void init()
    {
        QVERIFY(TestDb::makeReferenceDataModule(m_folder, m_module));
        DataModuleResourceData = m_module.get();
        // The fixed time stamps new entries and sets the current day, week, month and year;
        // 2026-12-16 is taken as a Wednesday by viewStartsAtItsPeriod.
        Clock::setFixed(QDateTime(QDate(2026, 12, 16), QTime(15, 30, 0)));
        QVERIFY(db()->Connect());
        // Inserted in this order into an empty table, the categories take keys 1 (工资, income), 2
        // (餐饮, expense) and 3 (杂项, other); the tests' typeId values rely on these keys.
        exec(QStringLiteral("INSERT INTO IncomeAndExpensesType (IncomeAndExpensesType, IncomeAndExpensesTypeProperty) "
                            "VALUES ('工资', '收入'), ('餐饮', '支出'), ('杂项', '其他');"));
        // Registers the window classes, so that WindowRegistry::openChild can create "TfrmCheck"
        // by name.
        RegisterInfoLibWindows();
        Prompt::clearShown();
    }
    void cleanup()
    {
        // The window goes first, while the module it shows is still alive; the clock is released
        // last.
        delete m_window;
        m_window = nullptr;
        m_module.reset();
        m_folder.reset();
        Clock::reset();
    }

    void moneyIsExact_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("plain");
        QTest::newRow("whole") << "12" << true << "12";
        QTest::newRow("trailing zeros") << "12.500" << true << "12.5";
        QTest::newRow("leading point") << ".25" << true << "0.25";
        QTest::newRow("four decimals") << "0.0001" << true << "0.0001";
        // The money rule of every amount field: four decimals kept, a half rounded up on its
        // decimal digits, nothing beyond what a money column holds exactly.
        QTest::newRow("five decimals round to four") << "0.00015" << true << "0.0002";
        // 0.00004 lies below half a step of 0.0001, so it rounds down to 0; 0.00015 is exactly a
        // half step and rounds up to 0.0002.
        QTest::newRow("below the step") << "0.00004" << true << "0";
        QTest::newRow("the largest") << "99999999999.9999" << true << "99999999999.9999";
        // One ten-thousandth above the largest value is refused, not clamped.
        QTest::newRow("beyond the largest") << "100000000000" << false << "";
        QTest::newRow("two points") << "1.2.3" << false << "";
        QTest::newRow("sign") << "-5" << false << "";
        QTest::newRow("point alone") << "." << false << "";
    }
    void moneyIsExact()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QString, plain);
        Money m = 0;
        QCOMPARE(parseMoney(text, &m), valid);
        if (valid)
            QCOMPARE(moneyText(m), plain);
        // Money counts ten-thousandths, so -300000 prints as "-30".
        QCOMPARE(moneyText(-300000), QStringLiteral("-30"));
    }

    void viewStartsAtItsPeriod_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("view");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        const QDateTime wed(QDate(2026, 12, 16), QTime(15, 30, 0));
        const QDateTime sun(QDate(2026, 12, 13), QTime(8, 0, 0));
        // Today runs from midnight up to the next midnight. The other views end one second after
        // the current time: for Wednesday 15:30:00 they end at 15:30:01, so an entry stamped in
        // the current second falls inside.
        QTest::newRow("today") << wed << int(View::Today) << "2026-12-16 00:00:00" << "2026-12-17 00:00:00";
        QTest::newRow("week from Sunday") << wed << int(View::Week) << "2026-12-13 00:00:00" << "2026-12-16 15:30:01";
        QTest::newRow("week on a Sunday") << sun << int(View::Week) << "2026-12-13 00:00:00" << "2026-12-13 08:00:01";
        QTest::newRow("month") << wed << int(View::Month) << "2026-12-01 00:00:00" << "2026-12-16 15:30:01";
        QTest::newRow("year") << wed << int(View::Year) << "2026-01-01 00:00:00" << "2026-12-16 15:30:01";
    }
    void viewStartsAtItsPeriod()
    {
        QFETCH(QDateTime, now);
        QFETCH(int, view);
        QFETCH(QString, from);
        QFETCH(QString, to);
        const Range r = viewRange(View(view), now);
        QCOMPARE(r.from, from);
        QCOMPARE(r.to, to);
    }

    // Each step: "add|date|amount", "edit|n|date|amount" (n: the n-th entry added, from 1) or
    // "del|n"; amounts signed, + for an income.
    void balanceChain_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("expected");
        const QString d1 = QStringLiteral("2026-12-01 09:00:00"), d2 = QStringLiteral("2026-12-02 09:00:00"),
                      d3 = QStringLiteral("2026-12-03 09:00:00"), d4 = QStringLiteral("2026-12-04 09:00:00");
        auto add = [](const QString& d, const char* a) { return QStringLiteral("add|") + d + '|' + QLatin1String(a); };
        QTest::newRow("first entry of an empty journal") << QStringList{add(d2, "+100")} << QStringList{"100"};
        // Trace: d2 +50 gives 50, then d3 -30 gives 20; inserting d1 +100 ahead of both makes the
        // chain 100, 150, 120.
        QTest::newRow("income before two entries raises both")
            << QStringList{add(d2, "+50"), add(d3, "-30"), add(d1, "+100")} << QStringList{"100", "150", "120"};
        QTest::newRow("deleting an expense raises the later ones")
            << QStringList{add(d1, "+100"), add(d2, "-30"), add(d3, "+10"), "del|2"} << QStringList{"100", "110"};
        QTest::newRow("deleting the first entry")
            << QStringList{add(d1, "+100"), add(d2, "-30"), add(d3, "+10"), "del|1"} << QStringList{"-30", "-20"};
        QTest::newRow("expense of 30 edited into 50")
            << QStringList{add(d1, "+100"), add(d2, "-30"), add(d3, "+10"), "edit|2|" + d2 + "|-50"}
            << QStringList{"100", "50", "60"};
        // Moving the first entry from d1 to d4 shifts its income to the end: -30, -20, then -20 +
        // 100 = 80.
        QTest::newRow("edit moves the entry after the others")
            << QStringList{add(d1, "+100"), add(d2, "-30"), add(d3, "+10"), "edit|1|" + d4 + "|+100"}
            << QStringList{"-30", "-20", "80"};
        QTest::newRow("entries of one second chain by key")
            << QStringList{add(d1, "+10"), add(d1, "+20"), add(d2, "+1")} << QStringList{"10", "30", "31"};
        QTest::newRow("edit among entries of one second")
            << QStringList{add(d1, "+10"), add(d1, "+20"), add(d1, "+5"), "edit|1|" + d1 + "|+15"}
            << QStringList{"15", "35", "40"};
        // Stamped exactly midnight: the stored date-time reads back as a date alone, and the chain
        // must still tell the entries of that second apart by key.
        const QString m1 = QStringLiteral("2026-12-01 00:00:00"), m2 = QStringLiteral("2026-12-02 00:00:00"),
                      m3 = QStringLiteral("2026-12-03 00:00:00");
        const QStringList midnight{add(m1, "+10"), add(m1, "+20"), add(m2, "+1")};
        QTest::newRow("delete among entries of one midnight") << midnight + QStringList{"del|2"} << QStringList{"10", "11"};
        QTest::newRow("delete the first of one midnight") << midnight + QStringList{"del|1"} << QStringList{"20", "21"};
        QTest::newRow("edit among entries of one midnight")
            << midnight + QStringList{"edit|2|" + m1 + "|+5"} << QStringList{"10", "15", "16"};
        QTest::newRow("edit moves a midnight entry to a later midnight")
            << midnight + QStringList{"edit|1|" + m3 + "|+10"} << QStringList{"20", "21", "31"};
        // Entry 3 moves from m2 to m1. All three now share one midnight and chain by key, 1, 2 and
        // 3: 10, 30, 31.
        QTest::newRow("edit moves an entry onto an occupied midnight")
            << midnight + QStringList{"edit|3|" + m1 + "|+1"} << QStringList{"10", "30", "31"};
        // 0.1 + 0.2 - 0.3 ends at exactly 0, because the sums are integer ten-thousandths and not
        // doubles.
        QTest::newRow("tenths add up exactly")
            << QStringList{add(d1, "+0.1"), add(d2, "+0.2"), add(d3, "-0.3"), add(d4, "+0.7")}
            << QStringList{"0.1", "0.3", "0", "0.7"};
    }
    void balanceChain()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, expected);
        QList<qint64> keys;
        // Builds an entry under category key 3 with a remark of one blank. A leading '+' puts the
        // amount into income and any other sign puts it into expense, after mid(1) drops the sign.
        auto entryOf = [](const QString& date, const QString& amount) {
            Entry e;
            DbConversions::parseDateTime(date, &e.date);
            e.typeId = 3;
            Money m = 0;
            parseMoney(amount.mid(1), &m);
            (amount.startsWith('+') ? e.income : e.expense) = m;
            e.remark = QStringLiteral(" ");
            return e;
        };
        for (const QString& step : steps) {
            const QStringList f = step.split(QLatin1Char('|'));
            QString error;
            if (f.at(0) == QLatin1String("add")) {
                Entry e = entryOf(f.at(1), f.at(2));
                QVERIFY2(insertEntry(db(), &e, &error), qPrintable(error));
                // insertEntry fills in e.key. keys keeps the keys in the order the entries were
                // added, so step number n uses keys.at(n - 1).
                keys << e.key;
            } else if (f.at(0) == QLatin1String("edit")) {
                Entry e = entryOf(f.at(2), f.at(3));
                e.key = keys.at(f.at(1).toInt() - 1);
                QVERIFY2(updateEntry(db(), e, &error), qPrintable(error));
            } else {
                QVERIFY2(deleteEntry(db(), keys.at(f.at(1).toInt() - 1), &error), qPrintable(error));
            }
        }
        QCOMPARE(balances(), expected);
        // Both must match: the stored balances, and the sums recomputed from the amounts.
        QCOMPARE(runningSums(), expected);
    }

    // The statements of the balance chain and of the views walk the date index, never the table.
    void statementsUseTheDateIndex_data()
    {
        QTest::addColumn<QString>("sql");
        const QString d = QStringLiteral("'2026-12-01 00:00:00'");
        QTest::newRow("shift later") << "UPDATE Financing SET Balance = MONEYADD(Balance, 1) WHERE IncomeAndExpensesDate > " + d;
        QTest::newRow("shift same second") << "UPDATE Financing SET Balance = 1 WHERE IncomeAndExpensesDate = " + d + " AND FinancingID > 3";
        QTest::newRow("previous balance") << "SELECT Balance FROM Financing WHERE IncomeAndExpensesDate < " + d +
                                                 " ORDER BY IncomeAndExpensesDate DESC, FinancingID DESC LIMIT 1";
        const QString range = " FROM Financing WHERE IncomeAndExpensesDate >= " + d + " AND IncomeAndExpensesDate < " + d;
        QTest::newRow("view") << "SELECT *" + range + " ORDER BY IncomeAndExpensesDate, FinancingID";
        QTest::newRow("sums") << "SELECT count(CASE WHEN IncomeMoney <> 0 THEN 1 END), "
                                 "coalesce(sum(CAST(round(IncomeMoney * 10000) AS INTEGER)), 0)" + range;
        QTest::newRow("book balance") << "SELECT Balance" + range + " ORDER BY IncomeAndExpensesDate DESC, FinancingID DESC LIMIT 1";
    }
    void statementsUseTheDateIndex()
    {
        QFETCH(QString, sql);
        // Uses SQLite's EXPLAIN QUERY PLAN. The plan must name the Financing_Date index and must
        // not mention TEMP B-TREE, which SQLite uses when it has to sort rows itself instead of
        // reading them in index order.
        const QString plan = TestDb::rows(db(), QStringLiteral("EXPLAIN QUERY PLAN ") + sql).join(QLatin1Char('\n'));
        QVERIFY2(plan.contains(QLatin1String("INDEX Financing_Date")), qPrintable(plan));
        QVERIFY2(!plan.contains(QLatin1String("TEMP B-TREE")), qPrintable(plan));
    }

    void failedWriteLeavesChainWhole()
    {
        Entry e;
        e.date = QDateTime(QDate(2026, 12, 2), QTime(9, 0));
        e.typeId = 1;
        e.income = 100 * MoneyScale;
        QString error;
        QVERIFY(insertEntry(db(), &e, &error));
        // A remark longer than the column takes fails the insert after the balance was read.
        Entry bad = e;
        // Dated a day before the stored entry, the bad entry would shift that entry's balance. Its
        // oversized remark fails the write, and the balance must stay 100 rather than 200.
        bad.date = e.date.addDays(-1);
        bad.remark = QString(300, QLatin1Char('x'));
        QVERIFY(!insertEntry(db(), &bad, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(balances(), QStringList{"100"});
        // Key 999 does not exist, so the delete fails and nothing changes.
        QVERIFY(!deleteEntry(db(), 999, &error));
        QCOMPARE(balances(), QStringList{"100"});
    }

    void newEntriesThroughTheEditor()
    {
        m_window = qobject_cast<TfrmCheck*>(WindowRegistry::openChild(QStringLiteral("TfrmCheck")));
        QVERIFY(m_window);
        QCOMPARE(m_window->windowTitle(), QStringLiteral("日记帐"));
        // With the journal still empty, there is nothing to edit.
        QVERIFY(!m_window->btnEdit->isEnabled());

        // Queued before btnNew is clicked, because the editor opens modally from that click.
        onDialog<TfrmCheckProperty>([](TfrmCheckProperty* e) {
            // An income under an expense category is refused, as is a zero amount the user does not confirm.
            fill(e, {}, QStringLiteral("100"), QStringLiteral("餐饮"));
            QTest::mouseClick(e->btnSaveAndNew, Qt::LeftButton);
            QCOMPARE(Prompt::lastText(), QStringLiteral("您选择的是支出类，请重新确定收支类别！"));
            fill(e, QStringLiteral("30"), {}, QStringLiteral("工资"));
            QTest::mouseClick(e->btnSaveAndNew, Qt::LeftButton);
            QCOMPARE(Prompt::lastText(), QStringLiteral("您选择的是收入类，请重新确定收支类别！"));
            fill(e, QStringLiteral("0"), {}, QStringLiteral("杂项"));
            // The No answer is queued before the save, so the zero-amount question is declined and
            // nothing is saved.
            Prompt::queueAnswer(Prompt::Answer::No);
            QTest::mouseClick(e->btnSaveAndNew, Qt::LeftButton);
            QCOMPARE(Prompt::lastText(), QStringLiteral("您确定填写零金额吗？"));
            fill(e, {}, {}, QStringLiteral("杂项"));
            QTest::mouseClick(e->btnSaveAndNew, Qt::LeftButton);
            QCOMPARE(Prompt::lastText(), QStringLiteral("请填写收支金额！"));
            e->DateTimePicker1->setDate(QDate(2026, 12, 17));
            fill(e, {}, QStringLiteral("5"), QStringLiteral("杂项"));
            QTest::mouseClick(e->btnSaveAndNew, Qt::LeftButton);
            QCOMPARE(Prompt::lastText(), QStringLiteral("不能超前建立收支记录！"));
            // A date after today is refused, and the date is reset to the fixed today.
            QCOMPARE(e->DateTimePicker1->date(), QDate(2026, 12, 16));

            // Typed through the fields: leaving the income field zeroes the expense.
            fill(e, {}, {}, QStringLiteral("工资"), QStringLiteral("十二月工资"));
            e->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(e));
            e->LabeledEdit2->setFocus();
            QTest::keyClicks(e->LabeledEdit2, QStringLiteral("100.50"));
            e->LabeledEdit1->setFocus();
            QCOMPARE(e->LabeledEdit1->text(), QStringLiteral("0"));
            QCOMPARE(e->LabeledEdit2->text(), QStringLiteral("100.5"));
            // Save-and-new empties the amount but keeps the category for the next entry.
            QTest::mouseClick(e->btnSaveAndNew, Qt::LeftButton);
            QCOMPARE(e->LabeledEdit2->text(), QString());
            QCOMPARE(e->ComboBox1->currentText(), QStringLiteral("工资"));
            fill(e, QStringLiteral("30"), {}, QStringLiteral("餐饮"));
            QTest::mouseClick(e->btnSaveAndClose, Qt::LeftButton);
        });
        QTest::mouseClick(m_window->btnNew, Qt::LeftButton);

        // Both entries are stamped under the same fixed clock, the second one second after the
        // first; the balance goes from 100.5 to 100.5 - 30 = 70.5.
        QCOMPARE(TestDb::rows(db(), QStringLiteral("SELECT IncomeAndExpensesDate, IncomeMoney, ExpensesMoney, Balance, "
                                                   "Remark FROM Financing ORDER BY FinancingID")),
                 (QStringList{"2026-12-16 15:30:00|100.5|0|100.5|十二月工资", "2026-12-16 15:30:01|0|30|70.5| "}));
        const TDataSetModel& grid = m_module->ADOQuery_Financing;
        QCOMPARE(grid.recordCount(), 2);
        QCOMPARE(grid.text(1, QStringLiteral("Up_IncomeAndExpensesType")), QStringLiteral("餐饮"));
        // Panels 1 and 3 hold the count and sum of incomes, 5 and 7 the count and sum of expenses,
        // and 9 the book balance; here these are 1, 100.5, 1, 30 and 70.5.
        QCOMPARE(m_window->panelText(1), QStringLiteral("1"));
        QCOMPARE(m_window->panelText(3), QStringLiteral("100.5"));
        QCOMPARE(m_window->panelText(5), QStringLiteral("1"));
        QCOMPARE(m_window->panelText(7), QStringLiteral("30"));
        QCOMPARE(m_window->panelText(9), QStringLiteral("70.5"));
        QVERIFY(m_window->btnEdit->isEnabled());
        // The screenshot is saved only when the environment variable KELVRAY_SHOTS names a folder.
        if (!qEnvironmentVariableIsEmpty("KELVRAY_SHOTS"))
            m_window->grab().save(qEnvironmentVariable("KELVRAY_SHOTS") + QStringLiteral("/journal.png"));
    }

    // An amount beyond what the money columns hold exactly is refused as in every amount field,
    // and nothing is written; the largest is kept as typed.
    void amountBeyondWhatIsKept()
    {
        m_window = qobject_cast<TfrmCheck*>(WindowRegistry::openChild(QStringLiteral("TfrmCheck")));
        QVERIFY(m_window);
        onDialog<TfrmCheckProperty>([](TfrmCheckProperty* e) {
            // One ten-thousandth above the largest amount: the save is refused with the amount
            // message, and nothing is written.
            fill(e, {}, QStringLiteral("100000000000"), QStringLiteral("工资"));
            QTest::mouseClick(e->btnSaveAndNew, Qt::LeftButton);
            QCOMPARE(Prompt::lastText(), QStringLiteral("“收入金额”超出了可以准确保存的范围：金额必须在 0 和 99999999999.9999 之间，"
                                                        "请输入正确的金额并重试......"));
            fill(e, {}, QStringLiteral("99999999999.9999"), QStringLiteral("工资"));
            QTest::mouseClick(e->btnSaveAndClose, Qt::LeftButton);
        });
        QTest::mouseClick(m_window->btnNew, Qt::LeftButton);
        QCOMPARE(TestDb::rows(db(), QStringLiteral("SELECT IncomeMoney, Balance FROM Financing")),
                 QStringList{QStringLiteral("99999999999.9999|99999999999.9999")});
    }

    // A balance beyond what the journal keeps exactly (LargestTotalUnits): the entry that would
    // make it is refused in the journal's own words, whether its own balance or a later one's
    // would pass the limit, and nothing is written.
    void balanceBeyondWhatIsKept_data()
    {
        QTest::addColumn<QString>("date");
        QTest::newRow("the entry's own balance") << "2026-12-10 12:00:00";
        // Dated 12-01, the new entry's own balance is only 1, but the 12-05 row would be shifted
        // to one step past the limit.
        QTest::newRow("a later entry's balance") << "2026-12-01 12:00:00";
    }
    void balanceBeyondWhatIsKept()
    {
        QFETCH(QString, date);
        // This row's balance is set straight to the limit, not to its running sum. Any entry that
        // adds 1 at or before 2026-12-05 therefore pushes some balance past the limit.
        exec(QStringLiteral("INSERT INTO Financing (IncomeAndExpensesDate, IncomeAndExpensesTypeID, IncomeMoney, ExpensesMoney, "
                            "Balance, Remark) VALUES ('2026-12-05 09:00:00', 1, 1, 0, '99999999999999.9999', ' ')"));
        const QStringList before = TestDb::rows(db(), QStringLiteral("SELECT * FROM Financing"));
        m_window = qobject_cast<TfrmCheck*>(WindowRegistry::openChild(QStringLiteral("TfrmCheck")));
        QVERIFY(m_window);
        // Messages from opening the window are cleared, so only the save's message is checked.
        Prompt::clearShown();
        onDialog<TfrmCheckProperty>([date](TfrmCheckProperty* e) {
            e->setEntryDateTime(QDateTime::fromString(date, QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            fill(e, {}, QStringLiteral("1"), QStringLiteral("工资"));
            QTest::mouseClick(e->btnSaveAndClose, Qt::LeftButton);
            QCOMPARE(Prompt::lastText(), QStringLiteral("“余额”超出了可以准确保存的范围：余额必须在 -99999999999999.9999 和 "
                                                        "99999999999999.9999 之间。"));
            QVERIFY(e->isVisible()); // the entry stays to be changed
            e->reject();
        });
        QTest::mouseClick(m_window->btnNew, Qt::LeftButton);
        // The whole table, compared row by row, must be unchanged.
        QCOMPARE(TestDb::rows(db(), QStringLiteral("SELECT * FROM Financing")), before);
    }

    void editDeleteAndViewFromTheGrid()
    {
        // a is an income of 100 on 12-14 at 09:00, b an expense of 30 the next day at 09:00, and c
        // an expense of 10 on 12-16 at 08:00, before the fixed 15:30.
        Entry a, b, c;
        a.date = QDateTime(QDate(2026, 12, 14), QTime(9, 0));
        a.typeId = 1;
        a.income = 100 * MoneyScale;
        b = a;
        b.date = a.date.addDays(1);
        b.typeId = 2;
        b.income = 0;
        b.expense = 30 * MoneyScale;
        c = b;
        c.date = b.date.addDays(1).addSecs(-3600);
        c.expense = 10 * MoneyScale;
        QString error;
        for (Entry* e : {&a, &b, &c})
            QVERIFY(insertEntry(db(), e, &error));
        m_window = qobject_cast<TfrmCheck*>(WindowRegistry::openChild(QStringLiteral("TfrmCheck")));
        // Index 1 of ComboBox1 is this week, which runs from Sunday 12-13 to 15:30:01 on 12-16 and
        // so covers all three entries.
        m_window->ComboBox1->setCurrentIndex(1);
        m_window->RunJournalView(); // this week: all three
        QCOMPARE(m_window->DBGrid_Financing->dataSet()->recordCount(), 3);

        // The expense of 30 becomes 50.
        m_window->DBGrid_Financing->setCurrentRecord(1);
        onDialog<TfrmCheckProperty>([](TfrmCheckProperty* e) {
            QCOMPARE(e->LabeledEdit1->text(), QStringLiteral("30"));
            QCOMPARE(e->ComboBox1->currentText(), QStringLiteral("餐饮"));
            e->LabeledEdit1->setText(QStringLiteral("50"));
            QTest::mouseClick(e->btnSaveAndClose, Qt::LeftButton);
        });
        QTest::mouseClick(m_window->btnEdit, Qt::LeftButton);
        // Changing 30 to 50 lowers b and every later balance by 20: 100, 50, 40.
        QCOMPARE(balances(), (QStringList{"100", "50", "40"}));
        // The edited entry keeps its key.
        QCOMPARE(TestDb::scalar(db(), QStringLiteral("SELECT FinancingID FROM Financing WHERE ExpensesMoney = 50")),
                 QString::number(b.key));
        QCOMPARE(m_window->panelText(9), QStringLiteral("40"));

        // Viewed by a double click: nothing can be saved.
        onDialog<TfrmCheckProperty>([](TfrmCheckProperty* e) {
            QVERIFY(!e->btnSaveAndClose->isEnabled());
            QVERIFY(!e->btnSaveAndNew->isEnabled());
            QVERIFY(!e->btnEditType->isEnabled());
            QVERIFY(e->LabeledEdit1->isReadOnly());
            // In view mode the editor refuses to save even when it is called directly.
            QVERIFY(!e->SaveJournalEntry());
        });
        m_window->ViewEntry(0);

        // Deleting the first entry: the question, then the later balances lose its income.
        m_window->DBGrid_Financing->setCurrentRecord(0);
        QTest::mouseClick(m_window->btnDelete, Qt::LeftButton); // answered No
        QCOMPARE(Prompt::shown().last().caption, QStringLiteral("提示"));
        QCOMPARE(Prompt::lastText(), QStringLiteral("您确定要删除这条记录吗？"));
        QCOMPARE(TestDb::count(db(), QStringLiteral("Financing")), 3);
        Prompt::queueAnswer(Prompt::Answer::Yes);
        QTest::mouseClick(m_window->btnDelete, Qt::LeftButton);
        // Removing a's income of 100 from the chain 100, 50, 40 leaves -50 and -60.
        QCOMPARE(balances(), (QStringList{"-50", "-60"}));
        QCOMPARE(m_window->DBGrid_Financing->dataSet()->recordCount(), 2);
    }

    void balancePanelShowsLatestDated()
    {
        // Entered last but dated first: the book balance is still that of the latest-dated entry.
        Entry late, early;
        late.date = QDateTime(QDate(2026, 12, 10), QTime(9, 0));
        late.typeId = 1;
        late.income = 20 * MoneyScale;
        early = late;
        early.date = QDateTime(QDate(2026, 12, 2), QTime(9, 0));
        early.income = 5 * MoneyScale;
        QString error;
        QVERIFY(insertEntry(db(), &late, &error));
        QVERIFY(insertEntry(db(), &early, &error));
        m_window = qobject_cast<TfrmCheck*>(WindowRegistry::openChild(QStringLiteral("TfrmCheck")));
        m_window->ComboBox1->setCurrentIndex(2);
        m_window->RunJournalView();
        // The early entry's balance is 5, while the latest-dated entry's balance is 5 + 20 = 25;
        // the panel must show 25. Panel 3, the income sum, is also 25.
        QCOMPARE(m_window->panelText(9), QStringLiteral("25"));
        QCOMPARE(m_window->panelText(3), QStringLiteral("25"));
    }

    // The limit of the money rule bounds one entry: entries each within it add up to sums and
    // balances beyond it, which are kept, moved and shown to the ten-thousandth (779999999999.9992
    // has no double of its own).
    void sumsBeyondOneEntrysLimitStayExact()
    {
        const QString largest = QStringLiteral("99999999999.9999"), expense = QStringLiteral("60000000000.0001");
        // Thirteen entries, one each hour from 12-02 09:00: two incomes of the largest amount with
        // an expense after each, then nine more incomes of the largest amount.
        QStringList amounts{"+" + largest, "-" + expense, "+" + largest, "-" + expense};
        for (int i = 0; i < 9; ++i)
            amounts << "+" + largest;
        QString error;
        auto add = [&](const QDateTime& date, const QString& amount) {
            Entry e;
            e.date = date;
            e.typeId = 3;
            Money m = 0;
            QVERIFY(parseMoney(amount.mid(1), &m));
            (amount.startsWith('+') ? e.income : e.expense) = m;
            e.remark = QStringLiteral(" ");
            QVERIFY2(insertEntry(db(), &e, &error), qPrintable(error));
        };
        const QDateTime first(QDate(2026, 12, 2), QTime(9, 0));
        for (int i = 0; i < amounts.size(); ++i)
            add(first.addSecs(3600 * i), amounts.at(i));
        // Dated before all of them: every balance moves by 0.0003.
        add(first.addDays(-1), QStringLiteral("+0.0003"));
        // Trace: 0.0003, then + 99999999999.9999 = 100000000000.0002, then - 60000000000.0001 =
        // 40000000000.0001, and so on. Each income of the largest amount adds 99999999999.9999,
        // which lowers the last digits by one step each time.
        const QStringList expected{"0.0003",
                                   "100000000000.0002",
                                   "40000000000.0001",
                                   "140000000000",
                                   "79999999999.9999",
                                   "179999999999.9998",
                                   "279999999999.9997",
                                   "379999999999.9996",
                                   "479999999999.9995",
                                   "579999999999.9994",
                                   "679999999999.9993",
                                   "779999999999.9992",
                                   "879999999999.9991",
                                   "979999999999.999"};
        QCOMPARE(balances(), expected);
        QCOMPARE(runningSums(), expected);

        m_window = qobject_cast<TfrmCheck*>(WindowRegistry::openChild(QStringLiteral("TfrmCheck")));
        m_window->ComboBox1->setCurrentIndex(2); // 本月的
        m_window->RunJournalView();
        QCOMPARE(m_window->panelText(1), QStringLiteral("12"));
        // The income sum is eleven largest amounts plus 0.0003: 1099999999999.9989 + 0.0003 =
        // 1099999999999.9992. The expense sum is 2 × 60000000000.0001.
        QCOMPARE(m_window->panelText(3), QStringLiteral("1099999999999.9992"));
        QCOMPARE(m_window->panelText(5), QStringLiteral("2"));
        QCOMPARE(m_window->panelText(7), QStringLiteral("120000000000.0002"));
        QCOMPARE(m_window->panelText(9), QStringLiteral("979999999999.999"));
        const QAbstractItemModel* shown = m_window->DBGrid_Financing->model();
        QStringList shownBalances;
        for (int row = 0; row < m_window->DBGrid_Financing->dataSet()->recordCount(); ++row)
            shownBalances << shown->index(row, 4).data().toString();
        QCOMPARE(shownBalances, expected);
        // A click on the title sorts them by their value, the largest first.
        QTest::mouseClick(m_window->DBGrid_Financing->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(m_window->DBGrid_Financing->horizontalHeader()->sectionViewportPosition(4) + 5, 5));
        QStringList sorted;
        for (int row = 0; row < m_window->DBGrid_Financing->dataSet()->recordCount(); ++row)
            sorted << shown->index(row, 4).data().toString();
        QStringList descending = expected;
        std::sort(descending.begin(), descending.end(), [](const QString& a, const QString& b) { return a.toDouble() > b.toDouble(); });
        QCOMPARE(sorted, descending);
    }

    void search()
    {
        // The rows of 11-30 23:59:59 and 12-06 00:00:00 lie just outside the days searched, one on
        // each side.
        exec(QStringLiteral("INSERT INTO Financing (IncomeAndExpensesDate, IncomeAndExpensesTypeID, IncomeMoney, "
                            "ExpensesMoney, Balance, Remark) VALUES "
                            "('2026-11-30 23:59:59', 1, 1, 0, 1, '早'), ('2026-12-01 00:00:00', 1, 2, 0, 3, '工资 50%'), "
                            "('2026-12-05 12:00:00', 2, 0, 1, 2, '午饭'), ('2026-12-06 00:00:00', 2, 0, 1, 1, '晚');"));
        m_window = qobject_cast<TfrmCheck*>(WindowRegistry::openChild(QStringLiteral("TfrmCheck")));
        QCOMPARE(m_window->ComboBox2->currentText(), QStringLiteral("全部分类"));
        // DateTimePicker2 is the first day searched and DateTimePicker1 the last.
        m_window->DateTimePicker2->setDate(QDate(2026, 12, 1));
        m_window->DateTimePicker1->setDate(QDate(2026, 12, 5));
        QTest::mouseClick(m_window->BitBtn1, Qt::LeftButton);
        const TDataSetModel& grid = m_module->ADOQuery_Financing;
        QCOMPARE(grid.recordCount(), 2); // both end days whole, nothing outside
        // 收支日期 shows every entry in one form, to the second, a midnight one too.
        const QAbstractItemModel* shown = m_window->DBGrid_Financing->model();
        QCOMPARE(shown->index(0, 0).data().toString(), QStringLiteral("2026-12-01 00:00:00"));
        QCOMPARE(shown->index(1, 0).data().toString(), QStringLiteral("2026-12-05 12:00:00"));
        // Category 餐饮 has key 2. Of its two rows only the one on 12-05 lies in range, so the
        // expense panel shows 1.
        m_window->ComboBox2->setCurrentIndex(m_window->ComboBox2->findText(QStringLiteral("餐饮")));
        QTest::mouseClick(m_window->BitBtn1, Qt::LeftButton);
        QCOMPARE(grid.text(0, QStringLiteral("Remark")), QStringLiteral("午饭"));
        QCOMPARE(m_window->panelText(7), QStringLiteral("1"));
        m_window->ComboBox2->setCurrentIndex(m_window->ComboBox2->count() - 1);
        m_window->Edit1->setText(QStringLiteral(" 50% "));
        QTest::mouseClick(m_window->BitBtn1, Qt::LeftButton);
        QCOMPARE(grid.recordCount(), 1);
        m_window->Edit1->setText(QStringLiteral("5_"));
        QTest::mouseClick(m_window->BitBtn1, Qt::LeftButton);
        QCOMPARE(grid.recordCount(), 1); // a typed "_" is any one character, as in every search
        // The remark 午饭 ends with 饭, so no character is left to match the "_", and the search
        // finds nothing.
        m_window->Edit1->setText(QStringLiteral("饭_"));
        Prompt::clearShown();
        QTest::mouseClick(m_window->BitBtn1, Qt::LeftButton);
        QCOMPARE(grid.recordCount(), 0);
        QCOMPARE(Prompt::shownTexts(), QStringList{"没有查到符合条件的信息！"});
    }

    void categories()
    {
        exec(QStringLiteral("INSERT INTO Financing (IncomeAndExpensesDate, IncomeAndExpensesTypeID, IncomeMoney, "
                            "ExpensesMoney, Balance, Remark) VALUES ('2026-12-01 00:00:00', 1, 1, 0, 1, ' ');"));
        // The editor is built on its own, outside the journal window; its btnEditType opens the
        // category window.
        TfrmCheckProperty editor;
        onDialog<TfrmIncomeAndExpensesType>([this](TfrmIncomeAndExpensesType* t) {
            t->LabeledEdit2->setText(QStringLiteral("  "));
            QTest::mouseClick(t->btnSaveAndNew, Qt::LeftButton);
            QCOMPARE(Prompt::lastText(), QStringLiteral("请填写分类名称！"));
            t->LabeledEdit2->setText(QStringLiteral("工资"));
            QTest::mouseClick(t->btnSaveAndNew, Qt::LeftButton);
            QCOMPARE(Prompt::lastText(), QStringLiteral("此类型已经存在！"));
            // The category in use cannot go; an unused one can.
            t->DBGrid1->setCurrentRecord(0);
            Prompt::queueAnswer(Prompt::Answer::Yes);
            QTest::mouseClick(t->btnDelete, Qt::LeftButton);
            QCOMPARE(Prompt::shown().at(Prompt::shown().size() - 2).text, QStringLiteral("您确定要删除分类 工资 吗？"));
            QCOMPARE(Prompt::lastText(), QStringLiteral("此分类已经使用，不能删除！"));
            t->DBGrid1->setCurrentRecord(2);
            Prompt::queueAnswer(Prompt::Answer::Yes);
            QTest::mouseClick(t->btnDelete, Qt::LeftButton);
            // Three categories minus the one deleted leaves two.
            QCOMPARE(TestDb::count(db(), QStringLiteral("IncomeAndExpensesType")), 2);
            t->ComboBox1->setEditText(QStringLiteral("支出"));
            t->LabeledEdit2->setText(QStringLiteral("交通"));
            QTest::mouseClick(t->btnSaveAndClose, Qt::LeftButton);
            QVERIFY(!t->isVisible());
        });
        QTest::mouseClick(editor.btnEditType, Qt::LeftButton);
        QCOMPARE(TestDb::scalar(db(), QStringLiteral("SELECT IncomeAndExpensesTypeProperty FROM IncomeAndExpensesType "
                                                     "WHERE IncomeAndExpensesType = '交通'")),
                 QStringLiteral("支出"));
        QCOMPARE(editor.ComboBox1->currentText(), QStringLiteral("交通"));
        // The two categories left and the new 交通 make three, and the editor selects the one just
        // saved.
        QCOMPARE(editor.ComboBox1->count(), 3);
    }

    // A new user's way: the category's kind is chosen with the keyboard (a click on the field
    // drops the list down), the category saved, and an expense booked under it.
    void expenseCategoryChosenByKeyboard()
    {
        m_window = qobject_cast<TfrmCheck*>(WindowRegistry::openChild(QStringLiteral("TfrmCheck")));
        QVERIFY(m_window);
        onDialog<TfrmCheckProperty>([this](TfrmCheckProperty* e) {
            // The inner dialog is queued inside the outer callback, just before btnEditType opens
            // the category window modally from the editor.
            onDialog<TfrmIncomeAndExpensesType>([](TfrmIncomeAndExpensesType* t) {
                QComboBox* kind = t->ComboBox1;
                QVERIFY(kind->isEditable()); // any kind may still be typed
                QCOMPARE(kind->currentText(), QStringLiteral("收入"));
                t->activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(t));
                // A click on the text drops the list down; Down and Enter there pick 支出.
                QTest::mouseClick(kind->lineEdit(), Qt::LeftButton, Qt::NoModifier, kind->lineEdit()->rect().center());
                QTRY_VERIFY_WITH_TIMEOUT(kind->view()->isVisible(), 5000);
                QTest::keyClick(kind->view(), Qt::Key_Down);
                QTest::keyClick(kind->view(), Qt::Key_Return);
                QTRY_VERIFY_WITH_TIMEOUT(!kind->view()->isVisible(), 5000);
                QCOMPARE(kind->currentText(), QStringLiteral("支出"));
                // With the list closed the arrow keys step through the kinds as well.
                QCOMPARE(QApplication::focusWidget(), kind);
                QTest::keyClick(kind, Qt::Key_Up);
                QCOMPARE(kind->currentText(), QStringLiteral("收入"));
                QTest::keyClick(kind, Qt::Key_Down);
                QCOMPARE(kind->currentText(), QStringLiteral("支出"));
                TestWidgets::typeInto(t->LabeledEdit2, QStringLiteral("房租"));
                QTest::mouseClick(t->btnSaveAndClose, Qt::LeftButton);
                QVERIFY(!t->isVisible());
            });
            QTest::mouseClick(e->btnEditType, Qt::LeftButton);
            QCOMPARE(e->ComboBox1->currentText(), QStringLiteral("房租"));
            e->LabeledEdit1->setText(QStringLiteral("1200"));
            QTest::mouseClick(e->btnSaveAndClose, Qt::LeftButton);
            QCOMPARE(Prompt::shownTexts(), QStringList());
        });
        QTest::mouseClick(m_window->btnNew, Qt::LeftButton);
        // The expense of 1200 is booked at the fixed 15:30:00 as the only entry, so its balance is
        // -1200.
        QCOMPARE(TestDb::rows(db(), QStringLiteral("SELECT t.IncomeAndExpensesType, t.IncomeAndExpensesTypeProperty, "
                                                   "f.IncomeAndExpensesDate, f.IncomeMoney, f.ExpensesMoney, f.Balance "
                                                   "FROM Financing f JOIN IncomeAndExpensesType t "
                                                   "ON t.IncomeAndExpensesTypeID = f.IncomeAndExpensesTypeID")),
                 QStringList{"房租|支出|2026-12-16 15:30:00|0|1200|-1200"});
    }
};

} // namespace CashJournalTests

KELVRAY_TEST_MAIN(CashJournalTests::TestCashJournal)
#include "tst_CashJournal.moc"
