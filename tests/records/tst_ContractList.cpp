/*
 * Drives the contract list window end to end: each test opens the list over a small seeded
 * database in init and closes it in cleanup. Tests act through clicks, typed text and handlers for
 * modal dialogs, then check both what the list shows and what the database holds, read back with
 * scalar and column queries. The helper pay arms the payment dialog's handler before triggering
 * the action that opens it. unpaidCodes reloads the unpaid view so that payments written just
 * before are reflected. The last test drops the fixture window and instead reaches the list, a
 * project and the contract editor from a real main window.
 */
#include "Clock.h"
#include "Contract.h"
#include "ContractNewPaying.h"
#include "ContractProduct.h"
#include "ContractProperty.h"
#include "ContractSearch.h"
#include "CoreWindows.h"
#include "DataModuleResourceData.h"
#include "Main.h"
#include "ProductLookForList.h"
#include "Project.h"
#include "Prompt.h"
#include "RecordsTestKit.h"
#include "RecordsWindows.h"
#include "SharedDialogs.h"
#include "StatusText.h"
#include "TestMain.h"
#include "TestProgramFolder.h"
#include "WindowRegistry.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

using namespace RecordsTestKit;

// The contract list window: its views, payments (also from two connections at once), delete and
// search against a small fixture; and a user's way from a project to a paid contract.
class TestContractList : public QObject, ListWindowFixture<TfrmContract> {
    Q_OBJECT

    QStringList codes() { return sortedNames(); }

    // 付款 on the contract's row with the amount typed into the payment dialog; OK or Cancel.
    void pay(const QString& code, const QString& amount, bool ok = true)
    {
        // If the contract is not in the current view, the test is marked failed and only pay
        // returns; the caller keeps running.
        QVERIFY2(rowOf(code) >= 0, qPrintable(code));
        // The selection is cleared so that the click selects this row alone. The payment action is
        // enabled only with a single selection: commandStates shows "110000" once two rows are
        // selected.
        list()->clearItemSelection();
        clickRow(list(), rowOf(code));
        // The handler is registered before trigger() below, because the dialog opens inside that
        // call and has to be answered there.
        whenModal(this, [amount, ok](QDialog* d) {
            auto* dialog = qobject_cast<TfrmContractNewPaying*>(d);
            QVERIFY(dialog);
            // The amount field opens at "0.00". Selecting it all before typing replaces that text;
            // otherwise "200" would be appended, giving "0.00200".
            QCOMPARE(dialog->edtMoney->text(), QStringLiteral("0.00"));
            dialog->edtMoney->selectAll();
            typeText(dialog->edtMoney, amount);
            // BitBtn1 is the confirm button and BitBtn2 the cancel button, as chosen by ok.
            QTest::mouseClick(ok ? dialog->BitBtn1 : dialog->BitBtn2, Qt::LeftButton);
        });
        m_window->acnNewPaying->trigger();
    }

    // Switching to the all-contracts tab (2) and back to the unpaid tab (0) makes the unpaid view
    // be picked anew. Its rows then reflect the payments just written, and their sorted codes are
    // returned.
    QStringList unpaidCodes()
    {
        clickTab(m_window->TabControl1, 2);
        clickTab(m_window->TabControl1, 0);
        return codes();
    }

private slots:
    void initTestCase()
    {
        // Both registrations are needed before any window is created, including the main window
        // and project list opened in fromAProjectToAPaidContract.
        RegisterCoreWindows();
        RegisterRecordsWindows();
    }

    // Fixture contracts: HT-001 is paid in full (2000 of 2000); HT-002 has 0 of 2000 and carries
    // the single product line. HT-003 has Payed NULL against 50, and its customer 9 and project 99
    // do not exist. HT-004 has 150 against 100. The '%' in HT-004's subject and the doubled quote
    // in 'O''Brien' are used by the search rows.
    void init()
    {
        // HT-003's customer and project are gone and its received amount was never filled;
        // HT-004 received more than its amount.
        openListWindow(
            "INSERT INTO Customer(ID, Name, Type, Trade, Area) VALUES(1, '甲公司', 1, 1, 1), (2, 'O''Brien 贸易', 1, 1, 1);"
            "INSERT INTO CorrMan(ID, Name, Customer) VALUES(1, '张三', 1), (2, '李四', 2);"
            "INSERT INTO Project(ID, Subject, Customer, CorrMan, Process, Probability, Type) VALUES"
            "(1, '办公系统', 1, 1, 2, 1, 1), (2, '机房改造', 2, 2, 2, 1, 1);"
            "INSERT INTO Contract(ID, Subject, Code, Type, Customer, Project, PayMethod, TotalMoney, Payed, SignDate, Remark) VALUES"
            "(1, '办公系统一期', 'HT-001', 2, 1, 1, 2, 2000, 2000, '2026-02-10 00:00:00', '已结清'),"
            "(2, '机房合同', 'HT-002', 3, 2, 2, 2, 2000, 0, '2026-02-11 00:00:00', 'O''Brien 的机房'),"
            "(3, '散单', 'HT-003', 2, 9, 99, 2, 50, NULL, NULL, NULL),"
            "(4, '%超额', 'HT-004', 4, 1, 1, 2, 100, 150, '2026-02-12 09:30:00', NULL);"
            "INSERT INTO ContractProduct(Contract, Product, ProductName, Price, Quantity, TotalMoney) VALUES"
            "(2, 1, '服务器', 1000, 2, 2000);",
            true);
    }
    void cleanup()
    {
        // Each test gets a window and database that earlier tests have not touched.
        closeListWindow();
    }

