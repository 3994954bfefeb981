#include "Clock.h"
#include "DbQuery.h"
#include "ListViewCommon.h"
#include "Main.h"
#include "MyCalendar.h"
#include "Prompt.h"
#include "RecordsTestKit.h"
#include "RecordsWindows.h"
#include "SharedDialogs.h"
#include "StatusText.h"
#include "TestMain.h"
#include "TestProgramFolder.h"
#include "dmeDatabase.h"

#include <QDateTimeEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

using RecordsTestKit::exec;
using RecordsTestKit::openFreshDatabase;
using RecordsTestKit::scalar;

// The calendar month view against a real database, with the clock fixed on Friday 6 March 2026
// (the month begins on a Sunday, so cell n of March is the n-th).
class TestMyCalendar : public QObject {
    Q_OBJECT

    // An ordinary action (RedoMode 0) on a day, at a time, with a reminder lead time.
    int addAction(const QString& subject, const QString& day, const QString& time = QStringLiteral("09:30:00"),
                  int warning = 15, int redoMode = 0)
    {
        const int key = scalar("SELECT COALESCE(MAX(ID), 0) + 1 FROM Action_1").toInt();
        exec(QStringLiteral("INSERT INTO Action_1(ID, Subject, Content, DoDate, DoTime, WarningSpace, Importance, Method, Customer, "
                            "CorrMan, Project, Contract, Template, Finished, CycFinished, RedoMode, FatherID) VALUES(%1, '%2', "
                            "'内容%1', '%3 00:00:00', '%3 %4', %5, 2, 3, 1, 11, 100000000, 100000000, -1, 0, 1, %6, -1)")
                 .arg(key)
                 .arg(subject, day, time)
                 .arg(warning)
                 .arg(redoMode));
        return key;
    }
    TListView* cellList(int n) { return m_form->findChild<TListView*>(QStringLiteral("lvwContent%1").arg(n)); }
    QLabel* cellMore(int n) { return m_form->findChild<QLabel*>(QStringLiteral("sttMore%1").arg(n)); }
    QLabel* cellCaption(int n) { return m_form->findChild<QLabel*>(QStringLiteral("pnlCaption%1").arg(n)); }
    static QStringList subjects(const TListView* list)
    {
        QStringList out;
        for (int row = 0; row < list->itemCount(); ++row)
            out << list->itemText(row, 1);
        return out;
    }
    static QPoint rowCentre(TListView* list, int row) { return list->visualRect(list->model()->index(row, 1)).center(); }
    static void clickRow(TListView* list, int row, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, rowCentre(list, row));
    }
    // Presses on a row and moves the mouse far enough to start dragging the list's selection: at
    // once, or slowly, a pixel at a time, as a person does.
    static void startDragAt(TListView* list, int row, bool slowly = false)
    {
        const QPoint at = rowCentre(list, row);
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, at);
        for (int dx = slowly ? 1 : 30; dx <= 30; ++dx) {
            QMouseEvent move(QEvent::MouseMove, at + QPoint(dx, 1), list->viewport()->mapToGlobal(at + QPoint(dx, 1)),
                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(list->viewport(), &move);
        }
    }
    // What the platform does when the dragged actions are released over a list: enter, then drop.
    static bool dropOn(TListView* target, const QString& ids)
    {
        QMimeData mime;
        mime.setData(QStringLiteral("application/x-kelvray-action-ids"), ids.toLatin1());
        const QPoint at = target->viewport()->rect().center();
        QDragEnterEvent enter(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target->viewport(), &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target->viewport(), &drop);
        return drop.isAccepted();
    }
    void clickMore(int n) { QTest::mouseClick(cellMore(n), Qt::LeftButton); }

