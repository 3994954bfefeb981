/*
 * Exercises the customer and contact picker dialogs and the customer and contact search dialogs
 * against a database seeded afresh for every test slot. init opens a new database in m_folder and
 * inserts four customers and four contacts. cleanup drops the global database and the folder, so
 * each slot sees the same rows. The picker slots drive the list through findInPicker and row
 * clicks, then check the rows shown and the Selected* results. The search slots fill fields, press
 * search and run SearchFilter through idsOf; they also check which fields survive the next show().
 */
#include "CustomerLookForList.h"
#include "CustomerSearch.h"
#include "Prompt.h"
#include "RecordsTestKit.h"
#include "RelatedManLookForList.h"
#include "RelatedManSearch.h"
#include "TestMain.h"
#include "TestProgramFolder.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

using namespace RecordsTestKit;

// The customer and contact pickers and search dialogs against a real database.
class TestCustomerPickers : public QObject {
    Q_OBJECT

    // The keys the statement selects, ascending.
    static QList<int> idsOf(const SqlCondition& statement)
    {
        // The query uses the global connection that init opens, so idsOf only works between init
        // and cleanup.
        DbQuery q(&dmeDatabase->ADOConnection1);
        statement.prepare(q);
        QList<int> ids;
        // A failed open yields {-1}, which equals no expected list (every seeded key is positive
        // and an empty list differs too), so the comparison fails instead of passing quietly.
        if (!q.open())
            return {-1};
        for (; !q.eof(); q.next())
            ids << q.text(0).toInt();
        // Sorting makes the result independent of the database's row order; every expected list in
        // the data table is written ascending.
        std::sort(ids.begin(), ids.end());
        return ids;
    }

private slots:
    void init()
    {
        // Customers 1 and 4 have 甲 in their names, customer 2 alone has area 4 and telephone
        // 020-2, and contact 3 is named 甲丁 but belongs to customer 2; the cases below depend on
        // these rows.
        openFreshDatabase(m_folder);
        // openFreshDatabase reports its failure through QTest, and returning here keeps the script
        // from running with no database.
        if (QTest::currentTestFailed())
            return;
        // O'Brien's area row does not exist: only the outer joins of the picker reach it.
        QVERIFY(dmeDatabase->ADOConnection1.executeScript(
            "INSERT INTO City(ID, Name) VALUES(2, '广州');"
            "INSERT INTO ProvinceCity(Parent, Child) VALUES(20, 2);"
            "INSERT INTO Customer(ID, Name, Type, Trade, Area, Status, Telephone, WebURL, Province, City) VALUES"
            "(1, '甲公司', 3, 1, 2, '有效', '010-1', 'www.jia.com', 2, 1),"
            "(2, '乙公司', 2, 1, 4, '有效', '020-2', NULL, 20, 2),"
            "(3, 'O''Brien 50%', 3, 1, 99, '无效', NULL, NULL, 1, 1),"
            "(4, '甲乙联合', 5, 1, 2, '有效', NULL, NULL, 1, 1);"
            "INSERT INTO CorrMan(ID, Name, Customer, Personal, Main, Rank, Department, Telephone, Email, Abbreviation) VALUES"
            "(1, '张三', 1, 0, 1, 3, 2, '010-11', 'z@x.cn', 'zs'),"
            "(2, '李四', 2, 0, 0, 4, 3, NULL, NULL, NULL),"
            "(3, '甲丁', 2, 1, 0, 4, 3, NULL, NULL, NULL),"
            "(4, '王五', 3, 0, 0, 99, 2, NULL, NULL, NULL);"));
    }
    void cleanup()
    {
        // Nulling the global after deleting it leaves no dangling pointer between slots; the next
        // init sets it again.
        delete dmeDatabase;
        dmeDatabase = nullptr;
        m_folder.reset();
    }

