/*
 * Drives the contact-person property editor through its widgets and reads what it saved back from
 * the database with SQL. Each test function gets a new program folder, a fixed clock and a fresh
 * database seeded with two customers and three contacts. Cleanup frees shared dialogs, deletes
 * every top-level window and re-registers the real windows, so a stub picker registered inside one
 * test does not reach the next. The tests cover loading and locking an invalid contact, the
 * duplicate-name rule, choosing a customer through a picker, the prompts on unsaved changes, and
 * the list windows that open the editor.
 */
#include "Clock.h"
#include "Customer.h"
#include "Prompt.h"
#include "RecordsTestKit.h"
#include "RecordsWindows.h"
#include "RelatedMan.h"
#include "RelatedManProperty.h"
#include "SharedDialogs.h"
#include "TestMain.h"
#include "TestProgramFolder.h"
#include "WindowInterfaces.h"
#include "WindowRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

using namespace RecordsTestKit;

namespace {
} // namespace

// The contact editor driven through its controls; what it writes is read back from the database.
class TestRelatedManProperty : public QObject {
    Q_OBJECT

    TfrmRelatedManProperty* m_editor = nullptr;

    // Loads the record before show, so the window first appears already filled. With
    // WA_DeleteOnClose, closing the editor frees it, and so does cleanup's deleteTopLevelWindows.
    // m_editor is only reset to null in cleanup.
    TfrmRelatedManProperty* openEditor(int id)
    {
        m_editor = new TfrmRelatedManProperty;
        m_editor->setAttribute(Qt::WA_DeleteOnClose);
        m_editor->LoadContact(id);
        m_editor->resize(1000, 680);
        m_editor->show();
        return m_editor;
    }
    // Ctrl+A then Delete clears the loaded name first, so the typed name replaces the old text
    // instead of being added to it. Going through key events lets the editor's change tracking see
    // the edit, as it would for a user.
    void retypeName(const QString& name)
    {
        QTest::keyClick(m_editor->edtName, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(m_editor->edtName, Qt::Key_Delete);
        typeText(m_editor->edtName, name);
    }
    // Presses 5 pixels in from the left edge at mid-height, where the check indicator sits, rather
    // than at the centre of the whole box and label.
    void click(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2)); }

