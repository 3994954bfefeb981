/*
 * Drives the project editor through its real widgets and checks what it writes by reading the
 * database back with scalar and column. The customer, contact-person and product lookups are
 * replaced by FormPicker dialogs, and the action editor is replaced by StubActionEditor. Each
 * picker takes the next entry queued in nextPicks and writes its form name to stubLog, so a test
 * queues a pick before the click that opens a picker. Every test starts from init with a fresh
 * program folder, a fixed clock, a newly created database and seeded customers, contact persons,
 * products and project 30. cleanup closes every window, puts the real form registrations back and
 * deletes the database.
 */
#include "AttachmentProperty.h"
#include "Clock.h"
#include "ListViewCommon.h"
#include "ProjectProperty.h"
#include "Prompt.h"
#include "RecordsTestKit.h"
#include "RecordsWindows.h"
#include "SharedDialogs.h"
#include "SubListPage.h"
#include "TestMain.h"
#include "TestProgramFolder.h"
#include "WindowInterfaces.h"
#include "WindowRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <functional>

using namespace RecordsTestKit;

namespace {
// What the stand-in pickers hand over next: the key and name, or a cancel when the key is < 0.
struct Pick {
    // The default of -1 makes a plain Pick{} a cancel, which is how customerAndContactPickers
    // queues one.
    int id = -1;
    QString name;
};
// One FIFO queue shared by every FormPicker: each shown picker removes one entry. When the queue
// is empty the picker gets a default Pick and cancels. init clears the queue before each test.
QList<Pick> nextPicks;

// A picker's stand-in: shown modally, it takes the next queued pick and closes.
class FormPicker : public QDialog, public IRecordPicker {
    Q_OBJECT
public:
    // The form name is used only to log which picker was opened.
    explicit FormPicker(const QString& form, QWidget* parent) : QDialog(parent), m_form(form) {}
    int selectedId() const override { return m_pick.id; }
    QString selectedName() const override { return m_pick.name; }
    // A single key is returned even after SetMultiSelect, so every opening of a picker hands over
    // exactly one record.
    QStringList selectedIds() const override { return {QString::number(m_pick.id)}; }
    void SetMultiSelect(bool) override {}

protected:
    void showEvent(QShowEvent* event) override
    {
        QDialog::showEvent(event);
        // The pick is deferred to the event loop, so the dialog accepts or rejects from inside its
        // modal loop rather than while it is still being shown.
        QTimer::singleShot(0, this, [this] {
            m_pick = nextPicks.isEmpty() ? Pick{} : nextPicks.takeFirst();
            // Every opening is logged, including cancelled ones. customerAndContactPickers
            // therefore counts three entries: two picks and one cancel.
            stubLog << m_form;
            if (m_pick.id >= 0)
                accept();
            else
                reject();
        });
    }

private:
    QString m_form;
    Pick m_pick;
};

} // namespace

// The project editor driven through its real fields and buttons, the pickers and the action
// editor stood in for; what it writes is read back from the database.
class TestProjectProperty : public QObject {
    Q_OBJECT

    std::unique_ptr<TestProgramFolder> m_folder;
    // The editor deletes itself when closed. cleanup only resets this pointer after
    // deleteTopLevelWindows has closed it.
    TfrmProjectProperty* m_editor = nullptr;

