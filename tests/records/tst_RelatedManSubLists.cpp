/*
 * Exercises the sub-list pages of the contact editor (action plan, action history, projects,
 * relations and attachments) by pressing their toolbar buttons, then checks the lists and the
 * tables. Init seeds one customer, three contacts, and actions, projects, relations and
 * attachments arranged around contact 20. Stub editors write their calls into stubLog, which init
 * clears. Modal dialogs are answered through answerDialog, which has to be called before the click
 * that opens the dialog. Cleanup drops the stub registrations and the windows before the database
 * is deleted.
 */
#include "Clock.h"
#include "ListViewCommon.h"
#include "RelationDef.h"
#include "AttachmentProperty.h"
#include "Prompt.h"
#include "RecordsTestKit.h"
#include "RecordsWindows.h"
#include "RelatedManProperty.h"
#include "SharedDialogs.h"
#include "TestMain.h"
#include "TestProgramFolder.h"
#include "WindowInterfaces.h"
#include "WindowRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <functional>

using namespace RecordsTestKit;

// The contact person editor's sub-list pages driven through their real buttons; what they write
// is read back from the database.
class TestRelatedManSubLists : public QObject {
    Q_OBJECT

    std::unique_ptr<TestProgramFolder> m_folder;
    // Raw pointer to the editor under test; the window frees itself on close or in cleanup, where
    // this is reset.
    TfrmRelatedManProperty* m_editor = nullptr;

    // Loads before show so the pages are filled when the window first appears; WA_DeleteOnClose
    // lets closing the editor free it.
    void openEditor(int id)
    {
        m_editor = new TfrmRelatedManProperty;
        m_editor->setAttribute(Qt::WA_DeleteOnClose);
        m_editor->LoadContact(id);
        m_editor->resize(1000, 650);
        m_editor->show();
    }
    // Finds a list by objectName among the editor's descendants on every page, whether that page
    // is visible or not.
    TListView* list(const char* name) { return m_editor->findChild<TListView*>(QLatin1String(name)); }
    QToolButton* button(const char* name) { return m_editor->findChild<QToolButton*>(QLatin1String(name)); }
    void showPage(const char* page)
    {
        // Makes the named page the current tab of pclRelated, as a user's tab click would, before
        // its buttons are pressed.
        m_editor->pclRelated->setCurrentWidget(m_editor->pclRelated->findChild<QWidget*>(QLatin1String(page)));
    }
    void selectId(TListView* lvw, int id, Qt::KeyboardModifiers modifiers = {})
    {
        // Maps a record key to its row; the failure message names the key that was not listed.
        const int row = IndexOfItemId(id, lvw);
        QVERIFY2(row >= 0, qPrintable(QString::number(id)));
        clickRow(lvw, row, modifiers);
    }
    // Sorted, so the comparisons check which records are listed and not the order the list shows
    // them in.
    static QList<int> ids(const TListView* lvw)
    {
        QList<int> keys;
        for (int row = 0; row < lvw->itemCount(); ++row)
            keys << lvw->itemId(row);
        std::sort(keys.begin(), keys.end());
        return keys;
    }
    // Answers the next modal dialog: check it, then press the named button.
    void answerDialog(const std::function<void(QDialog*)>& check, const char* pushButton)
    {
        // The zero-delay timer fires only once control is back in an event loop, which is the
        // modal loop of the dialog the following click opens. The active modal widget is therefore
        // that dialog. Pressing the named button ends its exec.
        QTimer::singleShot(0, this, [check, pushButton] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            check(dialog);
            QTest::mouseClick(dialog->findChild<QPushButton*>(QLatin1String(pushButton)), Qt::LeftButton);
        });
    }

