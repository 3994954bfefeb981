/*
 * Tests the project list window through ListWindowFixture, which opens it in init over a fixture
 * and provides m_window, list(), rowOf and m_status. The fixture has six projects spread over
 * process values 1 to 5, one project whose customer 9 is missing, one whose process 7 has no row,
 * a project-customer link, and three contracts, one pointing at a missing customer and project.
 * The tests cover the tab views, the summary, the process and valid commands, delete, the search
 * dialog, the project and contract pickers, and the query plans of the list statements. The last
 * test replaces the fixture window with the main window and walks from the product catalogue to
 * the projects.
 */
#include "Clock.h"
#include "ContractLookForList.h"
#include "CoreWindows.h"
#include "DataModuleResourceData.h"
#include "InfoProduct.h"
#include "InfoProductProperty.h"
#include "InfoTypeProperty.h"
#include "Main.h"
#include "Project.h"
#include "ProjectProperty.h"
#include "ProjectLookForList.h"
#include "ProjectSearch.h"
#include "Prompt.h"
#include "RecordsTestKit.h"
#include "RecordsWindows.h"
#include "SharedDialogs.h"
#include "StatusText.h"
#include "TestMain.h"
#include "TestProgramFolder.h"
#include "WindowInterfaces.h"
#include "WindowRegistry.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using namespace RecordsTestKit;

// The project list window, its search and the project and contract pickers against a small
// fixture; and the way a user goes from the catalogue to the projects in the main window.
class TestProjectList : public QObject, ListWindowFixture<TfrmProject> {
    Q_OBJECT

    QStringList subjects() { return sortedNames(); }

private slots:
    void initTestCase()
    {
        RegisterCoreWindows();
        RegisterRecordsWindows();
    }

    void init()
    {
        // 丁's customer is gone; 戊 names a process row that does not exist.
        openListWindow(
            "INSERT INTO Customer(ID, Name, Type, Trade, Area) VALUES(1, '甲公司', 1, 1, 1), (2, 'O''Brien 贸易', 1, 1, 1);"
            "INSERT INTO CorrMan(ID, Name, Customer) VALUES(1, '张三', 1), (2, '李四', 2);"
            "INSERT INTO Project(ID, Subject, Customer, CorrMan, Process, Probability, Premoney, Status, Remark, StartTime) VALUES"
            "(1, '办公系统', 1, 1, 2, 3, 50000, '', '第一期', '2026-01-05 00:00:00'),"
            "(2, '%系统升级', 2, 2, 1, 2, 800, '有效', NULL, '2026-02-01 00:00:00'),"
            "(3, '网络改造', 1, 1, 3, 4, 0, NULL, '等预算', '2026-02-03 00:00:00'),"
            "(4, '''丁'' OR ''1''=''1', 9, NULL, 4, 1, 10, NULL, NULL, '2026-02-04 00:00:00'),"
            "(5, '机房', 2, 2, 7, 1, NULL, NULL, 'O''Brien 的机房', '2026-02-05 00:00:00'),"
            "(6, '旧项目', 1, NULL, 5, 1, NULL, NULL, NULL, '2026-02-06 00:00:00');"
            "INSERT INTO ProjectCustomer(Project, Customer, Importance) VALUES(1, 2, 1);"
            "INSERT INTO Contract(ID, Subject, Code, Customer, Project, TotalMoney, Payed, SignDate) VALUES"
            "(1, '办公系统一期', 'HT-001', 1, 1, 1000, 400, '2026-02-10 00:00:00'),"
            "(2, '机房合同', 'HT-002', 2, 5, 300, 300, '2026-02-11 00:00:00'),"
            "(3, '散单', 'HT-003', 9, 99, 50, 0, NULL);",
            true);
    }
    void cleanup()
    {
        closeListWindow();
    }

    // 项目 in the navigation bar while another program holds the database for a while: the
    // program answers all along, and the projects in progress show once the database is free.
    void openedFromTheNavigationBarUnderALock_data() { navigationUnderALockRows(); }
    void openedFromTheNavigationBarUnderALock()
    {
        checkOpenedFromNavigationUnderALock(QStringLiteral("itmProject"), QStringLiteral("项目对象"), {"办公系统"});
    }

