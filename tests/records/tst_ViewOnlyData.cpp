/*
 * Checks that, once the test database is reopened read-only the way the data module opens a LAN
 * client's data, the main window, four record editors, the dialogs opened from their sub-lists and
 * the list windows turn off each command that writes and keep the ones that only show. Each test's
 * init seeds a small set of linked rows, snapshots them, then reopens the file read-only; cleanup
 * reads the rows again and checks the attachment folder, so a write that slips through fails the
 * test that caused it. The states helper turns named controls into "name:on", "name:off" or
 * "name:missing" strings, and expect builds the wanted list in the same order, so one QCOMPARE
 * shows every control that differs.
 */
#include "ActionProperty.h"
#include "AttachmentProperty.h"
#include "FormNames.h"
#include "Prompt.h"
#include "RecordEditor.h"
#include "RecordsTestKit.h"
#include "RecordsWindows.h"
#include "TestMain.h"
#include "WindowRegistry.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

using namespace RecordsTestKit;

// Data that may only be viewed (a LAN client's, opened read-only by the data module): the record
// windows show them and offer no command that writes, so nothing is typed, copied or reported as
// saved in vain; what only shows a record stays usable.
class TestViewOnlyData : public QObject {
    Q_OBJECT

    QScopedPointer<TestProgramFolder> m_folder;
    // Taken in init while the database is still writable, and compared in cleanup after the
    // windows have run.
    QString m_stored; // the rows the windows must leave as they were

    // Joins the rows of the three checked tables into one string, '|' between rows and '/' between
    // tables, so a changed, added or removed row changes the result; ordering by ID keeps both
    // readings in the same order.
    QString storedRows()
    {
        return column("SELECT Name || Status FROM Customer ORDER BY ID").join(QLatin1Char('|')) + QLatin1Char('/')
               + column("SELECT Subject || Finished FROM Action_1 ORDER BY ID").join(QLatin1Char('|')) + QLatin1Char('/')
               + column("SELECT Subject FROM Attachment ORDER BY ID").join(QLatin1Char('|'));
    }
    // Only plain files count; cleanup expects the list to be empty, so a file copied in by an
    // attachment dialog shows up as a failure.
    QStringList attachmentFiles() const
    {
        return QDir(m_folder->filePath(QStringLiteral("Attachment"))).entryList(QDir::Files);
    }
    // The controls named, each with its state: "name:on" or "name:off".
    static QStringList states(QWidget* window, const QStringList& names)
    {
        QStringList found;
        for (const QString& name : names) {
            // findChild searches the whole tree by objectName; a match that is neither a widget
            // nor an action reports ":off", and no match gives ":missing", which never equals an
            // entry built by expect.
            QObject* o = window->findChild<QObject*>(name);
            const bool on = qobject_cast<QWidget*>(o)   ? static_cast<QWidget*>(o)->isEnabled()
                            : qobject_cast<QAction*>(o) ? static_cast<QAction*>(o)->isEnabled()
                                                         : false;
            found << name + (o ? (on ? QStringLiteral(":on") : QStringLiteral(":off")) : QStringLiteral(":missing"));
        }
        return found;
    }
    // Puts all off names first and then the on names, so callers must pass states the same names
    // in that order. Example: expect({"a"}, {"b"}) gives {"a:off", "b:on"}.
    static QStringList expect(const QStringList& off, const QStringList& on)
    {
        QStringList e;
        for (const QString& n : off)
            e << n + QStringLiteral(":off");
        for (const QString& n : on)
            e << n + QStringLiteral(":on");
        return e;
    }

private slots:
    // Runs once, before any test, so that WindowRegistry::create can later build the forms by
    // name.
    void initTestCase() { RegisterRecordsWindows(); }