private slots:
    void initTestCase() { RegisterRecordsWindows(); }
    void init()
    {
        openFreshDatabase(m_folder);
        if (QTest::currentTestFailed())
            return;
        exec("INSERT INTO Customer(ID, Name) VALUES(1, '甲公司');"
             "INSERT INTO CorrMan(ID, Name, Customer) VALUES(11, '张三', 1);");
        Clock::setFixed(QDateTime(QDate(2026, 3, 6), QTime(10, 0)));
        m_status.clear();
        SetStatusTextSink([this](const QString& text) { m_status = text; });
    }
    void cleanup()
    {
        delete m_form;
        SharedDialogs::FreeAll();
        SetStatusTextSink({});
        Clock::reset();
        delete dmeDatabase;
        m_folder.reset();
    }

    void lunarTexts_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("text");
        QTest::newRow("first day of the first month") << QDate(2024, 2, 10) << "正月";
        QTest::newRow("second day") << QDate(2024, 2, 11) << "初二";
        QTest::newRow("tenth is 一十") << QDate(2024, 2, 19) << "一十";
        QTest::newRow("eleventh") << QDate(2024, 2, 20) << "十一";
        QTest::newRow("twentieth is 廿") << QDate(2024, 2, 29) << "廿";
        QTest::newRow("twenty-first") << QDate(2024, 3, 1) << "廿一";
        QTest::newRow("thirtieth is 卅") << QDate(2024, 2, 9) << "卅";
        QTest::newRow("fifteenth") << QDate(2024, 9, 17) << "十五";
        QTest::newRow("first of the eleventh month is 冬月") << QDate(2024, 12, 1) << "冬月";
        QTest::newRow("first of the twelfth month is 腊月") << QDate(2024, 12, 31) << "腊月";
        QTest::newRow("leap month's first day, unmarked") << QDate(2023, 3, 22) << "二月";
        QTest::newRow("leap month's second day") << QDate(2023, 3, 23) << "初二";
        QTest::newRow("month after the leap month") << QDate(2023, 4, 20) << "三月";
    }
    void lunarTexts()
    {
        QFETCH(QDate, date);
        QTEST(TfrmMyCalendar::LunarTextOf(date), "text");
    }

    void gridCellDate_data()
    {
        QTest::addColumn<QDate>("month");
        QTest::addColumn<int>("cell");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("first on a Sunday: the first is top left") << QDate(2026, 3, 15) << 1 << QDate(2026, 3, 1);
        QTest::newRow("first on a Sunday: last cell") << QDate(2026, 3, 15) << 42 << QDate(2026, 4, 11);
        QTest::newRow("first on a Saturday: six days before") << QDate(2025, 11, 20) << 1 << QDate(2025, 10, 26);
        QTest::newRow("first on a Saturday: the first in cell 7") << QDate(2025, 11, 20) << 7 << QDate(2025, 11, 1);
        QTest::newRow("first on a Saturday: last cell") << QDate(2025, 11, 20) << 42 << QDate(2025, 12, 6);
        QTest::newRow("first on a Wednesday") << QDate(2026, 4, 30) << 4 << QDate(2026, 4, 1);
        QTest::newRow("leap day") << QDate(2024, 2, 1) << 33 << QDate(2024, 2, 29);
    }
    void gridCellDate()
    {
        QFETCH(QDate, month);
        QFETCH(int, cell);
        QTEST(TfrmMyCalendar::GridCellDate(cell, month), "expected");
    }

    // Captions, colours and today's cell of the month shown at start-up.
    void monthView()
    {
        m_form = new TfrmMyCalendar;
        m_form->show();
        QCOMPARE(m_form->findChild<QLabel*>("pnlCurrentMonth")->text(), QStringLiteral("2026 年 3 月(今天：2026年3月6日)"));
        QCOMPARE(m_form->windowTitle(), QStringLiteral("我的日历"));
        QCOMPARE(m_form->SelectedDate, QDate(2026, 3, 6));
        QCOMPARE(cellCaption(1)->text(), QStringLiteral("1     十三"));
        QCOMPARE(cellCaption(8)->text(), QStringLiteral("8     廿"));
        QCOMPARE(cellCaption(18)->text(), QStringLiteral("18     卅"));
        QCOMPARE(cellCaption(19)->text(), QStringLiteral("19     二月"));
        QCOMPARE(cellCaption(28)->text(), QStringLiteral("28     一十"));
        QCOMPARE(cellCaption(32)->text(), QStringLiteral("1     十四")); // 1 April

        auto colour = [this](int n) { return m_form->findChild<QWidget*>(QStringLiteral("pnlDay%1").arg(n))->palette().color(QPalette::Window); };
        QCOMPARE(colour(2), QColor(185, 209, 234));
        QCOMPARE(colour(1), QColor(185, 81, 235)); // Sunday: the colour value plus 0x8000
        QCOMPARE(colour(7), QColor(185, 81, 235)); // Saturday
        QCOMPARE(colour(32), QColor(192, 220, 192));
        QCOMPARE(colour(6), QColor(Qt::red));
        QVERIFY(cellCaption(6)->font().bold() && cellCaption(6)->font().underline());
        QCOMPARE(cellCaption(6)->palette().color(QPalette::WindowText), QColor(Qt::white));
        QVERIFY(!cellCaption(5)->font().bold());
    }

    // Built, shown and activated in one go, the window reads its month once; an activation once
    // the event loop has run reads it again.
    void activationReadsTheMonthOnceAGo()
    {
        addAction(QStringLiteral("早会"), "2026-03-09");
        m_form = new TfrmMyCalendar;
        addAction(QStringLiteral("晚会"), "2026-03-09");
        m_form->show();
        QCOMPARE(subjects(cellList(9)), QStringList{QStringLiteral("早会")});
        QTest::qWait(1);
        m_form->hide();
        m_form->show();
        QCOMPARE(cellList(9)->itemCount(), 2);
    }

    // A cell holds three actions and shows ">>"; its day list shows all of them; masters and the
    // neighbouring months' actions are not shown; selection counts go to the status bar.
    void cellsAndDayList()
    {
        for (int i = 1; i <= 5; ++i)
            addAction(QStringLiteral("拜访%1").arg(i), "2026-03-10", QStringLiteral("%1:00:00").arg(9 + i));
        addAction(QStringLiteral("周会"), "2026-03-10", "09:00:00", 0, 2); // a recurrence master
        addAction(QStringLiteral("下月"), "2026-04-02");
        const int report = addAction(QStringLiteral("报价"), "2026-03-06", "14:00:00", 300);
        m_form = new TfrmMyCalendar;
        m_form->show();

        QCOMPARE(cellList(10)->itemCount(), 3);
        QVERIFY(!cellMore(10)->isHidden());
        for (const QString& subject : subjects(cellList(10)))
            QVERIFY2(subject.startsWith(QStringLiteral("拜访")), qPrintable(subject));
        QCOMPARE(subjects(cellList(6)), QStringList{QStringLiteral("报价")});
        QVERIFY(cellMore(6)->isHidden());
        QCOMPARE(cellList(33)->itemCount(), 0); // 2 April, a day of the next month

        QCOMPARE(TfrmMyCalendar::InfoTipOf(cellList(6), 0),
                 QString(60, '*') + "\r\n日期：2026-03-06\r\n时间：14:00\r\n重要性：高\r\n活动方式：会晤\r\n相关联系人：张三\r\n"
                                    "相关客户：甲公司\r\n活动主题：报价\r\n活动内容：内容" + QString::number(report) + "\r\n" + QString(60, '*'));
        QCOMPARE(cellList(6)->itemStateIndex(0), 2); // due at 14:00, warned from 09:00: within the warning time
        QCOMPARE(cellList(10)->itemStateIndex(0), 3); // pending

        clickRow(cellList(10), 0);
        clickRow(cellList(10), 1, Qt::ControlModifier);
        QCOMPARE(m_status, QStringLiteral("选择了 2 个活动对象（共 3 个活动对象）"));
        QVERIFY(m_form->findChild<QAction*>("acnDelete")->isEnabled());
        QVERIFY(!m_form->findChild<QAction*>("acnEdit")->isEnabled());
        QVERIFY(m_form->findChild<QAction*>("acnPrint")->isEnabled()); // the summary window is registered
        // The pop-up menu ends with 导出 and 导入; the calendar imports nothing, so 导入 never
        // answers, whatever is selected.
        const QList<QAction*> entries = m_form->findChild<QMenu*>("pmuAction")->actions();
        QStringList menu;
        for (const QAction* entry : entries)
            menu << (entry->isSeparator() ? QStringLiteral("-") : entry->text());
        QCOMPARE(menu, (QStringList{"新建", "删除", "-", "完成", "-", "打印", "-", "编辑", "-", "导出", "导入"}));
        QVERIFY(entries.last()->isVisible());
        QVERIFY(!entries.last()->isEnabled());

        clickMore(10);
        auto* day = m_form->findChild<TListView*>("lvwDay");
        QCOMPARE(m_form->findChild<QLabel*>("StaticText1")->text(), QStringLiteral("<< "));
        QCOMPARE(subjects(day), (QStringList{"拜访1", "拜访2", "拜访3", "拜访4", "拜访5"}));
        QCOMPARE(m_form->windowTitle(), QStringLiteral("我的日历[2026年03月10日]"));
        QVERIFY(day->height() > 0);

        // The strip closes it again.
        QTest::mouseClick(m_form->findChild<QLabel*>("StaticText1"), Qt::LeftButton);
        QCOMPARE(m_form->findChild<QLabel*>("StaticText1")->text(), QStringLiteral(">> "));
    }

    // A weekly meeting made on the calendar on one of its own weekdays (Friday 6 March, Fridays,
    // three times) shows once on that day, as on the other two.
    void weeklyMeetingOnItsOwnWeekdayShowsOnce()
    {
        m_form = new TfrmMyCalendar;
        m_form->show();
        QApplication::setActiveWindow(m_form);
        RecordsTestKit::whenModal(this, [](QDialog* editor) {
            RecordsTestKit::typeText(editor->findChild<QLineEdit*>("edtSubject"), QStringLiteral("周会"));
            editor->findChild<QTabWidget*>("pclAll")->setCurrentIndex(1);
            QTest::mouseClick(editor->findChild<QRadioButton*>("rgpRedoMode_2"), Qt::LeftButton);
            editor->findChild<QListWidget*>("clbRedoCondition")->item(5)->setCheckState(Qt::Checked);
            auto* count = editor->findChild<QLineEdit*>("edtRedoMaxTime");
            count->selectAll();
            RecordsTestKit::typeText(count, QStringLiteral("3"));
            Prompt::queueAnswer(Prompt::Answer::Yes); // neither customer nor contact: go on
            QTest::mouseClick(editor->findChild<QPushButton*>("bbnOk"), Qt::LeftButton);
        });
        m_form->findChild<QAction*>("acnNew")->trigger();
        QCOMPARE(scalar("SELECT COUNT(*) FROM Action_1 WHERE RedoMode=0 AND Subject='周会'"), QStringLiteral("3"));
        m_form->RefreshData();
        for (int cell : {6, 13, 20})
            QCOMPARE(subjects(cellList(cell)), QStringList{QStringLiteral("周会")});
    }

    // Dragging two actions onto another day changes their DoDate only; the month is drawn again
    // from the database, so they leave their old cell and the full target cell shows ">>".
    void dropMovesDoDateOnly()
    {
        const int hidden = addAction(QStringLiteral("丁"), "2026-03-10", "08:00:00"); // the fourth: behind ">>"
        const int a = addAction(QStringLiteral("甲"), "2026-03-10", "09:30:00", 15);
        const int b = addAction(QStringLiteral("乙"), "2026-03-10", "16:45:00", 60);
        const int stays = addAction(QStringLiteral("丙"), "2026-03-10", "11:00:00");
        for (int i = 0; i < 2; ++i)
            addAction(QStringLiteral("已有%1").arg(i), "2026-03-12");
        m_form = new TfrmMyCalendar;
        m_form->show();
        TListView* source = cellList(10);
        const QString before = scalar(QStringLiteral("SELECT DoTime, WarningSpace, Finished, CycFinished, Subject FROM Action_1 "
                                                     "WHERE ID IN (%1, %2) ORDER BY ID").arg(a).arg(b));
        QVERIFY(!cellMore(10)->isHidden());
        const int rowA = IndexOfItemId(a, source);
        const int rowB = IndexOfItemId(b, source);
        QVERIFY(rowA >= 0 && rowB >= 0);
        clickRow(source, rowA);
        clickRow(source, rowB, Qt::ControlModifier);
        startDragAt(source, rowA);
        QCOMPARE(m_form->DragCount, 2);
        QVERIFY(!dropOn(source, QStringLiteral("%1, %2").arg(a).arg(b)));                        // not onto itself
        QVERIFY(!dropOn(m_form->findChild<TListView*>("lvwDay"), QStringLiteral("%1").arg(a))); // never onto the day list
        QVERIFY(dropOn(cellList(12), QStringLiteral("%1, %2").arg(a).arg(b)));

        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM Action_1 WHERE date(DoDate)='2026-03-12' AND ID IN (%1, %2)").arg(a).arg(b)),
                 QStringLiteral("2"));
        QCOMPARE(scalar(QStringLiteral("SELECT DoTime, WarningSpace, Finished, CycFinished, Subject FROM Action_1 WHERE ID IN (%1, %2) "
                                       "ORDER BY ID").arg(a).arg(b)),
                 before);
        QCOMPARE(scalar(QStringLiteral("SELECT DoDate FROM Action_1 WHERE ID=%1").arg(stays)), QStringLiteral("2026-03-10"));
        // The cell left behind shows what is left of its day, the hidden one included.
        QCOMPARE(cellList(10)->itemCount(), 2);
        QVERIFY(IndexOfItemId(stays, cellList(10)) >= 0 && IndexOfItemId(hidden, cellList(10)) >= 0);
        QCOMPARE(cellList(12)->itemCount(), 3);
        QVERIFY(!cellMore(12)->isHidden());
        QVERIFY(cellMore(10)->isHidden());
    }

    // A drag whose first movement is slow carries the whole selection, not the row under the
    // mouse alone, and the selection stays.
    void slowDragKeepsTheSelection()
    {
        const int a = addAction(QStringLiteral("甲"), "2026-03-10", "09:30:00");
        const int b = addAction(QStringLiteral("乙"), "2026-03-10", "16:45:00");
        m_form = new TfrmMyCalendar;
        m_form->show();
        TListView* source = cellList(10);
        clickRow(source, IndexOfItemId(a, source));
        clickRow(source, IndexOfItemId(b, source), Qt::ControlModifier);
        QCOMPARE(source->selectedCount(), 2);
        startDragAt(source, IndexOfItemId(a, source), true);
        QCOMPARE(m_form->DragCount, 2);
        QCOMPARE(source->selectedCount(), 2);
        QVERIFY(dropOn(cellList(12), QStringLiteral("%1, %2").arg(a).arg(b)));
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM Action_1 WHERE date(DoDate)='2026-03-12' AND ID IN (%1, %2)").arg(a).arg(b)),
                 QStringLiteral("2"));
    }

    // From the open day list, the actions may go to any cell but the day's own.
    void dropFromDayList()
    {
        const int a = addAction(QStringLiteral("甲"), "2026-03-10");
        m_form = new TfrmMyCalendar;
        m_form->show();
        clickMore(10);
        auto* day = m_form->findChild<TListView*>("lvwDay");
        QCOMPARE(day->itemCount(), 1);
        clickRow(day, 0);
        startDragAt(day, 0);
        QVERIFY(!dropOn(cellList(10), QString::number(a)));
        QVERIFY(dropOn(cellList(31), QString::number(a)));
        QCOMPARE(scalar(QStringLiteral("SELECT DoDate FROM Action_1 WHERE ID=%1").arg(a)), QStringLiteral("2026-03-31"));
        QCOMPARE(cellList(10)->itemCount(), 0);
        QCOMPARE(day->itemCount(), 0); // the day list, still open, shows the 10th again
        QCOMPARE(cellList(31)->itemId(0), a);
    }

    // Deleting from a cell takes the action off the calendar at once; the cell is drawn from the
    // database again, so the action that waited behind ">>" comes into view.
    void deleteFromCell()
    {
        for (int i = 1; i <= 4; ++i)
            addAction(QStringLiteral("拜访%1").arg(i), "2026-03-10", QStringLiteral("0%1:00:00").arg(i + 5));
        m_form = new TfrmMyCalendar;
        m_form->show();
        TListView* cell = cellList(10);
        QCOMPARE(cell->itemCount(), 3);
        QVERIFY(!cellMore(10)->isHidden());
        clickRow(cell, 1);
        const int gone = cell->itemId(1);
        Prompt::queueAnswer(Prompt::Answer::Yes);
        m_form->findChild<QAction*>("acnDelete")->trigger();
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM Action_1 WHERE ID=%1").arg(gone)), QStringLiteral("0"));
        QCOMPARE(IndexOfItemId(gone, cellList(10)), -1);
        QCOMPARE(cellList(10)->itemCount(), 3);
        QVERIFY(cellMore(10)->isHidden());
    }

    // Deleting from the day list removes the action from its cell too, and no other entry.
    void deleteFromDayList()
    {
        QList<int> keys;
        for (int i = 1; i <= 3; ++i)
            keys << addAction(QStringLiteral("拜访%1").arg(i), "2026-03-10");
        const int other = addAction(QStringLiteral("别的"), "2026-03-11");
        m_form = new TfrmMyCalendar;
        m_form->show();
        clickMore(10);
        auto* day = m_form->findChild<TListView*>("lvwDay");
        clickRow(day, 1);
        const int gone = day->itemId(1);
        Prompt::queueAnswer(Prompt::Answer::Yes);
        m_form->findChild<QAction*>("acnDelete")->trigger();
        QCOMPARE(Prompt::lastText(), QStringLiteral("正在删除当前选中的1条活动信息，如果删除这些数据，它们将永久丢失而无法恢复。\r\n\r\n"
                                                    "确实要删除这些选中的活动数据吗？"));
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM Action_1 WHERE ID=%1").arg(gone)), QStringLiteral("0"));
        QCOMPARE(day->itemCount(), 2);
        QCOMPARE(cellList(10)->itemCount(), 2);
        QCOMPARE(IndexOfItemId(gone, cellList(10)), -1);
        QCOMPARE(cellList(11)->itemId(0), other);

        // No: nothing goes.
        clickRow(day, 0);
        m_form->findChild<QAction*>("acnDelete")->trigger();
        QCOMPARE(scalar("SELECT COUNT(*) FROM Action_1"), QStringLiteral("3"));
    }

    // Many actions go in one statement: a chain of OR terms would pass the database's limit.
    void deleteManyAtOnce()
    {
        QStringList rows;
        for (int i = 1; i <= 1200; ++i)
            rows << QStringLiteral("(%1, '批量', '2026-03-10', '1899-12-30 00:00:00', 0, 0, -1)").arg(i);
        exec(QStringLiteral("INSERT INTO Action_1(ID, Subject, DoDate, DoTime, WarningSpace, RedoMode, FatherID) VALUES ")
             + rows.join(QLatin1Char(',')));
        m_form = new TfrmMyCalendar;
        m_form->show();
        clickMore(10);
        auto* day = m_form->findChild<TListView*>("lvwDay");
        QCOMPARE(day->itemCount(), 1200);
        day->setFocus();
        day->selectAll();
        Prompt::queueAnswer(Prompt::Answer::Yes);
        m_form->findChild<QAction*>("acnDelete")->trigger();
        QVERIFY(Prompt::lastText().startsWith(QStringLiteral("正在删除当前选中的1200条")));
        QCOMPARE(scalar("SELECT COUNT(*) FROM Action_1"), QStringLiteral("0"));
        QCOMPARE(day->itemCount(), 0);
    }

    // The chosen day starts at today, follows the month shown, and is a cell's own date even in
    // the neighbouring months' cells; New creates the action on it.
    void selectedDateAndNew()
    {
        m_form = new TfrmMyCalendar;
        m_form->show();
        QApplication::setActiveWindow(m_form);
        auto newActionDate = [this] {
            QDate shown;
            QTimer::singleShot(0, this, [&shown] {
                auto* editor = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                QVERIFY(editor);
                shown = editor->findChild<QDateTimeEdit*>("dtpDoDate")->date();
                editor->reject();
            });
            m_form->findChild<QAction*>("acnNew")->trigger();
            return shown;
        };
        QCOMPARE(newActionDate(), QDate(2026, 3, 6));

        QTest::mouseClick(m_form->findChild<QToolButton*>("tbnNextMonth"), Qt::LeftButton);
        QCOMPARE(m_form->findChild<QLabel*>("pnlCurrentMonth")->text(), QStringLiteral("2026 年 4 月(今天：2026年3月6日)"));
        QCOMPARE(m_form->SelectedDate, QDate(2026, 4, 6));
        QCOMPARE(newActionDate(), QDate(2026, 4, 6));

        // April's grid begins with 29, 30 and 31 March.
        QTest::mouseClick(cellCaption(3), Qt::LeftButton);
        QCOMPARE(m_form->SelectedDate, QDate(2026, 3, 31));
        QCOMPARE(m_form->windowTitle(), QStringLiteral("我的日历[2026年03月31日]"));
        QCOMPARE(newActionDate(), QDate(2026, 3, 31));

        // Refresh keeps the month and the chosen day.
        m_form->RefreshData();
        QCOMPARE(m_form->CurrentDate.month(), 4);
        QCOMPARE(m_form->SelectedDate, QDate(2026, 3, 31));
    }

    // Navigation keeps the day, clamped to the month's end; today is marked in any cell.
    void navigation()
    {
        m_form = new TfrmMyCalendar;
        m_form->show();
        QApplication::setActiveWindow(m_form);
        QTest::mouseClick(cellCaption(31), Qt::LeftButton);
        QCOMPARE(m_form->SelectedDate, QDate(2026, 3, 31));
        auto click = [this](const char* name) { QTest::mouseClick(m_form->findChild<QToolButton*>(name), Qt::LeftButton); };
        click("tbnNextMonth");
        QCOMPARE(m_form->SelectedDate, QDate(2026, 4, 30));
        click("tbnPreYear");
        QCOMPARE(m_form->SelectedDate, QDate(2025, 4, 30));
        click("tbnNextYear");
        click("tbnPreMonth");
        click("tbnPreMonth");
        QCOMPARE(m_form->SelectedDate, QDate(2026, 2, 28));
        QCOMPARE(m_form->findChild<QLabel*>("pnlCurrentMonth")->text(), QStringLiteral("2026 年 2 月(今天：2026年3月6日)"));
        // February's grid ends with 1 to 14 March: today is its 34th cell.
        QCOMPARE(m_form->findChild<QWidget*>("pnlDay34")->palette().color(QPalette::Window), QColor(Qt::red));
        QVERIFY(cellCaption(34)->font().bold());
    }

    // Finish asks for the result and stops on Cancel; a second Finish re-opens the action. Only
    // Finished and FinishedResult change; the item's state picture follows.
    void finishAndReopen()
    {
        const int key = addAction(QStringLiteral("报价"), "2026-03-06", "09:30:00");
        m_form = new TfrmMyCalendar;
        m_form->show();
        clickRow(cellList(6), 0);
        QCOMPARE(cellList(6)->itemStateIndex(0), 1); // overdue since 09:30
        auto finish = [this](const QString& result, bool ok) {
            QTimer::singleShot(0, this, [result, ok] {
                auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                QVERIFY(dialog);
                QCOMPARE(dialog->windowTitle(), QStringLiteral("活动结果"));
                dialog->findChild<QPlainTextEdit*>("Memo1")->setPlainText(result);
                QTest::mouseClick(dialog->findChild<QPushButton*>(ok ? "bbnOk" : "bbnCancel"), Qt::LeftButton);
            });
            m_form->findChild<QAction*>("acnFinish")->trigger();
        };
        finish(QStringLiteral("没谈成"), false);
        QCOMPARE(scalar(QStringLiteral("SELECT Finished, FinishedResult FROM Action_1 WHERE ID=%1").arg(key)), QStringLiteral("False|"));
        finish(QStringLiteral("已签约"), true);
        QCOMPARE(scalar(QStringLiteral("SELECT Finished, FinishedResult, CycFinished FROM Action_1 WHERE ID=%1").arg(key)),
                 QStringLiteral("True|已签约|True"));
        QCOMPARE(cellList(6)->itemStateIndex(0), 0);
        QVERIFY(m_form->findChild<QAction*>("acnFinish")->isChecked());
        m_form->findChild<QAction*>("acnFinish")->trigger(); // finished: re-opened without a question
        QCOMPARE(scalar(QStringLiteral("SELECT Finished, FinishedResult, CycFinished FROM Action_1 WHERE ID=%1").arg(key)),
                 QStringLiteral("False| |True"));
        QCOMPARE(cellList(6)->itemStateIndex(0), 1);
    }

    // The month read again while the result is asked, with another action now before the one
    // finished in its cell: the finished action's own item takes the finished picture, the other
    // keeps its own.
    void finishMarksItsOwnItemAfterTheMonthIsReadAgain()
    {
        const int other = addAction(QStringLiteral("早会"), "2026-03-10", "08:00:00");
        const int key = addAction(QStringLiteral("报价"), "2026-03-06", "09:30:00");
        m_form = new TfrmMyCalendar;
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form));
        clickRow(cellList(6), 0);
        QTimer::singleShot(0, this, [this, other] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            RecordsTestKit::runElsewhere(
                QStringLiteral("UPDATE Action_1 SET DoDate='2026-03-06 00:00:00' WHERE ID=%1").arg(other));
            m_form->RefreshData();
            dialog->findChild<QPlainTextEdit*>("Memo1")->setPlainText(QStringLiteral("已签约"));
            QTest::mouseClick(dialog->findChild<QPushButton*>("bbnOk"), Qt::LeftButton);
        });
        m_form->findChild<QAction*>("acnFinish")->trigger();
        QCOMPARE(scalar(QStringLiteral("SELECT Finished, FinishedResult FROM Action_1 WHERE ID=%1").arg(key)),
                 QStringLiteral("True|已签约"));
        TListView* cell = cellList(6);
        QCOMPARE(subjects(cell), (QStringList{"早会", "报价"}));
        QCOMPARE(cell->itemStateIndex(IndexOfItemId(key, cell)), 0);
        QCOMPARE(cell->itemStateIndex(IndexOfItemId(other, cell)), 1); // overdue since 08:00
    }

    // 完成 acts only on the state the item shows and the database still holds (a cancelled result
    // writes nothing here); where the action was changed meanwhile the cells are drawn again.
    void finishMeetsAnotherProgram_data() { RecordsTestKit::addFinishMeetsAnotherProgramRows(false, false); }
    void finishMeetsAnotherProgram()
    {
        QFETCH(bool, listedFinished);
        const int key = addAction(QStringLiteral("报价"), "2026-03-06", "09:30:00");
        if (listedFinished)
            exec(QStringLiteral("UPDATE Action_1 SET Finished=1, FinishedResult='已签约' WHERE ID=%1").arg(key));
        RecordsTestKit::listWithoutStateWhereAsked(key);
        m_form = new TfrmMyCalendar;
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form));
        clickRow(cellList(6), 0);
        RecordsTestKit::checkListedState(cellList(6), key);
        QCOMPARE(m_form->findChild<QAction*>("acnFinish")->isChecked(), listedFinished);
        RecordsTestKit::checkFinishMeetsAnotherProgram(this, key, [this] { m_form->findChild<QAction*>("acnFinish")->trigger(); });
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(cellList(6)->itemCount(), 1);
        QCOMPARE(cellList(6)->itemStateIndex(0) == 0, RecordsTestKit::finishListedAfterwards());
    }

    // Under another program's long write, keys in a day's list answer at once; 完成's mark
    // follows the row selected as its state picture shows it.
    void keysUnderAnotherProgramsLock()
    {
        for (int i = 1; i <= 5; ++i)
            addAction(QStringLiteral("拜访%1").arg(i), "2026-03-10", QStringLiteral("%1:00:00").arg(9 + i));
        exec("UPDATE Action_1 SET Finished = 1 WHERE Subject = '拜访2'");
        m_form = new TfrmMyCalendar;
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form));
        clickMore(10);
        auto* day = m_form->findChild<TListView*>("lvwDay");
        clickRow(day, 0);
        QAction* finish = m_form->findChild<QAction*>("acnFinish");
        QVERIFY(!finish->isChecked());

        RecordsTestKit::Unreadable lock(false);
        QVERIFY(lock.isSet());
        qint64 longest = 0;
        QList<bool> marks;
        for (int row = 1; row < 5; ++row) {
            longest = std::max(longest, RecordsTestKit::timedKey(day, Qt::Key_Down));
            QCOMPARE(day->selectedRow(), row);
            marks << finish->isChecked();
        }
        QVERIFY2(longest < 500, qPrintable(QStringLiteral("a key took %1 ms").arg(longest)));
        QCOMPARE(marks, (QList<bool>{true, false, false, false}));
        QVERIFY(finish->isEnabled());
        QVERIFY(lock.end());
    }

    // 日历 in the navigation bar while another program holds the database for a while, with
    // another list in front: the program answers all along, the grid says why its cells are empty
    // (in the calendar's words: no list is shown there), and the month's actions show once the
    // database is free, the text gone.
    void activatedFromTheNavigationBarUnderALock()
    {
        addAction(QStringLiteral("拜访"), "2026-03-10", QStringLiteral("10:00:00"));
        QScopedPointer<TfrmMain> main(new TfrmMain);
        main->resize(1100, 760);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.data()));
        m_form = qobject_cast<TfrmMyCalendar*>(main->ActiveChild());
        QVERIFY(m_form);
        QCOMPARE(subjects(cellList(10)), QStringList{"拜访"});
        QTest::mouseClick(main->fcOutlookBar1->item(QStringLiteral("itmCustomer")), Qt::LeftButton);
        QApplication::processEvents();
        QVERIFY(main->ActiveChild() != m_form);

        auto* notice = m_form->findChild<QLabel*>(QStringLiteral("lblMonthNotice"));
        QVERIFY(notice);
        RecordsTestKit::checkNavigationUnderALock(
            main.data(), QStringLiteral("itmCalendar"),
            [this, notice] {
                QCOMPARE(subjects(cellList(10)), QStringList());
                QVERIFY(notice->isVisible());
                QCOMPARE(notice->text(), QStringLiteral("日历中的活动现在无法读取，日历暂时不显示活动；稍后将重新读取。\n"
                                                        "数据库被其他程序锁定。"));
            },
            [this] { return subjects(cellList(10)) == QStringList{"拜访"}; });
        QCOMPARE(main->ActiveChild(), m_form.data());
        QVERIFY(!notice->isVisible());
    }

private:
    QScopedPointer<TestProgramFolder> m_folder;
    QPointer<TfrmMyCalendar> m_form;
    QString m_status;
};

KELVRAY_TEST_MAIN(TestMyCalendar)
#include "tst_MyCalendar.moc"