private slots:
    void initTestCase() { RegisterRecordsWindows(); }

    void init()
    {
        // Stub editors append their calls here; clearing it keeps one test's calls out of the
        // next.
        stubLog.clear();
        m_folder.reset(new TestProgramFolder);
        QVERIFY(m_folder->isValid());
        Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime(15, 0)));
        dmeDatabase = new TdmeDatabase;
        dmeDatabase->DataModuleCreate();
        QVERIFY2(dmeDatabase->openError().isEmpty(), qPrintable(dmeDatabase->openError()));
        // 张三 (20) has one single action, a recurring one (master 11 with occurrences 12-13) and one
        // finished action; 16 is 李四's. Relations both ways; a customer's attachment with the same
        // owner key as 张三 must not show on his page.
        QVERIFY(dmeDatabase->ADOConnection1.executeScript(
            "INSERT INTO Customer(ID, Name, Type, Trade, Area, Status, Province, City) VALUES(1, '甲公司', 1, 1, 1, '有效', 1, 1);"
            "INSERT INTO CorrMan(ID, Name, Customer, Department, Rank) VALUES"
            "(20, '张三', 1, 2, 4), (21, '李四', 1, 2, 4), (22, '王五', 1, 2, 4);"
            "INSERT INTO Action_1(ID, Subject, Content, DoDate, DoTime, WarningSpace, Importance, Customer, CorrMan, "
            "Finished, FinishedResult, FatherID, RedoMode) VALUES"
            "(10, '拜访', '带样品', '2026-03-12', '1899-12-30 09:00:00', 0, 2, 1, 20, 0, NULL, 0, 0),"
            "(11, '周报', NULL, '2026-03-11', '1899-12-30 09:00:00', 0, 3, 1, 20, 0, NULL, -1, 2),"
            "(12, '周报', NULL, '2026-03-11', '1899-12-30 09:00:00', 0, 3, 1, 20, 0, NULL, 11, 0),"
            "(13, '周报', NULL, '2026-03-18', '1899-12-30 09:00:00', 0, 99, 1, 20, 0, NULL, 11, 0),"
            "(15, '签约', NULL, '2026-03-01', '1899-12-30 09:00:00', 0, 2, 1, 20, 1, '已签', 0, 0),"
            "(16, '别人', NULL, '2026-03-12', '1899-12-30 09:00:00', 0, 2, 1, 21, 0, NULL, 0, 0);"
            "INSERT INTO Project(ID, Subject, Process, Probability, Premoney, Customer, CorrMan, StartTime) VALUES"
            "(30, '一期', 2, 3, 1000, 1, 20, '2026-02-01'), (31, '二期', 99, 2, 0, 1, 20, '2026-03-01'),"
            "(32, '三期', 1, 2, 0, 1, 21, '2026-03-02');"
            "INSERT INTO CorrManRelation(ID1, ID2, Relation, Remark) VALUES(20, 21, 2, '同组 '), (22, 20, 5, '校友 '),"
            "(21, 22, 6, NULL);"
            "INSERT INTO Attachment(ID, Subject, Type, Size_1, Related, RelatedID, Path, UpdatedTime) VALUES"
            "(50, '名片', 2, 2048, 2, 20, '/nowhere/a.doc', '2026-03-02 10:00:00'),"
            "(51, '客户的', 2, 10, 1, 20, '/nowhere/b.doc', '2026-03-02 10:00:00'),"
            "(52, '李四的', 2, 10, 2, 21, '/nowhere/c.doc', '2026-03-02 10:00:00');"));
    }

    // Restores the registrations before deleting the windows, so the next test starts with the
    // real forms. The child stub from addingPresetsTheContact is removed by the window sweep.
    void cleanup()
    {
        SharedDialogs::FreeAll();
        WindowRegistry::unregisterForm(QStringLiteral("TfrmProjectProperty"));
        RegisterRecordsWindows();
        deleteTopLevelWindows();
        m_editor = nullptr;
        delete dmeDatabase;
        dmeDatabase = nullptr;
        Clock::reset();
        m_folder.reset();
    }

    // Checks what contact 20's pages show when the editor is loaded.
    void showsTheContactsRows()
    {
        openEditor(20);
        QCOMPARE(m_editor->pclRelated->currentIndex(), 0);
        // Occurrences show, their master never; the finished action only in the history.
        TListView* plan = list("lvwActionPlan");
        // Master 11 is hidden, and its occurrences 12 and 13 are shown. Finished action 15 goes
        // only to the history, and 16 belongs to 李四.
        QCOMPARE(ids(plan), (QList<int>{10, 12, 13}));
        // Columns: date, subject, customer, contact, importance name, content.
        QCOMPARE(plan->item(IndexOfItemId(10, plan)).texts, (QStringList{"2026-03-12", "拜访", "甲公司", "张三", "高", "带样品"}));
        // An importance row that is gone leaves its cell empty; the row stays.
        QCOMPARE(plan->itemText(IndexOfItemId(13, plan), 4), QString());
        QCOMPARE(ids(list("lvwActionHistory")), (QList<int>{15}));
        QCOMPARE(list("lvwActionHistory")->item(0).texts.last(), QStringLiteral("已签"));

        TListView* projects = list("lvwProject");
        QCOMPARE(ids(projects), (QList<int>{30, 31}));
        // Project 30's process 2 is shown by name, while project 31's process 99 has no keyword
        // and leaves its cell empty.
        QCOMPARE(projects->itemText(IndexOfItemId(30, projects), 1), QStringLiteral("进行中"));
        QCOMPARE(projects->itemText(IndexOfItemId(31, projects), 1), QString());

        // Those he points at first, then those pointing at him.
        TListView* relations = list("lvwRelation");
        // Relation (20,21) is outgoing and comes first; (22,20) is incoming and comes second.
        // (21,22) does not involve 20 and is absent.
        QCOMPARE(columnTexts(relations), (QStringList{"李四", "王五"}));
        QCOMPARE(columnTexts(relations, 1), (QStringList{"同事", "同学"}));
        // Only 50 is listed; 51 has the same RelatedID but Related 1, so it belongs to a customer.
        QCOMPARE(ids(list("lvwAttachment")), (QList<int>{50}));

        // A new contact shows empty pages.
        QVERIFY(m_editor->LoadContact(-1));
        for (const char* name : {"lvwActionPlan", "lvwActionHistory", "lvwProject", "lvwRelation", "lvwAttachment"})
            QCOMPARE(list(name)->itemCount(), 0);
    }

    // Stubs both editors. When the action stub is saved with a contact preset, it inserts action
    // 60 for that contact, which is how the reload of the page becomes visible.
    void addingPresetsTheContact()
    {
        WindowRegistry::registerForm(QStringLiteral("TfrmProjectProperty"), WindowRegistry::Kind::Child,
                                     [](QWidget* p) { return new StubChildEditor(p); }); // deleted by cleanup
        WindowRegistry::registerForm(QStringLiteral("TfrmActionProperty"), WindowRegistry::Kind::Dialog,
                                     [](QWidget* p) {
                                         return new StubActionEditor(p, &stubLog, [](const ActionPresets& preset) {
                                             if (preset.contact >= 0)
                                                 exec(QStringLiteral("INSERT INTO Action_1(ID, Subject, DoDate, DoTime, WarningSpace, Importance, "
                                                                     "Customer, CorrMan, Finished, RedoMode) VALUES(60, '新活动', '2026-03-20', "
                                                                     "'1899-12-30 09:00:00', 0, 2, 1, %1, 0, 0);")
                                                          .arg(preset.contact));
                                         });
                                     });
        // Frees any shared dialog already built, so the action editor is created anew from the
        // stub registration above.
        SharedDialogs::FreeAll();
        openEditor(20);
        QTest::mouseClick(button("tbnNewActionPlan"), Qt::LeftButton);
        // A new action is first loaded as -1 and then given the contact, in that order.
        QCOMPARE(stubLog, (QStringList{"LoadAction(-1)", "PresetCorrMan(20)"}));
        // The editor's save reloads the page.
        QCOMPARE(ids(list("lvwActionPlan")), (QList<int>{10, 12, 13, 60}));

        // Editing opens the action without a preset.
        stubLog.clear();
        selectId(list("lvwActionPlan"), 12);
        QTest::mouseClick(button("tbnEditActionPlan"), Qt::LeftButton);
        QCOMPARE(stubLog, QStringList{"LoadAction(12)"});

        stubLog.clear();
        // The project page's 新建 presets the contact the same way, through the child stub.
        showPage("tshProject");
        QTest::mouseClick(button("tbnNewProject"), Qt::LeftButton);
        QCOMPARE(stubLog, (QStringList{"LoadProject(-1)", "PresetCorrMan(20)"}));
    }

    // Finishing asks for a result in a dialog, writes Finished and FinishedResult, then moves
    // action 10 from the plan to the history.
    void finishingAnAction()
    {
        openEditor(20);
        selectId(list("lvwActionPlan"), 10);
        answerDialog([](QDialog* d) { d->findChild<QPlainTextEdit*>("Memo1")->setPlainText(QStringLiteral("谈妥了")); }, "bbnOk");
        QTest::mouseClick(button("tbnFinishActionPlan"), Qt::LeftButton);
        QCOMPARE(scalar("SELECT Finished, FinishedResult FROM Action_1 WHERE ID=10"), QStringLiteral("True|谈妥了"));
        QCOMPARE(ids(list("lvwActionPlan")), (QList<int>{12, 13}));
        QCOMPARE(ids(list("lvwActionHistory")), (QList<int>{10, 15}));
    }

    void relationsOpenAndDelete()
    {
        openEditor(20);
        showPage("tshRelation");
        TListView* relations = list("lvwRelation");
        // A relation stored as (王五, 张三) opens with 王五 as the first object.
        clickRow(relations, 1);
        answerDialog([](QDialog* d) {
            QCOMPARE(qobject_cast<TfrmRelationDef*>(d)->RelationKind, 1);
            QCOMPARE(qobject_cast<TfrmRelationDef*>(d)->Object1Id, 22);
            QCOMPARE(qobject_cast<TfrmRelationDef*>(d)->Object2Ids, QStringList{"20"});
            QCOMPARE(qobject_cast<TfrmRelationDef*>(d)->RelationId, 5);
            QCOMPARE(qobject_cast<TfrmRelationDef*>(d)->RemarkText, QStringLiteral("校友"));
        }, "Button6");
        QTest::mouseClick(button("tbnEditRelation"), Qt::LeftButton);

        // Deleting takes the pair in both directions and leaves other pairs alone.
        QVERIFY(dmeDatabase->ADOConnection1.executeScript("INSERT INTO CorrManRelation(ID1, ID2, Relation) VALUES(21, 20, 3);"));
        m_editor->RefreshData();
        QCOMPARE(relations->itemCount(), 3);
        selectId(relations, 21);
        Prompt::queueAnswer(Prompt::Answer::Yes);
        QTest::mouseClick(button("tbnDeleteRelation"), Qt::LeftButton);
        // Both rows of the pair 20-21 are gone, while 21>22 and 22>20 remain.
        QCOMPARE(column("SELECT ID1 || '>' || ID2 FROM CorrManRelation ORDER BY ID1"), (QStringList{"21>22", "22>20"}));
        // Both rows of the pair go from the list at once, as from the table.
        QCOMPARE(columnTexts(relations), (QStringList{"王五"}));
    }

    void attachmentsOpenAndDelete()
    {
        openEditor(20);
        showPage("tshAttachment");
        TListView* attachments = list("lvwAttachment");
        // 编辑 names this contact as the owner of the attachment it opens.
        clickRow(attachments, 0);
        // The attachment dialog receives owner kind 2, owner 20 and attachment 50 before it is
        // shown; bbnCancel leaves it without writing.
        answerDialog([](QDialog* d) {
            QCOMPARE(qobject_cast<TfrmAttachmentProperty*>(d)->Related, 2);
            QCOMPARE(qobject_cast<TfrmAttachmentProperty*>(d)->RelatedId, 20);
            QCOMPARE(qobject_cast<TfrmAttachmentProperty*>(d)->AttachmentId, 50);
        }, "bbnCancel");
        QTest::mouseClick(button("tbnEditAttachment"), Qt::LeftButton);

        // A database that refuses the delete: reported, the row stays.
        QVERIFY(dmeDatabase->ADOConnection1.executeScript(
            "CREATE TRIGGER keep BEFORE DELETE ON Attachment BEGIN SELECT RAISE(ABORT, 'locked'); END;"));
        clickRow(attachments, 0);
        Prompt::queueAnswer(Prompt::Answer::Yes);
        QTest::mouseClick(button("tbnDeleteAttachment"), Qt::LeftButton);
        QCOMPARE(ids(attachments), QList<int>{50});
        QVERIFY(Prompt::shownTexts().last().startsWith(QStringLiteral("删除选中的附件数据时发生错误，数据没有被删除。")));

        // Row 0 is still selected from the earlier click, so the second delete runs on it without
        // a new selection.
        QVERIFY(dmeDatabase->ADOConnection1.executeScript("DROP TRIGGER keep;"));
        Prompt::queueAnswer(Prompt::Answer::Yes);
        QTest::mouseClick(button("tbnDeleteAttachment"), Qt::LeftButton);
        QCOMPARE(attachments->itemCount(), 0);
        // Only 50 was deleted; the customer's 51 and 李四's 52 stay.
        QCOMPARE(column("SELECT ID FROM Attachment ORDER BY ID"), (QStringList{"51", "52"}));
    }

    // Ticking 无效 disables the page buttons and the relation list; unticking enables them again.
    void anInvalidContactLocksThePages()
    {
        openEditor(20);
        selectId(list("lvwActionPlan"), 10);
        QVERIFY(button("tbnDeleteActionPlan")->isEnabled());
        auto tick = [this] {
            QTest::mouseClick(m_editor->cbxDisabled, Qt::LeftButton, {}, QPoint(5, m_editor->cbxDisabled->height() / 2));
        };
        tick();
        QVERIFY(m_editor->cbxDisabled->isChecked());
        for (const char* name : {"tbnNewActionPlan", "tbnDeleteActionPlan", "tbnNewRelationWithFather", "tbnNewAttachment"})
            QVERIFY2(!button(name)->isEnabled(), name);
        QVERIFY(!list("lvwRelation")->isEnabled());
        // Unticked: the pages are back, with nothing selected.
        tick();
        QVERIFY(m_editor->edtName->isEnabled());
        QVERIFY(button("tbnNewActionPlan")->isEnabled());
        // The selection made before locking is gone after unlocking, so the buttons that need a
        // selected row stay disabled.
        QVERIFY(!button("tbnDeleteActionPlan")->isEnabled());
    }
};

KELVRAY_TEST_MAIN(TestRelatedManSubLists)
#include "tst_RelatedManSubLists.moc"