    void customerPicker()
    {
        TfrmCustomerLookForList picker;
        picker.show();
        QCOMPARE(picker.windowTitle(), QStringLiteral("客户查找列表"));
        auto* list = picker.findChild<TListView*>(QStringLiteral("lvwAll"));
        auto* ok = picker.findChild<QToolButton*>(QStringLiteral("tbnOk"));
        // Before any find the list is empty and OK is disabled.
        QCOMPARE(list->itemCount(), 0);
        QVERIFY(!ok->isEnabled());

        // Every customer, also the one whose area row is gone.
        findInPicker(&picker, QString());
        // Rows are the column texts joined by "|"; customer 3 still appears with an empty area
        // column, and customer 2's NULL WebURL shows as an empty column.
        QCOMPARE(rowTexts(list), (QStringList{"甲公司||正式客户|有效|华北|010-1||www.jia.com|", "乙公司||潜在客户|有效|华东|020-2|||",
                                          "O'Brien 50%||正式客户|无效|||||", "甲乙联合||供应商|有效|华北||||"}));
        // A quote is matched as typed; a typed "%" is a wildcard.
        findInPicker(&picker, QStringLiteral("o'b"));
        // The lowercase "o'b" still finds "O'Brien 50%", so the match ignores case as well as
        // treating the quote literally.
        QCOMPARE(columnTexts(list), QStringList{"O'Brien 50%"});
        findInPicker(&picker, QStringLiteral("甲%合"));
        QCOMPARE(columnTexts(list), QStringList{"甲乙联合"});

        // OK needs a pick; a double-click picks and closes.
        findInPicker(&picker, QStringLiteral("甲"));
        // No row is selected yet, so clicking OK leaves the picker open.
        QTest::mouseClick(ok, Qt::LeftButton);
        QVERIFY(picker.isVisible());
        // The "甲" search lists 甲公司 then 甲乙联合, so row 1 is customer 4.
        doubleClickRow(list, 1);
        QVERIFY(!picker.isVisible());
        QCOMPARE(picker.result(), int(QDialog::Accepted));
        QCOMPARE(picker.SelectedId, 4);
        QCOMPARE(picker.SelectedName, QStringLiteral("甲乙联合"));
        // In single-select mode SelectedIds stays empty.
        QVERIFY(picker.SelectedIds.isEmpty());

        // Each opening starts empty and without a pick, the search text kept.
        picker.SetMultiSelect(true);
        picker.show();
        // After SetMultiSelect and a new show(), the list and SelectedId are reset while the combo
        // keeps "甲".
        QCOMPARE(list->itemCount(), 0);
        QCOMPARE(picker.SelectedId, -1);
        QCOMPARE(picker.findChild<QComboBox*>(QStringLiteral("cbxSearchList"))->currentText(), QStringLiteral("甲"));
        findInPicker(&picker, QString());
        // Rows 3, 0 and 1 are customers 4, 1 and 2, picked in that order.
        clickRow(list, 3);
        clickRow(list, 0, Qt::ControlModifier);
        clickRow(list, 1, Qt::ControlModifier);
        // The row whose state changed decides: one taken away leaves no pick.
        clickRow(list, 1, Qt::ControlModifier);
        // Rows 3 and 0 are still selected, yet removing row 1 clears the pick and disables OK,
        // because only the toggled row counts.
        QVERIFY(!ok->isEnabled());
        QCOMPARE(picker.SelectedId, -1);
        clickRow(list, 1, Qt::ControlModifier);
        QVERIFY(ok->isEnabled());
        QCOMPARE(picker.SelectedId, 2);
        QTest::mouseClick(ok, Qt::LeftButton);
        // Picked as 4, 1, 2 but reported as strings in the rows' order: 1, 2, 4.
        QCOMPARE(picker.SelectedIds, (QStringList{"1", "2", "4"})); // list order

        picker.show();
        findInPicker(&picker, QString());
        clickRow(list, 0);
        QTest::mouseClick(picker.findChild<QToolButton*>(QStringLiteral("ToolButton1")), Qt::LeftButton);
        // ToolButton1 cancels: the result is Rejected and SelectedId is -1 even though row 0 was
        // clicked.
        QCOMPARE(picker.result(), int(QDialog::Rejected));
        QCOMPARE(picker.SelectedId, -1);
    }

