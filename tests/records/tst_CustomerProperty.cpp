/*
 * Tests the customer property editor by driving its widgets with simulated keys, clicks and queued
 * prompt answers, then reading back what the database holds. Each test starts from a fresh program
 * folder and database that init fills with four customers and two cities linked to one province,
 * with the clock fixed so stored creation times compare exactly; cleanup closes every window and
 * the database afterwards. Prompt both feeds answers to input boxes and questions and records
 * every text shown, so tests assert the exact sequence of messages. Data-driven tests repeat one
 * scenario across the customer, contact person, project and contract editors through RecordEditor
 * and WindowRegistry, and several build the main window to check MDI activation, closing and
 * returning to the opener.
 */
#include "Clock.h"
#include "Customer.h"
#include "CustomerProperty.h"
#include "FormNames.h"
#include "ListViewCommon.h"
#include "Main.h"
#include "Prompt.h"
#include "RecordsTestKit.h"
#include "RecordEditor.h"
#include "RecordsWindows.h"
#include "SettingsStore.h"
#include "SharedDialogs.h"
#include "TestMain.h"
#include "TestProgramFolder.h"
#include "WindowRegistry.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabWidget>
#include <QToolButton>

using namespace RecordsTestKit;

namespace {
// Question asked before another record replaces a modified one; %1 receives the name as it
// currently stands in the name field, not the stored one, so an erased name gives an empty quote.
const QString LoadQuestion = QStringLiteral("客户“%1”的部分数据已经被修改，如果不保存，则自上次保存以来的修改操作都将丢失，"
                                            "请确认是否要保存修改。\r\n要保存对客户数据的修改操作吗？");
// Question asked when a modified editor closes; it differs from the load question in its wording,
// spacing around %1 and line breaks, so each test must pick the one matching the action it
// performs.
const QString CloseQuestion = QStringLiteral("客户 “ %1 ” 的部分数据已经被修改！如果不保存，则自上次执行保存操作以后的所有修改"
                                             "操作都将丢失，请确认是否要保存修改。\r\n\r\n要保存对客户数据的修改操作吗？");
// Text a save shows when the name is blank or only spaces; it also appears as the second message
// when a save triggered by Yes fails.
const QString EmptyName = QStringLiteral("客户名称不允许为空，请输入客户名称并重试......");

} // namespace

// The customer editor driven through its controls; what it writes is read back from the database.
class TestCustomerProperty : public QObject {
    Q_OBJECT

    TfrmCustomerProperty* m_editor = nullptr;