    void views_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("in progress") << 0 << QString() << QStringList{"办公系统"};
        QTest::newRow("lost") << 1 << QString() << QStringList{"旧项目"};
        QTest::newRow("won") << 2 << QString() << QStringList{"'丁' OR '1'='1"};
        QTest::newRow("by customer") << 3 << "O'Brien 贸易" << QStringList{"%系统升级", "机房"};
        QTest::newRow("by customer, all") << 3 << "所有客户的项目"
                                          << QStringList{"%系统升级", "'丁' OR '1'='1", "办公系统", "旧项目", "机房", "网络改造"};
        QTest::newRow("all") << 4 << QString() << QStringList{"%系统升级", "'丁' OR '1'='1", "办公系统", "旧项目", "机房", "网络改造"};
    }
    void views()
    {
        QFETCH(int, tab);
        QFETCH(QString, customer);
        QFETCH(QStringList, expected);
        // The tab is first moved elsewhere (4 before tab 0, 0 before any other), so the click on
        // the tested tab always changes the tab and loads its view.
        clickTab(m_window->TabControl1, tab == 0 ? 4 : 0);
        clickTab(m_window->TabControl1, tab);
        // The customer combo box shows only in tab 3, the by-customer view.
        QCOMPARE(m_window->cbxSelection->isVisible(), tab == 3);
        if (!customer.isEmpty())
            chooseItem(m_window->cbxSelection, customer);
        QCOMPARE(subjects(), expected);
        // The status names the listed count as the total and 0 selected.
        QCOMPARE(m_status, QStringLiteral("选择了 0 个项目对象（共 %1 个项目对象）").arg(expected.size()));
    }

    // A missing customer row leaves column 1 empty (project 4), a missing process row leaves
    // column 2 empty (project 5), and column 4 holds Premoney in money format.
    void rowsWithMissingRows()
    {
        clickTab(m_window->TabControl1, 4);
        // A missing customer or process row leaves its cell empty; the amount is money.
        QCOMPARE(list()->itemText(rowOf(QStringLiteral("'丁' OR '1'='1")), 1), QString());
        QCOMPARE(list()->itemText(rowOf(QStringLiteral("机房")), 2), QString());
        QCOMPARE(list()->itemText(rowOf(QStringLiteral("办公系统")), 4), FormatCellValue(QStringLiteral("50000"), dtMoney));
        // The summary reads the process only through an existing process row.
        Clock::advance(2);
        clickRow(list(), rowOf(QStringLiteral("办公系统")));
        QCOMPARE(m_window->lblProcess->text(), QStringLiteral("进行中"));
        QCOMPARE(m_window->mmoRemark->toPlainText(), QStringLiteral("第一期"));
        // The important customer comes from the ProjectCustomer row that links project 1 to
        // customer 2. With no such contact row, the placeholder text is shown.
        QCOMPARE(m_window->lblImportantCustomer->text(), QStringLiteral("O'Brien 贸易"));
        QCOMPARE(m_window->lblImportantCorrMan->text(), QStringLiteral("没有重要影响联系人"));
        Clock::advance(2);
        clickRow(list(), rowOf(QStringLiteral("机房")));
        // For 机房, whose process 7 has no row, the remark stays empty too, even though the project
        // has one.
        QCOMPARE(m_window->lblProcess->text(), QString());
        QCOMPARE(m_window->mmoRemark->toPlainText(), QString());
        QCOMPARE(m_status, QStringLiteral("选择了 1 个项目对象（共 6 个项目对象）"));
    }

    // Under another program's long write, paging through the list answers each key at once; the
    // summary of the row selected stays empty and the commands whose states cannot be read are
    // off; both follow the row once the write has ended.
    void summaryUnderAnotherProgramsLock()
    {
        // This adds 300 projects, IDs 101 to 400, each with process 2, status 无效 and remark
        // 备注<ID>. The expected-values lambda below builds its remark from the row's ID in the same
        // way.
        exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
             "INSERT INTO Project(ID, Subject, Customer, CorrMan, Process, Probability, Status, Remark, StartTime) "
             "SELECT 100 + i, '批量' || i, 1, 1, 2, 1, '无效', '备注' || (100 + i), '2026-02-01 00:00:00' FROM n");
        clickTab(m_window->TabControl1, 4);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        list()->setFocus();
        Clock::advance(2);
        clickRow(list(), rowOf(QStringLiteral("办公系统")));
        QCOMPARE(m_window->mmoRemark->toPlainText(), QStringLiteral("第一期"));
        const QList<QAction*> stateCommands{m_window->acnValid, m_window->acnStart, m_window->acnPause, m_window->acnContinue,
                                            m_window->acnComplete, m_window->acnFailed};

        // The helper takes three checks: one that reads the summary, one that gives the expected
        // summary for a row ID, and one that must hold while the database is locked, which is that
        // all six state commands are off.
        checkSelectedRowReadUnderALock(
            list(),
            [this] {
                return QStringList{m_window->lblProcess->text(), m_window->mmoRemark->toPlainText(),
                                   m_window->lblImportantCustomer->text(), m_window->lblImportantCorrMan->text()};
            },
            [](int id) { return QStringList{"进行中", QStringLiteral("备注%1").arg(id), "没有重要影响客户", "没有重要影响联系人"}; },
            [&stateCommands] {
                for (QAction* a : stateCommands)
                    QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
            });
        // A failure inside the helper stops the test here, before the waits below.
        if (QTest::currentTestFailed())
            return;
        // QTRY_VERIFY waits until the lock has ended and the commands are read again. The batch
        // rows have status 无效, so valid is unchecked.
        QTRY_VERIFY(m_window->acnValid->isEnabled());
        QVERIFY(!m_window->acnValid->isChecked());
        // In progress: it may pause, complete or fail.
        QString enabled;
        // mid(1) skips acnValid. The remaining order is start, pause, continue, complete, fail, so
        // "01011" means a project in progress may pause, complete or fail.
        for (QAction* a : stateCommands.mid(1))
            enabled += a->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        QCOMPARE(enabled, QStringLiteral("01011"));
    }

    // The five process commands as the selected project's state allows them.
    void processCommands_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("expected"); // 启动 暂缓 继续 完成 失败
        // Process 1 allows start, complete and fail. Process 2 allows pause, complete and fail.
        // Process 3 allows continue, complete and fail. Processes 4 and 5, and a process with no
        // row, allow none.
        QTest::newRow("not started") << "%系统升级" << "10111";
        QTest::newRow("in progress") << "办公系统" << "01011";
        QTest::newRow("paused") << "网络改造" << "00111";
        QTest::newRow("won") << "'丁' OR '1'='1" << "00000";
        QTest::newRow("lost") << "旧项目" << "00000";
        QTest::newRow("a process of no row") << "机房" << "00000";
    }
    void processCommands()
    {
        QFETCH(QString, subject);
        QFETCH(QString, expected);
        clickTab(m_window->TabControl1, 4);
        auto states = [this] {
            QString s;
            for (QAction* a : {m_window->acnStart, m_window->acnPause, m_window->acnContinue, m_window->acnComplete,
                               m_window->acnFailed})
                s += a->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
            return s;
        };
        // With no row selected every process command is off.
        QCOMPARE(states(), QStringLiteral("00000"));
        clickRow(list(), rowOf(subject));
        QCOMPARE(states(), expected);
        // Two rows: none of them.
        clickRow(list(), rowOf(subject) == 0 ? 1 : 0, Qt::ControlModifier);
        QCOMPARE(states(), QStringLiteral("00000"));
    }

    void processCommandMovesTheProjectAndKeepsItsRow()
    {
        clickTab(m_window->TabControl1, 4);
        clickTab(m_window->TabControl1, 0);
        // 办公系统 is the only project with process 2.
        QCOMPARE(columnTexts(list()), QStringList{"办公系统"});
        clickRow(list(), 0);
        Clock::advance(2);
        // 失败 writes process 5. The row keeps its place in the in-progress view until RefreshData
        // reloads the view, which then lists nothing.
        m_window->acnFailed->trigger();
        QCOMPARE(scalar("SELECT Process FROM Project WHERE ID = 1"), QStringLiteral("5"));
        // The row stays in the in-progress view, showing its new state, until the next reload.
        QCOMPARE(rowTexts(list()).first().section(QLatin1Char('|'), 0, 2), QStringLiteral("办公系统|甲公司|失败"));
        QCOMPARE(m_window->lblProcess->text(), QStringLiteral("失败"));
        QVERIFY(!m_window->acnComplete->isEnabled());
        m_window->RefreshData();
        QCOMPARE(list()->itemCount(), 0);

        // A write the database refuses is told with its reason; the row keeps its state.
        clickTab(m_window->TabControl1, 4);
        // The trigger aborts every update on Project, so continuing the paused 网络改造 is refused.
        // Its cell and its stored process 3 stay as they were.
        exec("CREATE TRIGGER keep BEFORE UPDATE ON Project BEGIN SELECT RAISE(ABORT, 'kept by test'); END;");
        const int row = rowOf(QStringLiteral("网络改造"));
        clickRow(list(), row);
        m_window->acnContinue->trigger();
        QVERIFY2(Prompt::lastText().contains(QStringLiteral("kept by test")), qPrintable(Prompt::lastText()));
        QCOMPARE(list()->itemText(row, 2), QStringLiteral("暂缓"));
        QCOMPARE(scalar("SELECT Process FROM Project WHERE ID = 3"), QStringLiteral("3"));
    }

    void validToggleAndDelete()
    {
        clickTab(m_window->TabControl1, 4);
        clickRow(list(), rowOf(QStringLiteral("办公系统")));
        // Project 1 has an empty Status yet shows as valid. Each trigger writes 无效 or 有效 in turn.
        QVERIFY(m_window->acnValid->isChecked());
        m_window->acnValid->trigger();
        QCOMPARE(scalar("SELECT Status FROM Project WHERE ID = 1"), QStringLiteral("无效"));
        QVERIFY(!m_window->acnValid->isChecked());
        m_window->acnValid->trigger();
        QCOMPARE(scalar("SELECT Status FROM Project WHERE ID = 1"), QStringLiteral("有效"));

        // Two projects: the question names the count; their contracts stay.
        clickRow(list(), rowOf(QStringLiteral("机房")), Qt::ControlModifier);
        Prompt::clearShown();
        Prompt::queueAnswer(Prompt::Answer::Yes);
        m_window->acnDelete->trigger();
        QCOMPARE(Prompt::shownTexts().first(),
                 QStringLiteral("正在删除当前选中的2条项目信息，如果删除这些数据，它们将永久丢失而无法恢复。\r\n\r\n"
                                "确实要删除这些选中的项目数据吗？"));
        QCOMPARE(subjects(), (QStringList{"%系统升级", "'丁' OR '1'='1", "旧项目", "网络改造"}));
        QCOMPARE(column("SELECT ID FROM Project ORDER BY ID"), (QStringList{"2", "3", "4", "6"}));
        QCOMPARE(column("SELECT Project FROM Contract ORDER BY ID"), (QStringList{"1", "5", "99"}));
    }

    void commandsWaitForTheirWindows()
    {
        clickTab(m_window->TabControl1, 4);
        clickRow(list(), 0);
        for (QAction* a : {m_window->acnNew, m_window->acnEdit, m_window->acnDelete, m_window->acnPrint, m_window->acnNewAction,
                           m_window->acnNewContract, m_window->acnValid})
            QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
        // Import and property are hidden in this window rather than disabled.
        QVERIFY(!m_window->acnImport->isVisible() && !m_window->acnProperty->isVisible());
    }

    // 新建 opens the project editor on a new project; its save shows the project in the list.
    void newProjectFromTheList()
    {
        clickTab(m_window->TabControl1, 4);
        // The editor opens non-modally, so it is looked up among the open windows by class name.
        // ProjectId -1 means a new project.
        m_window->acnNew->trigger();
        auto* editor = qobject_cast<TfrmProjectProperty*>(WindowRegistry::findOpen(QStringLiteral("TfrmProjectProperty")));
        QVERIFY(editor);
        QCOMPARE(editor->ProjectId(), -1);
        typeText(editor->edtSubject, QStringLiteral("新项目"));
        // Customer 1 has one contact, 张三, who becomes the chosen contact. The saved row therefore
        // has customer 1 and contact 1.
        editor->PresetCustomer(1); // its one contact person is chosen with it
        QCOMPARE(editor->cbxCorrMan->currentText(), QStringLiteral("张三"));
        QVERIFY(editor->ValidateAndSaveProject());
        QCOMPARE(scalar("SELECT Customer, CorrMan FROM Project WHERE Subject='新项目'"), QStringLiteral("1|1"));
        QVERIFY(subjects().contains(QStringLiteral("新项目")));
    }

    // The search's conditions against the fixture: typed text is found as typed.
    void search_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("remark");
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("corrMan");
        QTest::addColumn<QString>("process");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<bool>("any");
        QTest::addColumn<QStringList>("expected");
        const QStringList all{"%系统升级", "'丁' OR '1'='1", "办公系统", "旧项目", "机房", "网络改造"};
        QTest::newRow("nothing: every project") << "" << "" << "" << "" << "" << false << false << all;
        QTest::newRow("part of a subject") << "系统" << "" << "" << "" << "" << false << false
                                           << QStringList{"%系统升级", "办公系统"};
        // Whole-word match compares the full subject, and no subject equals 系统.
        QTest::newRow("part of a subject, whole word") << "系统" << "" << "" << "" << "" << true << false << QStringList{};
        QTest::newRow("whole subject, whole word") << "办公系统" << "" << "" << "" << "" << true << false
                                                   << QStringList{"办公系统"};
        // A typed "%" or "_" is a wildcard, as in every search of the program.
        QTest::newRow("a percent sign stands for any text") << "系%级" << "" << "" << "" << "" << false << false
                                                            << QStringList{"%系统升级"};
        QTest::newRow("an underscore stands for one character") << "办_系" << "" << "" << "" << "" << false << false
                                                                << QStringList{"办公系统"};
        QTest::newRow("quotes") << "' OR '1'='1" << "" << "" << "" << "" << false << false << QStringList{"'丁' OR '1'='1"};
        QTest::newRow("a quote in a remark") << "" << "o'brien" << "" << "" << "" << false << false << QStringList{"机房"};
        // The customer text matches customer names, so O'Brien finds the projects of customer 2:
        // IDs 2 and 5.
        QTest::newRow("customer by name") << "" << "" << "O'Brien" << "" << "" << false << false
                                          << QStringList{"%系统升级", "机房"};
        // Both conditions must hold: contact 张 and process 暂缓 together leave only 网络改造.
        QTest::newRow("contact and process, both") << "" << "" << "" << "张" << "暂缓" << false << false
                                                   << QStringList{"网络改造"};
        // Either condition may hold: contact 李 matches projects 2 and 5, and 暂缓 matches project 3.
        QTest::newRow("contact or process, any of them") << "" << "" << "" << "李" << "暂缓" << false << true
                                                         << QStringList{"%系统升级", "机房", "网络改造"};
        // Subject 机 matches 机房, and customer 甲 matches projects 1, 3 and 6.
        QTest::newRow("subject and customer, any of them") << "机" << "" << "甲" << "" << "" << false << true
                                                           << QStringList{"办公系统", "旧项目", "机房", "网络改造"};
    }
    void search()
    {
        QFETCH(QString, subject);
        QFETCH(QString, remark);
        QFETCH(QString, customer);
        QFETCH(QString, corrMan);
        QFETCH(QString, process);
        QFETCH(bool, whole);
        QFETCH(bool, any);
        QFETCH(QStringList, expected);
        whenModal(this, [&](QDialog* d) {
            auto* s = qobject_cast<TfrmProjectSearch*>(d);
            QVERIFY(s);
            QCOMPARE(s->windowTitle(), QStringLiteral("查找项目"));
            typeText(s->edtSubject, subject);
            typeText(s->edtRemark, remark);
            typeText(s->edtCustomer, customer);
            typeText(s->edtCorrMan, corrMan);
            if (!process.isEmpty())
                chooseItem(s->cbxProcess, process);
            s->cbxFull->setChecked(whole);
            (any ? s->rbnRelationAny : s->rbnRelationAll)->setChecked(true);
            QTest::mouseClick(s->btnSearchAdavanced, Qt::LeftButton);
        });
        // Clicking tab 5 opens the search dialog. The window must then be in view kind -10 before
        // the subjects are read.
        clickTab(m_window->TabControl1, 5);
        QCOMPARE(m_window->ViewKind, -10);
        QCOMPARE(subjects(), expected);
        // All six projects remain, so a search reads rows and never writes them.
        QCOMPARE(scalar("SELECT COUNT(*) FROM Project"), QStringLiteral("6"));
    }

    void projectPicker()
    {
        TfrmProjectLookForList picker;
        picker.show();
        QCOMPARE(picker.windowTitle(), QStringLiteral("项目查找列表"));
        auto* pickList = picker.findChild<TListView*>(QStringLiteral("lvwAll"));
        QCOMPARE(pickList->itemCount(), 0);
        // As with products, the picker stays empty until a find is run.
        findInPicker(&picker, QString());
        QCOMPARE(pickList->itemCount(), 6);
        // 机房's process 7 has no row, so the process and probability cells are empty. Its NULL
        // amount is empty too. The start date is shown without its time.
        QCOMPARE(rowTexts(pickList).at(4), QStringLiteral("机房|O'Brien 贸易||||2026-02-05|O'Brien 的机房"));
        QCOMPARE(rowTexts(pickList).at(0), QStringLiteral("办公系统|甲公司|进行中|40%|50000|2026-01-05|第一期"));
        // A typed "%" is a wildcard.
        findInPicker(&picker, QStringLiteral("系%级"));
        QCOMPARE(columnTexts(pickList), QStringList{"%系统升级"});
        doubleClickRow(pickList, 0);
        QCOMPARE(picker.result(), int(QDialog::Accepted));
        QCOMPARE(picker.SelectedId, 2);
        QCOMPARE(picker.SelectedName, QStringLiteral("%系统升级"));
    }

    // A contract whose received amount was never filled shows 0 received and its whole amount
    // still owed, as the contract list shows it.
    void contractPickerCountsAnEmptyPaymentAsNothing()
    {
        // A NULL Payed counts as 0 received, so the owed column shows the full total, 50 − 0 = 50.
        exec("UPDATE Contract SET Payed = NULL WHERE ID = 3");
        TfrmContractLookForList picker;
        picker.show();
        auto* pickList = picker.findChild<TListView*>(QStringLiteral("lvwAll"));
        findInPicker(&picker, QStringLiteral("散单"));
        QCOMPARE(pickList->itemCount(), 1);
        QCOMPARE(pickList->itemText(0, 5), FormatCellValue(QStringLiteral("0"), dtMoney));
        QCOMPARE(pickList->itemText(0, 6), FormatCellValue(QStringLiteral("50"), dtMoney));
    }

    void contractPickerInDisplayedOrder()
    {
        TfrmContractLookForList picker;
        picker.SetMultiSelect(true);
        picker.show();
        QCOMPARE(picker.windowTitle(), QStringLiteral("合同查找列表"));
        auto* pickList = picker.findChild<TListView*>(QStringLiteral("lvwAll"));
        findInPicker(&picker, QString());
        // Every contract, also one whose project and customer are gone.
        QCOMPARE(columnTexts(pickList), (QStringList{"HT-001", "HT-002", "HT-003"}));
        // Contract 3 points at project 99 and customer 9, neither of which exists, so its project
        // and customer cells are empty.
        QCOMPARE(rowTexts(pickList).at(2).section(QLatin1Char('|'), 0, 3), QStringLiteral("HT-003|散单||"));
        // Contract 1's owed amount is its total minus what was paid: 1000 − 400 = 600.
        QCOMPARE(pickList->itemText(0, 6), FormatCellValue(QStringLiteral("600"), dtMoney));
        // Reversed by code, the three picked from the bottom up come back in the order shown.
        ListViewColumnClick(pickList, 0);
        SortListView(pickList);
        // The sort direction is read from the " ▼" mark on the caption. If the first click sorted
        // ascending, a second click reverses the order.
        const bool descending = pickList->columnCaption(0).endsWith(QStringLiteral(" ▼"));
        if (!descending) {
            ListViewColumnClick(pickList, 0);
            SortListView(pickList);
        }
        QCOMPARE(columnTexts(pickList), (QStringList{"HT-003", "HT-002", "HT-001"}));
        // The rows are picked bottom-up as 2, 0, 1. SelectedName is the code of the last row
        // clicked, while SelectedIds follow the displayed order HT-003, HT-002, HT-001.
        clickRow(pickList, 2);
        clickRow(pickList, 0, Qt::ControlModifier);
        clickRow(pickList, 1, Qt::ControlModifier);
        QCOMPARE(picker.SelectedName, QStringLiteral("HT-002")); // the code, not the subject
        picker.findChild<QToolButton*>(QStringLiteral("tbnOk"))->click();
        QCOMPARE(picker.result(), int(QDialog::Accepted));
        QCOMPARE(picker.SelectedIds, (QStringList{"3", "2", "1"}));
    }

    // The lists' statements read the joined tables by key and the views by index: only the listed
    // table itself may be scanned.
    void statementsUseTheIndexes_data()
    {
        // Each row gives a list statement and the one table it may read whole, or an empty text
        // when a WHERE clause must let every table be read by index.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("scanned"); // the one table read whole, "" for none
        const QString project = QStringLiteral(
            "SELECT Project.ID AS ID, Project.Subject, Customer.Name AS Customer, ProjectProcess.Name, Probability.Name, "
            "Premoney, Project.Remark FROM Project LEFT JOIN ProjectProcess ON Project.Process=ProjectProcess.ID LEFT JOIN "
            "Probability ON Project.Probability=Probability.ID LEFT JOIN Customer ON Project.Customer=Customer.ID");
        const QString product = QStringLiteral(
            "SELECT Product.ProductID AS ID, ProductType.Name, ProductName FROM Product LEFT JOIN ProductType ON "
            "ProductType.ID = Product.ProductType");
        QTest::newRow("all projects") << project << "Project";
        QTest::newRow("projects in progress") << project + " WHERE Process=2" << "";
        QTest::newRow("projects of a customer") << project + " WHERE (Project.Customer=1)" << "";
        QTest::newRow("contracts") << QStringLiteral(
            "SELECT Contract.ID AS ID, Code, Project.Subject AS Project, Customer.Name AS Customer FROM Contract LEFT JOIN "
            "Project ON Contract.Project=Project.ID LEFT JOIN Customer ON Contract.Customer=Customer.ID") << "Contract";
        QTest::newRow("all products") << product << "Product";
        QTest::newRow("products of a category") << product + " WHERE (Product.ProductType=1)" << "";
        QTest::newRow("a category in use") << QStringLiteral("SELECT 1 FROM Product WHERE ProductType = 1") << "";
    }
    void statementsUseTheIndexes()
    {
        QFETCH(QString, sql);
        QFETCH(QString, scanned);
        QStringList scans;
        DbQuery q(&dmeDatabase->ADOConnection1);
        // In SQLite's EXPLAIN QUERY PLAN output, column 3 is the detail text. A step starting with
        // SCAN reads a table whole, and the word after SCAN names that table.
        q.setSql(QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
        QVERIFY2(q.open(), qPrintable(q.lastError()));
        for (; !q.eof(); q.next())
            if (q.text(3).startsWith(QStringLiteral("SCAN")))
                scans << q.text(3).section(QLatin1Char(' '), 1, 1);
        QCOMPARE(scans, scanned.isEmpty() ? QStringList{} : QStringList{scanned});
    }

    // A user opens 产品, adds a category and two products, opens 项目, sees projects by process,
    // moves one from 启动 to 完成, finds it with 查找 and picks projects and contracts.
    void fromTheCatalogueToTheProjects()
    {
        // The fixture window is replaced by the main window, and frmMain is set because the main
        // window is also reached through that global.
        delete m_window;
        m_window = nullptr;
        auto* main = new TfrmMain;
        frmMain = main;
        main->show();
        QTest::mouseClick(main->findChild<QToolButton*>(QStringLiteral("itmProduct")), Qt::LeftButton);
        // Events are processed so the child window opened by the click exists before ActiveChild
        // is read.
        QApplication::processEvents();
        auto* products = qobject_cast<TfrmInfoProduct*>(main->ActiveChild());
        QVERIFY(products);
        whenModal(this, [this](QDialog* d) {
            auto* editor = qobject_cast<TfrmInfoProductProperty*>(d);
            QVERIFY(editor);
            whenModal(this, [](QDialog* c) {
                auto* categories = qobject_cast<TfrmInfoTypeProperty*>(c);
                QVERIFY(categories);
                // This fixture has no product categories, so 软件 is new and becomes the editor's
                // category for both products.
                typeText(categories->LabeledEdit1, QStringLiteral("软件"));
                QTest::mouseClick(categories->btnSaveAndClose, Qt::LeftButton);
            });
            QTest::mouseClick(editor->btnEditType, Qt::LeftButton);
            // Save-and-new keeps the category after each save, so both products are stored under
            // 软件.
            for (const char* name : {"客户管理", "进销存"}) {
                typeText(editor->LabeledEdit2, QString::fromUtf8(name));
                typeText(editor->LabeledEdit1, QStringLiteral("V1"));
                typeText(editor->LabeledEdit5, QStringLiteral("100"));
                typeText(editor->LabeledEdit6, QStringLiteral("1"));
                QTest::mouseClick(editor->btnSaveAndNew, Qt::LeftButton);
            }
            QTest::mouseClick(editor->btnClose, Qt::LeftButton);
        });
        QTest::mouseClick(products->ToolBar1->findChild<QToolButton*>(QStringLiteral("tbnNew")), Qt::LeftButton);
        QCOMPARE(columnTexts(products->listView(), 1), (QStringList{"客户管理", "进销存"}));
        QCOMPARE(columnTexts(products->listView(), 0), (QStringList{"软件", "软件"}));

        QTest::mouseClick(main->findChild<QToolButton*>(QStringLiteral("itmProject")), Qt::LeftButton);
        QApplication::processEvents();
        m_window = qobject_cast<TfrmProject*>(main->ActiveChild());
        QVERIFY(m_window);
        // The project window opens on the in-progress view, which lists only 办公系统.
        QCOMPARE(columnTexts(list()), QStringList{"办公系统"}); // in progress
        clickTab(m_window->TabControl1, 4);
        clickRow(list(), rowOf(QStringLiteral("%系统升级")));
        // Start moves project 2 from process 1 to in progress. Complete then moves it on, which
        // stores process 4.
        m_window->acnStart->trigger();
        QCOMPARE(list()->itemText(rowOf(QStringLiteral("%系统升级")), 2), QStringLiteral("进行中"));
        QVERIFY(m_window->acnComplete->isEnabled() && !m_window->acnStart->isEnabled());
        m_window->acnComplete->trigger();
        QCOMPARE(scalar("SELECT Process FROM Project WHERE ID = 2"), QStringLiteral("4"));

        // 查找 > 项目 in the main window, with the new state as the condition.
        whenModal(this, [](QDialog* d) {
            auto* s = qobject_cast<TfrmProjectSearch*>(d);
            QVERIFY(s);
            chooseItem(s->cbxProcess, QStringLiteral("成功"));
            QTest::mouseClick(s->btnSearchAdavanced, Qt::LeftButton);
        });
        main->findChild<QAction*>(QStringLiteral("mnuFindProject"))->trigger();
        // Process 成功 (4) now matches project 2 and the fixture's project 4.
        QCOMPARE(subjects(), (QStringList{"%系统升级", "'丁' OR '1'='1"}));

        // The pickers that the action editor and the other windows open by name.
        auto* projectPicker = qobject_cast<QDialog*>(WindowRegistry::create(QStringLiteral("TfrmProjectLookForList")));
        QVERIFY(projectPicker);
        projectPicker->show();
        findInPicker(projectPicker, QStringLiteral("升级"));
        doubleClickRow(projectPicker->findChild<TListView*>(QStringLiteral("lvwAll")), 0);
        QCOMPARE(windowAs<IRecordPicker>(projectPicker)->selectedId(), 2);
        delete projectPicker;
        auto* contractPicker = qobject_cast<QDialog*>(WindowRegistry::create(QStringLiteral("TfrmContractLookForList")));
        QVERIFY(contractPicker);
        contractPicker->show();
        findInPicker(contractPicker, QStringLiteral("机房"));
        doubleClickRow(contractPicker->findChild<TListView*>(QStringLiteral("lvwAll")), 0);
        QCOMPARE(windowAs<IRecordPicker>(contractPicker)->selectedName(), QStringLiteral("HT-002"));
        delete contractPicker;
    }
};

// Builds the test executable's main for this class.
KELVRAY_TEST_MAIN(TestProjectList)
#include "tst_ProjectList.moc"
