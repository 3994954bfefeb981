/*
 * Drives the action-method dialog, the template picker and the action picker through their real
 * widgets against a freshly seeded database. Each test finds child widgets by object name, types
 * and clicks, then checks window titles, listed rows, the Selected* results and stored rows. init
 * seeds the same rows before every test and cleanup tears them down after, so no test depends on
 * another's changes.
 */
#include "ActionLookForList.h"
#include "ActionMethod.h"
#include "ActionTemplateLookForList.h"
#include "Clock.h"
#include "ListView.h"
#include "DbQuery.h"
#include "ListView.h"
#include "Prompt.h"
#include "RecordsTestKit.h"
#include "TestMain.h"
#include "TestProgramFolder.h"
#include "dmeDatabase.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace RecordsTestKit;

// The action-method dialog and the template and action pickers against a real database.
class TestActionPickers : public QObject {
    Q_OBJECT


private slots:
    void init()
    {
        openFreshDatabase(m_folder);
        // A failed check inside openFreshDatabase does not return from init, so the failure is
        // checked here to skip seeding a database that did not open.
        if (QTest::currentTestFailed())
            return;
        // Template 3's doubled quote is SQL escaping for O'Brien. Action 1 is a master (FatherID
        // -1) with children 2 and 3. Action 4 points at customer and contact IDs that no seeded
        // row has.
        QVERIFY(dmeDatabase->ADOConnection1.executeScript(
            "INSERT INTO ActionTemplate(ID, Name, Remark, Path) VALUES(1, '报价函', '给新客户', 'quote.txt'), "
            "(2, '催款函', NULL, 'dun.txt'), (3, 'O''Brien 信', NULL, 'ob.txt');"
            "INSERT INTO Customer(ID, Name) VALUES(1, '甲公司');"
            "INSERT INTO CorrMan(ID, Name, Customer) VALUES(11, '张三', 1);"
            "INSERT INTO Action_1(ID, Subject, DoDate, Customer, CorrMan, Importance, RedoMode, FatherID, Content) VALUES"
            "(1, '周会', '2026-03-02 10:15:00', 1, 11, 2, 2, -1, '主记录'),"
            "(2, '周会', '2026-03-09', 1, 11, 2, 0, 1, ''),"
            "(3, '周会', '2026-03-16', 1, 11, 2, 0, 1, ''),"
            "(4, '送样品', '2026-03-05 14:00:00', 100000000, 100000000, 99, 0, -1, '两箱')"));
    }
    void cleanup()
    {
        // The global database is deleted before the folder is released, so the next init starts
        // from nothing.
        delete dmeDatabase;
        m_folder.reset();
    }

    void newMethod()
    {
        TfrmActionMethod dialog;
        // An ID of -1 loads a blank new method, which gives the 新建 title and disabled template and
        // autoexecute boxes.
        dialog.LoadMethod(-1);
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("新建  活动方式"));
        QVERIFY(!dialog.findChild<QWidget*>("cbxCanUseTemplate")->isEnabled());
        QVERIFY(!dialog.findChild<QWidget*>("cbxCanAutoexecute")->isEnabled());
        auto* ok = dialog.findChild<QPushButton*>("bbnOk");
        // A name of only spaces is refused with a prompt, and the dialog stays open.
        typeText(dialog.findChild<QLineEdit*>("edtMethodName"), QStringLiteral("   "));
        QTest::mouseClick(ok, Qt::LeftButton);
        QCOMPARE(Prompt::shownTexts(),
                 QStringList{QStringLiteral("活动方式名称不允许为空，请输入正确的活动方法名称在单击“确定”按钮...")});
        QVERIFY(dialog.isVisible());

        typeText(dialog.findChild<QLineEdit*>("edtMethodName"), QStringLiteral(" 上门拜访 "));
        QTest::mouseClick(ok, Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // The name is stored trimmed.
        QCOMPARE(dialog.MethodName(), QStringLiteral("上门拜访"));
        QCOMPARE(dialog.MethodId, 7);
        // scalar joins the columns with '|', so "上门拜访||False|False" is the name, an empty remark
        // and two false flags.
        QCOMPARE(scalar("SELECT Name, Remark, CanUseTemplate, CanAutoexecute FROM ActionMethod WHERE ID=7"),
                 QStringLiteral("上门拜访||False|False"));

        // Reloading -1 drops the saved ID and clears the name field.
        dialog.LoadMethod(-1);
        QCOMPARE(dialog.MethodId, -1);
        QCOMPARE(dialog.findChild<QLineEdit*>("edtMethodName")->text(), QString());
    }

