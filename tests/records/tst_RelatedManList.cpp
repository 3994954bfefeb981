/*
 * Tests the contact list window against a small database of five contact rows, some of which point
 * at customer, rank or department rows that do not exist. Through the list window fixture, init
 * opens the window over the inserted rows and cleanup closes it together with any letter or
 * communication windows a test opened. Tests switch tabs, click rows and trigger commands, then
 * compare list cells, the summary panel, status text, command states and the stored rows. A stub
 * dialog registered under the letter and communication form names records, in one static list
 * shared by all its instances, the ids and channel each command handed over. Several tests replace
 * the fixture window with a main window to reach the list through the find menu, the navigation
 * bar or subwindow activation, and some hold the database locked to check that the program keeps
 * answering.
 */
#include "Clock.h"
#include "DbConnection.h"
#include "ListViewCommon.h"
#include "Main.h"
#include "RelationDef.h"
#include "Print.h"
#include "Prompt.h"
#include "RecordsTestKit.h"
#include "RecordsWindows.h"
#include "RelatedMan.h"
#include "SharedDialogs.h"
#include "StatusText.h"
#include "TestMain.h"
#include "TestProgramFolder.h"
#include "WindowInterfaces.h"
#include "WindowRegistry.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>

using namespace RecordsTestKit;

namespace {
// Stands in for the composition window and envelope printing: records what the list handed over.
class ContactStubDialog : public QDialog, public IIdReceiver, public IChannelWindow {
    Q_OBJECT
public:
    // Filled through IIdReceiver by the command that opens the window; exec joins these ids with
    // commas in its record.
    QStringList ContactIds;
    // Stays -1 when the command never sets a channel, so the letter window's record reads
    // channel=-1 while each communication command writes its own channel.
    int Channel = -1;
    void SetContactIds(const QStringList& ids) override { ContactIds = ids; }
    void SetChannel(int channel) override { Channel = channel; }
    // Opens no modal loop: it appends one line of name, ids and channel to shown and returns
    // Accepted at once, so a trigger call in a test returns without anyone closing a window.
    int exec() override
    {
        shown << QStringLiteral("%1 contacts=%2 channel=%3").arg(objectName(), ContactIds.join(QLatin1Char(','))).arg(Channel);
        return Accepted;
    }
    // Static so that every stub the factory creates writes to the same record, which outlives the
    // dialogs; cleanup empties it between tests.
    static inline QStringList shown;
};
} // namespace

// The contact list window driven through its tabs, selection combo, list and commands, checked
// against the database.
class TestRelatedManList : public QObject, ListWindowFixture<TfrmRelatedMan> {
    Q_OBJECT

    void showAll() { clickTab(m_window->TabControl1, 3); }

private slots:
    // Runs once before all tests so the registry can open the records windows that the tests and
    // the main window ask for by name.
    void initTestCase() { RegisterRecordsWindows(); }

    // 赵六's timestamps lie one second before a midnight and 王五's update one second after it, so the
    // recent view's cut-off at a calendar-day boundary is pinned from both sides; 李四 and 钱七 are
    // the personal contacts.
    void init()
    {
        // 钱七's customer row is gone, 赵六 has none; 王五's rank and department rows are gone.
        openListWindow(
            "INSERT INTO Customer(ID, Name, Type, Trade, Area) VALUES(1, '甲公司', 1, 1, 1), (2, '乙公司', 1, 1, 1);"
            "INSERT INTO CorrMan(ID, Name, Customer, Personal, Main, Status, Rank, Department, Telephone, MobileTelephone, "
            "Email, Remark, CreatedTime, UpdatedTime) VALUES"
            "(1, '张三', 1, 0, 1, '有效', 4, 2, '010-1', '139', 'z@jia.com', '老朋友', '2026-03-09 10:00:00', '2026-03-09 10:00:00'),"
            "(2, '李四', 1, 1, 0, NULL, 1, 1, NULL, NULL, NULL, NULL, '2026-01-01 08:00:00', '2026-01-01 08:00:00'),"
            "(3, '王五', 2, 0, 0, NULL, 99, 99, NULL, '137', NULL, '新客户', '2026-01-01 08:00:00', '2026-03-06 00:00:01'),"
            "(4, '赵六', NULL, 0, 0, '无效', 1, 1, NULL, NULL, NULL, NULL, '2026-03-05 23:59:59', '2026-03-05 23:59:59'),"
            "(5, '钱七', 99, 1, 0, NULL, 1, 1, NULL, NULL, NULL, NULL, '2026-01-01 08:00:00', '2026-01-01 08:00:00');");
    }
    // Empties the stub record so the next test compares only the lines its own commands wrote.
    void cleanup()
    {
        closeListWindow({"TfrmPrintLetter", "TfrmCommunicationTools"});
        ContactStubDialog::shown.clear();
    }