    // Creates a fresh editor, remembers it in m_editor and loads the record before showing it, so
    // filling from the database does not count as an edit. An id of -1 opens a new, unsaved
    // customer. Because of WA_DeleteOnClose, closing the window frees it and m_editor then dangles
    // until cleanup resets it.
    TfrmCustomerProperty* openEditor(int id)
    {
        m_editor = new TfrmCustomerProperty;
        m_editor->setAttribute(Qt::WA_DeleteOnClose);
        m_editor->LoadCustomer(id);
        m_editor->resize(1000, 650);
        m_editor->show();
        return m_editor;
    }
    // Empties the name the way a user does: select all, Delete.
    void eraseName()
    {
        // Ctrl+A selects the whole text so a single Delete empties it; a QCOMPARE failure here
        // returns only from this helper, though QtTest still records the test as failed.
        QTest::keyClick(m_editor->edtName, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(m_editor->edtName, Qt::Key_Delete);
        QCOMPARE(m_editor->edtName->text(), QString());
    }

private slots:
    // Runs once for the whole run, so WindowRegistry can create the editors and lists by their
    // form names in every test.
    void initTestCase() { RegisterRecordsWindows(); }

    // Every test gets its own program folder and database, so rows written by one test never reach
    // the next.
    void init()
    {
        m_folder.reset(new TestProgramFolder);
        QVERIFY(m_folder->isValid());
        // With the clock fixed, the CreatedTime written for a new customer equals the literal
        // compared after saving.
        Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime(15, 0)));
        // The global dmeDatabase is what the editors query; an open failure stops the test with
        // the error text as its message.
        dmeDatabase = new TdmeDatabase;
        dmeDatabase->DataModuleCreate();
        QVERIFY2(dmeDatabase->openError().isEmpty(), qPrintable(dmeDatabase->openError()));
        // 坏数据 holds a type that is no key and an area row that is gone.
        QVERIFY(dmeDatabase->ADOConnection1.executeScript(
            "INSERT INTO City(ID, Name) VALUES(2, '广州'), (3, '深圳');"
            "INSERT INTO ProvinceCity(Parent, Child) VALUES(20, 2), (20, 3);"
            "INSERT INTO Customer(ID, Name, Abbreviation, Type, Trade, Area, Status, Telephone, WebURL, Province, City, "
            "Remark, CreatedTime, UpdatedTime) VALUES"
            "(1, 'ABC贸易', 'abcmy', 3, 1, 2, '有效', '020-1234', 'www.abc.com', 20, 3, '重要客户', "
            "'2026-03-01 09:00:00', '2026-03-01 09:00:00'),"
            "(2, '乙公司', NULL, 2, 1, 4, ' 无效 ', NULL, NULL, 1, 1, NULL, '2026-03-01 09:00:00', '2026-03-01 09:00:00'),"
            "(3, '丙公司', NULL, 3, 1, 4, '有效', NULL, NULL, 1, 1, NULL, '2026-03-01 09:00:00', '2026-03-01 09:00:00'),"
            "(4, '坏数据', NULL, 'abc', 1, 99, '有效', NULL, NULL, 1, 1, NULL, '2026-03-01 09:00:00', '2026-03-01 09:00:00');"));
    }
    // Closes whatever windows the test left, the database and the folder; m_editor is cleared
    // because its window has been deleted by now.
    void cleanup()
    {
        closeWindowsAndDatabase(m_folder);
        m_editor = nullptr;
    }

    // Loads customer 1 and checks that each stored column reaches its widget.
    void showsTheStoredRecord()
    {
        openEditor(1);
        QCOMPARE(m_editor->windowTitle(), QStringLiteral("客户  属性"));
        QCOMPARE(m_editor->recordId(), 1);
        QCOMPARE(m_editor->edtName->text(), QStringLiteral("ABC贸易"));
        QCOMPARE(m_editor->mmoNote->toPlainText(), QStringLiteral("重要客户"));
        QCOMPARE(m_editor->cbxType->currentText(), QStringLiteral("正式客户"));
        QCOMPARE(m_editor->cbxArea->currentText(), QStringLiteral("华北"));
        QCOMPARE(m_editor->cbxProvince->currentText(), QStringLiteral("广东"));
        // The city list holds the cities linked to the customer's province through ProvinceCity,
        // then a blank entry and the create-new entry.
        QCOMPARE(comboTexts(m_editor->cbxCity), (QStringList{"广州", "深圳", " ", "-- 新建 --"}));
        QCOMPARE(m_editor->cbxCity->currentText(), QStringLiteral("深圳"));
        QCOMPARE(m_editor->cbxType->itemText(m_editor->cbxType->count() - 1), QStringLiteral("-- 新建 --"));
        // The box is ticked for an invalid customer, so a valid status leaves it clear.
        QVERIFY(!m_editor->cbxValid->isChecked());
        QVERIFY(m_editor->edtName->isEnabled());
        // Filling from code is no edit; the sub-list pages start on the first.
        QVERIFY(!m_editor->isModified());
        // The related pages are counted to catch a page added or lost.
        QCOMPARE(m_editor->pclRelated->count(), 7);
        QCOMPARE(m_editor->pclRelated->currentIndex(), 0);

        // An invalid customer (status padded with blanks) is shown read-only, the box itself excepted.
        m_editor->LoadCustomer(2);
        // Customer 2's status has blanks around it and still ticks the box, so the status is
        // compared after trimming.
        QVERIFY(m_editor->cbxValid->isChecked());
        for (QWidget* w : {static_cast<QWidget*>(m_editor->edtName), static_cast<QWidget*>(m_editor->cbxType),
                           static_cast<QWidget*>(m_editor->mmoNote), static_cast<QWidget*>(m_editor->edtWebURL)})
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
        QVERIFY(m_editor->cbxValid->isEnabled());
        // Unticking makes it editable at once and is an edit; saving writes the status.
        QTest::mouseClick(m_editor->cbxValid, Qt::LeftButton, {}, QPoint(5, m_editor->cbxValid->height() / 2));
        QVERIFY(m_editor->edtName->isEnabled());
        QVERIFY(m_editor->isModified());
        // The unticked box saves the valid status, and a successful save clears the modified flag.
        m_editor->SaveData();
        QCOMPARE(scalar("SELECT Status FROM Customer WHERE ID=2"), QStringLiteral("有效"));
        QVERIFY(!m_editor->isModified());
    }

    // Creates customer 5 with a new trade, an existing type, a cancelled area and a new city, then
    // checks every saved column.
    void newCustomerWithNewKeywords()
    {
        openEditor(-1);
        QCOMPARE(m_editor->windowTitle(), QStringLiteral("新建  客户"));
        // Blanks around the name stay in the field but are trimmed in the stored row, as the later
        // row comparison shows.
        typeText(m_editor->edtName, QStringLiteral("  新客户 "));
        QVERIFY(m_editor->isModified());
        // A new trade is created and chosen; an existing type is chosen without a new row;
        // a cancelled area falls back to the first one.
        Prompt::queueInput(QStringLiteral(" 软件 "));
        chooseItem(m_editor->cbxTrade, QStringLiteral("-- 新建 --"));
        QCOMPARE(m_editor->cbxTrade->currentText(), QStringLiteral("软件"));
        // Entering an existing type's name selects that type; the count of one row afterwards
        // proves no duplicate was inserted.
        Prompt::queueInput(QStringLiteral("正式客户"));
        chooseItem(m_editor->cbxType, QStringLiteral("-- 新建 --"));
        QCOMPARE(m_editor->cbxType->currentText(), QStringLiteral("正式客户"));
        // No input is queued, so the box is cancelled and the combo falls back to index 0.
        chooseItem(m_editor->cbxArea, QStringLiteral("-- 新建 --"));
        QCOMPARE(m_editor->cbxArea->currentIndex(), 0);
        // Another province offers its cities from the first; a new city joins that province.
        chooseItem(m_editor->cbxProvince, QStringLiteral("广东"));
        QCOMPARE(comboTexts(m_editor->cbxCity), (QStringList{"广州", "深圳", " ", "-- 新建 --"}));
        QCOMPARE(m_editor->cbxCity->currentIndex(), 0);
        Prompt::queueInput(QStringLiteral("佛山"));
        chooseItem(m_editor->cbxCity, QStringLiteral("-- 新建 --"));
        QCOMPARE(m_editor->cbxCity->currentText(), QStringLiteral("佛山"));
        // Prompt::shown() keeps caption and text of each box in order: trade, type, area, then
        // city at index 3, the cancelled area box included.
        QCOMPARE(Prompt::shown().at(0).caption, QStringLiteral("新建"));
        QCOMPARE(Prompt::shown().at(0).text, QStringLiteral("请输入新的“行业”值，然后单击“确定”..."));
        QCOMPARE(Prompt::shown().at(3).text, QStringLiteral("请输入新的“城市”值，然后单击“确定”..."));

        m_editor->SaveData();
        // Four entries means the save itself showed no message.
        QCOMPARE(Prompt::shown().size(), 4); // the four input boxes, no message
        // The new row takes ID 5, the next after the four rows from init, and the editor adopts
        // it.
        QCOMPARE(m_editor->recordId(), 5);
        QVERIFY(!m_editor->isModified());
        // The new trade and city IDs are not fixed by the test, so they are looked up and
        // substituted into the expected row.
        const QString trade = scalar("SELECT ID FROM Trade WHERE Name='软件'");
        const QString city = scalar("SELECT City.ID FROM City, ProvinceCity WHERE City.Name='佛山' AND "
                                    "ProvinceCity.Child=City.ID AND ProvinceCity.Parent=20");
        QCOMPARE(scalar("SELECT COUNT(*) FROM CustomerType WHERE Name='正式客户'"), QStringLiteral("1"));
        // scalar joins the columns with '|', an empty Telephone or Remark showing as nothing
        // between two bars; Type 3 is the existing type chosen and Area 1 the fallback.
        QCOMPARE(scalar("SELECT Name, Type, Trade, Area, Province, City, Status, Telephone, Remark, CreatedTime FROM Customer "
                        "WHERE ID=5"),
                 QStringLiteral("新客户|3|%1|1|20|%2|有效|||2026-03-10 15:00:00").arg(trade, city));
        // The editor stays on the customer it created.
        QCOMPARE(m_editor->windowTitle(), QStringLiteral("新建  客户"));
        // The saved editor is not reloaded: title and field keep what was there before the save.
        QCOMPARE(m_editor->edtName->text(), QStringLiteral("  新客户 "));
    }

    // id -1 opens a new customer; a null name leaves the name alone and types into the telephone
    // instead; an empty message means the save must succeed.
    void nameChecks_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("name"); // null: the name is left as it is
        QTest::addColumn<QString>("message");
        QTest::newRow("blank name") << -1 << "   " << EmptyName;
        // The name differs from customer 1's only in letter case and still counts as a duplicate.
        QTest::newRow("new, name of another in other letters")
            << -1 << "abc贸易" << "正在新建的客户“abc贸易”的同名客户已经存在，可能存在数据重复，请检查后重试......";
        // Renaming customer 3 to customer 1's name with blanks around it is caught, so names are
        // trimmed before comparing.
        QTest::newRow("renamed to another's name")
            << 3 << " ABC贸易 " << "正在保存的客户“ABC贸易”的同名客户已经存在，可能存在数据重复，请检查后重试......";
        // Saving customer 1 under its own name is no duplicate of itself.
        QTest::newRow("own name kept") << 1 << QString() << QString();
    }
    void nameChecks()
    {
        QFETCH(int, id);
        QFETCH(QString, name);
        QFETCH(QString, message);
        // Snapshot of every name and telephone, used to prove a refused save wrote nothing.
        const QStringList before = column("SELECT Name || '/' || IFNULL(Telephone, '') FROM Customer ORDER BY ID");
        openEditor(id);
        if (name.isNull()) {
            // The digit is added to the existing telephone, giving the value checked after saving.
            typeText(m_editor->edtTelephone, QStringLiteral("9"));
        } else {
            // The field is cleared first so the typed text replaces the stored name entirely.
            m_editor->edtName->clear();
            typeText(m_editor->edtName, name);
        }
        m_editor->SaveData();
        if (message.isEmpty()) {
            QCOMPARE(Prompt::shownTexts(), QStringList());
            QCOMPARE(scalar("SELECT Telephone FROM Customer WHERE ID=1"), QStringLiteral("020-12349"));
        } else {
            QCOMPARE(Prompt::shownTexts(), QStringList{message});
            QCOMPARE(column("SELECT Name || '/' || IFNULL(Telephone, '') FROM Customer ORDER BY ID"), before);
            // A refused save keeps the changes pending.
            QVERIFY(m_editor->isModified());
        }
    }

    // Every editor's save that the database refuses says why after its own text, and the log
    // keeps the reason: a trigger's own words, or the system's words for a full disk.
    void databaseRefusesTheSave_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("memo");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored");
        // Suffix for the disk-full case, placed after the editor's own text behind a blank line.
        const QString full = QStringLiteral("\r\n\r\n磁盘已满，数据无法写入数据库。（database or disk is full）");
        // Each row gives the form, SQL that creates the record to edit, its id, the object name of
        // the multi-line field to fill, how the database fails, the expected message and a query
        // reading the field back.
        QTest::newRow("customer, a trigger refuses") << FormName::CustomerProperty << QString() << 1 << "mmoNote" << "trigger"
                                                    << QStringLiteral("保存客户“ABC贸易”的数据时发生错误，请重试......\r\n\r\n不许修改")
                                                    << "SELECT Remark FROM Customer WHERE ID=1";
        QTest::newRow("customer, disk full") << FormName::CustomerProperty << QString() << 1 << "mmoNote" << "full"
                                            << QStringLiteral("保存客户“ABC贸易”的数据时发生错误，请重试......") + full
                                            << "SELECT Remark FROM Customer WHERE ID=1";
        QTest::newRow("contact person") << FormName::RelatedManProperty
                                        << "INSERT INTO CorrMan(ID, Name, Customer, Title, Department, Rank) VALUES(1, '张三', 1, 1, 1, 1)"
                                        << 1 << "mmoRemark" << "full"
                                        << QStringLiteral("保存联系人“张三”的数据时发生错误，请重试......") + full
                                        << "SELECT Remark FROM CorrMan WHERE ID=1";
        QTest::newRow("project") << FormName::ProjectProperty
                                 << "INSERT INTO CorrMan(ID, Name, Customer) VALUES(1, '张三', 1);"
                                    "INSERT INTO Project(ID, Subject, Customer, CorrMan, Type, Process, Probability) VALUES(1, '一期', 1, 1, 1, 1, 1)"
                                 << 1 << "mmoRemark" << "trigger"
                                 << QStringLiteral("保存项目“一期”的数据时发生错误，请重试......\r\n\r\n不许修改")
                                 << "SELECT Remark FROM Project WHERE ID=1";
        QTest::newRow("contract") << FormName::ContractProperty
                                  << "INSERT INTO Contract(ID, Subject, Code, Customer, Type, PayMethod, TotalMoney, Payed) "
                                     "VALUES(1, '合同甲', 'H-1', 1, 1, 1, 100, 0)"
                                  << 1 << "mmoRemark" << "full"
                                  << QStringLiteral("保存合同“合同甲”的数据时发生错误，请重试......") + full
                                  << "SELECT Remark FROM Contract WHERE ID=1";
    }
    // Makes the database refuse one editor's save and checks the message, the logged warning, that
    // nothing was stored and that the editor stays modified.
    void databaseRefusesTheSave()
    {
        QFETCH(QString, form);
        QFETCH(QString, setup);
        QFETCH(int, id);
        QFETCH(QString, memo);
        QFETCH(QString, failure);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        if (!setup.isEmpty())
            exec(setup);
        // The table is the fourth space-separated word of the read-back query: for "SELECT Remark
        // FROM Customer WHERE ID=1" the sections are SELECT, Remark, FROM, Customer, so index 3
        // gives Customer.
        const QString table = stored.section(QLatin1Char(' '), 3, 3);
        // The trigger aborts every update of that table with its own text, which must then appear
        // after the editor's message.
        if (failure == QLatin1String("trigger"))
            exec(QStringLiteral("CREATE TRIGGER keep BEFORE UPDATE ON %1 BEGIN SELECT RAISE(ABORT, '不许修改'); END;").arg(table));
        else // the file may grow no more: a remark of many pages finds the disk full
            exec(QStringLiteral("PRAGMA max_page_count = 1"));
        // Value stored before the attempt, compared again after the failed save.
        const QString before = scalar(stored);
        // Created without a parent and owned by the scoped pointer, so the window is deleted when
        // the test returns.
        QScopedPointer<QWidget> window(WindowRegistry::create(form, nullptr));
        // Every form in the table must derive from RecordEditor, or the test stops here.
        auto* editor = qobject_cast<RecordEditor*>(window.data());
        QVERIFY(editor);
        QVERIFY(editor->LoadRecord(id));
        editor->show();
        // Forty thousand characters cannot fit in a one-page file, which produces the disk-full
        // error; in the trigger rows any update is refused anyway.
        editor->findChild<QPlainTextEdit*>(memo)->setPlainText(QString(40000, QLatin1Char('x')));
        QVERIFY(editor->isModified());
        // Messages from loading are dropped so only the save's message is compared.
        Prompt::clearShown();
        // QtTest fails the test if this warning is not emitted; section(…, 1) takes the part after
        // the first blank line, the reason, escaped so it is matched literally after "save failed:
        // ".
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^save failed: .*")
                                                              + QRegularExpression::escape(message.section(QStringLiteral("\r\n\r\n"), 1))));
        editor->SaveData();
        QCOMPARE(Prompt::shownTexts(), QStringList{message});
        QVERIFY(editor->isModified());
        QCOMPARE(scalar(stored), before);
    }

    // Customer 4 holds a Type that is not a number and an Area with no row; both must load without
    // breaking the editor.
    void storedValuesThatCannotBeShown()
    {
        openEditor(4);
        // A type that is no key is reported; a key without its row leaves the combo empty.
        QCOMPARE(Prompt::shownTexts(), QStringList{QStringLiteral("客户“坏数据”的“类型”数据“abc”不是有效的编号，无法显示。")});
        // Neither bad value leaves a selection: the non-number is reported, the missing row is
        // silent.
        QCOMPARE(m_editor->cbxType->currentIndex(), -1);
        QCOMPARE(m_editor->cbxArea->currentIndex(), -1);
        // The report made while loading is not an edit.
        QVERIFY(!m_editor->isModified());
        Prompt::clearShown();
        typeText(m_editor->edtTelephone, QStringLiteral("1"));
        m_editor->SaveData();
        // With no type selected the save stops at validation; the row keeps its raw Type and the
        // typed telephone is not written.
        QCOMPARE(Prompt::shownTexts(), QStringList{QStringLiteral("请选择客户的“客户分类”，然后重试......")});
        QCOMPARE(scalar("SELECT Type, Telephone FROM Customer WHERE ID=4"), QStringLiteral("abc|"));

        // Backspace changes nothing; Delete clears a choice and counts as an edit.
        m_editor->LoadCustomer(1);
        // Reloading a clean editor asks nothing and leaves it unmodified.
        QVERIFY(!m_editor->isModified());
        // Backspace keeps the first trade selected and is no edit; the following Delete drops the
        // selection to -1 and is one.
        QTest::keyClick(m_editor->cbxTrade, Qt::Key_Backspace);
        QCOMPARE(m_editor->cbxTrade->currentIndex(), 0);
        QVERIFY(!m_editor->isModified());
        QTest::keyClick(m_editor->cbxTrade, Qt::Key_Delete);
        QCOMPARE(m_editor->cbxTrade->currentIndex(), -1);
        QVERIFY(m_editor->isModified());
    }

    // Checks the load and close questions: a Yes whose save fails blocks the action, and a refusal
    // keeps the record.
    void unsavedChangesOnLoadAndClose()
    {
        openEditor(1);
        // The blank name makes any save fail validation.
        eraseName();
        // Load: Yes with a save that fails keeps the record and its changes.
        Prompt::queueAnswer(Prompt::Answer::Yes);
        // LoadCustomer returns false when the pending changes block it.
        QVERIFY(!m_editor->LoadCustomer(3));
        // Three messages in order: the question with the empty name, the blank-name error, then
        // the save failure.
        QCOMPARE(Prompt::shownTexts(),
                 (QStringList{LoadQuestion.arg(QString()), EmptyName, QStringLiteral("保存客户“”的数据时发生错误，请重试......")}));
        QCOMPARE(m_editor->recordId(), 1);
        QVERIFY(m_editor->isModified());
        QCOMPARE(m_editor->edtName->text(), QString());

        // Close: the same, and the window stays open.
        Prompt::clearShown();
        Prompt::queueAnswer(Prompt::Answer::Yes);
        // Refusing the close leaves close() returning false and the window visible; the failure
        // text here puts spaces around the empty name.
        QVERIFY(!m_editor->close());
        QCOMPARE(Prompt::shownTexts(),
                 (QStringList{CloseQuestion.arg(QString()), EmptyName, QStringLiteral("保存客户 “  ” 的数据时发生错误，请重试......")}));
        QVERIFY(m_editor->isVisible());

        // No drops the changes: the load goes on, and so does a close.
        typeText(m_editor->edtName, QStringLiteral("改名"));
        Prompt::clearShown();
        // The load goes ahead with only the question shown, and the field shows customer 3's
        // stored name.
        QVERIFY(m_editor->LoadCustomer(3));
        QCOMPARE(Prompt::shownTexts(), QStringList{LoadQuestion.arg(QStringLiteral("改名"))});
        QCOMPARE(m_editor->edtName->text(), QStringLiteral("丙公司"));
        typeText(m_editor->edtName, QStringLiteral("X"));
        // QPointer turns null once the deleted-on-close editor is destroyed, which happens later,
        // so QTRY_VERIFY waits for it.
        QPointer<TfrmCustomerProperty> editor = m_editor;
        QVERIFY(m_editor->close());
        QTRY_VERIFY(editor.isNull());
        // None of the names typed in this test reached the table.
        QCOMPARE(column("SELECT Name FROM Customer ORDER BY ID"), (QStringList{"ABC贸易", "乙公司", "丙公司", "坏数据"}));
    }

    // Checks which MDI activations re-read the record and which ask about pending changes.
    void activationInTheMainWindow()
    {
        auto* main = new TfrmMain;
        // frmMain is set so code that looks up the main window finds this one.
        frmMain = main;
        main->resize(1100, 750);
        main->show();
        // Each child opened by name sits inside a QMdiSubWindow, its parent widget, which is what
        // the activation calls take.
        QWidget* list = WindowRegistry::openChild(QStringLiteral("TfrmCustomer"));
        auto* editor = qobject_cast<TfrmCustomerProperty*>(WindowRegistry::openChild(QStringLiteral("TfrmCustomerProperty")));
        QVERIFY(list && editor);
        m_editor = editor;
        QMdiSubWindow* listSub = qobject_cast<QMdiSubWindow*>(list->parentWidget());
        QMdiSubWindow* editorSub = qobject_cast<QMdiSubWindow*>(editor->parentWidget());
        QVERIFY(listSub && editorSub);
        editor->LoadCustomer(1);
        typeText(editor->edtName, QStringLiteral("新"));

        // Back from another child: one question; No shows the record as stored.
        main->MDIClient->setActiveSubWindow(listSub);
        QCOMPARE(Prompt::shownTexts(), QStringList());
        main->MDIClient->setActiveSubWindow(editorSub);
        // The record is read again from the database, dropping the typed text and the modified
        // flag.
        QCOMPARE(Prompt::shownTexts(), QStringList{LoadQuestion.arg(QStringLiteral("ABC贸易新"))});
        QCOMPARE(editor->edtName->text(), QStringLiteral("ABC贸易"));
        QVERIFY(!editor->isModified());
        // The same child reported again (the main window back in front) asks nothing.
        typeText(editor->edtName, QStringLiteral("新"));
        main->MDIClient->setActiveSubWindow(editorSub);
        // Reporting the already active child again, as happens when the main window regains focus,
        // must not ask a second time.
        emit main->MDIClient->subWindowActivated(editorSub);
        QCOMPARE(Prompt::shownTexts().size(), 1);

        // A customer never saved has nothing stored to read again: coming back asks nothing and
        // keeps what was typed; once saved, it is read again like any other.
        Prompt::queueAnswer(Prompt::Answer::No);
        editor->LoadCustomer(-1);
        typeText(editor->edtName, QStringLiteral("己公司"));
        main->MDIClient->setActiveSubWindow(listSub);
        Prompt::clearShown();
        main->MDIClient->setActiveSubWindow(editorSub);
        QCOMPARE(Prompt::shownTexts(), QStringList());
        QCOMPARE(editor->edtName->text(), QStringLiteral("己公司"));
        QVERIFY(editor->isModified());
        // ValidateAndSave returns true on success and gives the new customer ID 5.
        QVERIFY(editor->ValidateAndSave());
        QCOMPARE(scalar("SELECT ID FROM Customer WHERE Name='己公司'"), QStringLiteral("5"));
        QCOMPARE(editor->recordId(), 5);
        // The row is changed behind the editor's back; returning reads it without a question
        // because the editor is unmodified.
        exec("UPDATE Customer SET Name = '己公司（改）' WHERE ID = 5");
        main->MDIClient->setActiveSubWindow(listSub);
        main->MDIClient->setActiveSubWindow(editorSub);
        QCOMPARE(Prompt::shownTexts(), QStringList());
        QCOMPARE(editor->edtName->text(), QStringLiteral("己公司（改）"));
        // After its first save the title changes from the new-record form to the property form.
        QCOMPARE(editor->windowTitle(), QStringLiteral("客户  属性"));

        // Closing the main window asks the editor; No lets both go.
        typeText(editor->edtName, QStringLiteral("!"));
        Prompt::clearShown();
        // The main window's close passes through the editor's own close question and succeeds.
        QVERIFY(main->close());
        QCOMPARE(Prompt::shownTexts(), QStringList{CloseQuestion.arg(QStringLiteral("己公司（改）!"))});
    }

    // Closing an editor brings back the window it was opened from while that is still open, not
    // the window the work area would take next (the calendar, opened first).
    void closingAnEditorReturnsToItsOpener()
    {
        auto* main = new TfrmMain;
        frmMain = main;
        main->resize(1100, 750);
        main->show();
        // Maps a child to the QMdiSubWindow wrapping it.
        auto subOf = [](QWidget* w) { return qobject_cast<QMdiSubWindow*>(w->parentWidget()); };
        // The calendar opens first, so it is what the work area would bring forward on its own.
        QWidget* calendar = WindowRegistry::openChild(FormName::MyCalendar);
        QPointer<TfrmCustomer> customers = qobject_cast<TfrmCustomer*>(WindowRegistry::openChild(FormName::Customer));
        QWidget* actions = WindowRegistry::openChild(FormName::Action);
        QVERIFY(calendar && customers && actions);
        // The customer list is active when the editor opens, which makes it the editor's opener.
        main->MDIClient->setActiveSubWindow(subOf(customers));

        customers->acnNew->trigger();
        QPointer<QWidget> editor = WindowRegistry::findOpen(FormName::CustomerProperty);
        QVERIFY(editor);
        QCOMPARE(main->ActiveChild(), editor.data());
        typeText(editor->findChild<QLineEdit*>(QStringLiteral("edtName")), QStringLiteral("戊公司"));
        // The main window's save action acts on the active child, the editor.
        main->findChild<QAction*>(QStringLiteral("mnuSave"))->trigger();
        QCOMPARE(scalar("SELECT COUNT(*) FROM Customer WHERE Name = '戊公司'"), QStringLiteral("1"));
        // Back closes the active editor; the list must come forward even though it is not the work
        // area's own next choice.
        main->findChild<QAction*>(QStringLiteral("tbnBack"))->trigger();
        QTRY_VERIFY(editor.isNull());
        QCOMPARE(main->ActiveChild(), customers.data());

        // The opener closed in between: the work area's own choice, and nothing breaks.
        customers->acnNew->trigger();
        editor = WindowRegistry::findOpen(FormName::CustomerProperty);
        QVERIFY(editor);
        // With the opener gone, Back must still close the editor without a crash.
        subOf(customers)->close();
        QTRY_VERIFY(customers.isNull());
        main->MDIClient->setActiveSubWindow(subOf(editor));
        main->findChild<QAction*>(QStringLiteral("tbnBack"))->trigger();
        QTRY_VERIFY(editor.isNull());
        // Either remaining child is acceptable, as the work area chooses.
        QVERIFY(main->ActiveChild() == calendar || main->ActiveChild() == actions);
    }

    // 返回 on an editor brings back its opener however the editor's question about unsaved
    // changes was answered: Yes saves, No discards, and an untouched editor asks nothing.
    void backReturnsToOpenerAfterTheSaveQuestion_data()
    {
        // An empty typed value leaves the editor untouched; yes picks the button clicked; stored
        // is the name expected afterwards.
        QTest::addColumn<QString>("typed"); // empty: the editor is left untouched
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("stored");
        QTest::newRow("untouched") << QString() << false << "ABC贸易";
        QTest::newRow("Yes saves") << "新" << true << "ABC贸易新";
        QTest::newRow("No discards") << "新" << false << "ABC贸易";
    }
    // Opens customer 1 from the list's edit action, answers the close question in a real message
    // box, and checks which child ends up active.
    void backReturnsToOpenerAfterTheSaveQuestion()
    {
        QFETCH(QString, typed);
        QFETCH(bool, yes);
        QFETCH(QString, stored);
        auto* main = new TfrmMain;
        frmMain = main;
        main->resize(1100, 750);
        main->show();
        // The calendar is the child active once the main window is shown, so it is not the opener.
        QVERIFY(QTest::qWaitForWindowActive(main));
        QWidget* calendar = main->ActiveChild();
        QVERIFY(calendar);
        QPointer<TfrmCustomer> customers = qobject_cast<TfrmCustomer*>(WindowRegistry::openChild(FormName::Customer));
        QVERIFY(customers);
        // The list is filled before customer 1's row is selected, so the edit action opens that
        // customer.
        customers->RefreshData();
        auto* list = customers->findChild<TListView*>(QStringLiteral("lvwCustomer"));
        QVERIFY(list);
        list->selectItem(IndexOfItemId(1, list));
        customers->acnEdit->trigger();
        QPointer<QWidget> editor = WindowRegistry::findOpen(FormName::CustomerProperty);
        QVERIFY(editor);
        QCOMPARE(main->ActiveChild(), editor.data());
        if (!typed.isEmpty())
            typeText(editor->findChild<QLineEdit*>(QStringLiteral("edtName")), typed);
        Prompt::clearShown();
        // The question on screen, as the user meets it: a message box over the main window, with
        // its own turn of the events until it is answered.
        const PromptsOnScreen onScreen;
        // The box runs its own event loop and blocks the trigger call, so a timer polls every 10
        // ms for the modal box and clicks the chosen button.
        QTimer answering;
        connect(&answering, &QTimer::timeout, this, [yes] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
        });
        answering.start(10);
        main->findChild<QAction*>(QStringLiteral("tbnBack"))->trigger();
        QTRY_VERIFY(editor.isNull());
        answering.stop();
        // No question for an untouched editor; otherwise the question carries the edited name.
        QCOMPARE(Prompt::shownTexts(), typed.isEmpty() ? QStringList() : QStringList{CloseQuestion.arg(QStringLiteral("ABC贸易") + typed)});
        QCOMPARE(scalar("SELECT Name FROM Customer WHERE ID = 1"), stored);
        QCOMPARE(main->ActiveChild(), customers.data());
        // The opener stays in front once the events of the closing are through.
        QApplication::processEvents();
        QCOMPARE(main->ActiveChild(), customers.data());
    }

    // A change of a field's text made through the accessibility interface (a screen reader's or a
    // speech program's edit) is an edit like a typed one: coming back to the window asks about it,
    // and Yes stores it. An amount field that shows its zero in place of an empty text is no change.
    void accessibleEditsCount_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        QTest::newRow("customer, value") << FormName::CustomerProperty << QString() << "edtTelephone" << "value"
                                         << "SELECT Telephone FROM Customer WHERE ID=1" << "010-9999";
        QTest::newRow("contact person, text replaced")
            << FormName::RelatedManProperty << "INSERT INTO CorrMan(ID, Name, Customer, Title, Department, Rank) VALUES(1, '张三', 1, 1, 1, 1)"
            << "edtName" << "replace"
            << "SELECT Name FROM CorrMan WHERE ID=1" << "李四";
        QTest::newRow("project, text inserted")
            << FormName::ProjectProperty
            << "INSERT INTO CorrMan(ID, Name, Customer) VALUES(1, '张三', 1);"
               "INSERT INTO Project(ID, Subject, Customer, CorrMan, Type, Process, Probability) VALUES(1, '一期', 1, 1, 1, 1, 1)"
            << "edtSubject" << "insert" << "SELECT Subject FROM Project WHERE ID=1" << "一期工程";
        QTest::newRow("contract, amount as value")
            << FormName::ContractProperty
            << "INSERT INTO Contract(ID, Subject, Code, Customer, Type, PayMethod, TotalMoney, Payed) VALUES(1, '合同甲', 'H-1', 1, 1, 1, 100, 0)"
            << "edtMoney" << "value" << "SELECT TotalMoney FROM Contract WHERE ID=1" << "250";
        // Leaving an empty amount field only shows its zero; the expected column is unused, the
        // value from before is compared instead.
        QTest::newRow("project, empty amount put in order")
            << FormName::ProjectProperty
            << "INSERT INTO CorrMan(ID, Name, Customer) VALUES(1, '张三', 1);"
               "INSERT INTO Project(ID, Subject, Customer, CorrMan, Type, Process, Probability) VALUES(1, '一期', 1, 1, 1, 1, 1)"
            << "edtPremoney" << "leave" << "SELECT Premoney FROM Project WHERE ID=1" << "";
    }
    // Changes a field through the accessibility interface, then leaves and returns to the editor,
    // answering Yes to the question that follows.
    void accessibleEditsCount()
    {
        QFETCH(QString, form);
        QFETCH(QString, setup);
        QFETCH(QString, field);
        QFETCH(QString, how);
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        if (!setup.isEmpty())
            exec(setup);
        auto* main = new TfrmMain;
        frmMain = main;
        main->resize(1100, 750);
        main->show();
        QWidget* list = WindowRegistry::openChild(FormName::Customer);
        auto* editor = qobject_cast<RecordEditor*>(WindowRegistry::openChild(form));
        QVERIFY(list && editor);
        QVERIFY(editor->LoadRecord(1));
        auto* edit = editor->findChild<QLineEdit*>(field);
        QVERIFY(edit);
        if (how == QLatin1String("leave")) {
            QCOMPARE(edit->text(), QString());
            // Return leaves the field, which then shows its zero instead of empty text.
            QTest::keyClick(edit, Qt::Key_Return); // the field is left: it shows its zero
            QVERIFY(!edit->text().isEmpty());
        } else {
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(edit);
            QVERIFY(accessible);
            if (how == QLatin1String("value")) {
                // Setting the Value replaces the whole text in one step.
                accessible->setText(QAccessible::Value, expected);
            } else {
                QAccessibleEditableTextInterface* text = accessible->editableTextInterface();
                QVERIFY(text);
                if (how == QLatin1String("replace"))
                    text->replaceText(0, int(edit->text().size()), expected);
                else
                    text->insertText(int(edit->text().size()), expected.mid(edit->text().size()));
            }
            QCOMPARE(edit->text(), expected);
        }
        // Accessible changes are edits; the zero shown on leaving is not.
        QCOMPARE(editor->isModified(), how != QLatin1String("leave"));

        // Coming back to the editor: the edit is asked about and Yes keeps it.
        const QString before = scalar(stored);
        Prompt::clearShown();
        Prompt::queueAnswer(Prompt::Answer::Yes);
        main->MDIClient->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(list->parentWidget()));
        main->MDIClient->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(editor->parentWidget()));
        // One question for an edit, none otherwise; the shown texts are printed if the count is
        // wrong.
        QVERIFY2(Prompt::shownTexts().size() == (how != QLatin1String("leave") ? 1 : 0), qPrintable(Prompt::shownTexts().join(QLatin1Char('\n'))));
        QCOMPARE(scalar(stored), how != QLatin1String("leave") ? expected : before);
        // After returning, the field shows the saved value, or is empty again for the untouched
        // amount.
        QCOMPARE(edit->text(), how != QLatin1String("leave") ? expected : QString());
        // The unused Yes of the leave row is dropped so it cannot answer a question during the
        // main window's close.
        Prompt::clearReplies();
        QVERIFY(main->close());
    }

    // Every editor on a record never saved: coming back to its window asks nothing and keeps what
    // the user typed and what the opener preset (the customer).
    void newRecordKeptOnActivation_data()
    {
        // nameField is the object name of each form's main text field; presetCustomer says whether
        // the form is given a customer by its opener.
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("nameField");
        QTest::addColumn<bool>("presetCustomer");
        QTest::newRow("customer") << FormName::CustomerProperty << "edtName" << false;
        QTest::newRow("contact person") << FormName::RelatedManProperty << "edtName" << true;
        QTest::newRow("project") << FormName::ProjectProperty << "edtSubject" << true;
        QTest::newRow("contract") << FormName::ContractProperty << "edtSubject" << true;
    }
    // Opens each editor on a new record, types into it, and checks that returning to its window
    // asks nothing and keeps the text and the preset customer.
    void newRecordKeptOnActivation()
    {
        QFETCH(QString, form);
        QFETCH(QString, nameField);
        QFETCH(bool, presetCustomer);
        auto* main = new TfrmMain;
        frmMain = main;
        main->resize(1100, 750);
        main->show();
        QWidget* list = WindowRegistry::openChild(FormName::Customer);
        QWidget* editor = WindowRegistry::openChild(form);
        QVERIFY(list && editor);
        auto* listSub = qobject_cast<QMdiSubWindow*>(list->parentWidget());
        auto* editorSub = qobject_cast<QMdiSubWindow*>(editor->parentWidget());
        QVERIFY(listSub && editorSub);
        // -1 loads a new, unsaved record.
        QVERIFY(windowAs<IRecordWindow>(editor)->LoadRecord(-1));
        if (presetCustomer)
            windowAs<IRecordPreset>(editor)->PresetCustomer(3);
        // Only forms with a preset have this combo; it is read only when presetCustomer is true.
        auto* customer = editor->findChild<QComboBox*>(QStringLiteral("cbxCustomer"));
        auto* name = editor->findChild<QLineEdit*>(nameField);
        QVERIFY(name);
        // Activating another child and then the editor makes the editor handle a return.
        auto comeBack = [&] {
            main->MDIClient->setActiveSubWindow(listSub);
            main->MDIClient->setActiveSubWindow(editorSub);
        };

        // Untouched: the preset stays.
        Prompt::clearShown();
        comeBack();
        if (presetCustomer)
            QCOMPARE(customer->currentText(), QStringLiteral("丙公司"));
        // Typed into: nothing is asked and nothing is lost.
        typeText(name, QStringLiteral("新记录"));
        comeBack();
        QCOMPARE(Prompt::shownTexts(), QStringList());
        QCOMPARE(name->text(), QStringLiteral("新记录"));
        if (presetCustomer)
            QCOMPARE(customer->currentText(), QStringLiteral("丙公司"));
        // The record is still unsaved after the returns.
        QCOMPARE(qobject_cast<RecordEditor*>(editor)->recordId(), -1);

        // No answers the close question so the typed record is discarded and the main window can
        // close.
        Prompt::queueAnswer(Prompt::Answer::No);
        QVERIFY(main->close());
    }

    // Checks the previous and next buttons, which step through the rows of an open customer list.
    void previousAndNext()
    {
        auto* list = new TfrmCustomer;
        list->show();
        // The tab at index 4 shows the three customers in this order; customer 4 is not among
        // them.
        clickTab(list->TabControl1, 4);
        QCOMPARE(columnTexts(list->listView()), (QStringList{"ABC贸易", "乙公司", "丙公司"}));
        openEditor(1);
        // Opening customer 1 selects its row in the list.
        QCOMPARE(list->listView()->selectedIds(), QList<int>{1});
        // On the first row only next (SpeedButton2) is enabled; on the last only previous
        // (SpeedButton1).
        QVERIFY(!m_editor->SpeedButton1->isEnabled());
        QVERIFY(m_editor->SpeedButton2->isEnabled());
        QTest::mouseClick(m_editor->SpeedButton2, Qt::LeftButton);
        QCOMPARE(m_editor->recordId(), 2);
        QVERIFY(m_editor->SpeedButton1->isEnabled() && m_editor->SpeedButton2->isEnabled());
        // Unsaved changes are asked about before stepping.
        m_editor->cbxValid->click();
        QTest::mouseClick(m_editor->SpeedButton2, Qt::LeftButton);
        QCOMPARE(Prompt::shownTexts(), QStringList{LoadQuestion.arg(QStringLiteral("乙公司"))});
        QCOMPARE(m_editor->recordId(), 3);
        QVERIFY(m_editor->SpeedButton1->isEnabled());
        QVERIFY(!m_editor->SpeedButton2->isEnabled());
        QTest::mouseClick(m_editor->SpeedButton1, Qt::LeftButton);
        QCOMPARE(m_editor->recordId(), 2);

        // Not a row of the list, or no list: no stepping.
        m_editor->LoadCustomer(4);
        QVERIFY(!m_editor->SpeedButton1->isEnabled() && !m_editor->SpeedButton2->isEnabled());
        // With the list closed and deleted there is nothing to step through.
        QVERIFY(list->close());
        delete list;
        m_editor->LoadCustomer(2);
        QVERIFY(!m_editor->SpeedButton1->isEnabled() && !m_editor->SpeedButton2->isEnabled());
    }

    void webAddressDoubleClick_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<bool>("modified");
        QTest::newRow("without scheme") << "www.abc.com" << "http://www.abc.com" << true;
        QTest::newRow("secure, capitals") << "HTTPS://abc.com" << "HTTPS://abc.com" << false;
    }
    void webAddressDoubleClick()
    {
        QFETCH(QString, stored);
        QFETCH(QString, opened);
        QFETCH(bool, modified);
        // The opener setting points at a recorder program that writes each target it receives into
        // the folder.
        QVERIFY(SettingsStore::setValue(QStringLiteral("Programs/Opener"), installOpenerRecorder(m_folder->path())));
        // The address is stored through a bound parameter, exactly as the row supplies it.
        DbQuery q(&dmeDatabase->ADOConnection1);
        q.setSql(QStringLiteral("UPDATE Customer SET WebURL=:url WHERE ID=1"));
        q.bindPlainText(QStringLiteral("url"), stored);
        QVERIFY(q.exec());
        openEditor(1);
        QTest::mouseDClick(m_editor->edtWebURL, Qt::LeftButton);
        QCOMPARE(m_editor->edtWebURL->text(), opened);
        QCOMPARE(m_editor->isModified(), modified);
        // The recorder runs apart from the test, so QTRY_COMPARE waits until it has written the
        // target, shown in brackets.
        QTRY_COMPARE(openedTargets(m_folder->path()), QStringList{"[" + opened + "]"});
    }

private:
    // Program folder for the current test, replaced in init and handed to cleanup.
    QScopedPointer<TestProgramFolder> m_folder;
};

// Provides the test program's main for this class; the moc include is needed because the Q_OBJECT
// class is defined in this .cpp.
KELVRAY_TEST_MAIN(TestCustomerProperty)
#include "tst_CustomerProperty.moc"