    // 合同 in the navigation bar while another program holds the database for a while: the
    // program answers all along, and the unpaid contracts show once the database is free.
    void openedFromTheNavigationBarUnderALock_data() { navigationUnderALockRows(); }
    void openedFromTheNavigationBarUnderALock()
    {
        // HT-002 and HT-003 are exactly the fixture contracts that still owe money, so they make
        // up the unpaid view.
        checkOpenedFromNavigationUnderALock(QStringLiteral("itmContract"), QStringLiteral("合同对象"), {"HT-002", "HT-003"});
    }

    void views_data()
    {
        // tab is the TabControl1 index: 0 unpaid, 1 by customer, 2 all; 3 opens the search, as the
        // search tests show.
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QStringList>("expected");
        const QStringList all{"HT-001", "HT-002", "HT-003", "HT-004"};
        // Paid in full and overpaid are not owed; a received amount never filled is nothing received.
        QTest::newRow("unpaid") << 0 << QString() << QStringList{"HT-002", "HT-003"};
        QTest::newRow("by customer") << 1 << "O'Brien 贸易" << QStringList{"HT-002"};
        QTest::newRow("by customer, all") << 1 << "所有客户的合同" << all;
        QTest::newRow("all") << 2 << QString() << all;
    }
    void views()
    {
        QFETCH(int, tab);
        QFETCH(QString, customer);
        QFETCH(QStringList, expected);
        // The window starts on tab 0, so the test first moves to a different tab. That way the
        // click on `tab` is always a real change of tab and the view is read again.
        clickTab(m_window->TabControl1, tab == 0 ? 2 : 0);
        clickTab(m_window->TabControl1, tab);
        // The customer combo exists for the by-customer tab only.
        QCOMPARE(m_window->cbxSelection->isVisible(), tab == 1);
        if (!customer.isEmpty())
            chooseItem(m_window->cbxSelection, customer);
        QCOMPARE(codes(), expected);
        // The total counts the rows of the current view: for "unpaid", 2 rows gives "共 2 个".
        // Nothing is selected yet, hence 0.
        QCOMPARE(m_status, QStringLiteral("选择了 0 个合同对象（共 %1 个合同对象）").arg(expected.size()));
    }

    void rowsAndSummary()
    {
        clickTab(m_window->TabControl1, 2);
        const int row = rowOf(QStringLiteral("HT-003"));
        // HT-003's NULL received amount shows as 0, so its total, received and unpaid cells read
        // 50, 0 and 50. Each amount is formatted the way the list formats money.
        QCOMPARE(rowTexts(list()).at(row), QStringLiteral("HT-003|散单|%1|%2|%1||")
                                               .arg(FormatCellValue(QStringLiteral("50"), dtMoney),
                                                    FormatCellValue(QStringLiteral("0"), dtMoney)));
        // Column 4 is total minus received. HT-004 gives 100 - 150 = -50, shown as a negative
        // figure.
        QCOMPARE(list()->itemText(rowOf(QStringLiteral("HT-004")), 4), FormatCellValue(QStringLiteral("-50"), dtMoney));
        // The summary panel fills only when more than a second has passed since its last reading.
        // Advancing the clock by 2 seconds before a click makes the panel fill.
        Clock::advance(2);
        clickRow(list(), rowOf(QStringLiteral("HT-002")));
        QCOMPARE(m_window->lblMoney->text(), QStringLiteral("2000"));
        QCOMPARE(m_window->lblPayed->text(), QStringLiteral("0"));
        QCOMPARE(m_window->lblUnpayed->text(), QStringLiteral("2000"));
        QCOMPARE(m_window->mmoRemark->toPlainText(), QStringLiteral("O'Brien 的机房"));
        QCOMPARE(m_status, QStringLiteral("选择了 1 个合同对象（共 4 个合同对象）"));
        // Within a second of the last reading the panel stays empty.
        clickRow(list(), rowOf(QStringLiteral("HT-003")));
        // No advance since the previous click, so the panel stays blank for HT-003.
        QCOMPARE(m_window->lblMoney->text(), QString());
        Clock::advance(2);
        clickRow(list(), rowOf(QStringLiteral("HT-001")));
        QCOMPARE(m_window->lblPayed->text(), QStringLiteral("2000"));
        Clock::advance(2);
        clickRow(list(), rowOf(QStringLiteral("HT-003")));
        // After advancing, HT-003 fills: NULL received reads 0, and unpaid is its whole 50.
        QCOMPARE(m_window->lblPayed->text(), QStringLiteral("0"));
        QCOMPARE(m_window->lblUnpayed->text(), QStringLiteral("50"));
    }