    // Each row gives the tab index, the combo text to choose (used only on tab 2) and the names
    // the view should list; the all-business row includes 赵六, who has no customer, and leaves out
    // both personal contacts.
    void views_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("recent: the last five calendar days") << 0 << QString() << QStringList{"张三", "王五"};
        QTest::newRow("personal, whatever the customer") << 1 << QString() << QStringList{"李四", "钱七"};
        QTest::newRow("by customer: its business contacts") << 2 << "甲公司" << QStringList{"张三"};
        QTest::newRow("by customer: all business contacts, also without customer")
            << 2 << "所有业务联系人" << QStringList{"张三", "王五", "赵六"};
        QTest::newRow("all, also with a customer row gone") << 3 << QString()
                                                            << QStringList{"张三", "李四", "王五", "赵六", "钱七"};
    }
    void views()
    {
        QFETCH(int, tab);
        QFETCH(QString, choice);
        QFETCH(QStringList, expected);
        if (tab == 0)
            clickTab(m_window->TabControl1, 3); // so that choosing tab 0 is a change
        clickTab(m_window->TabControl1, tab);
        // The selection combo is shown only on the by-customer tab.
        QCOMPARE(m_window->cbxSelection->isVisible(), tab == 2);
        if (tab == 2) {
            // Every customer in table order, then the business contacts of all; the first is chosen.
            QCOMPARE(m_window->cbxSelection->currentText(), QStringLiteral("甲公司"));
            QCOMPARE(m_window->cbxSelection->itemText(m_window->cbxSelection->count() - 1), QStringLiteral("所有业务联系人"));
            chooseItem(m_window->cbxSelection, choice);
        }
        // Both sides are sorted so the comparison does not depend on the list's row order.
        QStringList sortedExpected = expected;
        sortedExpected.sort();
        QCOMPARE(sortedNames(), sortedExpected);
        // Switching views leaves nothing selected, and the total equals the rows the view lists,
        // e.g. 2 for the recent view.
        QCOMPARE(m_status, QStringLiteral("选择了 0 个联系人对象（共 %1 个联系人对象）").arg(expected.size()));
    }

    void rowsShowTheirReferencesOrEmptyCells()
    {
        showAll();
        // 张三's cells in column order: name, customer, personal flag (Personal 0 shows 否), rank 4
        // shown as 经理, telephone, main flag (Main 1 shows 是), email, then the created time in
        // column 7.
        const QStringList zhang = list()->item(rowOf(QStringLiteral("张三"))).texts;
        QCOMPARE(zhang.mid(0, 7), (QStringList{"张三", "甲公司", "否", "经理", "010-1", "是", "z@jia.com"}));
        QCOMPARE(zhang.at(7), QStringLiteral("2026-03-09 10:00:00"));
        // A rank or customer row that is gone leaves its cell empty, the contact stays listed.
        QCOMPARE(list()->itemText(rowOf(QStringLiteral("王五")), 3), QString());
        QCOMPARE(list()->itemText(rowOf(QStringLiteral("钱七")), 1), QString());
        // The personal flag still shows although the customer cell next to it is empty.
        QCOMPARE(list()->itemText(rowOf(QStringLiteral("钱七")), 2), QStringLiteral("是"));
        QCOMPARE(list()->itemText(rowOf(QStringLiteral("赵六")), 1), QString());
    }

    void summaryAndCommandStates()
    {
        showAll();
        Clock::advance(2);
        clickRow(list(), rowOf(QStringLiteral("张三")));
        // The summary panel takes its values from the clicked row; department 2 is shown by its
        // name, 销售部.
        QCOMPARE(m_window->lblMobileTelephone->text(), QStringLiteral("139"));
        QCOMPARE(m_window->lblEmail->text(), QStringLiteral("z@jia.com"));
        QCOMPARE(m_window->lblDepartment->text(), QStringLiteral("销售部"));
        QCOMPARE(m_window->mmoRemark->toPlainText(), QStringLiteral("老朋友"));
        // Status 有效 checks the valid mark, Main 1 checks the main mark and Personal 0 leaves the
        // personal mark unchecked.
        QVERIFY(m_window->acnValid->isChecked());
        QVERIFY(m_window->acnMain->isChecked());
        QVERIFY(!m_window->acnPersonal->isChecked());
        // With exactly one row selected, each of these commands is on.
        for (QAction* a : {m_window->acnNew, m_window->acnDelete, m_window->acnEdit, m_window->acnPrint, m_window->acnNewAction,
                           m_window->acnNewRelation, m_window->acnValid, m_window->acnMain, m_window->acnPersonal,
                           m_window->acnNewProject})
            QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
        // Windows not registered keep their commands off.
        for (QAction* a : {m_window->acnPrintLetter, m_window->acnSendMail, m_window->acnSendFax,
                           m_window->acnSendShortMessage, m_window->acnImport, m_window->acnExport})
            QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));

        // A contact person whose department row is gone shows an empty summary.
        Clock::advance(2);
        clickRow(list(), rowOf(QStringLiteral("王五")));
        QCOMPARE(m_window->lblMobileTelephone->text(), QString());
        QCOMPARE(m_window->mmoRemark->toPlainText(), QString());
        QVERIFY(!m_window->acnMain->isChecked());
        // A NULL status counts as valid, so the mark is checked for 王五.
        QVERIFY(m_window->acnValid->isChecked());
        clickRow(list(), rowOf(QStringLiteral("赵六")));
        // 赵六's stored 无效 clears the valid mark.
        QVERIFY(!m_window->acnValid->isChecked());
        clickRow(list(), rowOf(QStringLiteral("钱七")));
        QVERIFY(m_window->acnPersonal->isChecked());
    }

    // Under another program's long write, paging through the list answers each key at once; the
    // summary of the row selected stays empty and the marks whose states cannot be read are off;
    // both follow the row once the write has ended.
    void summaryUnderAnotherProgramsLock()
    {
        // Adds 300 rows with IDs 101 to 400 whose values follow from the ID; e.g. ID 101 gets
        // mobile 13101 and remark 备注101, which the expected-summary lambda below rebuilds from the
        // id alone.
        exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
             "INSERT INTO CorrMan(ID, Name, Customer, Personal, Main, Status, Rank, Department, MobileTelephone, Email, Remark) "
             "SELECT 100 + i, '批量' || i, 1, 0, 1, '无效', 1, 2, '13' || (100 + i), NULL, '备注' || (100 + i) FROM n");
        showAll();
        // The window must be exposed and the list focused for the helper's key presses to reach
        // it.
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        list()->setFocus();
        Clock::advance(2);
        clickRow(list(), rowOf(QStringLiteral("张三")));
        QCOMPARE(m_window->mmoRemark->toPlainText(), QStringLiteral("老朋友"));
        const QList<QAction*> marks{m_window->acnValid, m_window->acnMain, m_window->acnPersonal};

        // The helper is given the list, a reader of the summary as shown, the summary expected for
        // a row id (no email, department 2 as 销售部), and a check to run while the write holds the
        // database.
        checkSelectedRowReadUnderALock(
            list(),
            [this] {
                return QStringList{m_window->lblMobileTelephone->text(), m_window->lblEmail->text(),
                                   m_window->lblDepartment->text(), m_window->mmoRemark->toPlainText()};
            },
            [](int id) { return QStringList{QStringLiteral("13%1").arg(id), "", "销售部", QStringLiteral("备注%1").arg(id)}; },
            [&marks] {
                for (QAction* a : marks)
                    QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
            });
        // A QVERIFY inside a lambda returns only from that lambda, so a failure recorded by the
        // helper is checked here before waiting on anything more.
        if (QTest::currentTestFailed())
            return;
        // Once the write has ended the marks come back on and show the selected inserted row:
        // status 无效, Main 1, Personal 0.
        QTRY_VERIFY(m_window->acnValid->isEnabled());
        QCOMPARE((QList<bool>{m_window->acnValid->isChecked(), m_window->acnMain->isChecked(), m_window->acnPersonal->isChecked()}),
                 (QList<bool>{false, true, false}));
        QVERIFY(m_window->acnMain->isEnabled() && m_window->acnPersonal->isEnabled());
    }

    void selectionHandedToRegisteredWindows()
    {
        // Registering stub factories under these names makes the letter and communication commands
        // available, unlike summaryAndCommandStates, where the same forms are unregistered.
        for (const char* form : {"TfrmPrintLetter", "TfrmCommunicationTools"}) {
            const QString name = QLatin1String(form);
            WindowRegistry::registerForm(name, WindowRegistry::Kind::Dialog, [name](QWidget*) {
                auto* d = new ContactStubDialog;
                d->setObjectName(name);
                return d;
            });
        }
        showAll();
        clickRow(list(), 3);
        // A Ctrl-click adds row 1 to row 3, giving two selected rows, which turns off the commands
        // that act on one contact only.
        clickRow(list(), 1, Qt::ControlModifier);
        QCOMPARE(m_status, QStringLiteral("选择了 2 个联系人对象（共 5 个联系人对象）"));
        QVERIFY(!m_window->acnPrint->isEnabled());
        QVERIFY(!m_window->acnEdit->isEnabled());
        QVERIFY(!m_window->acnMain->isEnabled());
        for (QAction* a : {m_window->acnPrintLetter, m_window->acnSendMail, m_window->acnSendFax, m_window->acnSendShortMessage,
                           m_window->acnDelete, m_window->acnNewRelation})
            QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
        // The ids are expected in row order, row 1 before row 3, whatever the order of the clicks.
        const QString ids = QStringList{QString::number(list()->itemId(1)), QString::number(list()->itemId(3))}.join(QLatin1Char(','));
        // Mail, short message and fax all open the communication window, with channels 0, 1 and 2
        // in the order expected below; the letter window receives ids but no channel.
        m_window->acnSendMail->trigger();
        m_window->acnSendShortMessage->trigger();
        m_window->acnSendFax->trigger();
        m_window->acnPrintLetter->trigger();
        QCOMPARE(ContactStubDialog::shown, (QStringList{"TfrmCommunicationTools contacts=" + ids + " channel=0",
                                                 "TfrmCommunicationTools contacts=" + ids + " channel=1",
                                                 "TfrmCommunicationTools contacts=" + ids + " channel=2",
                                                 "TfrmPrintLetter contacts=" + ids + " channel=-1"}));

        // The relation dialog gets contact relations towards every selected row.
        QString handed;
        // The relation dialog runs modally, so a zero-delay timer inspects it from inside its
        // event loop and rejects it, letting trigger return.
        QTimer::singleShot(0, this, [&handed] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            handed = QStringLiteral("%1 %2").arg(qobject_cast<TfrmRelationDef*>(dialog)->RelationKind)
                         .arg(qobject_cast<TfrmRelationDef*>(dialog)->Object2Ids.join(QLatin1Char(',')));
            dialog->reject();
        });
        m_window->acnNewRelation->trigger();
        // The dialog receives relation kind 1 and both selected ids in row order.
        QCOMPARE(handed, QStringLiteral("1 ") + ids);

        // The summary window shows one contact person.
        clickRow(list(), 2);
        m_window->acnPrint->trigger();
        // The print window is a shared dialog shown without blocking; it receives the id of the
        // single selected row and summary kind 1.
        QWidget* print = SharedDialogs::Get(QStringLiteral("TfrmPrint"));
        QVERIFY(print->isVisible());
        QCOMPARE(qobject_cast<TfrmPrint*>(print)->RecordId, list()->itemId(2));
        QCOMPARE(qobject_cast<TfrmPrint*>(print)->SummaryKind, 1);
    }

    // Cell is the list column that shows the field, or -1 for the status, which has no column;
    // before and after are the stored texts around the first toggle.
    void toggles_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("cell");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("主联系人") << "acnMain" << "Main" << 5 << "False" << "True";
        QTest::newRow("个人联系人") << "acnPersonal" << "Personal" << 2 << "False" << "True";
        QTest::newRow("有效: empty status is valid") << "acnValid" << "Status" << -1 << "" << "无效";
    }
    void toggles()
    {
        QFETCH(QString, command);
        QFETCH(QString, column);
        QFETCH(int, cell);
        QFETCH(QString, before);
        QFETCH(QString, after);
        auto* action = m_window->findChild<QAction*>(command);
        QVERIFY(action);
        // Reads 王五's stored value (ID 3) straight from the table, bypassing the list.
        auto stored = [&column] { return scalar(QStringLiteral("SELECT %1 FROM CorrMan WHERE ID=3").arg(column)); };
        auto shown = [&](int row) { return cell >= 0 ? list()->itemText(row, cell) : QString(); };
        // Yes and no texts apply only when the field has a column in the list.
        const QString yes = cell >= 0 ? QStringLiteral("是") : QString();
        const QString no = cell >= 0 ? QStringLiteral("否") : QString();
        showAll();
        const int row = rowOf(QStringLiteral("王五"));
        clickRow(list(), row);
        const bool markedBefore = action->isChecked();
        QCOMPARE(stored(), before);
        action->trigger();
        QCOMPARE(stored(), after);
        QCOMPARE(action->isChecked(), !markedBefore);
        QVERIFY(list()->isItemSelected(row));
        if (cell >= 0)
            QCOMPARE(shown(row), yes);
        action->trigger();
        // Turning the valid mark back on stores 有效 rather than the original NULL, so only
        // acnValid's second value differs from before.
        QCOMPARE(stored(), command == QLatin1String("acnValid") ? QStringLiteral("有效") : before);
        QCOMPARE(action->isChecked(), markedBefore);
        if (cell >= 0)
            QCOMPARE(shown(row), no);

        // A refused update is reported; the row and the mark stay as they were.
        QVERIFY(dmeDatabase->ADOConnection1.executeScript(
            "CREATE TRIGGER keep BEFORE UPDATE ON CorrMan BEGIN SELECT RAISE(ABORT, 'kept'); END;"));
        Prompt::clearShown();
        action->trigger();
        // Exactly one prompt, naming the contact whose update failed.
        QCOMPARE(Prompt::shownTexts().size(), 1);
        QVERIFY2(Prompt::lastText().startsWith(QStringLiteral("修改联系人“王五”")), qPrintable(Prompt::lastText()));
        QCOMPARE(action->isChecked(), markedBefore);
        if (cell >= 0)
            QCOMPARE(shown(row), no);
    }

    void deleteRows()
    {
        showAll();
        clickRow(list(), rowOf(QStringLiteral("张三")));
        clickRow(list(), rowOf(QStringLiteral("钱七")), Qt::ControlModifier);
        auto* deleteButton = m_window->ToolBar1->findChild<QToolButton*>(QStringLiteral("tbnDelete"));
        QVERIFY(deleteButton);
        QTest::mouseClick(deleteButton, Qt::LeftButton); // No: nothing goes
        // The question counts the two selected rows; with no answer queued the prompt answers No
        // and all five rows remain.
        QCOMPARE(Prompt::shownTexts(), QStringList{QStringLiteral("正在删除当前选中的2条联系人信息，如果删除这些数据，它们将永久丢失而无法恢复。"
                                                                  "\r\n\r\n确实要删除这些选中的联系人数据吗？")});
        QCOMPARE(scalar("SELECT COUNT(*) FROM CorrMan"), QStringLiteral("5"));

        // With Yes queued the second click removes IDs 1 and 5, the two selected rows.
        Prompt::queueAnswer(Prompt::Answer::Yes);
        QTest::mouseClick(deleteButton, Qt::LeftButton);
        QCOMPARE(sortedNames(), (QStringList{"李四", "王五", "赵六"}));
        QCOMPARE(column("SELECT ID FROM CorrMan ORDER BY ID"), (QStringList{"2", "3", "4"}));

        // A delete the database refuses is reported and the rows stay.
        QVERIFY(dmeDatabase->ADOConnection1.executeScript(
            "CREATE TRIGGER keep BEFORE DELETE ON CorrMan BEGIN SELECT RAISE(ABORT, 'kept'); END;"));
        // Selects row 0 of the three remaining rows for a delete the new trigger will abort.
        clickRow(list(), 0);
        Prompt::clearShown();
        Prompt::queueAnswer(Prompt::Answer::Yes);
        QTest::mouseClick(deleteButton, Qt::LeftButton);
        QVERIFY2(Prompt::lastText().startsWith(QStringLiteral("删除选中的联系人数据时发生错误，数据没有被删除。")),
                 qPrintable(Prompt::lastText()));
        QCOMPARE(list()->itemCount(), 3);
        QCOMPARE(scalar("SELECT COUNT(*) FROM CorrMan"), QStringLiteral("3"));
    }

    void deleteManyRowsAtOnce()
    {
        // Far more rows than an OR chain of conditions could take.
        QVERIFY(dmeDatabase->ADOConnection1.executeScript(
            "WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < 1599) "
            "INSERT INTO CorrMan(ID, Name, Customer) SELECT i, 'C' || i, 2 FROM n;"));
        showAll();
        // 1500 inserted rows (IDs 100 to 1599) plus the five from init.
        QCOMPARE(list()->itemCount(), 1505);
        list()->selectAll();
        QCOMPARE(list()->selectedCount(), 1505);
        Prompt::queueAnswer(Prompt::Answer::Yes);
        // One confirmation covers all 1505 rows, and afterwards the table and the list are both
        // empty.
        m_window->acnDelete->trigger();
        QCOMPARE(Prompt::shownTexts().size(), 1);
        QCOMPARE(scalar("SELECT COUNT(*) FROM CorrMan"), QStringLiteral("0"));
        QCOMPARE(list()->itemCount(), 0);
    }

    void openedThroughFindAndRefreshedByTheMainWindow()
    {
        // 查找 > 联系人: the window opens on every contact person, then asks; Cancel keeps them.
        delete m_window;
        // The fixture window is replaced by a main window, and the contact list is then reached
        // through its find menu.
        m_window = nullptr;
        auto* main = new TfrmMain;
        frmMain = main;
        main->show();
        // The find dialog opens modally, so a zero-delay timer checks its title and cancels it
        // from inside its event loop.
        QTimer::singleShot(0, this, [] {
            auto* search = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(search);
            QCOMPARE(search->windowTitle(), QStringLiteral("查找联系人"));
            search->reject();
        });
        main->findChild<QAction*>(QStringLiteral("mnuFindRelatedMan"))->trigger();
        m_window = qobject_cast<TfrmRelatedMan*>(main->ActiveChild());
        QVERIFY(m_window);
        QCOMPARE(m_window->objectName(), QStringLiteral("frmRelatedMan"));
        QCOMPARE(m_window->TabControl1->currentIndex(), 4);
        QCOMPARE(list()->itemCount(), 5);
        // The row is inserted behind the window's back; only the main window's refresh makes the
        // list read it.
        QVERIFY(dmeDatabase->ADOConnection1.executeScript("INSERT INTO CorrMan(ID, Name) VALUES(6, '孙八');"));
        main->RefreshClick();
        QCOMPARE(list()->itemCount(), 6);
    }

    // 所有联系人 reads its rows on demand. Coming back to the window reads nothing again while
    // nothing was written (the sort and the selection stay); after another program's write it
    // reads again, sorted as its header shows.
    void comingBackReadsAgainOnlyAfterAWrite()
    {
        delete m_window;
        m_window = nullptr;
        auto* main = new TfrmMain;
        frmMain = main;
        main->show();
        // The child the main window shows first serves as the other subwindow to switch to and
        // back from.
        QWidget* calendar = main->ActiveChild();
        QVERIFY(calendar);
        m_window = qobject_cast<TfrmRelatedMan*>(WindowRegistry::openChild(QStringLiteral("TfrmRelatedMan")));
        QVERIFY(m_window);
        QVERIFY(list()->readOnDemand());
        showAll();
        // Resets the shared sort state so that the single header click below gives the descending
        // order checked next.
        ResetListViewSortState();
        QHeaderView* header = list()->header();
        // Clicks 10 pixels into the first section, halfway down the header.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(0) + 10, header->height() / 2));
        const QStringList descending{"赵六", "张三", "王五", "钱七", "李四"}; // GB2312 order reversed
        QCOMPARE(names(), descending);
        clickRow(list(), 1);
        QCOMPARE(list()->selectedIds(), QList<int>{1});

        // Activating the other subwindow and then this one again is what makes the window check
        // whether anything was written.
        auto comeBack = [&] {
            auto* calendarFrame = qobject_cast<QMdiSubWindow*>(calendar->parentWidget());
            auto* frame = qobject_cast<QMdiSubWindow*>(m_window->parentWidget());
            QVERIFY(calendarFrame && frame);
            frame->mdiArea()->setActiveSubWindow(calendarFrame);
            frame->mdiArea()->setActiveSubWindow(frame);
        };
        comeBack();
        QCOMPARE(names(), descending);
        QCOMPARE(list()->selectedIds(), QList<int>{1});

        // A second connection to the same file writes as another program would, so this window did
        // not make the change itself.
        DbConnection other;
        QVERIFY(other.open(dmeDatabase->ADOConnection1.filePath()));
        QVERIFY(other.executeScript(QStringLiteral("INSERT INTO CorrMan(ID, Name) VALUES(6, '周九')")));
        comeBack();
        // 周九 sorts first in the descending order that the header kept.
        QCOMPARE(names(), QStringList{"周九"} + descending);
        QCOMPARE(list()->columnCaption(0), QStringLiteral("姓名 ▼"));
    }

    // 联系人 in the navigation bar while another program holds the database for a while: the
    // program answers all along, and 最近联系人 fills once the database is free.
    void openedFromTheNavigationBarUnderALock_data() { navigationUnderALockRows(); }
    // The helper clicks the named navigation item with the database held and expects the given
    // noun in the status text and the recent rows once the database is free.
    void openedFromTheNavigationBarUnderALock()
    {
        checkOpenedFromNavigationUnderALock(QStringLiteral("itmRelatedMan"), QStringLiteral("联系人对象"), {"张三", "王五"});
    }

    // The status bar tells the count of the window in front: the contact list, opened under
    // another program's lock and left behind 我的日历 or 客户列表, fills once the lock has ended
    // without putting its count over the text of the window in front (none, for the calendar).
    void countOfTheWindowInFrontOnly_data()
    {
        QTest::addColumn<QString>("front");
        QTest::addColumn<QString>("frontNoun");
        QTest::newRow("我的日历 in front") << "itmCalendar" << "";
        QTest::newRow("客户列表 in front") << "itmCustomer" << "客户对象";
    }
    void countOfTheWindowInFrontOnly()
    {
        QFETCH(QString, front);
        QFETCH(QString, frontNoun);
        // The helper's own QVERIFY stops only the helper, so its failure is checked before going
        // on.
        TfrmMain* main = showMainWindowInstead();
        if (QTest::currentTestFailed())
            return;
        // The database is held from here until end() is called below, so the list opened next
        // cannot read its rows.
        Unreadable lock(false);
        QVERIFY(lock.isSet());
        QTest::mouseClick(main->fcOutlookBar1->item(QStringLiteral("itmRelatedMan")), Qt::LeftButton);
        QPointer<TfrmRelatedMan> contacts = qobject_cast<TfrmRelatedMan*>(main->ActiveChild());
        QVERIFY(contacts);
        QTest::mouseClick(main->fcOutlookBar1->item(front), Qt::LeftButton);
        QWidget* inFront = main->ActiveChild();
        QVERIFY(inFront && inFront != contacts);
        // The list behind the front window is still waiting for the row keys it could not read
        // under the lock.
        QVERIFY(contacts->listView()->keysPending());

        // The window in front is refreshed (刷新) as the lock ends; the list behind reads its keys
        // by itself a moment later.
        QVERIFY(lock.end());
        // Refreshing reaches only the window in front; the list behind still has its keys pending
        // right after and fills on its own later.
        main->RefreshClick();
        QVERIFY(contacts->listView()->keysPending());
        QTRY_VERIFY(!contacts->listView()->keysPending());
        // Two rows: the recent view, 张三 and 王五.
        QCOMPARE(contacts->listView()->itemCount(), 2);
        QApplication::processEvents();
        QString told;
        // The calendar shows no count, so the expected text stays empty; a front list is expected
        // to show its own zero-selected count.
        if (!frontNoun.isEmpty()) {
            auto* frontList = inFront->findChild<TListView*>();
            QVERIFY(frontList);
            told = QStringLiteral("选择了 0 个%1（共 %2 个%1）").arg(frontNoun).arg(frontList->itemCount());
        }
        QCOMPARE(main->sbrPanel0->text(), told);
    }

    // For a look at the window: KELVRAY_SHOTS names a folder for the picture.
    void screenshot()
    {
        // The test runs only when the variable names a folder; without it the test is skipped and
        // nothing is written.
        const QString path = qEnvironmentVariable("KELVRAY_SHOTS");
        if (path.isEmpty())
            QSKIP("KELVRAY_SHOTS not set");
        showAll();
        clickRow(list(), 0);
        QVERIFY(m_window->grab().save(path + QStringLiteral("/frmRelatedMan.png")));
    }
};

KELVRAY_TEST_MAIN(TestRelatedManList)
#include "tst_RelatedManList.moc"