    void init()
    {
        openFreshDatabase(m_folder, QDateTime(QDate(2026, 3, 10), QTime(15, 0)));
        // openFreshDatabase marks the test failed when it cannot set up; init stops here rather
        // than seed a database that is not there.
        if (QTest::currentTestFailed())
            return;
        // Two customers are seeded (the customer list expects two rows), one contact, project,
        // contract and action, four attachments with different Related values and RelatedID 1, a
        // relation between the two customers and one product on both the contract and the project,
        // so each sub-list the tests open can show one row.
        exec("INSERT INTO Customer(ID, Name, Type, Trade, Area, Province, City, Status) VALUES"
             "(1, '甲公司', 1, 1, 1, 1, 1, '有效'), (2, '乙公司', 1, 1, 1, 1, 1, '有效');"
             "INSERT INTO CorrMan(ID, Name, Customer, Title, Department, Rank) VALUES(1, '张三', 1, 1, 1, 1);"
             "INSERT INTO Project(ID, Subject, Customer, CorrMan, Type, Process, Probability) VALUES(1, '一期', 1, 1, 1, 1, 1);"
             "INSERT INTO Contract(ID, Subject, Code, Customer, Project, Type, PayMethod, TotalMoney, Payed) "
             "VALUES(1, '合同甲', 'H-1', 1, 1, 1, 1, 100, 0);"
             "INSERT INTO Action_1(ID, Subject, DoDate, DoTime, WarningSpace, Importance, Method, Customer, CorrMan, Project, "
             "Contract, Template, RedoMode, RedoStep, RedoCondition, RedoEndMode, RedoMaxTime, FatherID, Finished) "
             "VALUES(1, '拜访', '2026-03-10 00:00:00', '1899-12-30 00:00:00', 0, 1, 1, 1, 1, 1, 1, -1, 0, 1, '', 0, 1, -1, 0);"
             "INSERT INTO Attachment(ID, Subject, Type, Size_1, Related, RelatedID, Path) VALUES"
             "(1, '图纸', 1, 10, 1, 1, 'a.doc'), (2, '名片', 1, 10, 2, 1, 'b.doc'), (3, '方案', 1, 10, 3, 1, 'c.doc'), "
             "(4, '合同文本', 1, 10, 4, 1, 'd.doc');"
             "INSERT INTO CustomerRelation(ID1, ID2, Relation, Remark) VALUES(1, 2, 1, '老朋友 ');"
             "INSERT INTO ContractProduct(Contract, Product, ProductName, OldPrice, Price, Quantity, Unit, TotalMoney) "
             "VALUES(1, 1, '客户管理系统', 100, 90, 3, '套', 270);"
             "INSERT INTO ProjectProduct(Project, Product, Importance) VALUES(1, 1, 1);"
             "INSERT INTO ProductType(ID, Name) VALUES(1, '软件');"
             "INSERT INTO Product(ProductID, ProductType, ProductName, ProductModel, ProductPrice, ProductNumber) "
             "VALUES(1, 1, '客户管理系统', 'CRM', 100, 5);");
        // The snapshot comes before the read-only reopen and before any window exists, so only
        // what the tests do can change it.
        m_stored = storedRows();
        // The data module opens a LAN client's data this way.
        const QString file = dmeDatabase->ADOConnection1.filePath();
        // Reopens the same file read-only; the resource data module is then created and given the
        // same file read-only as well.
        QVERIFY(dmeDatabase->OpenDatabaseFile(file, DbAccess::ReadOnly));
        DataModuleResourceData = new TDataModuleResourceData;
        DataModuleResourceData->DataModuleCreate();
        DataModuleResourceData->SetMainDatabaseFile(file, DbAccess::ReadOnly);
        Prompt::clearShown();
    }
    void cleanup()
    {
        // The row and folder checks need an open database, so they run only when dmeDatabase is
        // set; windows and database are closed either way.
        if (dmeDatabase) {
            QCOMPARE(storedRows(), m_stored);
            QCOMPARE(attachmentFiles(), QStringList());
        }
        closeWindowsAndDatabase(m_folder);
    }

    // The main window offers no new record and no save; finding and listing records stay.
    void mainWindowCommands()
    {
        frmMain = new TfrmMain;
        frmMain->show();
        const QStringList writing{"mnuNewAction", "mnuNewCustomer", "mnuNewRelatedMan", "mnuNewProject", "mnuNewContract", "tbnNew",
                                  "mnuSave", "tbnSave"};
        const QStringList showing{"mnuFindCustomer", "mnuFindAction", "mnuRefresh", "itmCustomer"};
        // writing comes before showing in both calls, matching the order expect produces.
        QCOMPARE(states(frmMain, writing + showing), expect(writing, showing));
    }