    // Under another program's long write, paging through the list answers each key at once; the
    // summary of the row selected stays empty and fills in once the write has ended.
    void summaryUnderAnotherProgramsLock()
    {
        // Adds 300 contracts numbered 101 to 400. Each has total equal to its ID, Payed 10, and
        // remark 备注 followed by its ID. For ID 150 the panel must read 150, 10, 140, 备注150, which
        // is what the lambda below computes.
        exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
             "INSERT INTO Contract(ID, Subject, Code, Type, Customer, Project, PayMethod, TotalMoney, Payed, SignDate, Remark) "
             "SELECT 100 + i, '批量' || i, 'HT-' || (100 + i), 2, 1, 1, 2, 100 + i, 10, '2026-02-10 00:00:00', "
             "'备注' || (100 + i) FROM n");
        clickTab(m_window->TabControl1, 2);
        // The list is shown and given focus so that the keys the lock helper sends reach it.
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        list()->setFocus();
        // The clock is moved on so that this first reading fills the panel; that gives the check a
        // known starting point before the lock.
        Clock::advance(2);
        clickRow(list(), rowOf(QStringLiteral("HT-002")));
        QCOMPARE(m_window->lblMoney->text(), QStringLiteral("2000"));

        // The helper receives a reader for the four panel values and a function mapping a selected
        // row's ID to the values it should show.
        checkSelectedRowReadUnderALock(
            list(),
            [this] {
                return QStringList{m_window->lblMoney->text(), m_window->lblPayed->text(), m_window->lblUnpayed->text(),
                                   m_window->mmoRemark->toPlainText()};
            },
            [](int id) {
                return QStringList{QString::number(id), "10", QString::number(id - 10), QStringLiteral("备注%1").arg(id)};
            });
    }

    void commandStates()
    {
        clickTab(m_window->TabControl1, 2);
        auto states = [this] {
            QString s;
            // One character per action, in the order New, Delete, Edit, Print, NewAction,
            // NewPaying.
            for (QAction* a : {m_window->acnNew, m_window->acnDelete, m_window->acnEdit, m_window->acnPrint,
                               m_window->acnNewAction, m_window->acnNewPaying})
                s += a->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
            return s;
        };
        // With no row selected, only New is enabled.
        QCOMPARE(states(), QStringLiteral("100000"));
        clickRow(list(), 0);
        QCOMPARE(states(), QStringLiteral("111111"));
        clickRow(list(), 1, Qt::ControlModifier);
        // With two rows selected, New and Delete stay enabled; editing, printing and payment need
        // a single contract.
        QCOMPARE(states(), QStringLiteral("110000"));
        // The properties action is never shown in this window.
        QVERIFY(!m_window->acnProperty->isVisible());
    }

    // Payments on a contract of 2000 (or of total), typed one after another. Every amount is
    // added as the currency keeps it, so cents add up exactly.
    void payments_data()
    {
        QTest::addColumn<QString>("total");
        // An empty string is written as the SQL literal NULL by payments() below.
        QTest::addColumn<QString>("payed"); // "" stores NULL
        QTest::addColumn<QStringList>("amounts");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("owed");
        // Adding 0.1 and 0.2 as binary doubles gives 0.30000000000000004, so the stored value
        // equals "0.3" only if the amounts are added as currency values.
        QTest::newRow("0.1 + 0.2 pays 0.3") << "0.3" << "" << QStringList{"0.1", "0.2"} << "0.3" << false;
        QTest::newRow("0.7 + 0.1 pays 0.8") << "0.8" << "0" << QStringList{"0.7", "0.1"} << "0.8" << false;
        QTest::newRow("500 of 2000") << "2000" << "0" << QStringList{"500"} << "500" << true;
        QTest::newRow("never filled counts as 0") << "2000" << "" << QStringList{"500"} << "500" << true;
        QTest::newRow("the last payment") << "2000" << "1500" << QStringList{"500"} << "2000" << false;
        QTest::newRow("a negative amount takes back") << "2000" << "2000" << QStringList{"-1"} << "1999" << true;
        // A zero amount leaves Payed at NULL, which scalar reads back as an empty string.
        QTest::newRow("0 writes nothing") << "2000" << "" << QStringList{"0"} << "" << true;
        QTest::newRow("0.00 writes nothing") << "2000" << "7" << QStringList{"0.00"} << "7" << true;
        // 0.00001 rounds to 0 at four decimals, so nothing is written and Payed stays 7.
        QTest::newRow("below the currency's step") << "2000" << "7" << QStringList{"0.00001"} << "7" << true;
        // The fifth decimal 6 rounds the fourth up: 1.23456 becomes 1.2346.
        QTest::newRow("four decimals are kept") << "2000" << "0" << QStringList{"1.23456"} << "1.2346" << true;
        // 0.00015 is an exact half at the fifth decimal and rounds up to 0.0002, whatever its
        // binary value.
        QTest::newRow("a half rounds up on its decimal digits") << "2000" << "0" << QStringList{"0.00015"} << "0.0002" << true;
        QTest::newRow("a negative amount with decimals") << "2000" << "2000" << QStringList{"-0.5"} << "1999.5" << true;
    }
    void payments()
    {
        QFETCH(QString, total);
        QFETCH(QString, payed);
        QFETCH(QStringList, amounts);
        QFETCH(QString, expected);
        QFETCH(bool, owed);
        // Contract 9 is added on top of the fixture, with only the columns the payment needs.
        exec(QStringLiteral("INSERT INTO Contract(ID, Subject, Code, Customer, TotalMoney, Payed) VALUES(9, '测试', 'HT-009', 1, %1, %2)")
                 .arg(total, payed.isEmpty() ? QStringLiteral("NULL") : payed));
        clickTab(m_window->TabControl1, 2);
        for (const QString& amount : amounts)
            pay(QStringLiteral("HT-009"), amount);
        QCOMPARE(scalar("SELECT Payed FROM Contract WHERE ID = 9"), expected);
        // The list was read again: 已收款 shows the new figure.
        QCOMPARE(list()->itemText(rowOf(QStringLiteral("HT-009")), 3),
                 FormatCellValue(expected.isEmpty() ? QStringLiteral("0") : expected, dtMoney));
        // unpaidCodes reloads the view, so membership follows the new Payed against the total.
        QCOMPARE(unpaidCodes().contains(QStringLiteral("HT-009")), owed);
    }

    // The list shows amounts to the cent, a half cent rounded up whatever its binary form.
    void amountsShownToTheCent()
    {
        // The default locale is switched so that the expected cells carry the ¥ sign. The scope
        // guard restores the old locale even when a failing QCOMPARE returns early.
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
        const auto restore = qScopeGuard([&before] { QLocale::setDefault(before); });
        // 1.005 and 0.045 are halves that a binary double stores slightly below the true value.
        // The list must still show 1.01 and 0.05, and the unpaid amount 1.005 - 0.045 = 0.96.
        exec("INSERT INTO Contract(ID, Subject, Code, Customer, TotalMoney, Payed) VALUES(9, '小额', 'HT-009', 1, 1.005, 0.045)");
        clickTab(m_window->TabControl1, 2);
        const int row = rowOf(QStringLiteral("HT-009"));
        QCOMPARE(QStringList({list()->itemText(row, 2), list()->itemText(row, 3), list()->itemText(row, 4)}).join('|'),
                 QStringLiteral("¥1.01|¥0.05|¥0.96"));
    }

    void paymentsThatWriteNothing()
    {
        clickTab(m_window->TabControl1, 2);
        // Cancelling the dialog writes no payment.
        pay(QStringLiteral("HT-002"), QStringLiteral("300"), false);
        QCOMPARE(scalar("SELECT Payed FROM Contract WHERE ID = 2"), QStringLiteral("0"));
        Prompt::clearShown();
        // "1.2.3" is not a number: a prompt names the typed text and nothing is stored.
        pay(QStringLiteral("HT-002"), QStringLiteral("1.2.3"));
        QCOMPARE(Prompt::lastText(), QStringLiteral("“1.2.3”不是有效的金额，请输入正确的付款金额后重试......"));
        QCOMPARE(scalar("SELECT Payed FROM Contract WHERE ID = 2"), QStringLiteral("0"));
        // An emptied field counts as 0: no payment and nothing to ask.
        Prompt::clearShown();
        // The same steps as pay(), except that the field is emptied with Backspace instead of
        // being given an amount.
        list()->clearItemSelection();
        clickRow(list(), rowOf(QStringLiteral("HT-002")));
        whenModal(this, [](QDialog* d) {
            auto* dialog = qobject_cast<TfrmContractNewPaying*>(d);
            QVERIFY(dialog);
            dialog->edtMoney->selectAll();
            QTest::keyClick(dialog->edtMoney, Qt::Key_Backspace);
            QCOMPARE(dialog->edtMoney->text(), QString());
            QTest::mouseClick(dialog->BitBtn1, Qt::LeftButton);
        });
        m_window->acnNewPaying->trigger();
        // An empty amount raises no prompt at all.
        QCOMPARE(Prompt::shownTexts(), QStringList());
        QCOMPARE(scalar("SELECT Payed FROM Contract WHERE ID = 2"), QStringLiteral("0"));
        // Amounts the money columns cannot hold exactly are refused, also as a sum.
        const QString tooLarge = QStringLiteral("“%1”超出了可以准确保存的范围：金额必须在 -99999999999.9999 和 99999999999.9999 之间，"
                                                "请输入正确的金额并重试......");
        // The %1 in tooLarge is the label of the value that was refused: here the new amount
        // itself.
        pay(QStringLiteral("HT-002"), QStringLiteral("99999999999999999999"));
        QCOMPARE(Prompt::lastText(), tooLarge.arg(QStringLiteral("新增付款金额")));
        QCOMPARE(scalar("SELECT Payed FROM Contract WHERE ID = 2"), QStringLiteral("0"));
        // The largest amount the columns hold exactly is accepted and stored as it is.
        pay(QStringLiteral("HT-002"), QStringLiteral("99999999999.9999"));
        QCOMPARE(scalar("SELECT Payed FROM Contract WHERE ID = 2"), QStringLiteral("99999999999.9999"));
        // Adding 1 to the maximum would exceed it, so the sum is refused under its own label.
        pay(QStringLiteral("HT-002"), QStringLiteral("1"));
        QCOMPARE(Prompt::lastText(), tooLarge.arg(QStringLiteral("已收款加上新增付款金额")));
        QCOMPARE(scalar("SELECT Payed FROM Contract WHERE ID = 2"), QStringLiteral("99999999999.9999"));
        // Payed is reset directly in SQL so that the trigger test starts from 0.
        exec("UPDATE Contract SET Payed = 0 WHERE ID = 2");
        // A write the database refuses is told with its reason and changes nothing.
        exec("CREATE TRIGGER keep BEFORE UPDATE ON Contract BEGIN SELECT RAISE(ABORT, 'kept by test'); END;");
        pay(QStringLiteral("HT-002"), QStringLiteral("300"));
        QVERIFY2(Prompt::lastText().startsWith(QStringLiteral("记录合同的付款时发生错误，付款没有被记录。")), qPrintable(Prompt::lastText()));
        QVERIFY2(Prompt::lastText().contains(QStringLiteral("kept by test")), qPrintable(Prompt::lastText()));
        QCOMPARE(scalar("SELECT Payed FROM Contract WHERE ID = 2"), QStringLiteral("0"));
    }

    // Two programs on one database pay the same contract: each adds to what the file holds.
    void paymentsFromTwoConnections()
    {
        clickTab(m_window->TabControl1, 2);
        // A second connection to the same database file stands in for another program.
        DbConnection other;
        QVERIFY(other.open(dmeDatabase->ADOConnection1.filePath()));
        // A failing QVERIFY2 inside the lambda returns from the lambda only; the test is already
        // marked failed.
        auto payElsewhere = [&other](double amount) {
            DbQuery q(&other);
            ContractPaymentStatement(2, amount).prepare(q);
            QVERIFY2(q.exec(), qPrintable(q.lastError()));
        };
        // The list shows 0 received when the other program pays 300.
        payElsewhere(300);
        pay(QStringLiteral("HT-002"), QStringLiteral("200"));
        // The list still showed 0 received, yet the payment is added to what the file holds: 300 +
        // 200 = 500, not 0 + 200.
        QCOMPARE(scalar("SELECT Payed FROM Contract WHERE ID = 2"), QStringLiteral("500"));
        QCOMPARE(list()->itemText(rowOf(QStringLiteral("HT-002")), 3), FormatCellValue(QStringLiteral("500"), dtMoney));

        // The editor read 500; the other program pays 100 before the editor saves its payment of 50.
        auto* editor = new TfrmContractProperty;
        editor->show();
        QVERIFY(editor->LoadContract(2));
        QCOMPARE(editor->edtPayed->text(), QStringLiteral("500"));
        editor->edtNewPaying->selectAll();
        typeText(editor->edtNewPaying, QStringLiteral("50"));
        // The file now holds 600, while the editor still shows 500.
        payElsewhere(100);
        QVERIFY(editor->ValidateAndSaveContract());
        // Saving adds 50 to the stored 600, giving 650 rather than 500 + 50 = 550.
        QCOMPARE(scalar("SELECT Payed FROM Contract WHERE ID = 2"), QStringLiteral("650"));
        QCOMPARE(editor->edtPayed->text(), QStringLiteral("650"));
        // After saving, the editor shows the new received amount and resets the payment field to
        // "0.00".
        QCOMPARE(editor->edtNewPaying->text(), QStringLiteral("0.00"));
        // Saved again, the payment is not added twice.
        QVERIFY(editor->ValidateAndSaveContract());
        QCOMPARE(scalar("SELECT Payed FROM Contract WHERE ID = 2"), QStringLiteral("650"));
        delete editor;
    }

    void deleteKeepsProductLines()
    {
        clickTab(m_window->TabControl1, 2);
        clickRow(list(), rowOf(QStringLiteral("HT-002")));
        // Ctrl-clicks extend the selection to three contracts.
        clickRow(list(), rowOf(QStringLiteral("HT-003")), Qt::ControlModifier);
        clickRow(list(), rowOf(QStringLiteral("HT-004")), Qt::ControlModifier);
        Prompt::clearShown();
        // The answer is queued before the trigger so that the confirmation is answered with Yes.
        Prompt::queueAnswer(Prompt::Answer::Yes);
        m_window->acnDelete->trigger();
        QCOMPARE(Prompt::shownTexts().first(),
                 QStringLiteral("正在删除当前选中的3条合同信息，如果删除这些数据，它们将永久丢失而无法恢复。\r\n\r\n"
                                "确实要删除这些选中的合同数据吗？"));
        // Only HT-001 remains in the list and in the table.
        QCOMPARE(codes(), QStringList{"HT-001"});
        QCOMPARE(column("SELECT ID FROM Contract"), QStringList{"1"});
        // The product line of deleted contract 2 is still stored.
        QCOMPARE(scalar("SELECT Contract, ProductName FROM ContractProduct"), QStringLiteral("2|服务器"));
    }

    // The search's conditions against the fixture: typed text is found as typed.
    void search_data()
    {
        // subject, remark, customer and project are typed into the search dialog; type is chosen
        // in its combo. whole sets cbxFull; any picks "any condition" instead of "all conditions".
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("remark");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("project");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<bool>("any");
        QTest::addColumn<QStringList>("expected");
        const QStringList all{"HT-001", "HT-002", "HT-003", "HT-004"};
        QTest::newRow("nothing: every contract") << "" << "" << "" << "" << "" << false << false << all;
        QTest::newRow("part of a subject") << "合同" << "" << "" << "" << "" << false << false << QStringList{"HT-002"};
        // With cbxFull checked, "合同" no longer finds 机房合同 as part of a subject.
        QTest::newRow("part of a subject, whole word") << "合同" << "" << "" << "" << "" << true << false << QStringList{};
        // A typed "%" or "_" is a wildcard, as in every search of the program.
        QTest::newRow("a percent sign stands for any text") << "机%同" << "" << "" << "" << "" << false << false
                                                            << QStringList{"HT-002"};
        // "超_" matches the subject '%超额': 超 followed by exactly one character.
        QTest::newRow("an underscore stands for one character") << "超_" << "" << "" << "" << "" << false << false
                                                                << QStringList{"HT-004"};
        // The lower-case "o'brien" finds the remark "O'Brien 的机房", so case is ignored and the
        // quote is taken as text.
        QTest::newRow("a quote in a remark") << "" << "o'brien" << "" << "" << "" << false << false << QStringList{"HT-002"};
        // 销售合同 selects the fixture contracts of Type 2, which are HT-001 and HT-003.
        QTest::newRow("type") << "" << "" << "销售合同" << "" << "" << false << false << QStringList{"HT-001", "HT-003"};
        QTest::newRow("part of a customer name") << "" << "" << "" << "brien" << "" << false << false << QStringList{"HT-002"};
        // Customer 甲 alone gives HT-001 and HT-004, and the type alone gives HT-001 and HT-003;
        // requiring both leaves HT-001.
        QTest::newRow("customer and type, both") << "" << "" << "销售合同" << "甲" << "" << false << false
                                                 << QStringList{"HT-001"};
        // With any, subject 散 finds HT-003 and project 机房 finds HT-002, so both are listed.
        QTest::newRow("subject or project, any of them") << "散" << "" << "" << "" << "机房" << false << true
                                                         << QStringList{"HT-002", "HT-003"};
    }
    void search()
    {
        QFETCH(QString, subject);
        QFETCH(QString, remark);
        QFETCH(QString, type);
        QFETCH(QString, customer);
        QFETCH(QString, project);
        QFETCH(bool, whole);
        QFETCH(bool, any);
        QFETCH(QStringList, expected);
        // Capturing by reference works because the handler runs during clickTab(…, 3) below, while
        // these locals still exist.
        whenModal(this, [&](QDialog* d) {
            auto* s = qobject_cast<TfrmContractSearch*>(d);
            QVERIFY(s);
            QCOMPARE(s->windowTitle(), QStringLiteral("查找合同"));
            QCOMPARE(s->cbxType->currentText(), QStringLiteral("-- 不限制 --"));
            typeText(s->edtSubject, subject);
            typeText(s->edtRemark, remark);
            typeText(s->edtCustomer, customer);
            typeText(s->edtProject, project);
            if (!type.isEmpty())
                chooseItem(s->cbxType, type);
            s->cbxFull->setChecked(whole);
            (any ? s->rbnRelationAny : s->rbnRelationAll)->setChecked(true);
            QTest::mouseClick(s->btnSearchAdavanced, Qt::LeftButton);
        });
        clickTab(m_window->TabControl1, 3);
        // After a search, ViewKind holds -10.
        QCOMPARE(m_window->ViewKind, -10);
        QCOMPARE(codes(), expected);
    }

    void cancelledSearchKeepsTheRows()
    {
        clickTab(m_window->TabControl1, 2);
        clickTab(m_window->TabControl1, 0);
        // Button6 closes the search dialog without searching.
        whenModal(this, [](QDialog* d) { QTest::mouseClick(qobject_cast<TfrmContractSearch*>(d)->Button6, Qt::LeftButton); });
        clickTab(m_window->TabControl1, 3);
        // The unpaid view and its rows stay as they were.
        QCOMPARE(m_window->ViewKind, TfrmContract::UnpaidView);
        QCOMPARE(codes(), (QStringList{"HT-002", "HT-003"}));
    }

    // A user opens a project's new contract from the project list, sells two products, records
    // two payments in the contract list, sees the contract leave 欠款合同 when it is paid, and
    // finds it again with 查找 > 合同.
    void fromAProjectToAPaidContract()
    {
        // The fixture's window is dropped so that the list can be opened from the main window's
        // navigation bar later on.
        delete m_window;
        m_window = nullptr;
        // Two catalogue products, priced 100 and 250.
        exec("INSERT INTO Product(ProductID, ProductType, ProductName, ProductModel, ProductCode, ProductUnit, ProductPrice) VALUES"
             "(1, 1, '客户管理', 'V1', 'KH', '套', 100), (2, 1, '进销存', 'V2', 'JXC', '套', 250);");
        auto* main = new TfrmMain;
        frmMain = main;
        main->resize(1200, 800);
        main->show();
        QTest::mouseClick(main->findChild<QToolButton*>(QStringLiteral("itmProject")), Qt::LeftButton);
        // Processing events lets the click open the project list before ActiveChild is read.
        QApplication::processEvents();
        auto* projects = qobject_cast<TfrmProject*>(main->ActiveChild());
        QVERIFY(projects);
        clickRow(projects->listView(), int(columnTexts(projects->listView()).indexOf(QStringLiteral("机房改造"))));
        QVERIFY(projects->acnNewContract->isEnabled());
        projects->acnNewContract->trigger();
        // New Contract opens the editor as a separate window, found by class name in the window
        // registry.
        auto* editor = qobject_cast<TfrmContractProperty*>(WindowRegistry::findOpen(QStringLiteral("TfrmContractProperty")));
        QVERIFY(editor);
        // The project's customer comes with it.
        QCOMPARE(editor->cbxProject->currentText(), QStringLiteral("机房改造"));
        QCOMPARE(editor->cbxCustomer->currentText(), QStringLiteral("O'Brien 贸易"));
        typeText(editor->edtSubject, QStringLiteral("机房二期"));
        typeText(editor->edtCode, QStringLiteral("HT-010"));
        editor->edtMoney->selectAll();
        typeText(editor->edtMoney, QStringLiteral("700"));

        // Two product lines on the page 产品; 增加 saves the new contract first.
        editor->pclRelated->setCurrentIndex(2);
        // The handlers are armed in the order the dialogs appear, first the product picker and
        // then the line dialog; then Add is clicked.
        auto addLine = [this, editor](const QString& product, const QString& count) {
            whenModalOf<TfrmProductLookForList>(this, [product](TfrmProductLookForList* picker) {
                findInPicker(picker, product);
                doubleClickRow(picker->findChild<TListView*>(QStringLiteral("lvwAll")), 0);
            });
            whenModalOf<TfrmContractProduct>(this, [count](TfrmContractProduct* line) {
                line->edtCount->selectAll();
                typeText(line->edtCount, count);
                // A screenshot is saved only when the screenshot folder variable is set.
                if (!qEnvironmentVariableIsEmpty("KELVRAY_SHOTS"))
                    line->grab().save(qEnvironmentVariable("KELVRAY_SHOTS") + QStringLiteral("/contract-product.png"));
                QTest::mouseClick(line->BitBtn1, Qt::LeftButton);
            });
            QTest::mouseClick(editor->findChild<QToolButton*>(QStringLiteral("tbnAddProduct")), Qt::LeftButton);
        };
        // Two units at 100 make a 200 line; two at 250 make a 500 line.
        addLine(QStringLiteral("客户管理"), QStringLiteral("2"));
        addLine(QStringLiteral("进销存"), QStringLiteral("2"));
        const QString id = scalar("SELECT ID FROM Contract WHERE Code = 'HT-010'");
        // The first Add saved the contract, which got customer 2 and project 2 from the project,
        // and total 700.
        QCOMPARE(scalar("SELECT Customer, Project, TotalMoney FROM Contract WHERE ID = " + id), QStringLiteral("2|2|700"));
        for (const auto& [product, line] : {std::pair{"1", "客户管理|2|200"}, {"2", "进销存|2|500"}})
            QCOMPARE(scalar(QStringLiteral("SELECT ProductName, Quantity, TotalMoney FROM ContractProduct WHERE Contract = %1 "
                                           "AND Product = %2").arg(id, QLatin1String(product))),
                     QString::fromUtf8(line));
        auto* lines = editor->findChild<TListView*>(QStringLiteral("lvwProduct"));
        QCOMPARE(columnTexts(lines), (QStringList{"客户管理", "进销存"}));
        // Saving the contract keeps the editor on the products page.
        QCOMPARE(editor->pclRelated->currentIndex(), 2);
        if (!qEnvironmentVariableIsEmpty("KELVRAY_SHOTS"))
            editor->grab().save(qEnvironmentVariable("KELVRAY_SHOTS") + QStringLiteral("/contract-editor.png"));
        editor->close();

        QTest::mouseClick(main->findChild<QToolButton*>(QStringLiteral("itmContract")), Qt::LeftButton);
        QApplication::processEvents();
        m_window = qobject_cast<TfrmContract*>(main->ActiveChild());
        QVERIFY(m_window);
        QCOMPARE(m_window->TabControl1->currentIndex(), 0);
        // The new contract has received nothing, so it joins the unpaid view, which is the tab the
        // list opens on.
        QCOMPARE(codes(), (QStringList{"HT-002", "HT-003", "HT-010"}));
        pay(QStringLiteral("HT-010"), QStringLiteral("400"));
        // After 400 of 700, the contract is still owed.
        QCOMPARE(codes(), (QStringList{"HT-002", "HT-003", "HT-010"}));
        pay(QStringLiteral("HT-010"), QStringLiteral("300"));
        // A further 300 makes 700 of 700, so the contract leaves the unpaid view.
        QCOMPARE(codes(), (QStringList{"HT-002", "HT-003"}));
        QCOMPARE(scalar("SELECT Payed FROM Contract WHERE ID = " + id), QStringLiteral("700"));

        whenModal(this, [](QDialog* d) {
            auto* s = qobject_cast<TfrmContractSearch*>(d);
            QVERIFY(s);
            // The subject field is cleared so that only the project condition applies.
            s->edtSubject->clear();
            typeText(s->edtProject, QStringLiteral("机房"));
            QTest::mouseClick(s->btnSearchAdavanced, Qt::LeftButton);
        });
        // The search is started from the main menu and shows its result in the open list.
        main->findChild<QAction*>(QStringLiteral("mnuFindContract"))->trigger();
        QCOMPARE(m_window->TabControl1->currentIndex(), 3);
        // The project condition 机房 matches the project 机房改造, which both HT-002 and HT-010 belong
        // to.
        QCOMPARE(codes(), (QStringList{"HT-002", "HT-010"}));
        if (!qEnvironmentVariableIsEmpty("KELVRAY_SHOTS"))
            main->grab().save(qEnvironmentVariable("KELVRAY_SHOTS") + QStringLiteral("/contracts.png"));
    }
};

KELVRAY_TEST_MAIN(TestContractList)
#include "tst_ContractList.moc"