    // An id of -1 opens a new, unsaved project, as loadsTheProject shows. Any other id loads that
    // project row.
    void openEditor(int id)
    {
        m_editor = new TfrmProjectProperty;
        m_editor->setAttribute(Qt::WA_DeleteOnClose);
        QVERIFY(m_editor->LoadProject(id));
        m_editor->resize(1000, 700);
        m_editor->show();
        // Its first activation (which reads the project again) comes before the user's input.
        QVERIFY(QTest::qWaitForWindowActive(m_editor));
    }
    // Both lookups find the child by object name and return null when there is none. click turns a
    // missing button into a named failure.
    TListView* list(const char* name) { return m_editor->findChild<TListView*>(QLatin1String(name)); }
    QToolButton* button(const char* name) { return m_editor->findChild<QToolButton*>(QLatin1String(name)); }
    void showPage(const char* page)
    {
        m_editor->pclRelated->setCurrentWidget(m_editor->pclRelated->findChild<QWidget*>(QLatin1String(page)));
    }
    void click(const char* name)
    {
        QToolButton* b = button(name);
        // The button must also be enabled, so clicking a button that the editor has disabled fails
        // the test with the button's name.
        QVERIFY2(b && b->isEnabled(), name);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // The record key is mapped to a row with IndexOfItemId before clicking. Passing
    // Qt::ControlModifier adds the row to the selection, as the multi-delete in
    // duplicatesAndDeletes needs.
    void selectId(TListView* lvw, int id, Qt::KeyboardModifiers modifiers = {})
    {
        const int row = IndexOfItemId(id, lvw);
        QVERIFY2(row >= 0, qPrintable(QString::number(id)));
        clickRow(lvw, row, modifiers);
    }
    // The keys are sorted, so comparisons such as {1, 2, 99} do not depend on the order in which
    // the list shows its rows.
    static QList<int> ids(const TListView* lvw)
    {
        QList<int> keys;
        for (int row = 0; row < lvw->itemCount(); ++row)
            keys << lvw->itemId(row);
        std::sort(keys.begin(), keys.end());
        return keys;
    }
    // Returns the text of the most recent Prompt message, or an empty string when none has been
    // shown.
    static QString lastMessage() { return Prompt::shownTexts().isEmpty() ? QString() : Prompt::shownTexts().last(); }
    // The pick is queued before the combo is activated, so the picker that the activation opens
    // takes this entry.
    void pickInto(QComboBox* combo, int id, const QString& name)
    {
        nextPicks << Pick{id, name};
        chooseChooseEntry(combo);
    }
    // "-- 选择 --" chosen from the drop-down list opens the picker, also when it is the only entry.
    static void chooseChooseEntry(QComboBox* combo)
    {
        // With several entries, the last one is chosen, which is where the editor puts "-- 选择 --".
        // With only that entry, activated(0) is emitted directly, because that entry is already
        // current.
        if (combo->count() > 1)
            chooseItem(combo, combo->count() - 1);
        else
            emit combo->activated(0);
    }
    // Selecting everything first makes the typed text replace the field's content. For example,
    // Premoney "1000" becomes "3000" rather than "10003000".
    void typeInto(QLineEdit* edit, const QString& text)
    {
        edit->selectAll();
        typeText(edit, text);
    }

private slots:
    void initTestCase()
    {
        // The real windows are registered once here. Test mode lets Prompt answer from queued
        // replies and keep the texts it was asked to show.
        RegisterRecordsWindows();
        Prompt::setTestMode(true);
    }

    void init()
    {
        stubLog.clear();
        nextPicks.clear();
        Prompt::clearReplies();
        // The three lookup forms are registered again before every test, because cleanup calls
        // RegisterRecordsWindows, which puts back the real forms.
        for (const char* form : {"TfrmCustomerLookForList", "TfrmRelatedManLookForList", "TfrmProductLookForList"}) {
            const QString name = QLatin1String(form);
            WindowRegistry::registerForm(name, WindowRegistry::Kind::Dialog, [name](QWidget* p) { return new FormPicker(name, p); });
        }
        WindowRegistry::registerForm(QStringLiteral("TfrmActionProperty"), WindowRegistry::Kind::Dialog,
                                     [](QWidget* p) {
                                         // When opened with a project preset, the replacement
                                         // action editor inserts action 60 for that project, with
                                         // customer 1 and contact person 20. That row is what
                                         // roundTripWithEveryPage later expects to see in
                                         // lvwActionPlan as 甲公司 and 张三.
                                         return new StubActionEditor(p, &stubLog, [](const ActionPresets& preset) {
                                             if (preset.project >= 0)
                                                 exec(QStringLiteral("INSERT INTO Action_1(ID, Subject, DoDate, DoTime, WarningSpace, Importance, "
                                                                     "Customer, CorrMan, Project, Finished, RedoMode) VALUES(60, '演示', "
                                                                     "'2026-03-20', '1899-12-30 09:00:00', 0, 2, 1, 20, %1, 0, 0);")
                                                          .arg(preset.project));
                                         });
                                     });
        // Each test gets its own program folder and a fixed clock, and only then is the database
        // created, so no test sees another test's data.
        m_folder.reset(new TestProgramFolder);
        QVERIFY(m_folder->isValid());
        Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime(15, 0)));
        dmeDatabase = new TdmeDatabase;
        dmeDatabase->DataModuleCreate();
        QVERIFY2(dmeDatabase->openError().isEmpty(), qPrintable(dmeDatabase->openError()));
        // 甲公司 has two contact persons, 乙公司 one, 丙公司 none. Project 30 is in progress.
        exec("INSERT INTO Customer(ID, Name, Area, Telephone, Status) VALUES(1, '甲公司', 2, '010-1', '有效'), "
             "(2, '乙公司', 4, '021-2', '有效'), (3, '丙公司', 2, NULL, '有效');"
             "INSERT INTO CorrMan(ID, Name, Customer, Rank) VALUES(20, '张三', 1, 1), (21, '李四', 1, 1), (22, '王五', 2, 1);"
             "INSERT INTO ProjectType(ID, Name) VALUES(2, '软件');"
             "INSERT INTO ProductType(ID, Name) VALUES(10, '设备');"
             "INSERT INTO Product(ProductID, ProductType, ProductName, ProductModel, ProductPrice) VALUES"
             "(40, 10, '打印机', 'P1', 1200), (41, 10, '扫描仪', 'S1', 800);"
             "INSERT INTO Project(ID, Subject, Type, Process, Probability, Premoney, Status, Customer, CorrMan, Remark) "
             "VALUES(30, '一期', 2, 2, 3, 1000, '有效', 1, 20, '首期');");
    }

    void cleanup()
    {
        // Windows are freed and closed before the database is deleted, so no editor outlives the
        // data it reads. The real registrations are restored in between.
        SharedDialogs::FreeAll();
        deleteTopLevelWindows();
        m_editor = nullptr;
        RegisterRecordsWindows();
        delete dmeDatabase;
        dmeDatabase = nullptr;
        Clock::reset();
        m_folder.reset();
        Prompt::clearReplies();
    }

    void loadsTheProject()
    {
        // Project 30 is seeded with Process 2 and Probability 3, which must read back as 进行中 and
        // 40%. Its customer combo holds the customer plus one extra entry, so its count is 2.
        openEditor(30);
        QCOMPARE(m_editor->windowTitle(), QStringLiteral("项目  属性"));
        QCOMPARE(m_editor->edtSubject->text(), QStringLiteral("一期"));
        QCOMPARE(m_editor->cbxType->currentText(), QStringLiteral("软件"));
        QCOMPARE(m_editor->cbxProcess->currentText(), QStringLiteral("进行中"));
        QCOMPARE(m_editor->cbxProbability->currentText(), QStringLiteral("40%"));
        QCOMPARE(m_editor->cbxType->itemText(m_editor->cbxType->count() - 1), QStringLiteral("-- 新建 --"));
        QCOMPARE(m_editor->edtPremoney->text(), QStringLiteral("1000"));
        QCOMPARE(m_editor->cbxCustomer->count(), 2);
        QCOMPARE(m_editor->cbxCustomer->currentText(), QStringLiteral("甲公司"));
        QCOMPARE(m_editor->cbxCorrMan->currentText(), QStringLiteral("张三"));
        QCOMPARE(m_editor->cbxCorrMan->itemText(1), QStringLiteral("-- 选择 --"));
        // In progress: no result to describe.
        QVERIFY(!m_editor->mmoFinishedResult->isEnabled());
        QVERIFY(!m_editor->isModified());

        // Reloading the same editor with -1 resets it to a new project. The amount shows as 0.00,
        // and the customer combo is left with its single "-- 选择 --" entry.
        QVERIFY(m_editor->LoadProject(-1));
        QCOMPARE(m_editor->windowTitle(), QStringLiteral("新建  项目"));
        QCOMPARE(m_editor->edtPremoney->text(), QStringLiteral("0.00"));
        QCOMPARE(m_editor->cbxCustomer->count(), 1);
        QCOMPARE(m_editor->cbxCorrMan->currentText(), QStringLiteral("-- 选择 --"));
    }

    // The checks stop at the first failure; nothing is written until all pass.
    void checksBeforeSaving_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<int>("customer"); // preset, -1 none
        QTest::addColumn<int>("corrMan");  // preset, -1 none
        QTest::addColumn<QString>("message");
        QTest::newRow("no subject") << "" << 1 << -1 << "项目主题不允许为空，请输入项目主题并重试......";
        QTest::newRow("no customer") << "新项目" << -1 << -1 << "必须为项目指定“客户”，请重试...";
        // A customer without contact persons leaves the contact combo on "-- 选择 --".
        QTest::newRow("customer without contact") << "新项目" << 3 << -1 << "必须为项目指定“联系人”，请重试...";
        QTest::newRow("contact removed") << "新项目" << 1 << -2 << "必须为项目指定“联系人”，请重试...";
    }
    void checksBeforeSaving()
    {
        QFETCH(QString, subject);
        QFETCH(int, customer);
        QFETCH(int, corrMan);
        QFETCH(QString, message);
        openEditor(-1);
        typeText(m_editor->edtSubject, subject);
        if (customer >= 0)
            m_editor->PresetCustomer(customer);
        if (corrMan == -2) {
            QCOMPARE(m_editor->cbxCorrMan->currentText(), QStringLiteral("李四"));
            m_editor->cbxCorrMan->setFocus();
            QTest::keyClick(m_editor->cbxCorrMan, Qt::Key_Delete);
            QCOMPARE(m_editor->cbxCorrMan->currentText(), QStringLiteral("-- 选择 --"));
        }
        // Every refusal must leave only the seeded project 30 in the table, which is the count of
        // 1 checked below.
        QVERIFY(!m_editor->ValidateAndSaveProject());
        QCOMPARE(lastMessage(), message);
        QCOMPARE(scalar("SELECT COUNT(*) FROM Project"), QStringLiteral("1"));
    }

    // Picking a customer offers its contact persons; picking another customer's contact person
    // brings that customer.
    void customerAndContactPickers()
    {
        openEditor(-1);
        // Picking 甲公司 fills the contact combo with both of its contact persons but leaves index 0
        // current, and marks the editor modified.
        pickInto(m_editor->cbxCustomer, 1, QStringLiteral("甲公司"));
        QCOMPARE(m_editor->cbxCustomer->currentText(), QStringLiteral("甲公司"));
        QVERIFY(m_editor->cbxCorrMan->findText(QStringLiteral("张三")) >= 0);
        QVERIFY(m_editor->cbxCorrMan->findText(QStringLiteral("李四")) >= 0);
        QCOMPARE(m_editor->cbxCorrMan->currentIndex(), 0);
        QVERIFY(m_editor->isModified());

        // 王五 belongs to customer 2, so picking him switches the customer combo to 乙公司.
        pickInto(m_editor->cbxCorrMan, 22, QStringLiteral("王五"));
        QCOMPARE(m_editor->cbxCorrMan->currentText(), QStringLiteral("王五"));
        QCOMPARE(m_editor->cbxCustomer->currentText(), QStringLiteral("乙公司"));

        // A cancelled picker changes nothing.
        nextPicks << Pick{};
        chooseChooseEntry(m_editor->cbxCustomer);
        QCOMPARE(stubLog.size(), 3);
        QCOMPARE(m_editor->cbxCustomer->currentData().toInt(), 2);

        typeText(m_editor->edtSubject, QStringLiteral("三期"));
        // The saved row gets the default status 有效 and an empty FinishedResult, because the
        // project is in progress.
        QVERIFY2(m_editor->ValidateAndSaveProject(), qPrintable(lastMessage() + dmeDatabase->lastError()));
        QCOMPARE(scalar(QStringLiteral("SELECT Subject, Customer, CorrMan, Status, FinishedResult FROM Project WHERE ID=%1")
                            .arg(m_editor->ProjectId())),
                 QStringLiteral("三期|2|22|有效|"));
    }

    // The result is kept only for the processes that have one; an invalid project is read-only
    // but for its contracts.
    void resultAndInvalidState()
    {
        openEditor(30);
        // 成功 enables the result field, 暂缓 disables it and clears its text, and 失败 enables it
        // again. The row saved below therefore has Process 5 and the text 价格高.
        chooseItem(m_editor->cbxProcess, QStringLiteral("成功"));
        QVERIFY(m_editor->mmoFinishedResult->isEnabled());
        // Focus can only be checked when the window is active, so the check also passes when no
        // widget has focus.
        QVERIFY(m_editor->mmoFinishedResult->hasFocus() || !QApplication::focusWidget());
        m_editor->mmoFinishedResult->setPlainText(QStringLiteral("中标"));
        chooseItem(m_editor->cbxProcess, QStringLiteral("暂缓"));
        QVERIFY(!m_editor->mmoFinishedResult->isEnabled());
        QCOMPARE(m_editor->mmoFinishedResult->toPlainText().trimmed(), QString());
        chooseItem(m_editor->cbxProcess, QStringLiteral("失败"));
        m_editor->mmoFinishedResult->setPlainText(QStringLiteral("价格高"));

        // Marking the project invalid disables the project's fields, the influence lists and the
        // add buttons. The contract list and ToolButton2 stay usable, and saving stores the status
        // 无效.
        m_editor->cbxInvalid->click();
        QVERIFY(m_editor->cbxInvalid->isChecked());
        QVERIFY(m_editor->isModified());
        for (QWidget* w : std::initializer_list<QWidget*>{m_editor->edtSubject, m_editor->cbxType, m_editor->cbxCustomer,
                                                          m_editor->mmoFinishedResult, list("lvwImportantCustomer"),
                                                          list("lvwRival"), button("tbnAddProduct"), button("tbnNewAttachment")})
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
        QVERIFY(list("lvwContract")->isEnabled());
        QVERIFY(button("ToolButton2")->isEnabled());
        QVERIFY(m_editor->ValidateAndSaveProject());
        QCOMPARE(scalar("SELECT Status, Process, FinishedResult FROM Project WHERE ID=30"), QStringLiteral("无效|5|价格高"));

        // Reloaded, it stays read-only.
        m_editor->RefreshData();
        QVERIFY(!m_editor->edtSubject->isEnabled());
        QVERIFY(!m_editor->mmoFinishedResult->isEnabled());
    }

    // A refused amount is named to the user and nothing is written.
    void refusedAmountChangesNothing_data()
    {
        // In a refused row both the amount and the subject keep their stored values, 1000 and 一期.
        // In an accepted row both change.
        QTest::addColumn<bool>("erasedFirst"); // select all, Backspace, then type
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("stored");
        QTest::newRow("two points") << false << "1.2.3" << true << "1000";
        // The field drops letters as they are typed, so "12ab" arrives as "12" and is saved
        // without a message.
        QTest::newRow("letters are not typed") << false << "12ab" << false << "12";
        QTest::newRow("decimal") << false << "2500.5" << false << "2500.5";
        QTest::newRow("typed into the emptied field") << true << "350" << false << "350";
        QTest::newRow("left empty counts as 0") << true << "" << false << "0";
        QTest::newRow("the largest amount kept exactly") << false << "99999999999.9999" << false << "99999999999.9999";
        // 99999999999.9999 is saved exactly, while 100000000000 and longer values are refused with
        // a message naming “预计金额”.
        QTest::newRow("beyond what is kept exactly") << false << "100000000000" << true << "1000";
        QTest::newRow("twenty digits") << false << "99999999999999999999" << true << "1000";
    }
    void refusedAmountChangesNothing()
    {
        QFETCH(bool, erasedFirst);
        QFETCH(QString, typed);
        QFETCH(bool, refused);
        QFETCH(QString, stored);
        openEditor(30);
        typeInto(m_editor->edtSubject, QStringLiteral("一期改"));
        if (erasedFirst) {
            m_editor->edtPremoney->selectAll();
            QTest::keyClick(m_editor->edtPremoney, Qt::Key_Backspace);
            typeText(m_editor->edtPremoney, typed);
            // Checks that typing into the emptied field was taken as is, before the save is
            // judged.
            QCOMPARE(m_editor->edtPremoney->text(), typed);
        } else {
            typeInto(m_editor->edtPremoney, typed);
        }
        QCOMPARE(m_editor->ValidateAndSaveProject(), !refused);
        QCOMPARE(lastMessage().contains(QStringLiteral("“预计金额”")), refused);
        QCOMPARE(scalar("SELECT Premoney, Subject FROM Project WHERE ID=30"),
                 stored + (refused ? QStringLiteral("|一期") : QStringLiteral("|一期改")));
    }

    // A new project from the list's 新建: saved before its first link, then every page.
    void roundTripWithEveryPage()
    {
        openEditor(-1);
        typeText(m_editor->edtSubject, QStringLiteral("二期"));
        chooseItem(m_editor->cbxType, QStringLiteral("软件"));
        // Picking 甲公司 selects its contact person 李四, which is why CorrMan is expected to be saved
        // as 21 even though no contact person was picked.
        pickInto(m_editor->cbxCustomer, 1, QStringLiteral("甲公司"));
        typeInto(m_editor->edtPremoney, QStringLiteral("3000"));
        m_editor->mmoRemark->setPlainText(QStringLiteral("扩建"));

        // The first add saves the project silently.
        nextPicks << Pick{2, QStringLiteral("乙公司")};
        // This first add saves the still-new project, and then takes the queued pick of 乙公司 as the
        // project's first influential customer.
        click("tbnAddImportantCustomer");
        const int id = m_editor->ProjectId();
        // The new key is expected to follow the seeded project 30. The last message is shown if
        // the save failed.
        QVERIFY2(id > 30, qPrintable(lastMessage()));
        QCOMPARE(scalar(QStringLiteral("SELECT Subject, Type, Premoney, Customer, CorrMan, Remark FROM Project WHERE ID=%1").arg(id)),
                 QStringLiteral("二期|2|3000|1|21|扩建"));
        nextPicks << Pick{1, QStringLiteral("甲公司")};
        showPage("tshImportantCustomer");
        click("tbnAddImportantCustomer");
        nextPicks << Pick{21, QStringLiteral("李四")};
        click("tbnAddImportantCorrMan");
        // The same customer may be rival and influential customer at once.
        nextPicks << Pick{2, QStringLiteral("乙公司")};
        click("tbnAddRival");
        nextPicks << Pick{40, QStringLiteral("打印机")} << Pick{41, QStringLiteral("扫描仪")};
        click("tbnAddProduct");
        click("tbnAddProduct");
        // The action editor must be loaded as new and then preset with the saved project's key, in
        // that order, as its last two log entries show.
        click("tbnNewActionPlan");
        QCOMPARE(stubLog.mid(stubLog.size() - 2), (QStringList{"LoadAction(-1)", QStringLiteral("PresetProject(%1)").arg(id)}));

        // The attachment through its real dialog.
        const QString file = m_folder->path() + QStringLiteral("/方案.txt");
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("plan");
        }
        // Handles the real attachment dialog when it opens modally. It expects Related 3, fills
        // the subject, supplies the file name through Prompt and confirms. The attachment must
        // then be counted under Related 3 for this project.
        whenModal(this, [file](QDialog* d) {
            auto* dialog = qobject_cast<TfrmAttachmentProperty*>(d);
            QVERIFY(dialog);
            QCOMPARE(dialog->Related, 3);
            auto* subject = dialog->findChild<QLineEdit*>(QStringLiteral("edtSubject"));
            typeText(subject, QStringLiteral("方案书"));
            Prompt::queueFileName(file);
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("bbnChange")), Qt::LeftButton);
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("bbnOk")), Qt::LeftButton);
        });
        click("tbnNewAttachment");
        // All links have been stored, so the editor no longer reports unsaved changes.
        QVERIFY(!m_editor->isModified());

        // Reopened in a new editor, everything is there as entered.
        m_editor->close();
        QApplication::processEvents();
        openEditor(id);
        QCOMPARE(m_editor->edtSubject->text(), QStringLiteral("二期"));
        QCOMPARE(m_editor->cbxCustomer->currentText(), QStringLiteral("甲公司"));
        QCOMPARE(m_editor->cbxCorrMan->currentText(), QStringLiteral("李四"));
        QCOMPARE(m_editor->edtPremoney->text(), QStringLiteral("3000"));
        const struct {
            const char* list;
            QList<int> ids;
            QString firstCells;
        } pages[] = {
            {"lvwImportantCustomer", {1, 2}, QStringLiteral("乙公司|华东|021-2||")},
            {"lvwImportantCorrMan", {21}, QStringLiteral("李四|")},
            {"lvwActionPlan", {60}, QStringLiteral("2026-03-20|演示|甲公司|张三")},
            {"lvwRival", {2}, QStringLiteral("乙公司|华东|021-2||")},
            {"lvwProduct", {40, 41}, QStringLiteral("设备|打印机|P1|||1200|")},
            {"lvwAttachment", {m_editor->AttachmentPage->list->itemCount() ? m_editor->AttachmentPage->list->itemId(0) : -1},
             QStringLiteral("方案书|")},
        };
        for (const auto& page : pages) {
            TListView* lvw = list(page.list);
            QCOMPARE(ids(lvw), page.ids);
            // All rows are joined, so the expected cells may match any row, for example 乙公司 with
            // area 4 shown as 华东.
            QVERIFY2(rowTexts(lvw).join('\n').contains(page.firstCells), qPrintable(rowTexts(lvw).join('\n')));
        }
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM Attachment WHERE Related=3 AND RelatedID=%1").arg(id)),
                 QStringLiteral("1"));
    }

    // Duplicates are judged within the page; a link whose record is gone still shows and goes.
    void duplicatesAndDeletes()
    {
        // The seed includes a link to customer 99, which has no Customer row, and a link belonging
        // to project 31. Rival 3 starts with the remark 老对手.
        exec("INSERT INTO ProjectCustomer(Project, Customer, Importance) VALUES(30, 1, 1), (30, 2, 1), (30, 99, 1), (31, 1, 1);"
             "INSERT INTO ProjectRival(Project, Customer, Importance, Remark) VALUES(30, 3, 1, '老对手');");
        openEditor(30);
        QCOMPARE(ids(list("lvwImportantCustomer")), (QList<int>{1, 2, 99}));
        // The link to the missing customer is still listed, with an empty name cell.
        QCOMPARE(list("lvwImportantCustomer")->itemText(IndexOfItemId(99, list("lvwImportantCustomer")), 0), QString());

        nextPicks << Pick{2, QStringLiteral("乙公司")};
        click("tbnAddImportantCustomer");
        QCOMPARE(lastMessage(), QStringLiteral("选定的客户 “乙公司” 已经存在，请选择其他客户！"));
        nextPicks << Pick{3, QStringLiteral("丙公司")};
        showPage("tshRival");
        click("tbnAddRival");
        QCOMPARE(lastMessage(), QStringLiteral("选定的客户 “丙公司” 已经存在，请选择其他客户！"));
        nextPicks << Pick{2, QStringLiteral("乙公司")};
        click("tbnAddRival");
        // 乙公司 is accepted as a rival although it is already an influential customer, because
        // duplicates are only checked within one page.
        QCOMPARE(ids(list("lvwRival")), (QList<int>{2, 3}));
        QCOMPARE(scalar("SELECT COUNT(*) FROM ProjectCustomer WHERE Project=30"), QStringLiteral("3"));

        // Two links go, the customers and the other project's link stay.
        showPage("tshImportantCustomer");
        selectId(list("lvwImportantCustomer"), 2);
        selectId(list("lvwImportantCustomer"), 99, Qt::ControlModifier);
        // The Yes answer is queued before the click, so the confirmation naming the two selected
        // links is answered at once.
        Prompt::queueAnswer(Prompt::Answer::Yes);
        click("tbnDeleteImportantCustomer");
        QCOMPARE(lastMessage(), QStringLiteral("正在删除当前选中的2条重要客户，如果删除这些关联，它们将永久丢失与该项目的影响关系。\r\n\r\n"
                                               "确实要删除这些选中的客户关联吗？"));
        QCOMPARE(ids(list("lvwImportantCustomer")), QList<int>{1});
        // Only project 30's links to 2 and 99 go. The link of project 31 and all three customers
        // remain.
        QCOMPARE(column("SELECT Project || ':' || Customer FROM ProjectCustomer ORDER BY Project, Customer"),
                 (QStringList{"30:1", "31:1"}));
        QCOMPARE(scalar("SELECT COUNT(*) FROM Customer"), QStringLiteral("3"));

        // The description: the customer's default is its cell, the rival's empty; empty changes nothing.
        selectId(list("lvwImportantCustomer"), 1);
        // The prompt offers the row's current description, and the entered text is written both to
        // Remark and to column 4 of the list.
        Prompt::queueInput(QStringLiteral("决策方"));
        click("tbnEditImportance");
        QCOMPARE(Prompt::shown().last().text, QStringLiteral("请输入客户“甲公司”对项目“一期”的重要性描述内容......"));
        QCOMPARE(scalar("SELECT Remark FROM ProjectCustomer WHERE Project=30"), QStringLiteral("决策方"));
        QCOMPARE(list("lvwImportantCustomer")->itemText(0, 4), QStringLiteral("决策方"));
        showPage("tshRival");
        selectId(list("lvwRival"), 3);
        // A description of only spaces counts as empty, so the rival's remark stays 老对手.
        Prompt::queueInput(QStringLiteral("  "));
        click("tbnEditRival");
        QCOMPARE(scalar("SELECT Remark FROM ProjectRival WHERE Customer=3"), QStringLiteral("老对手"));
    }

    // Adding to a new project that cannot be saved opens nothing.
    void addingNeedsASavedProject()
    {
        openEditor(-1);
        typeText(m_editor->edtSubject, QStringLiteral("四期"));
        // Without a customer the silent save fails, so the error is shown, no picker opens and no
        // new project row is written.
        click("tbnAddProduct");
        QCOMPARE(lastMessage(), QStringLiteral("自动保存项目 “ 四期 ” 的数据时发生错误，请重试......"));
        QVERIFY(stubLog.isEmpty());
        QCOMPARE(scalar("SELECT COUNT(*) FROM Project"), QStringLiteral("1"));
    }
};

// The moc output is included after this because the Q_OBJECT classes are declared in this source
// file.
KELVRAY_TEST_MAIN(TestProjectProperty)
#include "tst_ProjectProperty.moc"