    // Every record editor shows the record with its fields off, the invalid box too; its sub-lists
    // can be looked through and a record in them opened, but nothing added, deleted or finished.
    void editorsShowTheRecordOnly_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QStringList>("writing");
        // Sub-list commands every editor shares: adding, deleting or finishing an action plan and
        // adding or deleting an attachment.
        const QStringList common{"tbnNewActionPlan", "tbnDeleteActionPlan", "tbnFinishActionPlan", "tbnNewAttachment",
                                 "tbnDeleteAttachment"};
        QTest::newRow("customer") << FormName::CustomerProperty
                                  << QStringList{"edtName", "cbxType", "mmoNote", "edtWebURL", "cbxValid", "cbxCity"}
                                  << common + QStringList{"tbnNewCorrMan", "tbnNewProject", "tbnNewContract", "tbnNewRelationWithFather"};
        QTest::newRow("contact person") << FormName::RelatedManProperty
                                        << QStringList{"edtName", "cbxCustomer", "edtAppreciation", "cbxDisabled", "mmoRemark"}
                                        << common + QStringList{"tbnNewProject", "tbnNewRelationWithFather"};
        QTest::newRow("project") << FormName::ProjectProperty
                                 << QStringList{"edtSubject", "edtPremoney", "cbxInvalid", "mmoRemark", "cbxCustomer"}
                                 << common + QStringList{"tbnAddImportantCustomer", "tbnAddProduct", "ToolButton1", "ToolButton2"};
        QTest::newRow("contract") << FormName::ContractProperty
                                  << QStringList{"edtSubject", "edtMoney", "edtNewPaying", "mmoRemark", "cbxCustomer"}
                                  << common + QStringList{"tbnAddProduct"};
    }
    void editorsShowTheRecordOnly()
    {
        QFETCH(QString, form);
        QFETCH(QStringList, fields);
        QFETCH(QStringList, writing);
        // Built by form name with no parent; QScopedPointer deletes it when the test returns, also
        // when a check fails early.
        QScopedPointer<QWidget> window(WindowRegistry::create(form, nullptr));
        auto* editor = qobject_cast<RecordEditor*>(window.data());
        QVERIFY(editor);
        QVERIFY(editor->LoadRecord(1));
        editor->resize(1000, 650);
        editor->show();
        // A row is selected in each list so the edit commands are checked with something to act
        // on, and the write commands are shown to stay off even then.
        for (const char* name : {"lvwActionPlan", "lvwAttachment"}) {
            auto* list = editor->findChild<TListView*>(QLatin1String(name));
            QVERIFY(list && list->isEnabled());
            QCOMPARE(list->itemCount(), 1);
            list->selectItem(0);
        }
        const QStringList showing{"tbnEditActionPlan", "tbnEditAttachment"};
        QCOMPARE(states(editor, fields + writing + showing), expect(fields + writing, showing));
        // Only loading, showing and selecting happened, so a modified editor here would mean the
        // editor changed the record on its own.
        QVERIFY(!editor->isModified());
    }

    // A record opened from a sub-list is shown, not edited: its dialog lets nothing be typed, no
    // file be chosen (nothing reaches the attachment folder), and only its cancel button closes it;
    // the editor is told of no save.
    void recordsOpenedFromSubListsAreShownOnly_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("button"); // empty: a double-click on the row
        QTest::addColumn<QString>("field");  // a line edit, or a memo, of the dialog
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("off");
        QTest::addColumn<QString>("cancel");
        QTest::newRow("action") << FormName::CustomerProperty << "lvwActionPlan" << QString() << "edtSubject" << "拜访"
                                << QStringList{"bbnOk", "edtSubject", "cbxImportance", "cbxDoTime", "rgpRedoMode_1", "cbxCustomer"}
                                << "bbnCancel";
        QTest::newRow("attachment") << FormName::CustomerProperty << "lvwAttachment" << "tbnEditAttachment" << "edtSubject"
                                    << "图纸" << QStringList{"bbnOk", "edtSubject", "bbnChange", "cbxType"} << "bbnCancel";
        QTest::newRow("relation") << FormName::CustomerProperty << "lvwRelation" << "tbnEditRelation" << "mmoRemark" << "老朋友"
                                  << QStringList{"btnOk", "BitBtn1", "btnAdd2", "cbxRelation"} << "Button6";
        QTest::newRow("product line") << FormName::ContractProperty << "lvwProduct" << "tbnEditProduct" << "edtCount" << "3"
                                      << QStringList{"BitBtn1", "SpeedButton1"} << "BitBtn2";
        QTest::newRow("product") << FormName::ProjectProperty << "lvwProduct" << "tbnEditProduct" << "LabeledEdit2" << "客户管理系统"
                                 << QStringList{"btnSaveAndNew", "btnSaveAndClose", "btnEditType", "ComboBox1"} << "btnClose";
    }
    void recordsOpenedFromSubListsAreShownOnly()
    {
        QFETCH(QString, form);
        QFETCH(QString, list);
        QFETCH(QString, button);
        QFETCH(QString, field);
        QFETCH(QString, shown);
        QFETCH(QStringList, off);
        QFETCH(QString, cancel);
        QScopedPointer<QWidget> window(WindowRegistry::create(form, nullptr));
        auto* editor = qobject_cast<RecordEditor*>(window.data());
        QVERIFY(editor && editor->LoadRecord(1));
        editor->resize(1000, 650);
        editor->show();
        // OnSaved must fire zero times: cancelling a shown-only dialog must not tell the editor
        // something was saved.
        QSignalSpy reloads(editor, &RecordEditor::OnSaved);
        auto* rows = editor->findChild<TListView*>(list);
        QVERIFY(rows);
        QCOMPARE(rows->itemCount(), 1);
        rows->selectItem(0);
        QStringList seen;
        bool opened = false;
        // Registered before the click that opens the dialog, since a modal dialog blocks that
        // click until it closes; the callback reads the dialog and closes it itself.
        whenModalOf<QDialog>(this, [&](QDialog* dialog) {
            opened = true;
            // Only a line edit or a plain-text memo is looked for under the field name; if neither
            // exists, seen gets no text and state pair and the final compare fails.
            if (auto* edit = dialog->findChild<QLineEdit*>(field))
                seen << edit->text() << (edit->isReadOnly() ? QStringLiteral("read-only") : QStringLiteral("editable"));
            else if (auto* memo = dialog->findChild<QPlainTextEdit*>(field))
                seen << memo->toPlainText() << (memo->isReadOnly() ? QStringLiteral("read-only") : QStringLiteral("editable"));
            seen << states(dialog, off + QStringList{cancel});
            // Cancel is the one control expected on; clicking it ends the dialog so the test can
            // go on.
            QTest::mouseClick(dialog->findChild<QPushButton*>(cancel), Qt::LeftButton);
        });
        if (button.isEmpty())
            doubleClickRow(rows, 0);
        else
            QTest::mouseClick(editor->findChild<QToolButton*>(button), Qt::LeftButton);
        // QTRY_VERIFY processes events up to its timeout, so a dialog that opens after the click
        // returns still counts.
        QTRY_VERIFY(opened);
        // For the attachment row seen must be {"图纸", "read-only", "bbnOk:off", "edtSubject:off",
        // "bbnChange:off", "cbxType:off", "bbnCancel:on"}.
        QCOMPARE(seen, QStringList({shown, QStringLiteral("read-only")}) + expect(off, {cancel}));
        QCOMPARE(reloads.count(), 0);
    }

    // The list windows keep the commands that show a record (编辑 opens it in its editor, shown
    // only) and turn off those that write, whatever is selected.
    void listCommandsThatWrite_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QStringList>("writing");
        QTest::addColumn<QStringList>("showing");
        QTest::newRow("customers") << FormName::Customer << "lvwCustomer"
                                   << QStringList{"acnNew", "acnDelete", "acnValid", "acnNewAction", "acnNewRelation",
                                                  "acnNewCorrMan", "acnNewProject", "acnNewContract", "acnImport"} << QStringList{"acnEdit"};
        QTest::newRow("contact persons") << FormName::RelatedMan << "lvwAll"
                                         << QStringList{"acnNew", "acnDelete", "acnValid", "acnMain", "acnPersonal", "acnNewAction",
                                                        "acnNewRelation", "acnNewProject", "acnImport"} << QStringList{"acnEdit"};
        QTest::newRow("projects") << FormName::Project << "lvwAll"
                                  << QStringList{"acnNew", "acnDelete", "acnValid", "acnStart", "acnContinue", "acnComplete",
                                                 "acnFailed", "acnNewAction", "acnNewContract"} << QStringList{"acnEdit"};
        QTest::newRow("contracts") << FormName::Contract << "lvwAll"
                                   << QStringList{"acnNew", "acnDelete", "acnNewPaying", "acnNewAction", "acnImport"} << QStringList{"acnEdit"};
        QTest::newRow("products") << FormName::InfoProduct << "lvwAll" << QStringList{"acnNew", "acnDelete", "acnImport"} << QStringList{"acnEdit"};
        QTest::newRow("actions") << FormName::Action << "lvwAction" << QStringList{"acnNew", "acnDelete", "acnFinish"} << QStringList{"acnEdit"};
        // The calendar has no list, so its row leaves list empty and only checks that acnNew is
        // off.
        QTest::newRow("calendar") << FormName::MyCalendar << QString() << QStringList{"acnNew"} << QStringList();
    }
    void listCommandsThatWrite()
    {
        QFETCH(QString, form);
        QFETCH(QString, list);
        QFETCH(QStringList, writing);
        QFETCH(QStringList, showing);
        QScopedPointer<QWidget> window(WindowRegistry::create(form, nullptr));
        QVERIFY(window);
        window->resize(1000, 600);
        window->show();
        if (!list.isEmpty()) {
            // The list is refreshed so its rows load before the count is awaited.
            windowAs<IChildCommands>(window.data())->RefreshData();
            auto* rows = window->findChild<TListView*>(list);
            QVERIFY(rows);
            // The customer list holds both seeded customers, every other list one row;
            // QTRY_COMPARE waits in case rows arrive through the event loop.
            QTRY_COMPARE(rows->itemCount(), form == FormName::Customer ? 2 : 1);
            rows->selectItem(0);
        }
        QCOMPARE(states(window.data(), writing + showing), expect(writing, showing));
    }
};

// The .moc include after it is needed because a Q_OBJECT class is declared in this .cpp file.
KELVRAY_TEST_MAIN(TestViewOnlyData)
#include "tst_ViewOnlyData.moc"