    void templatePicker()
    {
        TfrmActionTemplateLookForList picker;
        picker.show();
        QCOMPARE(picker.windowTitle(), QStringLiteral("模板查找列表"));
        auto* list = picker.findChild<TListView*>("lvwAll");
        findInPicker(&picker, QString());
        // An empty search lists every template, and rowTexts joins each row's columns with '|'.
        // Template 2's NULL remark therefore shows as an empty middle field.
        QCOMPARE(rowTexts(list), (QStringList{"报价函|给新客户|quote.txt", "催款函||dun.txt", "O'Brien 信||ob.txt"}));
        // Text with a quote is matched as typed.
        findInPicker(&picker, QStringLiteral("o'b"));
        QCOMPARE(rowTexts(list), QStringList{"O'Brien 信||ob.txt"});
        // "函" matches 报价函 and 催款函 but not O'Brien 信.
        findInPicker(&picker, QStringLiteral("函"));
        QCOMPARE(list->itemCount(), 2);

        // OK closes even without a pick: no template.
        auto* ok = picker.findChild<QToolButton*>("tbnOk");
        QVERIFY(ok->isEnabled());
        QTest::mouseClick(ok, Qt::LeftButton);
        QCOMPARE(picker.result(), int(QDialog::Accepted));
        // -1 is the no-pick value.
        QCOMPARE(picker.SelectedId, -1);

        // Each opening starts without a pick and with an empty list.
        picker.show();
        QCOMPARE(list->itemCount(), 0);
        findInPicker(&picker, QStringLiteral("催款"));
        clickRow(list, 0);
        QCOMPARE(picker.SelectedId, 2);
        QCOMPARE(picker.SelectedName, QStringLiteral("催款函"));
        // ToolButton1 acts as cancel: the dialog is rejected and any pick is cleared.
        QTest::mouseClick(picker.findChild<QToolButton*>("ToolButton1"), Qt::LeftButton);
        QCOMPARE(picker.result(), int(QDialog::Rejected));
        QCOMPARE(picker.SelectedId, -1);
        picker.show();
        QCOMPARE(picker.SelectedId, -1);
    }

    void actionPicker()
    {
        TfrmActionLookForList picker;
        picker.show();
        QCOMPARE(picker.windowTitle(), QStringLiteral("活动查找列表"));
        auto* list = picker.findChild<TListView*>("lvwAction");
        auto* ok = picker.findChild<QToolButton*>("tbnOk");
        // In this picker, OK starts disabled until a row is picked.
        QVERIFY(!ok->isEnabled());
        findInPicker(&picker, QString());
        // Never the master; records that link nothing are listed too.
        QCOMPARE(rowTexts(list), (QStringList{"周会|2026-03-09|张三|甲公司|高|", "周会|2026-03-16|张三|甲公司|高|",
                                              "送样品|2026-03-05||||两箱"}));

        // OK does nothing without a pick; a double-click picks and closes.
        QTest::mouseClick(ok, Qt::LeftButton);
        QVERIFY(picker.isVisible());
        clickRow(list, 2); // a double-click begins with a click
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rowCentre(list, 2));
        QVERIFY(!picker.isVisible());
        QCOMPARE(picker.result(), int(QDialog::Accepted));
        QCOMPARE(picker.SelectedId, 4);
        QCOMPARE(picker.SelectedName, QStringLiteral("送样品"));
        // A single pick fills SelectedId only.
        QVERIFY(picker.SelectedIds.isEmpty());

        // Multi-select: three picked, one ctrl-clicked away disables OK until another click.
        picker.SetMultiSelect(true);
        QVERIFY(picker.AllowMultiSelect);
        picker.show();
        QCOMPARE(list->itemCount(), 3); // the last search stays
        clickRow(list, 2);
        clickRow(list, 0, Qt::ControlModifier);
        clickRow(list, 1, Qt::ControlModifier);
        // Trace: row 2, then ctrl rows 0 and 1, give {0,1,2}. The second ctrl-click on row 1
        // leaves {0,2}, which disables OK and resets SelectedId.
        clickRow(list, 1, Qt::ControlModifier);
        QVERIFY(!ok->isEnabled());
        QCOMPARE(picker.SelectedId, -1);
        clickRow(list, 1, Qt::ControlModifier);
        QVERIFY(ok->isEnabled());
        QTest::mouseClick(ok, Qt::LeftButton);
        // Rows 0, 1 and 2 hold IDs 2, 3 and 4.
        QCOMPARE(picker.SelectedIds, (QStringList{"2", "3", "4"})); // list order, not click order

        picker.show();
        QTest::mouseClick(picker.findChild<QToolButton*>("ToolButton1"), Qt::LeftButton);
        QCOMPARE(picker.result(), int(QDialog::Rejected));
        // Cancelling after a multi-select also clears SelectedId.
        QCOMPARE(picker.SelectedId, -1);

        // The search text restricts by subject; a typed "%" acts as a wildcard.
        picker.show();
        findInPicker(&picker, QStringLiteral("样"));
        QCOMPARE(list->itemCount(), 1);
        findInPicker(&picker, QStringLiteral("周%"));
        // "周%" matches only the two child 周会 rows because the master is never listed.
        QCOMPARE(list->itemCount(), 2);
    }

private:
    // Created by openFreshDatabase in init and reset in cleanup.
    QScopedPointer<TestProgramFolder> m_folder;
};

KELVRAY_TEST_MAIN(TestActionPickers)
#include "tst_ActionPickers.moc"