private slots:
    // Runs once for the whole run; cleanup calls it again after any test that replaced a
    // registration.
    void initTestCase() { RegisterRecordsWindows(); }

    void init()
    {
        // Each test starts from an empty program folder; if it cannot be made, QVERIFY ends the
        // test before any database work.
        m_folder.reset(new TestProgramFolder);
        QVERIFY(m_folder->isValid());
        // Fixes the time read through Clock, so any value the editor takes from it is the same in
        // every run.
        Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime(15, 0)));
        dmeDatabase = new TdmeDatabase;
        dmeDatabase->DataModuleCreate();
        // An empty openError means the database opened; otherwise the error text becomes the
        // failure message.
        QVERIFY2(dmeDatabase->openError().isEmpty(), qPrintable(dmeDatabase->openError()));
        // Customer 1's telephone has blanks around it, and the preset test expects it trimmed to
        // "010-1". Contact 2 has status 无效 and no customer, sex or birthday, so it exercises the
        // defaults and the lock. Contact 3 shares customer 1 with 张三, so renaming it to 张三 trips
        // the duplicate rule.
        QVERIFY(dmeDatabase->ADOConnection1.executeScript(
            "INSERT INTO Customer(ID, Name, Type, Trade, Area, Telephone, Fax) VALUES"
            "(1, '甲公司', 1, 1, 1, ' 010-1 ', '010-2'), (2, '乙公司', 1, 1, 1, '020-1', NULL);"
            "INSERT INTO CorrMan(ID, Name, Customer, Sex, Birthday, Main, Personal, Status, Title, Department, Rank, "
            "Telephone, Appreciation, Remark, CreatedTime, UpdatedTime) VALUES"
            "(1, '张三', 1, 1, '1985-06-07 00:00:00', 1, 0, '有效', 2, 3, 4, '010-9', '围棋', '老朋友', "
            "'2026-03-01 09:00:00', '2026-03-01 09:00:00'),"
            "(2, '李四', NULL, NULL, NULL, 0, 1, '无效', 1, 1, 1, NULL, NULL, NULL, '2026-03-01 09:00:00', '2026-03-01 09:00:00'),"
            "(3, '王五', 1, 0, NULL, 0, 0, '有效', 1, 1, 1, NULL, NULL, NULL, '2026-03-01 09:00:00', '2026-03-01 09:00:00');"));
        // Resets the static picker state. nextId -1 makes the stub picker cancel, and opened
        // counts how often it was shown.
        StubPicker::nextId = -1;
        StubPicker::opened = 0;
    }
    void cleanup()
    {
        // Windows and shared dialogs go first, while the database they were loaded from still
        // exists; only then is dmeDatabase deleted and set to null.
        SharedDialogs::FreeAll();
        deleteTopLevelWindows();
        m_editor = nullptr;
        RegisterRecordsWindows(); // the real picker back in the stub's place
        delete dmeDatabase;
        dmeDatabase = nullptr;
        Clock::reset();
        m_folder.reset();
    }

    // Loads contact 1 and checks every control, then reloads the same editor with contact 2 to
    // check its defaults and the lock that status 无效 applies.
    void showsTheStoredRecord()
    {
        openEditor(1);
        QCOMPARE(m_editor->windowTitle(), QStringLiteral("联系人  属性"));
        QCOMPARE(m_editor->edtName->text(), QStringLiteral("张三"));
        // The customer combo holds only the contact's own customer, followed by the 选择 entry that
        // opens the picker; index 0 is the customer.
        QCOMPARE(comboTexts(m_editor->cbxCustomer), (QStringList{"甲公司", "-- 选择 --"}));
        QCOMPARE(m_editor->cbxCustomer->currentIndex(), 0);
        // Sex 1 is shown as 女; contact 2's NULL sex below is shown as 男 and is saved as 0.
        QCOMPARE(m_editor->cbxSex->currentText(), QStringLiteral("女"));
        QCOMPARE(m_editor->dtpBirthday->date(), QDate(1985, 6, 7));
        QCOMPARE(m_editor->cbxTitle->currentText(), QStringLiteral("先生"));
        QCOMPARE(m_editor->cbxDepartment->currentText(), QStringLiteral("采购部"));
        QCOMPARE(m_editor->cbxRank->currentText(), QStringLiteral("经理"));
        QCOMPARE(m_editor->cbxRank->itemText(m_editor->cbxRank->count() - 1), QStringLiteral("-- 新建 --"));
        QCOMPARE(m_editor->mmoRemark->toPlainText(), QStringLiteral("老朋友"));
        QVERIFY(m_editor->cbxMain->isChecked());
        QVERIFY(!m_editor->cbxPersonal->isChecked());
        QVERIFY(!m_editor->cbxDisabled->isChecked());
        QVERIFY(!m_editor->isModified());
        // The editor has five related pages, and the last one is titled 资料.
        QCOMPARE(m_editor->pclRelated->count(), 5);
        QCOMPARE(m_editor->pclRelated->tabText(4), QStringLiteral("资料"));

        // An invalid contact without sex and customer: read-only except 爱好 and the box itself.
        m_editor->LoadContact(2);
        QCOMPARE(m_editor->cbxSex->currentText(), QStringLiteral("男"));
        QCOMPARE(comboTexts(m_editor->cbxCustomer), QStringList{"-- 选择 --"});
        // A NULL birthday is shown as 1990-01-01, and the save below writes that date back.
        QCOMPARE(m_editor->dtpBirthday->date(), QDate(1990, 1, 1));
        QVERIFY(m_editor->cbxPersonal->isChecked());
        // On failure, each disabled widget reports itself by objectName.
        for (QWidget* w : QList<QWidget*>{m_editor->edtName, m_editor->cbxCustomer, m_editor->dtpBirthday, m_editor->cbxSex,
                                          m_editor->cbxMain, m_editor->cbxPersonal, m_editor->edtHomeAddress, m_editor->cbxRank})
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
        QVERIFY(!m_editor->findChild<QLabel*>(QStringLiteral("lblCustomer"))->isEnabled());
        QVERIFY(m_editor->edtAppreciation->isEnabled());
        QVERIFY(m_editor->cbxDisabled->isEnabled());
        // Unticking the 无效 box lifts the lock at once and counts as a change.
        click(m_editor->cbxDisabled);
        QVERIFY(m_editor->edtName->isEnabled());
        QVERIFY(m_editor->cbxMain->isEnabled());
        QVERIFY(m_editor->isModified());
        // Saved back: the empty sex as 0, the untouched birthday as 1990-01-01, no customer.
        m_editor->SaveData();
        // An empty list means the save raised no prompt at all.
        QCOMPARE(Prompt::shownTexts(), QStringList());
        // scalar joins the fields with "|". Status is back to 有效 because the box was unticked,
        // Personal stays True as seeded, and the missing customer is stored as 100000000.
        QCOMPARE(scalar("SELECT Status, Sex, Birthday, Customer, Personal, Main FROM CorrMan WHERE ID=2"),
                 QStringLiteral("有效|0|1990-01-01|100000000|True|False"));
        // A successful save clears the modified flag.
        QVERIFY(!m_editor->isModified());
    }

    // The customer column 0 keeps whatever customer was loaded; any other value is passed to
    // PresetCustomer, with -1 for none. An empty refusal means the save must succeed.
    void duplicateRule_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("customer");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("refusal");
        // The two refusal texts differ only in 新建 or 保存, depending on whether the record is new or
        // already stored.
        const QString newOne = QStringLiteral("正在新建的联系人“%1”的相同客户的同名联系人已经存在，可能存在数据重复，请检查后重试......");
        const QString savedOne = QStringLiteral("正在保存的联系人“%1”的相同客户的同名联系人已经存在，可能存在数据重复，请检查后重试......");
        QTest::newRow("new, same name, same customer") << -1 << 1 << "张三" << newOne.arg("张三");
        QTest::newRow("new, same name, other customer") << -1 << 2 << "张三" << QString();
        QTest::newRow("new, same name, both without customer") << -1 << -1 << "李四" << QString();
        // Contact 3 belongs to customer 1 like 张三, so the rename is refused. The next row shows
        // that a stored record is never counted as its own duplicate.
        QTest::newRow("existing, renamed onto another of its customer") << 3 << 0 << "张三" << savedOne.arg("张三");
        QTest::newRow("existing, saved under its own name") << 1 << 0 << "张三" << QString();
        // A name made only of blanks counts as empty and is refused before the duplicate check.
        QTest::newRow("empty name") << -1 << 1 << "  " << QStringLiteral("联系人姓名不允许为空，请输入联系人姓名并重试......");
    }
    void duplicateRule()
    {
        QFETCH(int, id);
        QFETCH(int, customer);
        QFETCH(QString, name);
        QFETCH(QString, refusal);
        openEditor(id);
        if (customer != 0)
            m_editor->PresetCustomer(customer);
        retypeName(name);
        // Counts and ordered names taken before the save prove that a refused save writes nothing.
        const QString before = scalar("SELECT COUNT(*), group_concat(Name, ',') FROM (SELECT Name FROM CorrMan ORDER BY ID)");
        m_editor->SaveData();
        if (refusal.isEmpty()) {
            QCOMPARE(Prompt::shownTexts(), QStringList());
            // A successful save of a new contact gives it a positive id, which is then used to
            // read the row back.
            QVERIFY(m_editor->recordId() > 0);
            QCOMPARE(scalar(QStringLiteral("SELECT Name FROM CorrMan WHERE ID=%1").arg(m_editor->recordId())), name);
        } else {
            QCOMPARE(Prompt::shownTexts(), QStringList{refusal});
            QCOMPARE(scalar("SELECT COUNT(*), group_concat(Name, ',') FROM (SELECT Name FROM CorrMan ORDER BY ID)"), before);
            // After a refusal the edit is still pending, so closing or reloading would still ask
            // about it.
            QVERIFY(m_editor->isModified());
        }
    }

    // Replaces the customer picker with StubPicker; cleanup's RegisterRecordsWindows puts the real
    // one back.
    void customerThroughPresetPickerAndDelete()
    {
        WindowRegistry::registerForm(QStringLiteral("TfrmCustomerLookForList"), WindowRegistry::Kind::Dialog,
                                     [](QWidget*) { return new StubPicker; });
        // 新建联系人 of the customer list: a new contact of that customer, with its telephone and fax,
        // which is no edit of the user.
        auto* customers = new TfrmCustomer;
        customers->resize(1000, 600);
        customers->show();
        // Opens page 4 of the customer list, selects 甲公司's row and triggers 新建联系人, which opens the
        // editor for a new contact of that customer.
        clickTab(customers->TabControl1, 4);
        clickRow(customers->listView(), int(columnTexts(customers->listView()).indexOf(QStringLiteral("甲公司"))));
        customers->acnNewCorrMan->trigger();
        // findOpen returns the editor window that the action opened, so no pointer has to be
        // passed back from the customer list.
        m_editor = qobject_cast<TfrmRelatedManProperty*>(WindowRegistry::findOpen(QStringLiteral("TfrmRelatedManProperty")));
        QVERIFY(m_editor && m_editor->isVisible());
        QCOMPARE(m_editor->windowTitle(), QStringLiteral("新建  联系人"));
        QCOMPARE(m_editor->recordId(), -1);
        QCOMPARE(comboTexts(m_editor->cbxCustomer), (QStringList{"甲公司", "-- 选择 --"}));
        QCOMPARE(m_editor->edtTelephone->text(), QStringLiteral("010-1"));
        QCOMPARE(m_editor->edtFax->text(), QStringLiteral("010-2"));
        QVERIFY(!m_editor->isModified());

        // The picker cancelled: nothing changes.
        QTest::keyClick(m_editor->edtTelephone, Qt::Key_End);
        typeText(m_editor->edtTelephone, QStringLiteral("8"));
        chooseItem(m_editor->cbxCustomer, QStringLiteral("-- 选择 --"));
        QCOMPARE(StubPicker::opened, 1);
        QCOMPARE(m_editor->cbxCustomer->currentText(), QStringLiteral("甲公司"));
        // Chosen through the picker: the typed telephone and fax stay.
        StubPicker::nextId = 2;
        StubPicker::nextName = QStringLiteral("乙公司");
        chooseItem(m_editor->cbxCustomer, QStringLiteral("-- 选择 --"));
        QCOMPARE(comboTexts(m_editor->cbxCustomer), (QStringList{"乙公司", "-- 选择 --"}));
        QCOMPARE(m_editor->edtTelephone->text(), QStringLiteral("010-18"));
        QCOMPARE(m_editor->edtFax->text(), QStringLiteral("010-2"));
        QVERIFY(m_editor->isModified());
        typeText(m_editor->edtName, QStringLiteral("赵六"));
        m_editor->SaveData();
        const int id = m_editor->recordId();
        // The new contact was saved with defaults for the fields nobody touched: birthday
        // 1990-01-01, sex 0 and status 有效.
        QCOMPARE(scalar(QStringLiteral("SELECT Customer, Telephone, Fax, Birthday, Sex, Status FROM CorrMan WHERE ID=%1").arg(id)),
                 QStringLiteral("2|010-18|010-2|1990-01-01|0|有效"));

        // Delete leaves the contact without a customer; that alone asks nothing.
        QTest::keyClick(m_editor->cbxCustomer, Qt::Key_Delete);
        QCOMPARE(m_editor->cbxCustomer->currentText(), QStringLiteral("-- 选择 --"));
        QVERIFY(!m_editor->isModified());
        // Saving after the Delete key writes the empty customer as 100000000.
        m_editor->SaveData();
        QCOMPARE(scalar(QStringLiteral("SELECT Customer FROM CorrMan WHERE ID=%1").arg(id)), QStringLiteral("100000000"));
    }

    void questionsAndNewKeyword()
    {
        openEditor(1);
        // "-- 新建 --" in 称谓 asks for the new title and creates it.
        Prompt::queueInput(QStringLiteral("博士"));
        chooseItem(m_editor->cbxTitle, QStringLiteral("-- 新建 --"));
        QCOMPARE(m_editor->cbxTitle->currentText(), QStringLiteral("博士"));
        QVERIFY(Prompt::lastText().contains(QStringLiteral("请输入新的“联系人称谓”值")));
        QVERIFY(m_editor->isModified());
        QCOMPARE(scalar("SELECT COUNT(*) FROM Title WHERE Name='博士'"), QStringLiteral("1"));

        // Another load asks about the changes; No drops them.
        Prompt::clearShown();
        // No answer is queued for this question. Contact 1's Title still reads 2 afterwards, so
        // the pending change was dropped.
        m_editor->LoadContact(3);
        QCOMPARE(Prompt::shownTexts(), QStringList{QStringLiteral(
            "联系人“张三”的部分数据已经被修改，如果不保存，则自上次保存以来的修改操作都将丢失，请确认是否要保存修改。\r\n"
            "要保存对联系人数据的修改操作吗？")});
        QCOMPARE(m_editor->edtName->text(), QStringLiteral("王五"));
        QCOMPARE(scalar("SELECT Title FROM CorrMan WHERE ID=1"), QStringLiteral("2"));

        // Closing with changes asks too; Yes saves them.
        QTest::mouseClick(m_editor->cbxMain, Qt::LeftButton, {}, QPoint(5, m_editor->cbxMain->height() / 2));
        Prompt::clearShown();
        Prompt::queueAnswer(Prompt::Answer::Yes);
        // With Yes queued, close saves and returns true. Its question text differs from the reload
        // prompt in spacing, punctuation and line breaks.
        QVERIFY(m_editor->close());
        QCOMPARE(Prompt::shownTexts(), QStringList{QStringLiteral(
            "联系人 “ 王五 ” 的部分数据已经被修改！如果不保存，则自上次执行保存操作以后的所有修改操作都将丢失，请确认是否要保存修改。"
            "\r\n\r\n要保存对联系人数据的修改操作吗？")});
        QCOMPARE(scalar("SELECT Main FROM CorrMan WHERE ID=3"), QStringLiteral("True"));
    }

    // Opens page 3 of the contact list and presses its tbnNew button, which opens the editor on a
    // new record with id -1.
    void openedAndRefreshedByTheList()
    {
        auto* list = new TfrmRelatedMan;
        list->resize(1000, 600);
        list->show();
        clickTab(list->TabControl1, 3);
        QTest::mouseClick(list->ToolBar1->findChild<QToolButton*>(QStringLiteral("tbnNew")), Qt::LeftButton);
        m_editor = qobject_cast<TfrmRelatedManProperty*>(WindowRegistry::findOpen(QStringLiteral("TfrmRelatedManProperty")));
        QVERIFY(m_editor && m_editor->isVisible());
        QCOMPARE(m_editor->recordId(), -1);
        typeText(m_editor->edtName, QStringLiteral("孙八"));
        m_editor->SaveData();
        // Saving from the editor refreshes the list that opened it and selects the new row by its
        // id.
        QVERIFY(columnTexts(list->listView()).contains(QStringLiteral("孙八")));
        QCOMPARE(list->listView()->selectedIds(), QList<int>{m_editor->recordId()});

        // A double-click points the same editor at that row.
        const int row = int(columnTexts(list->listView()).indexOf(QStringLiteral("张三")));
        // Double-clicking a row reuses the open editor and loads that row's record into it,
        // instead of opening a second window.
        doubleClickRow(list->listView(), row);
        QCOMPARE(WindowRegistry::findOpen(QStringLiteral("TfrmRelatedManProperty")), m_editor);
        QCOMPARE(m_editor->recordId(), 1);
        QCOMPARE(m_editor->edtName->text(), QStringLiteral("张三"));

        // The screenshot is taken only when KELVRAY_SHOTS names a folder; an empty value skips it.
        const QString path = qEnvironmentVariable("KELVRAY_SHOTS");
        if (!path.isEmpty())
            m_editor->grab().save(path + QStringLiteral("/frmRelatedManProperty.png"));
    }

private:
    // Made in init and reset at the end of cleanup, after the database is deleted.
    QScopedPointer<TestProgramFolder> m_folder;
};

KELVRAY_TEST_MAIN(TestRelatedManProperty)
#include "tst_RelatedManProperty.moc"