    void contactPicker()
    {
        TfrmRelatedManLookForList picker;
        picker.show();
        QCOMPARE(picker.windowTitle(), QStringLiteral("联系人查找列表"));
        auto* list = picker.findChild<TListView*>(QStringLiteral("lvwAll"));
        findInPicker(&picker, QString());
        // With no text, all four contacts are listed.
        QCOMPARE(list->itemCount(), 4);
        // Found by the customer's name and by the own name alike.
        findInPicker(&picker, QStringLiteral("甲"));
        // 张三 matches through customer 甲公司 and 甲丁 through its own name; 李四 and 王五 match neither
        // way.
        QCOMPARE(rowTexts(list), (QStringList{"张三|甲公司|否|总经理|010-11|是|z@x.cn", "甲丁|乙公司|是|经理||否|"}));
        // Row 1 is contact 3.
        clickRow(list, 1);
        QTest::mouseClick(picker.findChild<QToolButton*>(QStringLiteral("tbnOk")), Qt::LeftButton);
        QCOMPARE(picker.result(), int(QDialog::Accepted));
        QCOMPARE(picker.SelectedId, 3);
        QCOMPARE(picker.SelectedName, QStringLiteral("甲丁"));
    }

    void customerSearch_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("area");
        QTest::addColumn<QString>("telephone");
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<bool>("eitherOne");
        QTest::addColumn<QList<int>>("expected");
        // "no criterion" is the only row that expects all four customers; customerSearch uses that
        // count to expect a filter without WHERE.
        QTest::newRow("no criterion: every customer") << "" << "" << "" << false << false << QList<int>{1, 2, 3, 4};
        // The spaces are trimmed away, leaving 甲, which matches customers 1 and 4.
        QTest::newRow("name fragment") << " 甲 " << "" << "" << false << false << QList<int>{1, 4};
        // Name 甲 gives {1, 4} and area 华东 gives {2}; combining both leaves nothing, while the
        // either option below gives the union {1, 2, 4}.
        QTest::newRow("both criteria") << "甲" << "华东" << "" << false << false << QList<int>{};
        QTest::newRow("either criterion") << "甲" << "华东" << "" << false << true << QList<int>{1, 2, 4};
        QTest::newRow("quote and percent as typed") << "o'brien 50%" << "" << "" << false << false << QList<int>{3};
        QTest::newRow("whole word") << "甲公司" << "" << "" << true << false << QList<int>{1};
        // With whole word only the exact name 甲公司 matches, so the fragment 甲 finds no customer.
        QTest::newRow("whole word, a fragment finds none") << "甲" << "" << "" << true << false << QList<int>{};
        // Telephone 020 matches only customer 2's 020-2.
        QTest::newRow("advanced page") << "" << "" << "020" << false << false << QList<int>{2};
    }
    void customerSearch()
    {
        QFETCH(QString, name);
        QFETCH(QString, area);
        QFETCH(QString, telephone);
        QFETCH(bool, wholeWord);
        QFETCH(bool, eitherOne);
        QFETCH(QList<int>, expected);
        TfrmCustomerSearch search;
        search.show();
        typeText(search.edtName, name);
        // The area combo is left untouched when the row gives none.
        if (!area.isEmpty())
            chooseItem(search.cbxArea, area);
        typeText(search.edtTelephone, telephone);
        if (wholeWord)
            search.cbxFull->click();
        if (eitherOne)
            search.rbnRelationAny->click();
        QTest::mouseClick(search.btnSearchAdavanced, Qt::LeftButton);
        QCOMPARE(search.result(), int(QDialog::Accepted));
        const SqlCondition filter = search.SearchFilter;
        // A filter with no criterion selects every ID without a WHERE clause; any criterion adds a
        // parenthesised WHERE.
        if (expected.size() == 4)
            QCOMPARE(filter.text(), QStringLiteral("SELECT ID FROM Customer"));
        else
            QVERIFY(filter.text().startsWith(QStringLiteral("SELECT ID FROM Customer WHERE (")));
        // What the user typed travels as bound values only.
        if (!name.trimmed().isEmpty())
            QVERIFY2(!filter.text().contains(name.trimmed()), qPrintable(filter.text()));
        QCOMPARE(idsOf(filter), expected);
    }

    void customerSearchOpenings()
    {
        TfrmCustomerSearch search;
        search.show();
        QCOMPARE(search.PageControl1->currentIndex(), 0);
        // The city combo stays empty until a province is chosen.
        QCOMPARE(search.cbxCity->count(), 0);
        QCOMPARE(search.cbxProvince->currentText(), QStringLiteral("-- 不限制 --"));
        // A province offers its cities; "-- 不限制 --" leaves the city as chosen.
        chooseItem(search.cbxProvince, QStringLiteral("广东"));
        QCOMPARE(search.cbxCity->currentText(), QStringLiteral("-- 不限制 --"));
        chooseItem(search.cbxCity, QStringLiteral("广州"));
        chooseItem(search.cbxProvince, QStringLiteral("-- 不限制 --"));
        QCOMPARE(search.cbxCity->currentText(), QStringLiteral("广州"));
        typeText(search.edtName, QStringLiteral("公司"));
        typeText(search.edtRemark, QStringLiteral("x"));
        search.rbnRelationAny->click();
        search.cbxFull->click();
        search.PageControl1->setCurrentIndex(1);
        // Button6 closes the dialog with Rejected after the fields and options have been changed.
        QTest::mouseClick(search.Button6, Qt::LeftButton);
        QCOMPARE(search.result(), int(QDialog::Rejected));

        // The next opening: page 常规, the name kept and selected, the combos refilled, the other
        // texts emptied, the options as they were.
        search.show();
        QCOMPARE(search.PageControl1->currentIndex(), 0);
        QCOMPARE(search.edtName->text(), QStringLiteral("公司"));
        QCOMPARE(search.edtName->selectedText(), QStringLiteral("公司"));
        QCOMPARE(search.edtRemark->text(), QString());
        // The city list is empty again although 广州 was chosen before closing.
        QCOMPARE(search.cbxCity->count(), 0);
        QVERIFY(search.cbxFull->isChecked());
        QVERIFY(search.rbnRelationAny->isChecked());
        search.cbxFull->click();
        chooseItem(search.cbxProvince, QStringLiteral("广东"));
        chooseItem(search.cbxCity, QStringLiteral("广州"));
        QTest::mouseClick(search.btnSearchAdavanced, Qt::LeftButton);
        // The remark was emptied on show(). With whole word off and either criterion enough,
        // customer 1 matches by the name 公司 and customer 2 by its province and city, so the result
        // is {1, 2}.
        QCOMPARE(idsOf(search.SearchFilter), (QList<int>{1, 2}));
    }

    void contactSearch()
    {
        TfrmRelatedManSearch search;
        search.show();
        QCOMPARE(search.windowTitle(), QStringLiteral("查找联系人"));
        // The customer criterion goes through the customers' names.
        typeText(search.edtCustomer, QStringLiteral("甲公"));
        QTest::mouseClick(search.btnSearchAdavanced, Qt::LeftButton);
        QVERIFY(search.SearchFilter.text().startsWith(QStringLiteral("SELECT ID FROM CorrMan WHERE (")));
        // 甲公 matches only customer 1's name, so only contact 1 is found; 甲丁 belongs to customer 2,
        // which 甲公 does not match.
        QCOMPARE(idsOf(search.SearchFilter), QList<int>{1});

        // The next opening empties the customer, keeps the abbreviation.
        typeText(search.edtAbbreviation, QStringLiteral("z"));
        search.show();
        QCOMPARE(search.edtCustomer->text(), QString());
        QCOMPARE(search.edtAbbreviation->text(), QStringLiteral("z"));
        chooseItem(search.cbxDepartment, QStringLiteral("采购部"));
        search.rbnRelationAny->click();
        QTest::mouseClick(search.btnSearchAdavanced, Qt::LeftButton);
        // The kept abbreviation z matches contact 1's zs. The department matches contacts 2 and 3
        // but not contact 4. With either criterion enough, the result is {1, 2, 3}.
        QCOMPARE(idsOf(search.SearchFilter), (QList<int>{1, 2, 3}));
    }

private:
    // m_folder holds the program folder that openFreshDatabase fills; cleanup releases it after
    // each slot.
    QScopedPointer<TestProgramFolder> m_folder;
};

KELVRAY_TEST_MAIN(TestCustomerPickers)
#include "tst_CustomerPickers.moc"
