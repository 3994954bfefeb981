/*
 * Drives the customer editor's related-record pages through their tool buttons, list clicks and
 * modal dialogs. Each test then reads back what was written, from the database and from the lists.
 * Each test gets a fresh program folder, a fixed clock and a new database seeded in init. Cleanup
 * frees shared dialogs and top-level windows before deleting the database. The helpers find lists,
 * buttons and pages by object name inside the open editor, so the names used here must match the
 * editor's. Modal dialogs are answered by a zero-delay timer set up before the click that opens
 * them, and yes/no prompts by answers queued in Prompt beforehand.
 */
#include "Clock.h"
#include "CustomerProperty.h"
#include "RelationDef.h"
#include "AttachmentProperty.h"
#include "Prompt.h"
#include "RecordsTestKit.h"
#include "RecordsWindows.h"
#include "Relations.h"
#include "SharedDialogs.h"
#include "SettingsStore.h"
#include "SubListPage.h"
#include "Attachments.h"
#include "TestMain.h"
#include "TestProgramFolder.h"
#include "WindowInterfaces.h"
#include "WindowRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <functional>

using namespace RecordsTestKit;

// The customer editor's sub-list pages driven through their real buttons; what they write is read
// back from the database.
class TestCustomerSubLists : public QObject {
    Q_OBJECT

    std::unique_ptr<TestProgramFolder> m_folder;
    // Set by openEditor. The window deletes itself on close, so this pointer is never deleted
    // here; cleanup only clears it after deleteTopLevelWindows.
    TfrmCustomerProperty* m_editor = nullptr;

    // Builds a new editor on each call and loads the record before showing it. An id of -1 loads a
    // customer not yet saved, which the adding tests rely on.
    void openEditor(int id)
    {
        m_editor = new TfrmCustomerProperty;
        // With WA_DeleteOnClose, deleteTopLevelWindows in cleanup disposes of the editor without a
        // separate delete.
        m_editor->setAttribute(Qt::WA_DeleteOnClose);
        m_editor->LoadCustomer(id);
        m_editor->resize(1000, 650);
        m_editor->show();
    }
    // findChild searches every descendant, so each list or button name must be unique within the
    // editor; an unknown name gives null.
    TListView* list(const char* name) { return m_editor->findChild<TListView*>(QLatin1String(name)); }
    QToolButton* button(const char* name) { return m_editor->findChild<QToolButton*>(QLatin1String(name)); }
    void showPage(const char* page)
    {
        // Some buttons act only on the page shown, and several tests check that the editor stays
        // on this page after a reload.
        m_editor->pclRelated->setCurrentWidget(m_editor->pclRelated->findChild<QWidget*>(QLatin1String(page)));
    }
    void selectId(TListView* lvw, int id, Qt::KeyboardModifiers modifiers = {})
    {
        // When the id isn't listed, the test fails with the id as its message. QVERIFY2 returns
        // only from this helper, so the caller carries on after the failure.
        const int row = IndexOfItemId(id, lvw);
        QVERIFY2(row >= 0, qPrintable(QString::number(id)));
        // Passing ControlModifier adds the row to the existing selection, as the multi-row delete
        // tests do.
        clickRow(lvw, row, modifiers);
    }
    // Sorts the ids ascending so comparisons ignore the list's display order. For example,
    // customer 1's plan gives {10, 12, 13, 14} however the list is sorted.
    static QList<int> ids(const TListView* lvw)
    {
        QList<int> keys;
        for (int row = 0; row < lvw->itemCount(); ++row)
            keys << lvw->itemId(row);
        std::sort(keys.begin(), keys.end());
        return keys;
    }
    // Answers the next modal dialog: prepare it, then press the named button.
    void answerDialog(const std::function<void(QDialog*)>& prepare, const char* pushButton)
    {
        // A zero timer fires once the event loop runs, which happens inside the modal exec started
        // by the click that follows. This call must therefore come before that click.
        QTimer::singleShot(0, this, [prepare, pushButton] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            if (prepare)
                prepare(dialog);
            // Pressing the named button closes the dialog, which lets the click that opened it
            // return.
            QTest::mouseClick(dialog->findChild<QPushButton*>(QLatin1String(pushButton)), Qt::LeftButton);
        });
    }

