#include "Action.h"
#include "Clock.h"
#include "DbConnection.h"
#include "Main.h"
#include "NavBar.h"
#include "DbQuery.h"
#include "ListViewCommon.h"
#include "Prompt.h"
#include "RecordsTestKit.h"
#include "RecordsWindows.h"
#include "SharedDialogs.h"
#include "StatusText.h"
#include "TestMain.h"
#include "TestProgramFolder.h"
#include "WindowRegistry.h"
#include "dmeDatabase.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>
#include <QtTest>

namespace {

// Stands in for the record summary window and the export wizard of other subsystems.
class StubHandOff : public QDialog, public ISummaryPrint, public ITransferDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;
    int RecordId = -1;
    int SummaryKind = -1;
    int ExportKind = -1;
    QStringList SourceIds;
    void SetSummaryRecord(int recordId, int summaryKind) override
    {
        RecordId = recordId;
        SummaryKind = summaryKind;
    }
    void SetTransferKind(int kind) override { ExportKind = kind; }
    void SetSourceIds(const QStringList& ids) override { SourceIds = ids; }
    int exec() override { return Accepted; }
};
} // namespace

using RecordsTestKit::checkListSaysWhy;
using RecordsTestKit::exec;
using RecordsTestKit::pageDownFor;
using RecordsTestKit::Unreadable;
using RecordsTestKit::openFreshDatabase;
using RecordsTestKit::scalar;

// The action list window against a real database, with the clock fixed on Wednesday 4 March 2026
// at 10:00 (its week runs from Sunday 1 to Saturday 7 March).
class TestActionList : public QObject {
    Q_OBJECT