private slots:
    // Registers the record windows once for the whole run; cleanup registers them again after a
    // test has replaced one.
    void initTestCase() { RegisterRecordsWindows(); }

    void init()
    {
        // Stub editors append their calls to stubLog, so it is cleared to keep each test's
        // expected log to its own calls.
        stubLog.clear();
        m_folder.reset(new TestProgramFolder);
        QVERIFY(m_folder->isValid());
        // The fixed clock keeps today's date the same on every run, and the split between plan and
        // history depends on it.
        Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime(15, 0)));
        // The windows read the global dmeDatabase, so it must exist and open without error before
        // any editor is built.
        dmeDatabase = new TdmeDatabase;
        dmeDatabase->DataModuleCreate();
        // Rows of customers 2 and 3 (action 16, contact 22, attachment 51) are seeded so each page
        // can show that it filters by customer. The two relations point opposite ways, so both
        // directions get listed.
        QVERIFY2(dmeDatabase->openError().isEmpty(), qPrintable(dmeDatabase->openError()));
        // 甲公司 has one single action, a recurring one (master 11 with occurrences 12-14), one
        // finished action; a contact whose rank row is gone; a contract never paid (Payed empty).
        QVERIFY(dmeDatabase->ADOConnection1.executeScript(
            "INSERT INTO Customer(ID, Name, Type, Trade, Area, Status, Province, City) VALUES"
            "(1, '甲公司', 1, 1, 1, '有效', 1, 1), (2, '乙公司', 1, 1, 1, '有效', 1, 1), (3, '丙公司', 1, 1, 1, '有效', 1, 1);"
            "INSERT INTO Action_1(ID, Subject, Content, DoDate, DoTime, WarningSpace, Importance, Customer, CorrMan, "
            "Finished, FinishedResult, FatherID, RedoMode) VALUES"
            "(10, '拜访', '带样品', '2026-03-12', '1899-12-30 09:00:00', 0, 2, 1, 20, 0, NULL, 0, 0),"
            "(11, '周报', NULL, '2026-03-11', '1899-12-30 09:00:00', 0, 3, 1, 0, 0, NULL, -1, 2),"
            "(12, '周报', NULL, '2026-03-11', '1899-12-30 09:00:00', 0, 3, 1, 0, 0, NULL, 11, 0),"
            "(13, '周报', NULL, '2026-03-18', '1899-12-30 09:00:00', 0, 3, 1, 0, 0, NULL, 11, 0),"
            "(14, '周报', NULL, '2026-03-25', '1899-12-30 09:00:00', 0, 99, 1, 0, 0, NULL, 11, 0),"
            "(15, '签约', NULL, '2026-03-01', '1899-12-30 09:00:00', 0, 2, 1, 20, 1, '已签', 0, 0),"
            "(16, '别家', NULL, '2026-03-12', '1899-12-30 09:00:00', 0, 2, 2, 0, 0, NULL, 0, 0);"
            "INSERT INTO CorrMan(ID, Name, Customer, Department, Rank, Telephone, Birthday) VALUES"
            "(20, '张三', 1, 2, 99, '020-1', '1980-05-06'), (21, '李四', 1, 3, 4, NULL, NULL), (22, '王五', 2, 2, 4, NULL, NULL);"
            "INSERT INTO Project(ID, Subject, Process, Probability, Premoney, Customer, StartTime) VALUES"
            "(30, '一期', 2, 3, 1000, 1, '2026-02-01'), (31, '二期', 1, 2, 0, 1, '2026-03-01'), (32, '三期', 1, 2, 0, 1, '2026-03-02');"
            "INSERT INTO Contract(ID, Code, Subject, TotalMoney, Payed, SignDate, Customer) VALUES"
            "(40, 'HT-1', '主合同', 2000, NULL, '2026-03-05', 1), (41, 'HT-2', '补充', 800, 300, '2026-03-06', 1);"
            "INSERT INTO CustomerRelation(ID1, ID2, Relation, Remark) VALUES(1, 2, 2, '控股 '), (3, 1, 4, '渠道 ');"
            "INSERT INTO Attachment(ID, Subject, Type, Size_1, Related, RelatedID, Path, UpdatedTime) VALUES"
            "(50, '报价单', 2, 2048, 1, 1, '/nowhere/a.doc', '2026-03-02 10:00:00'),"
            "(51, '别家的', 2, 10, 1, 2, '/nowhere/b.doc', '2026-03-02 10:00:00');"));
    }

    // Windows and shared dialogs are freed while the database still exists; the database, the
    // clock and the folder follow in turn.
    void cleanup()
    {
        SharedDialogs::FreeAll();
        // Some tests replace TfrmProjectProperty with a stub. Unregistering it and registering
        // again puts the real form back for the next test.
        WindowRegistry::unregisterForm(QStringLiteral("TfrmProjectProperty"));
        RegisterRecordsWindows();
        deleteTopLevelWindows();
        // The editor was deleted along with the top-level windows, so only the pointer is cleared
        // here.
        m_editor = nullptr;
        delete dmeDatabase;
        dmeDatabase = nullptr;
        Clock::reset();
        m_folder.reset();
    }

    void showsTheCustomersRows()
    {
        openEditor(1);
        // The editor opens on its first page.
        QCOMPARE(m_editor->pclRelated->currentIndex(), 0);
        // Occurrences show, their master never; the finished action only in the history.
        QCOMPARE(ids(list("lvwActionPlan")), (QList<int>{10, 12, 13, 14}));
        QCOMPARE(ids(list("lvwActionHistory")), (QList<int>{15}));
        TListView* plan = list("lvwActionPlan");
        const int visit = IndexOfItemId(10, plan);
        // Row 10's cells, in order, are the date, subject, customer name, contact name, importance
        // text and content. Contact 20 is shown by name, 张三.
        QCOMPARE(plan->item(visit).texts,
                 (QStringList{"2026-03-12", "拜访", "甲公司", "张三", "高", "带样品"}));
        // An importance row that is gone leaves its cell empty; the row stays.
        QCOMPARE(plan->itemText(IndexOfItemId(14, plan), 4), QString());
        // The last history column carries FinishedResult.
        QCOMPARE(list("lvwActionHistory")->item(0).texts.last(), QStringLiteral("已签"));

        TListView* contacts = list("lvwCorrMan");
        QCOMPARE(ids(contacts), (QList<int>{20, 21}));
        // Department 2 shows as 销售部. Rank 99 has no row, so its cell is empty while the other
        // columns still fill.
        QCOMPARE(contacts->item(IndexOfItemId(20, contacts)).texts,
                 (QStringList{"张三", "销售部", "", "020-1", "", "", "1980-05-06", ""}));
        QCOMPARE(ids(list("lvwProject")), (QList<int>{30, 31, 32}));
        // Column 1 shows Process 2 as text.
        QCOMPARE(list("lvwProject")->itemText(IndexOfItemId(30, list("lvwProject")), 1), QStringLiteral("进行中"));

        // A contract never paid shows 0 received and its whole total due.
        TListView* contracts = list("lvwContract");
        const int first = IndexOfItemId(40, contracts);
        // Column 3 is the amount received and column 4 the amount due. A NULL Payed counts as 0,
        // so the amount due equals the 2000 total.
        QCOMPARE(contracts->itemText(first, 3), FormatCellValue("0", dtMoney));
        QCOMPARE(contracts->itemText(first, 4), FormatCellValue("2000", dtMoney));
        // Contract 41 is 800 total minus 300 paid, which gives 500 due.
        QCOMPARE(contracts->itemText(IndexOfItemId(41, contracts), 4), FormatCellValue("500", dtMoney));

        // The pair 1->2 lists 乙公司 and the pair 3->1 lists 丙公司. The other side of the pair is shown
        // whichever column this customer is stored in.
        QCOMPARE(columnTexts(list("lvwRelation")), (QStringList{"乙公司", "丙公司"}));
        QCOMPARE(ids(list("lvwAttachment")), (QList<int>{50}));

        // A new customer shows empty pages.
        QVERIFY(m_editor->LoadCustomer(-1));
        for (const char* name : {"lvwActionPlan", "lvwCorrMan", "lvwContract", "lvwRelation", "lvwAttachment"})
            QCOMPARE(list(name)->itemCount(), 0);
    }

    // Under another program's long write, keys in the action plans answer at once; 设为完成's
    // mark follows the row selected as its state picture shows it.
    void keysUnderAnotherProgramsLock()
    {
        openEditor(1);
        // Key timing needs the window exposed so that key events reach the list.
        QVERIFY(QTest::qWaitForWindowExposed(m_editor));
        TListView* plan = list("lvwActionPlan");
        // Starting on row 0, each Key_Down must move exactly one row, which is checked against the
        // loop counter.
        clickRow(plan, 0);
        RecordsTestKit::Unreadable lock(false);
        // isSet confirms the other connection's hold took effect before any key is sent;
        // lock.end() must then release it for the test to pass.
        QVERIFY(lock.isSet());
        qint64 longest = 0;
        for (int row = 1; row < plan->itemCount(); ++row) {
            // timedKey returns how long one key press took; only the largest is kept, and it must
            // stay under 500 ms.
            longest = std::max(longest, RecordsTestKit::timedKey(plan, Qt::Key_Down));
            QCOMPARE(plan->selectedRow(), row);
            QVERIFY(button("tbnFinishActionPlan")->isEnabled());
            // Every row in the plan is unfinished, so the finish button stays enabled and
            // unchecked on each of them.
            QVERIFY(!button("tbnFinishActionPlan")->isChecked());
        }
        QVERIFY2(longest < 500, qPrintable(QStringLiteral("a key took %1 ms").arg(longest)));
        QVERIFY(lock.end());
    }

    void buttonsFollowSelectionAndRegistration()
    {
        openEditor(1);
        QVERIFY(button("tbnNewActionPlan")->isEnabled());
        // With no row selected, edit and delete are off while new is on.
        QVERIFY(!button("tbnEditActionPlan")->isEnabled());
        QVERIFY(!button("tbnDeleteActionPlan")->isEnabled());
        selectId(list("lvwActionPlan"), 10);
        QVERIFY(button("tbnEditActionPlan")->isEnabled());
        QVERIFY(button("tbnFinishActionPlan")->isEnabled());
        QVERIFY(!button("tbnFinishActionPlan")->isChecked());
        // With a second row added to the selection, edit turns off while delete stays on.
        selectId(list("lvwActionPlan"), 12, Qt::ControlModifier);
        QVERIFY(!button("tbnEditActionPlan")->isEnabled());
        QVERIFY(button("tbnDeleteActionPlan")->isEnabled());

        // Editors nobody has registered leave their commands off; the lists still show.
        const bool contactEditor = WindowRegistry::isRegistered(QStringLiteral("TfrmRelatedManProperty"));
        // The check compares against the registry instead of a fixed value, so it holds whether or
        // not the contact editor is registered in this run.
        QCOMPARE(button("tbnNewCorrMan")->isEnabled(), contactEditor);
        QVERIFY(button("tbnNewProject")->isEnabled());
        QVERIFY(button("tbnNewContract")->isEnabled());
        QVERIFY(button("tbnNewRelationWithFather")->isEnabled());
        QVERIFY(button("tbnNewAttachment")->isEnabled());
        showPage("tshProject");
        selectId(list("lvwProject"), 30);
        QVERIFY(button("tbnDeleteProject")->isEnabled());
        QVERIFY(button("tbnEditProject")->isEnabled());

        // A customer marked invalid is read-only, its pages included.
        QTest::mouseClick(m_editor->cbxValid, Qt::LeftButton, {}, QPoint(5, m_editor->cbxValid->height() / 2));
        // The click lands 5 px into the box at half its height, on the check mark. A checked box
        // marks the customer invalid, and the lists and buttons then turn off.
        QVERIFY(m_editor->cbxValid->isChecked());
        QVERIFY(!list("lvwProject")->isEnabled());
        QVERIFY(!button("tbnNewActionPlan")->isEnabled());
        QVERIFY(!button("tbnDeleteProject")->isEnabled());
    }

    void finishingAnAction_data()
    {
        QTest::addColumn<bool>("ok");
        // stored holds Finished and FinishedResult joined by '|', as scalar returns them; after a
        // cancel, the result reads back as one space.
        QTest::addColumn<QString>("stored");
        QTest::newRow("ok moves it to the history") << true << QStringLiteral("True|谈妥了");
        QTest::newRow("cancel keeps it planned") << false << QStringLiteral("False| ");
    }
    void finishingAnAction()
    {
        QFETCH(bool, ok);
        QFETCH(QString, stored);
        openEditor(1);
        selectId(list("lvwActionPlan"), 10);
        answerDialog([](QDialog* d) { d->findChild<QPlainTextEdit*>("Memo1")->setPlainText(QStringLiteral("谈妥了")); },
                     ok ? "bbnOk" : "bbnCancel");
        // The answer is set up above, so the finish dialog is filled and closed from inside this
        // click.
        QTest::mouseClick(button("tbnFinishActionPlan"), Qt::LeftButton);
        QCOMPARE(scalar("SELECT Finished, FinishedResult FROM Action_1 WHERE ID=10"), stored);
        // On OK the row moves from the plan to the history; on cancel it stays in the plan.
        QCOMPARE(IndexOfItemId(10, list("lvwActionPlan")) >= 0, !ok);
        QCOMPARE(IndexOfItemId(10, list("lvwActionHistory")) >= 0, ok);
        if (ok)
            QCOMPARE(list("lvwActionHistory")->itemText(IndexOfItemId(10, list("lvwActionHistory")), 5), QStringLiteral("谈妥了"));
    }

    // 设为完成 acts only on the state the plan shows and the database still holds: an action
    // finished by another program, read or not, is neither finished again nor re-opened, and a
    // refused write is told; the editor then shows the action where it is stored.
    void finishMeetsAnotherProgram_data() { addFinishMeetsAnotherProgramRows(true, true); }
    void finishMeetsAnotherProgram()
    {
        // Prepares action 10 as the current data row asks, so it must run before openEditor lists
        // it.
        listWithoutStateWhereAsked(10);
        openEditor(1);
        QVERIFY(QTest::qWaitForWindowExposed(m_editor));
        selectId(list("lvwActionPlan"), 10);
        checkListedState(list("lvwActionPlan"), 10);
        QVERIFY(!button("tbnFinishActionPlan")->isChecked());
        // The shared check takes the action id and a lambda that presses 设为完成, so it can drive the
        // same case from any window.
        checkFinishMeetsAnotherProgram(this, 10, [this] { QTest::mouseClick(button("tbnFinishActionPlan"), Qt::LeftButton); });
        // A failure inside the shared check doesn't return from this function, so the test stops
        // here explicitly.
        if (QTest::currentTestFailed())
            return;
        // finishListedAfterwards tells whether the action should end up in the history; the plan
        // and history lists must agree with it.
        const bool finished = finishListedAfterwards();
        QCOMPARE(IndexOfItemId(10, list("lvwActionPlan")) >= 0, !finished);
        QCOMPARE(IndexOfItemId(10, list("lvwActionHistory")) >= 0, finished);
        QCOMPARE(button("tbnFinishActionPlan")->isChecked(), false);
    }

    void payments_data()
    {
        QTest::addColumn<int>("contract");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("payed");
        QTest::addColumn<bool>("refused");
        // Contract 40 has a NULL Payed, so paying 500 stores 500.
        QTest::newRow("500 on an unpaid contract") << 40 << "500" << true << "500" << false;
        // Contract 41 already has 300 paid, so paying 500 more stores 800.
        QTest::newRow("500 on a paid part") << 41 << "500" << true << "800" << false;
        // Letters are not taken by the amount field; two points are, and then refused.
        QTest::newRow("not a number") << 41 << "1..2" << true << "300" << true;
        // A zero payment leaves Payed NULL, which reads back as an empty string.
        QTest::newRow("zero") << 40 << "0" << true << "" << false;
        // Cancelling keeps the 300 even though text was typed.
        QTest::newRow("cancel after typing") << 41 << "500" << false << "300" << false;
    }
    void payments()
    {
        QFETCH(int, contract);
        QFETCH(QString, typed);
        QFETCH(bool, ok);
        QFETCH(QString, payed);
        QFETCH(bool, refused);
        openEditor(1);
        showPage("tshContract");
        selectId(list("lvwContract"), contract);
        QVERIFY(button("tbnNewGathering")->isEnabled());
        // The dialog opens showing 0.00 under this title. selectAll makes the typed text replace
        // that value instead of being appended to it.
        answerDialog([typed](QDialog* d) {
            auto* money = d->findChild<QLineEdit*>("edtMoney");
            QCOMPARE(money->text(), QStringLiteral("0.00"));
            QCOMPARE(d->windowTitle(), QStringLiteral("新增付款"));
            money->selectAll();
            typeText(money, typed);
        }, ok ? "BitBtn1" : "BitBtn2");
        QTest::mouseClick(button("tbnNewGathering"), Qt::LeftButton);
        // Payed is read back as text and compared with the row's expected string.
        QCOMPARE(scalar(QStringLiteral("SELECT Payed FROM Contract WHERE ID=%1").arg(contract)), payed);
        // The refusal message names the typed amount, so the joined texts of all shown prompts
        // must contain it exactly when refused is set.
        QCOMPARE(Prompt::shownTexts().join(QString()).contains(QStringLiteral("“1..2”不是有效的金额")), refused);
        // The page shows the figures stored, on the page the user was on.
        QCOMPARE(m_editor->pclRelated->currentWidget()->objectName(), QStringLiteral("tshContract"));
        TListView* contracts = list("lvwContract");
        // Column 3 must show the stored amount, formatted the way FormatCellValue formats any
        // money cell.
        QCOMPARE(contracts->itemText(IndexOfItemId(contract, contracts), 3), FormatCellValue(payed, dtMoney));
    }

    void addingSavesTheCustomerFirst()
    {
        WindowRegistry::registerForm(QStringLiteral("TfrmProjectProperty"), WindowRegistry::Kind::Child,
                                     [](QWidget* p) { return new StubChildEditor(p); }); // deleted by cleanup
        // A customer never saved has nothing to add to; nothing opens and nothing is said.
        openEditor(-1);
        showPage("tshProject");
        QTest::mouseClick(button("tbnNewProject"), Qt::LeftButton);
        // For an unsaved customer with no name, the click neither opens the stub nor shows a
        // prompt.
        QVERIFY(stubLog.isEmpty());
        QVERIFY(Prompt::shownTexts().isEmpty());

        // A name typed but not saved: the customer is saved silently, then the editor opens for it.
        typeText(m_editor->edtName, QStringLiteral("新客户"));
        // With a name typed, the click saves the customer first. Ids 1 to 3 are taken, so the new
        // customer gets 4.
        QTest::mouseClick(button("tbnNewProject"), Qt::LeftButton);
        const QString key = scalar("SELECT ID FROM Customer WHERE Name='新客户'");
        QCOMPARE(key, QStringLiteral("4"));
        // The stub is loaded as a new record and then preset with the id just saved, in that
        // order.
        QCOMPARE(stubLog, (QStringList{"LoadProject(-1)", "PresetCustomer(4)"}));
        QVERIFY(!m_editor->isModified());

        // Its saves reload this editor, on the page shown.
        auto* stub = qobject_cast<StubChildEditor*>(WindowRegistry::findOpen(QStringLiteral("RecordsTestKit::StubChildEditor")));
        QVERIFY(stub);
        // onSaved is the callback set on the stub; its save() must reload this editor's project
        // list.
        QVERIFY(stub->onSaved);
        // Project 33 is inserted directly so the reload has a row of customer 4 to find.
        QVERIFY(dmeDatabase->ADOConnection1.executeScript("INSERT INTO Project(ID, Subject, Process, Probability, Customer) "
                                                          "VALUES(33, '新项目', 1, 1, 4);"));
        stub->save();
        QCOMPARE(ids(list("lvwProject")), QList<int>{33});
        QCOMPARE(m_editor->pclRelated->currentWidget()->objectName(), QStringLiteral("tshProject"));

        // 编辑 and a double-click open the selected project.
        stubLog.clear();
        selectId(list("lvwProject"), 33);
        QTest::mouseClick(button("tbnEditProject"), Qt::LeftButton);
        doubleClickRow(list("lvwProject"), 0);
        // Both the edit button and the double-click load project 33 into the stub.
        QCOMPARE(stubLog, (QStringList{"LoadProject(33)", "LoadProject(33)"}));
    }

    void aFailedSilentSaveAddsNothing()
    {
        WindowRegistry::registerForm(QStringLiteral("TfrmProjectProperty"), WindowRegistry::Kind::Child,
                                     [](QWidget* p) { return new StubChildEditor(p); });
        openEditor(-1);
        typeText(m_editor->edtName, QStringLiteral("乙公司")); // a name already taken
        showPage("tshProject");
        QTest::mouseClick(button("tbnNewProject"), Qt::LeftButton);
        // The silent save fails on the duplicate name and shows this message, and the stub is
        // never opened.
        QCOMPARE(Prompt::shownTexts().last(), QStringLiteral("保存客户 “ 乙公司 ” 的数据时发生错误，请重试......"));
        QVERIFY(stubLog.isEmpty());
        // The count is still the three seeded customers.
        QCOMPARE(column("SELECT COUNT(*) FROM Customer"), QStringList{"3"});
    }

    void newActionPlanReloadsWhileTheEditorSaves()
    {
        WindowRegistry::registerForm(QStringLiteral("TfrmActionProperty"), WindowRegistry::Kind::Dialog,
                                     [](QWidget* p) {
                                         // The stub calls this with its presets and inserts action
                                         // 60 for the preset customer, standing in for a user
                                         // saving a new action.
                                         return new StubActionEditor(p, &stubLog, [](const ActionPresets& preset) {
                                             if (preset.customer >= 0)
                                                 exec(QStringLiteral("INSERT INTO Action_1(ID, Subject, DoDate, DoTime, WarningSpace, Importance, "
                                                                     "Customer, Finished, RedoMode) VALUES(60, '新活动', '2026-03-20', "
                                                                     "'1899-12-30 09:00:00', 0, 2, %1, 0, 0);")
                                                          .arg(preset.customer));
                                         });
                                     });
        // Frees any shared dialog kept from earlier, so the next one is built by the stub factory
        // just registered.
        SharedDialogs::FreeAll();
        openEditor(1);
        QTest::mouseClick(button("tbnNewActionPlan"), Qt::LeftButton);
        QCOMPARE(stubLog, (QStringList{"LoadAction(-1)", "PresetCustomer(1)"}));
        // Action 60 appears because the plan list is reloaded once the dialog returns.
        QCOMPARE(ids(list("lvwActionPlan")), (QList<int>{10, 12, 13, 14, 60}));

        // A double-click in the history opens the action.
        stubLog.clear();
        showPage("tshActionHistory");
        doubleClickRow(list("lvwActionHistory"), 0);
        // History row 0 is action 15, the only finished action.
        QCOMPARE(stubLog, QStringList{"LoadAction(15)"});
    }

    void relationAndAttachmentDialogs()
    {
        openEditor(1);
        showPage("tshRelation");
        // 编辑 presets the relation dialog with the stored pair, whichever way it points.
        clickRow(list("lvwRelation"), 1); // 丙公司 -> 甲公司
        // The seeded remark '渠道 ' ends in a space, and the dialog receives it trimmed. Button6
        // closes the dialog.
        answerDialog([](QDialog* d) {
            QCOMPARE(qobject_cast<TfrmRelationDef*>(d)->Object1Id, 3);
            QCOMPARE(qobject_cast<TfrmRelationDef*>(d)->Object2Ids, QStringList{"1"});
            QCOMPARE(qobject_cast<TfrmRelationDef*>(d)->RelationId, 4);
            QCOMPARE(qobject_cast<TfrmRelationDef*>(d)->RemarkText, QStringLiteral("渠道"));
        }, "Button6");
        QTest::mouseClick(button("tbnEditRelation"), Qt::LeftButton);
        QWidget* relation = SharedDialogs::Get(QStringLiteral("TfrmRelationDef"));
        // Once closed, the shared relation dialog is left with its ids back at -1.
        QCOMPARE(qobject_cast<TfrmRelationDef*>(relation)->Object1Id, -1);
        QCOMPARE(qobject_cast<TfrmRelationDef*>(relation)->RelationId, -1);

        // A double-click opens the attachment's file with the desktop's program.
        QVERIFY(SettingsStore::setValue(QStringLiteral("Programs/Opener"), installOpenerRecorder(m_folder->path())));
        // The file is created empty, and row 50's Path is pointed at it before the page is shown.
        const QString file = AttachmentFolder() + QStringLiteral("/20260302100000.doc");
        QVERIFY(QDir().mkpath(AttachmentFolder()));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        DbQuery q(&dmeDatabase->ADOConnection1);
        q.setSql(QStringLiteral("UPDATE Attachment SET Path=:path WHERE ID=50"));
        // The path is bound as plain text, so it is stored unchanged.
        q.bindPlainText(QStringLiteral("path"), file);
        QVERIFY(q.exec());
        showPage("tshAttachment");
        // 编辑 names this customer as the owner of the attachment it opens.
        clickRow(list("lvwAttachment"), 0);
        answerDialog([](QDialog* d) {
            QCOMPARE(qobject_cast<TfrmAttachmentProperty*>(d)->Related, 1);
            QCOMPARE(qobject_cast<TfrmAttachmentProperty*>(d)->RelatedId, 1);
            QCOMPARE(qobject_cast<TfrmAttachmentProperty*>(d)->AttachmentId, 50);
        }, "bbnCancel");
        QTest::mouseClick(button("tbnEditAttachment"), Qt::LeftButton);
        doubleClickRow(list("lvwAttachment"), 0);
        // QTRY_COMPARE polls, because the opener's record may be written after the double-click
        // returns.
        QTRY_COMPARE(openedTargets(m_folder->path()), QStringList{"[" + file + "]"});
    }

    void deletingRows()
    {
        openEditor(1);
        showPage("tshProject");
        TListView* projects = list("lvwProject");
        selectId(projects, 30);
        selectId(projects, 32, Qt::ControlModifier);
        // The answer is queued before the click. Answering No must leave all three projects in
        // place.
        Prompt::queueAnswer(Prompt::Answer::No);
        QTest::mouseClick(button("tbnDeleteProject"), Qt::LeftButton);
        QCOMPARE(column("SELECT ID FROM Project ORDER BY ID"), (QStringList{"30", "31", "32"}));
        // The message counts the 2 selected projects.
        QCOMPARE(Prompt::shownTexts().last(),
                 QStringLiteral("正在删除当前选中的2条项目信息，如果删除这些数据，它们将永久丢失而无法恢复。\r\n\r\n"
                                "确实要删除这些选中的项目数据吗？"));
        Prompt::queueAnswer(Prompt::Answer::Yes);
        QTest::mouseClick(button("tbnDeleteProject"), Qt::LeftButton);
        QCOMPARE(column("SELECT ID FROM Project ORDER BY ID"), (QStringList{"31"}));
        QCOMPARE(ids(projects), (QList<int>{31}));

        // The contact whose rank row is gone can still be deleted.
        showPage("tshCorrMan");
        selectId(list("lvwCorrMan"), 20);
        Prompt::queueAnswer(Prompt::Answer::Yes);
        QTest::mouseClick(button("tbnDeleteCorrMan"), Qt::LeftButton);
        // Contact 20's missing rank row doesn't block its delete, and contact 22, which belongs to
        // customer 2, stays.
        QCOMPARE(column("SELECT ID FROM CorrMan ORDER BY ID"), (QStringList{"21", "22"}));

        // Relations go in both directions of the pair.
        QVERIFY(dmeDatabase->ADOConnection1.executeScript("INSERT INTO CustomerRelation(ID1, ID2, Relation) VALUES(2, 1, 3);"));
        // RefreshData reloads the pages so the new 2->1 row shows. 乙公司 is now listed twice, once
        // for 1->2 and once for 2->1.
        m_editor->RefreshData();
        showPage("tshRelation");
        TListView* relations = list("lvwRelation");
        QCOMPARE(relations->itemCount(), 3);
        clickRow(relations, 0); // 乙公司 (1 -> 2)
        Prompt::queueAnswer(Prompt::Answer::Yes);
        QTest::mouseClick(button("tbnDeleteRelation"), Qt::LeftButton);
        // Deleting the 1->2 row removes 2->1 as well, leaving only 3->1.
        QCOMPARE(column("SELECT ID1 || '>' || ID2 FROM CustomerRelation"), (QStringList{"3>1"}));
        // Both rows of the pair go from the list at once, as from the table.
        QCOMPARE(columnTexts(relations), (QStringList{"丙公司"}));
    }

    void aFailedDeleteKeepsTheList()
    {
        openEditor(1);
        // A trigger stands for a database that refuses the delete.
        QVERIFY(dmeDatabase->ADOConnection1.executeScript(
            "CREATE TRIGGER keep BEFORE DELETE ON Action_1 BEGIN SELECT RAISE(ABORT, 'locked'); END;"));
        TListView* plan = list("lvwActionPlan");
        selectId(plan, 10);
        selectId(plan, 13, Qt::ControlModifier);
        Prompt::queueAnswer(Prompt::Answer::Yes);
        // The trigger aborts the delete, so both plan rows stay listed and an error prompt is
        // shown.
        QTest::mouseClick(button("tbnDeleteActionPlan"), Qt::LeftButton);
        QCOMPARE(ids(plan), (QList<int>{10, 12, 13, 14}));
        // All seven seeded actions, 10 to 16, are still stored.
        QCOMPARE(column("SELECT COUNT(*) FROM Action_1"), QStringList{"7"});
        QVERIFY(Prompt::shownTexts().last().startsWith(QStringLiteral("删除选中的活动数据时发生错误，数据没有被删除。")));
    }

    void deletesManyRowsAtOnce()
    {
        // More rows than an OR chain of the old engine could take.
        QVERIFY(dmeDatabase->ADOConnection1.executeScript(
            "WITH RECURSIVE n(i) AS (SELECT 1000 UNION ALL SELECT i + 1 FROM n WHERE i < 2499) "
            "INSERT INTO Attachment(ID, Subject, Type, Related, RelatedID) SELECT i, 'x', 2, 1, 1 FROM n;"));
        openEditor(1);
        showPage("tshAttachment");
        TListView* attachments = list("lvwAttachment");
        // Ids 1000 to 2499 give 1500 rows, plus attachment 50, which makes 1501.
        QCOMPARE(attachments->itemCount(), 1501);
        attachments->selectAll();
        Prompt::queueAnswer(Prompt::Answer::Yes);
        QTest::mouseClick(button("tbnDeleteAttachment"), Qt::LeftButton);
        QCOMPARE(attachments->itemCount(), 0);
        // Only attachment 51, which belongs to customer 2, remains.
        QCOMPARE(column("SELECT ID FROM Attachment"), QStringList{"51"});

        // The relation routine takes as many pairs.
        QVERIFY(dmeDatabase->ADOConnection1.executeScript(
            "WITH RECURSIVE n(i) AS (SELECT 1000 UNION ALL SELECT i + 1 FROM n WHERE i < 2499) "
            "INSERT INTO CustomerRelation(ID1, ID2, Relation) SELECT 1, i, 2 FROM n;"));
        // The list holds customer 2 plus the 1500 inserted ids, so the 1->2 pair and every 1->i
        // pair go, leaving 3->1.
        QList<int> others{2};
        for (int id = 1000; id < 2500; ++id)
            others << id;
        QVERIFY(DeleteRelations(CustomerRelations, 1, others));
        QCOMPARE(column("SELECT ID1 || '>' || ID2 FROM CustomerRelation"), QStringList{"3>1"});
    }
};

// The test main macro runs this class. The moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
KELVRAY_TEST_MAIN(TestCustomerSubLists)
#include "tst_CustomerSubLists.moc"