    int addAction(const QString& subject, const QString& day, bool finished = false, int corrMan = 11, int method = 3,
                  int redoMode = 0, int father = -1)
    {
        const int key = scalar("SELECT COALESCE(MAX(ID), 0) + 1 FROM Action_1").toInt();
        exec(QStringLiteral("INSERT INTO Action_1(ID, Subject, Content, DoDate, DoTime, WarningSpace, Importance, Method, Customer, "
                            "CorrMan, Project, Contract, Template, Finished, CycFinished, RedoMode, FatherID) VALUES(%1, '%2', "
                            "'描述%1', '%3', '1899-12-30 00:00:00', 0, 2, %4, 1, %5, 100000000, 100000000, -1, %6, 1, %7, %8)")
                 .arg(key)
                 .arg(subject, day)
                 .arg(method)
                 .arg(corrMan)
                 .arg(finished ? 1 : 0)
                 .arg(redoMode)
                 .arg(father));
        m_keys.insert(subject, key);
        return key;
    }
    template <typename T>
    T* child(const char* name)
    {
        T* w = m_form->findChild<T*>(QLatin1String(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
    TListView* list() { return child<TListView>("lvwAction"); }
    QStringList listed()
    {
        QStringList out;
        for (int row = 0; row < list()->itemCount(); ++row)
            out << list()->itemText(row, 0);
        out.sort();
        return out;
    }
    // What the main window does: the tab set quietly, then the window's own handler.
    void showTab(int tab)
    {
        auto* tabs = child<QTabBar>("TabControl1");
        {
            const QSignalBlocker block(tabs);
            tabs->setCurrentIndex(tab);
        }
        m_form->TabControl1Change();
    }
    void choose(int index)
    {
        auto* combo = child<QComboBox>("cbxSelection");
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    void selectRow(int row, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, modifiers, list()->visualRect(list()->model()->index(row, 0)).center());
    }
    void selectSubject(const QString& subject, Qt::KeyboardModifiers modifiers = {})
    {
        const int row = IndexOfItemId(m_keys.value(subject), list());
        QVERIFY2(row >= 0, qPrintable(subject));
        selectRow(row, modifiers);
    }
    // Answers the next modal dialog: prepare it, then press the named button.
    void answerDialog(const std::function<void(QDialog*)>& prepare, const char* button)
    {
        QTimer::singleShot(0, this, [prepare, button] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            if (prepare)
                prepare(dialog);
            QTest::mouseClick(dialog->findChild<QPushButton*>(button), Qt::LeftButton);
        });
    }
    void trigger(const char* action) { child<QAction>(action)->trigger(); }

    // The main window as the program starts it, in place of the list the fixture made; the caller
    // owns it.
    TfrmMain* newShownMainWindow()
    {
        delete m_form;
        m_form = nullptr;
        auto* main = new TfrmMain;
        main->resize(1100, 760);
        main->show();
        return main;
    }
    // The navigation bar's "活动" of that main window; the list it opens becomes the fixture's.
    void openActionListFrom(TfrmMain* main)
    {
        QTest::mouseClick(main->fcOutlookBar1->item(QStringLiteral("itmAction")), Qt::LeftButton);
        m_form = qobject_cast<TfrmAction*>(main->ActiveChild());
    }

private slots:
    void initTestCase() { RegisterRecordsWindows(); }
    void init()
    {
        openFreshDatabase(m_folder);
        if (QTest::currentTestFailed())
            return;
        exec("INSERT INTO Customer(ID, Name) VALUES(1, '甲公司');"
             "INSERT INTO CorrMan(ID, Name, Customer, Rank, Telephone, Personal) VALUES(11, '张三', 1, 3, '010-1234', 0),"
             "(12, '李四', 1, 4, '021-5678', 1);");
        Clock::setFixed(QDateTime(QDate(2026, 3, 4), QTime(10, 0)));
        m_keys.clear();
        addAction("昨天未完", "2026-03-03");
        addAction("昨天已完", "2026-03-03", true);
        addAction("今天未完", "2026-03-04 08:00:00");
        addAction("今天已完", "2026-03-04", true);
        const int master = addAction("主记录", "2026-03-04", false, 11, 3, 2);
        addAction("今天循环", "2026-03-04", false, 11, 3, 0, master);
        addAction("明天", "2026-03-05", false, 12, 2);
        addAction("周日", "2026-03-01");
        addAction("周六", "2026-03-07");
        addAction("上周六", "2026-02-28");
        addAction("下周日", "2026-03-08");
        addAction("月末", "2026-03-31");
        addAction("下月", "2026-04-01");
        m_status.clear();
        SetStatusTextSink([this](const QString& text) { m_status = text; });
        m_form = new TfrmAction;
        m_form->resize(900, 600);
        m_form->show();
    }
    void cleanup()
    {
        delete m_form;
        SharedDialogs::FreeAll();
        WindowRegistry::unregisterForm(QStringLiteral("TfrmPrint"));
        WindowRegistry::unregisterForm(QStringLiteral("TfrmExport"));
        SetStatusTextSink({});
        Clock::reset();
        delete dmeDatabase;
        m_folder.reset();
    }

    void views_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("selection");
        QTest::addColumn<QStringList>("expected");
        const QStringList today{"今天已完", "今天循环", "今天未完"};
        const QStringList week = QStringList{"周六", "周日", "明天", "昨天已完", "昨天未完"} + today;
        const QStringList month = week + QStringList{"下周日", "月末"};
        const QStringList all = month + QStringList{"上周六", "下月"};
        auto sorted = [](QStringList l) {
            l.sort();
            return l;
        };
        QTest::newRow("today: finished or not, never a master") << 0 << -1 << sorted(today);
        QTest::newRow("overdue: unfinished of earlier days") << 1 << -1 << sorted(QStringList{"上周六", "周日", "昨天未完"});
        QTest::newRow("period today") << 2 << 0 << sorted(today);
        QTest::newRow("period tomorrow") << 2 << 1 << QStringList{"明天"};
        QTest::newRow("period this week, Sunday to Saturday") << 2 << 2 << sorted(week);
        QTest::newRow("period this month") << 2 << 3 << sorted(month);
        QTest::newRow("period all") << 2 << 5 << sorted(all);
        QTest::newRow("all") << 5 << -1 << sorted(all);
        QTest::newRow("method 电话") << 3 << 1 << QStringList{"明天"}; // after method 1, the empty name
        QTest::newRow("personal") << 4 << 0 << QStringList{"明天"};
        QStringList company = all;
        company.removeAll(QStringLiteral("明天"));
        QTest::newRow("company") << 4 << 1 << sorted(company);
    }
    void views()
    {
        QFETCH(int, tab);
        QFETCH(int, selection);
        showTab(tab);
        if (selection >= 0)
            choose(selection);
        QTEST(listed(), "expected");
        QCOMPARE(m_status, QStringLiteral("选择了 0 个活动对象（共 %1 个活动对象）").arg(list()->itemCount()));
    }

    void periodTexts()
    {
        showTab(2);
        auto* combo = child<QComboBox>("cbxSelection");
        QTRY_VERIFY(combo->isVisible()); // the tool bar lays its widgets out when it gets to it
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        QCOMPARE(items, (QStringList{"今天（03月04日）", "明天（03月05日）", "本周（03月01日 -  03月07日）", "本月（03月01日 -  03月31日）",
                                     "-- 自定义时间段 --", "所有活动"}));
        showTab(0);
        QTRY_VERIFY(!combo->isVisible());
    }

    // The custom period asks for its range when chosen (either order of the dates), keeps it on
    // Refresh and activation, and Cancel goes back to the period shown before.
    void customPeriod()
    {
        auto* mdi = new QMdiArea;
        QScopedPointer<QMdiArea> area(mdi);
        QMdiSubWindow* sub = mdi->addSubWindow(m_form);
        QMdiSubWindow* other = mdi->addSubWindow(new QLabel(QStringLiteral("别的窗口")));
        mdi->resize(900, 600);
        mdi->show();
        sub->show();
        other->show();
        mdi->setActiveSubWindow(sub);

        showTab(2);
        answerDialog(
            [](QDialog* d) {
                QCOMPARE(d->windowTitle(), QStringLiteral("设置时间范围"));
                d->findChild<QDateTimeEdit*>("dtpRangeFrom")->setDate(QDate(2026, 3, 7));
                d->findChild<QDateTimeEdit*>("dtpRangeTo")->setDate(QDate(2026, 3, 5));
            },
            "bbnOk");
        choose(4);
        const QStringList range{"周六", "明天"};
        QCOMPARE(listed(), range);

        // Neither Refresh nor coming back to the window asks again.
        bool asked = false;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&asked] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                asked = true;
                d->reject();
            }
        });
        watch.start(10);
        exec(QStringLiteral("UPDATE Action_1 SET DoDate='2026-03-06' WHERE ID=%1").arg(m_keys.value("下月")));
        m_form->RefreshData();
        QCOMPARE(listed(), (QStringList{"下月", "周六", "明天"}));
        exec(QStringLiteral("UPDATE Action_1 SET DoDate='2026-04-01' WHERE ID=%1").arg(m_keys.value("下月")));
        mdi->setActiveSubWindow(other);
        mdi->setActiveSubWindow(sub);
        QCOMPARE(listed(), range);
        QVERIFY(!asked);
        watch.stop();

        choose(1);
        QCOMPARE(listed(), QStringList{"明天"});
        answerDialog({}, "bbnCancel");
        choose(4);
        QCOMPARE(child<QComboBox>("cbxSelection")->currentIndex(), 1);
        QCOMPARE(listed(), QStringList{"明天"});
        m_form->RefreshData();
        QCOMPARE(listed(), QStringList{"明天"});
    }

    // Finish with a result; Cancel leaves the action open; Finish on a finished action re-opens it.
    // Only Finished and FinishedResult change.
    void finishAndReopen()
    {
        showTab(5);
        auto row = [this](const char* subject) {
            return scalar(QStringLiteral("SELECT Finished, FinishedResult, CycFinished, DoDate FROM Action_1 WHERE ID=%1")
                              .arg(m_keys.value(QString::fromUtf8(subject))));
        };
        selectSubject("今天未完");
        QVERIFY(!child<QAction>("acnFinish")->isChecked());
        answerDialog([](QDialog* d) { d->findChild<QPlainTextEdit*>("Memo1")->setPlainText(QStringLiteral("客户'同意'")); }, "bbnOk");
        trigger("acnFinish");
        QCOMPARE(row("今天未完"), QStringLiteral("True|客户'同意'|True|2026-03-04 08:00:00"));

        selectSubject("明天");
        answerDialog([](QDialog* d) {
            // The memo starts empty at every showing.
            QCOMPARE(d->findChild<QPlainTextEdit*>("Memo1")->toPlainText(), QString());
            d->findChild<QPlainTextEdit*>("Memo1")->setPlainText(QStringLiteral("不会保存"));
        }, "bbnCancel");
        trigger("acnFinish");
        QCOMPARE(row("明天"), QStringLiteral("False| |True|2026-03-05"));

        selectSubject("今天已完");
        QVERIFY(child<QAction>("acnFinish")->isChecked());
        trigger("acnFinish");
        QCOMPARE(row("今天已完"), QStringLiteral("False| |True|2026-03-04"));
        QCOMPARE(list()->itemStateIndex(IndexOfItemId(m_keys.value("今天已完"), list())), 1); // overdue since midnight
        QCOMPARE(list()->itemStateIndex(IndexOfItemId(m_keys.value("今天未完"), list())), 0);
    }

    // 完成 acts only on the state the row shows and the database still holds: a state that cannot
    // be read is told (without waiting out another program's lock), one changed by another program
    // after the list was read or while the result was asked is left as that program wrote it, and
    // a refused write is told; the list then shows what is stored.
    void finishMeetsAnotherProgram_data() { RecordsTestKit::addFinishMeetsAnotherProgramRows(false, true); }
    void finishMeetsAnotherProgram()
    {
        QFETCH(bool, listedFinished);
        const char* subject = listedFinished ? "今天已完" : "今天未完";
        const int key = m_keys.value(QString::fromUtf8(subject));
        exec(QStringLiteral("UPDATE Action_1 SET FinishedResult='已签约' WHERE ID=%1 AND Finished <> 0").arg(key));
        RecordsTestKit::listWithoutStateWhereAsked(key);
        showTab(5);
        QVERIFY(QTest::qWaitForWindowExposed(m_form));
        selectSubject(subject);
        RecordsTestKit::checkListedState(list(), key);
        QCOMPARE(child<QAction>("acnFinish")->isChecked(), listedFinished);
        RecordsTestKit::checkFinishMeetsAnotherProgram(this, key, [this] { trigger("acnFinish"); });
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(list()->itemStateIndex(IndexOfItemId(key, list())) == 0, RecordsTestKit::finishListedAfterwards());
    }

    // A finished action whose row was reached while another program held the database shows no
    // state until its page is read: 完成 right after the lock is not taken for a re-opening the
    // user never saw; it says so, and the list read again shows the action finished.
    void finishOnARowNotReadYet()
    {
        exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
             "INSERT INTO Action_1(ID, Subject, DoDate, DoTime, RedoMode, Finished, FinishedResult) "
             "SELECT 1000 + i, '批量' || i, '2026-03-02', '2026-03-02 09:00:00', 0, 1, '已签约' FROM n");
        showTab(5);
        QVERIFY(QTest::qWaitForWindowExposed(m_form));
        QTRY_COMPARE(list()->itemCount(), 3012);
        list()->setFocus();
        selectRow(0);
        Prompt::clearShown();
        {
            Unreadable lock(false);
            QVERIFY(lock.isSet());
            QTest::keyClick(list(), Qt::Key_End);
            list()->viewport()->repaint();
            const int row = list()->selectedRow();
            QCOMPARE(row, list()->itemCount() - 1);
            QCOMPARE(ActionRowShowsFinished(list(), row), std::nullopt);
            QVERIFY(lock.end());
        }
        const int key = list()->itemId(list()->selectedRow());
        QVERIFY(key > 1000);
        trigger("acnFinish");
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QVERIFY2(Prompt::lastText().contains(RecordsTestKit::FinishChangedMeanwhile), qPrintable(Prompt::lastText()));
        QCOMPARE(scalar(QStringLiteral("SELECT Finished, FinishedResult FROM Action_1 WHERE ID=%1").arg(key)),
                 QStringLiteral("True|已签约"));
        QTRY_COMPARE(ActionRowShowsFinished(list(), IndexOfItemId(key, list())), std::optional<bool>(true));
    }

    // Delete asks with the count, removes the selected rows only (a master stays), and No keeps all.
    void deleteSelected()
    {
        showTab(0);
        selectSubject("今天循环");
        selectSubject("今天已完", Qt::ControlModifier);
        QCOMPARE(m_status, QStringLiteral("选择了 2 个活动对象（共 3 个活动对象）"));
        trigger("acnDelete");
        QCOMPARE(Prompt::lastText(), QStringLiteral("正在删除当前选中的2条活动信息，如果删除这些数据，它们将永久丢失而无法恢复。\r\n\r\n"
                                                    "确实要删除这些选中的活动数据吗？"));
        QCOMPARE(list()->itemCount(), 3);
        Prompt::queueAnswer(Prompt::Answer::Yes);
        trigger("acnDelete");
        QCOMPARE(listed(), QStringList{"今天未完"});
        QCOMPARE(scalar("SELECT COUNT(*) FROM Action_1"), QStringLiteral("11"));
        QCOMPARE(scalar(QStringLiteral("SELECT Subject, RedoMode FROM Action_1 WHERE ID=%1").arg(m_keys.value("主记录"))),
                 QStringLiteral("主记录|2"));
    }

    // The summary is read at most once a second, and the last selection is shown when the second
    // is over.
    void summaryThrottle()
    {
        showTab(5);
        auto* corrMan = child<QLabel>("lblCorrMan");
        selectSubject("今天未完");
        selectSubject("明天");
        QVERIFY(corrMan->text() != QStringLiteral("李四")); // not read within the second after the load
        QTRY_COMPARE(corrMan->text(), QStringLiteral("李四"));
        QCOMPARE(child<QLabel>("lblRank")->text(), QStringLiteral("经理"));
        QCOMPARE(child<QLabel>("lblTelephone")->text(), QStringLiteral("021-5678"));
        QCOMPARE(child<QLabel>("lblCustomer")->text(), QStringLiteral("甲公司"));
        QCOMPARE(child<QLabel>("lblMethod")->text(), QStringLiteral("电话"));
        QCOMPARE(child<QPlainTextEdit>("mmoRemark")->toPlainText(), QStringLiteral("描述%1").arg(m_keys.value("明天")));

        list()->clearItemSelection();
        QCOMPARE(corrMan->text(), QString());
        QCOMPARE(child<QPlainTextEdit>("mmoRemark")->toPlainText(), QString());
    }

    // "特殊查找...": the typed texts are bound; Cancel keeps the list.
    void search()
    {
        showTab(0);
        answerDialog(
            [](QDialog* d) {
                QCOMPARE(d->windowTitle(), QStringLiteral("查找活动"));
                d->findChild<QLineEdit*>("edtSubject")->setText(QStringLiteral("天"));
                d->findChild<QLineEdit*>("edtCorrMan")->setText(QStringLiteral("李'四"));
            },
            "btnSearchAdavanced");
        showTab(6);
        QCOMPARE(m_form->viewKind(), int(TfrmAction::ViewSearch));
        QCOMPARE(listed(), QStringList());

        answerDialog([](QDialog* d) { d->findChild<QLineEdit*>("edtSubject")->setText(QStringLiteral("天")); }, "btnSearchAdavanced");
        showTab(6);
        QCOMPARE(listed(), (QStringList{"今天已完", "今天循环", "今天未完", "明天", "昨天已完", "昨天未完"}));

        answerDialog([](QDialog* d) { d->findChild<QLineEdit*>("edtSubject")->setText(QStringLiteral("月")); }, "Button6");
        showTab(6);
        QCOMPARE(list()->itemCount(), 6);
    }

    // New and Edit go to the action editor, whose save reloads the list; print and export are
    // handed to their windows when those are part of the build.
    void handOffs()
    {
        showTab(0);
        QVERIFY(!child<QAction>("acnPrint")->isEnabled());
        QTimer::singleShot(0, this, [] {
            auto* editor = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(editor);
            editor->findChild<QLineEdit*>("edtSubject")->setText(QStringLiteral("新的"));
            Prompt::queueAnswer(Prompt::Answer::Yes); // no customer, no contact: that is meant
            QTest::mouseClick(editor->findChild<QPushButton*>("bbnOk"), Qt::LeftButton);
        });
        trigger("acnNew");
        QVERIFY(listed().contains(QStringLiteral("新的")));

        WindowRegistry::registerForm(QStringLiteral("TfrmPrint"), WindowRegistry::Kind::Dialog, [](QWidget* p) { return new StubHandOff(p); });
        WindowRegistry::registerForm(QStringLiteral("TfrmExport"), WindowRegistry::Kind::Dialog, [](QWidget* p) { return new StubHandOff(p); });
        selectSubject("今天未完");
        selectSubject("今天循环", Qt::ControlModifier);
        QVERIFY(child<QAction>("acnExport")->isEnabled());
        trigger("acnExport");
        auto* wizard = qobject_cast<StubHandOff*>(SharedDialogs::Get(QStringLiteral("TfrmExport")));
        QCOMPARE(wizard->ExportKind, 4);
        QStringList inListOrder;
        for (int id : list()->selectedIds())
            inListOrder << QString::number(id);
        QCOMPARE(wizard->SourceIds, inListOrder);

        selectSubject("今天未完");
        trigger("acnPrint");
        auto* print = qobject_cast<StubHandOff*>(SharedDialogs::Get(QStringLiteral("TfrmPrint")));
        QCOMPARE(print->RecordId, m_keys.value("今天未完"));
        QCOMPARE(print->SummaryKind, 4);
        QVERIFY(print->isVisible());
    }

    // At start-up the main window opens the calendar on the current month with its actions; the
    // navigation bar's "活动" opens the list on today's actions.
    void inTheMainWindow()
    {
        QScopedPointer<TfrmMain> main(newShownMainWindow());
        QWidget* calendar = main->ActiveChild();
        QVERIFY(calendar);
        QCOMPARE(calendar->objectName(), QStringLiteral("frmMyCalendar"));
        QCOMPARE(calendar->findChild<QLabel*>("pnlCurrentMonth")->text(), QStringLiteral("2026 年 3 月(今天：2026年3月4日)"));
        QCOMPARE(calendar->findChild<TListView*>("lvwContent4")->itemCount(), 3);

        openActionListFrom(main.get());
        QVERIFY(m_form);
        QCOMPARE(m_form->viewKind(), int(TfrmAction::ViewToday));
        QCOMPARE(listed(), (QStringList{"今天已完", "今天循环", "今天未完"}));
        // File > Refresh reloads the view.
        addAction("刚加的", "2026-03-04");
        main->findChild<QAction*>(QStringLiteral("mnuRefresh"))->trigger();
        QVERIFY(listed().contains(QStringLiteral("刚加的")));
    }

    // 联系人, 客户 and 优先级 sort by the rank of the record each action refers to: the same order as
    // the database's sort of the texts the list shows, with names that repeat or differ only in
    // case, blank and missing names, mixed scripts, and keys that find no record.
    void joinedColumnsSortAsTheirTexts()
    {
        exec("INSERT INTO Customer(ID, Name) VALUES (2, 'ABC'), (3, 'abc'), (4, '甲公司'), (5, NULL), (6, '  '), (7, 'Zebra'), "
             "(8, '中文English'), (9, '😀表情'), (10, '阿里');"
             "INSERT INTO CorrMan(ID, Name, Customer, Rank, Personal) VALUES (13, '张三', 2, 3, 0), (14, 'li', 3, 3, 0), "
             "(15, NULL, 3, 3, 0), (16, 'LI', 4, 3, 0);");
        const QList<QVariant> customers{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 999, QVariant()};
        const QList<QVariant> contacts{11, 12, 13, 14, 15, 16, 555, QVariant()};
        const QList<QVariant> importances{1, 2, 3, 4, 77, QVariant()};
        auto sqlValue = [](const QVariant& v) { return v.isValid() ? v.toString() : QStringLiteral("NULL"); };
        for (int i = 0; i < 60; ++i)
            exec(QStringLiteral("INSERT INTO Action_1(Subject, DoDate, Customer, CorrMan, Importance, RedoMode) "
                                "VALUES('连接%1', '2026-03-04', %2, %3, %4, 0)")
                     .arg(i)
                     .arg(sqlValue(customers.at((i * 7) % customers.size())), sqlValue(contacts.at((i * 5) % contacts.size())),
                          sqlValue(importances.at(i % importances.size()))));
        showTab(5);
        SqlCondition statement;
        QVERIFY(m_form->ViewStatement(&statement));
        const TDataTypes kinds{dtString, dtDate, dtString, dtString, dtString, dtString};
        const ListJoinedColumns joined = TfrmAction::JoinedColumns();
        QCOMPARE(joined.size(), 3);
        for (const ListJoinedColumn& j : joined) {
            for (int direction : {1, -1}) {
                const QString what = QStringLiteral("column %1 direction %2").arg(j.column).arg(direction);
                SortListViewBy(list(), j.column, direction);
                QList<int> shown;
                for (int row = 0; row < list()->itemCount(); ++row)
                    shown << list()->itemId(row);
                SqlCondition byText;
                QVERIFY(ListSortedKeyStatement(statement, kinds, true, j.column, direction, &byText));
                DbQuery q(&dmeDatabase->ADOConnection1);
                byText.prepare(q);
                QList<int> expected;
                QVERIFY2(q.readKeys(&expected), qPrintable(q.lastError()));
                QCOMPARE(shown.size(), 72);
                QVERIFY2(shown == expected, qPrintable(what));
                for (int row = 1; row < list()->itemCount(); ++row) {
                    const int order = CompareListTexts(list()->itemText(row - 1, j.column), list()->itemText(row, j.column)) * direction;
                    QVERIFY2(order < 0 || (order == 0 && shown.at(row - 1) < shown.at(row)), qPrintable(what));
                }
            }
        }
    }

    // Coming back to the list reads nothing again while nothing was written: the sort and the
    // selection stay, only the rows shown are read again for their state pictures, which follow the
    // clock. After another program's write, or one of this program, it reads the view again,
    // sorted as its header shows.
    void comingBackReadsAgainOnlyAfterAWrite()
    {
        QScopedPointer<TfrmMain> main(newShownMainWindow());
        QWidget* calendar = main->ActiveChild();
        QVERIFY(calendar);
        openActionListFrom(main.get());
        QVERIFY(m_form);
        showTab(5);
        ResetListViewSortState();
        QHeaderView* header = list()->header();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(1) + 10, header->height() / 2));
        QCOMPARE(list()->columnCaption(1), QStringLiteral("日期 ▼"));
        auto dates = [this] {
            QStringList out;
            for (int row = 0; row < list()->itemCount(); ++row)
                out << list()->itemText(row, 1);
            return out;
        };
        QStringList descending = dates();
        QCOMPARE(descending.first(), QStringLiteral("2026-04-01"));
        selectSubject(QStringLiteral("明天"));
        const int tomorrow = m_keys.value(QStringLiteral("明天"));
        const int row = IndexOfItemId(tomorrow, list());
        QCOMPARE(list()->itemStateIndex(row), 3); // pending

        auto comeBack = [&] {
            auto* calendarFrame = qobject_cast<QMdiSubWindow*>(calendar->parentWidget());
            auto* frame = qobject_cast<QMdiSubWindow*>(m_form->parentWidget());
            QVERIFY(calendarFrame && frame);
            frame->mdiArea()->setActiveSubWindow(calendarFrame);
            frame->mdiArea()->setActiveSubWindow(frame);
        };
        Clock::setFixed(QDateTime(QDate(2026, 3, 5), QTime(1, 0)));
        comeBack();
        QCOMPARE(list()->selectedIds(), QList<int>{tomorrow});
        QCOMPARE(dates(), descending);
        QCOMPARE(list()->itemStateIndex(row), 1); // overdue by now

        DbConnection other;
        QVERIFY(other.open(dmeDatabase->ADOConnection1.filePath()));
        QVERIFY(other.executeScript(QStringLiteral("INSERT INTO Action_1(ID, Subject, DoDate, RedoMode) VALUES(99, '别处加的', "
                                                   "'2027-01-01 00:00:00', 0)")));
        comeBack();
        QCOMPARE(list()->selectedIds(), QList<int>());
        QCOMPARE(dates(), QStringList{"2027-01-01"} + descending);
        QCOMPARE(list()->columnCaption(1), QStringLiteral("日期 ▼"));

        comeBack();
        list()->selectItem(0);
        exec("UPDATE Action_1 SET DoDate='2028-01-01 00:00:00' WHERE ID=1");
        comeBack();
        QCOMPARE(list()->itemText(0, 1), QStringLiteral("2028-01-01"));
    }

    // Coming back to a list window shows its status in the main window's status bar, whether it
    // read its list again (after a write) or kept it (and its selection).
    void statusOnComingBack_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("noun");
        QTest::addColumn<bool>("written");
        QTest::newRow("action list kept") << "itmAction" << "活动对象" << false;
        QTest::newRow("action list read again") << "itmAction" << "活动对象" << true;
        QTest::newRow("customer list kept") << "itmCustomer" << "客户对象" << false;
        QTest::newRow("customer list read again") << "itmCustomer" << "客户对象" << true;
    }
    void statusOnComingBack()
    {
        QFETCH(QString, item);
        QFETCH(QString, noun);
        QFETCH(bool, written);
        exec("INSERT INTO Customer(ID, Name, Type, Trade, Area, CreatedTime) VALUES(2, '乙公司', 1, 1, 1, '2026-03-03 09:00:00')");
        QScopedPointer<TfrmMain> main(newShownMainWindow());
        QWidget* calendar = main->ActiveChild();
        QVERIFY(calendar);
        QTest::mouseClick(main->fcOutlookBar1->item(item), Qt::LeftButton);
        QWidget* window = main->ActiveChild();
        QVERIFY(window && window != calendar);
        auto* lvw = window->findChild<TListView*>();
        QVERIFY(lvw && lvw->itemCount() > 0);
        QTest::mouseClick(lvw->viewport(), Qt::LeftButton, {}, lvw->visualRect(lvw->model()->index(0, 0)).center());
        auto status = [&](int selected) { return QStringLiteral("选择了 %1 个%2（共 %3 个%2）").arg(selected).arg(noun).arg(lvw->itemCount()); };
        QCOMPARE(main->sbrPanel0->text(), status(1));

        auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
        auto* calendarFrame = qobject_cast<QMdiSubWindow*>(calendar->parentWidget());
        QVERIFY(frame && calendarFrame);
        frame->mdiArea()->setActiveSubWindow(calendarFrame);
        QCOMPARE(main->sbrPanel0->text(), QString());
        if (written)
            exec("UPDATE Customer SET Remark='改过' WHERE ID=2");
        frame->mdiArea()->setActiveSubWindow(frame);
        QCOMPARE(main->sbrPanel0->text(), status(written ? 0 : 1));
    }

    // Scrolling 所有活动 through more pages than the connection keeps statements runs one statement
    // for every page: what the connection kept before (the statements of a save among them) stays.
    void pagesShareOneStatement()
    {
        exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30000) "
             "INSERT INTO Action_1(ID, Subject, DoDate, RedoMode) SELECT 1000 + i, '批量' || i, '2026-03-02', 0 FROM n");
        int customer = 1;
        QStringList values{QStringLiteral("Name=甲公司改名")};
        QVERIFY2(dmeDatabase->SaveCustomer(customer, values), qPrintable(dmeDatabase->lastError()));
        showTab(5);
        const int rows = list()->itemCount();
        QCOMPARE(rows, 30012);
        QVERIFY(QTest::qWaitForWindowExposed(m_form));
        QVERIFY(!list()->model()->data(list()->model()->index(0, 0)).toString().isEmpty()); // the first page
        const QStringList before = dmeDatabase->ADOConnection1.keptStatements();
        QVERIFY(std::any_of(before.cbegin(), before.cend(), [](const QString& s) { return s.startsWith("UPDATE Customer"); }));
        int pages = 0;
        for (int row = 0; row < rows; row += 250, ++pages) {
            list()->scrollTo(list()->model()->index(row, 0), QAbstractItemView::PositionAtTop);
            list()->viewport()->repaint();
            QVERIFY2(!list()->model()->data(list()->model()->index(row, 0)).toString().isEmpty(), qPrintable(QString::number(row)));
        }
        QVERIFY(pages > 100);
        const QStringList after = dmeDatabase->ADOConnection1.keptStatements();
        QStringList added;
        for (const QString& s : after)
            if (!before.contains(s))
                added << s;
        QCOMPARE(added, QStringList());
        for (const QString& s : before)
            QVERIFY2(after.contains(s), qPrintable(s));
    }

    // The view by method while another program holds the database: the methods wait as briefly as
    // the list, which stays empty meanwhile, says why and tells no count; once the database is free
    // the methods are there and the list holds the first method's actions, not every action.
    void methodViewUnderALock()
    {
        addAction("方式一", "2026-03-04", false, 11, 1);
        Prompt::clearShown();
        Unreadable lock(false);
        QVERIFY(lock.isSet());
        QElapsedTimer took;
        took.start();
        showTab(3);
        QVERIFY2(took.elapsed() < 500, qPrintable(QStringLiteral("the view took %1 ms").arg(took.elapsed())));
        auto* combo = child<QComboBox>("cbxSelection");
        QCOMPARE(combo->count(), 0);
        QCOMPARE(list()->itemCount(), 0);
        checkListSaysWhy(list(), QStringLiteral("列表中的记录现在无法读取，列表暂时为空；稍后将重新读取。"),
                         QStringLiteral("数据库被其他程序锁定。"));
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(m_status, QString());

        QVERIFY(lock.end());
        QTRY_COMPARE(combo->count(), RecordsTestKit::column(QStringLiteral("SELECT ID FROM ActionMethod")).size() + 1);
        QCOMPARE(combo->currentData().toInt(), 1);
        QTRY_COMPARE(listed(), QStringList{"方式一"});
        QCOMPARE(m_status, QStringLiteral("选择了 0 个活动对象（共 1 个活动对象）"));
        QCOMPARE(list()->notice(), QString());
        QCOMPARE(Prompt::shown().size(), 0);
    }

    // Rows that cannot be read when they are scrolled to (another program holds the database longer
    // than the busy time-out, or the connection is gone) stay unread, without the window waiting
    // the whole time-out at each page; the list says why in its own place, with no message box,
    // however much is scrolled; once the database can be read again the rows fill as they are
    // shown, without leaving the window, and the text goes.
    void unreadablePagesAreReadAgain_data()
    {
        QTest::addColumn<bool>("closeConnection");
        QTest::addColumn<QString>("reason");
        QTest::newRow("another program's long write") << false << QStringLiteral("数据库被其他程序锁定");
        QTest::newRow("connection closed") << true << QStringLiteral("数据库没有打开");
    }
    void unreadablePagesAreReadAgain()
    {
        QFETCH(bool, closeConnection);
        QFETCH(QString, reason);
        exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
             "INSERT INTO Action_1(ID, Subject, DoDate, RedoMode) SELECT 1000 + i, '批量' || i, '2026-03-02', 0 FROM n");
        showTab(5);
        QVERIFY(QTest::qWaitForWindowExposed(m_form));
        const int rows = list()->itemCount();
        QCOMPARE(rows, 5012);
        auto textAt = [this](int row) { return list()->model()->data(list()->model()->index(row, 0)).toString(); };
        auto subjectAt = [this](int row) { return scalar(QStringLiteral("SELECT Subject FROM Action_1 WHERE ID=%1").arg(list()->itemId(row))); };
        auto showRow = [this](int row) {
            list()->scrollTo(list()->model()->index(row, 0), QAbstractItemView::PositionAtTop);
            list()->viewport()->repaint();
        };
        QCOMPARE(textAt(0), subjectAt(0));

        Prompt::clearShown();
        const DbConnectionSettings settings = dmeDatabase->ADOConnection1.settings();
        Unreadable unreadable(closeConnection);
        QVERIFY(unreadable.isSet());
        QElapsedTimer blocked;
        blocked.start();
        showRow(1500);
        QVERIFY2(blocked.elapsed() < settings.busyTimeoutMs / 2, qPrintable(QString::number(blocked.elapsed())));
        QCOMPARE(textAt(1500), QString());
        const QString unreadRows = QStringLiteral("列表中有些记录现在无法读取，暂时显示为空行；再次显示这些记录时将重新读取。");
        checkListSaysWhy(list(), unreadRows, reason);
        if (QTest::currentTestFailed())
            return;
        QElapsedTimer scrolling;
        scrolling.start();
        for (int row = 2000; scrolling.elapsed() < 2500; row = row >= 4500 ? 2000 : row + 300) {
            showRow(row);
            QApplication::processEvents();
        }
        checkListSaysWhy(list(), unreadRows, reason);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(textAt(1500), QString());

        QVERIFY(unreadable.end());
        showRow(1500);
        QTRY_COMPARE(textAt(1500), subjectAt(1500));
        QCOMPARE(list()->notice(), QString());
        showRow(2600);
        QTRY_COMPARE(textAt(2600), subjectAt(2600));
        showRow(0);
        QCOMPARE(textAt(0), subjectAt(0));
        QCOMPARE(Prompt::shown().size(), 0);
    }

    // Page Down while the database cannot be read: the selected action's summary waits as briefly
    // as a painted page does, stays empty meanwhile, the list says why in its own place as for its
    // pages, and the summary fills by itself once the database can be read again.
    void unreadableSummaryIsReadAgain_data() { unreadablePagesAreReadAgain_data(); }
    void unreadableSummaryIsReadAgain()
    {
        QFETCH(bool, closeConnection);
        QFETCH(QString, reason);
        exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
             "INSERT INTO Action_1(ID, Subject, Content, DoDate, RedoMode, CorrMan, Customer, Method) "
             "SELECT 1000 + i, '批量' || i, '描述' || (1000 + i), '2026-03-02', 0, 12, 1, 2 FROM n");
        showTab(5);
        QVERIFY(QTest::qWaitForWindowExposed(m_form));
        auto* corrMan = child<QLabel>("lblCorrMan");
        auto* remark = child<QPlainTextEdit>("mmoRemark");
        auto summary = [&] {
            QStringList texts;
            for (const char* name : {"lblCorrMan", "lblRank", "lblMethod", "lblTelephone", "lblCustomer"})
                texts << child<QLabel>(name)->text();
            return texts << remark->toPlainText();
        };
        list()->setFocus();
        selectRow(0);
        QTRY_VERIFY(!corrMan->text().isEmpty());

        Prompt::clearShown();
        const DbConnectionSettings settings = dmeDatabase->ADOConnection1.settings();
        Unreadable unreadable(closeConnection);
        QVERIFY(unreadable.isSet());
        // Pages on, past the second within which the summary is read once, each key handled at
        // once.
        const qint64 longest = pageDownFor(list(), 2500);
        QVERIFY2(longest < settings.busyTimeoutMs / 2, qPrintable(QString::number(longest)));
        const int row = list()->selectedRow();
        QVERIFY(row > 0);
        QCOMPARE(summary(), QStringList(6, QString()));
        // The summary's or the rows' own sentence, whichever was read last.
        checkListSaysWhy(list(), QString(), reason);
        if (QTest::currentTestFailed())
            return;
        pageDownFor(list(), 1500);
        QCOMPARE(summary(), QStringList(6, QString()));
        checkListSaysWhy(list(), QString(), reason);
        if (QTest::currentTestFailed())
            return;

        QVERIFY(unreadable.end());
        const int id = list()->itemId(list()->selectedRow());
        QTRY_COMPARE(corrMan->text(), QStringLiteral("李四"));
        QCOMPARE(summary(), (QStringList{"李四", "经理", "电话", "021-5678", "甲公司", QStringLiteral("描述%1").arg(id)}));
        QCOMPARE(list()->notice(), QString());
        QCOMPARE(Prompt::shown().size(), 0);
    }

private:
    QScopedPointer<TestProgramFolder> m_folder;
    QPointer<TfrmAction> m_form;
    QHash<QString, int> m_keys;
    QString m_status;
};

KELVRAY_TEST_MAIN(TestActionList)
#include "tst_ActionList.moc"
