#pragma once

#include "SqlCondition.h"
#include "WindowInterfaces.h"

#include <QDate>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QWidget>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QSplitter;
class QTimer;
class QToolButton;
class TListView;

// The calendar: an MDI child showing one month as 6 weeks by 7 days (Sunday first), each day
// with its number, its Chinese lunar day and up to three of its actions, and below the grid the
// list of one day's actions. Actions are created, edited, finished, deleted, printed and exported
// from any of the lists, and moved to another day by dragging them onto its cell.
class TfrmMyCalendar : public QWidget, public IChildCommands {
    Q_OBJECT
public:
    static constexpr int Columns = 7;
    static constexpr int DayRows = 6;
    static constexpr int HeaderHeight = 20;

    explicit TfrmMyCalendar(QWidget* parent = nullptr);

    // Shows the month of the date (and reads its actions from the database).
    void ShowMonth(const QDate& date);

    // The date of cell n (1 to 42, row by row from the top left) of the date's month: the grid
    // starts on the Sunday on or before the first.
    static QDate GridCellDate(int n, const QDate& date);
    // "正月", "腊月" on the first of a lunar month, else the day: "初一" ... "一十", "廿", "卅".
    static QString LunarDayText(int month, int day);
    // The lunar text of a civil date ("" when it has none).
    static QString LunarTextOf(const QDate& date);
    // The statements of the month's day cells (the month of date) and of the day list (that day),
    // with their bound values.
    static SqlCondition MonthStatement(const QDate& date);
    static SqlCondition DayStatement(const QDate& date);

    // The day cell of a date of the shown grid; nullptr outside it.
    QFrame* DayPanelOfDate(const QDate& date) const;
    QDate DateOfDayPanel(const QFrame* panel) const;
    // The action list of the cell of a date of the shown grid; nullptr outside it.
    TListView* DayListOfDate(const QDate& date) const;
    // The info tip of a list item: the action's fields between two lines of stars.
    static QString InfoTipOf(const TListView* list, int row);

    QDate CurrentDate;  // a day of the month shown
    QDate SelectedDate; // the day New creates on and the day list shows; today at the start
    QPointer<TListView> ActiveList;
    int DragCount = 0;
    QList<int> DraggedIds;

    // The main window's 刷新(&R) and the action editor's saves: the month shown, read again.
    void RefreshData() override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct DayCell {
        QFrame* panel = nullptr;
        QLabel* caption = nullptr; // pnlCaption's copy: day number and lunar day
        TListView* list = nullptr;
        QLabel* more = nullptr; // ">>"
    };

    // Shown or activated: no list is active, and the month is read again.
    void FormActivate();
    void BuildDayGrid();
    void LayoutDayGrid();
    void PaintDayCells();
    void LoadMonthActions();
    void LoadDayActions();
    TListView* makeActionList(QWidget* parent, bool cell);
    int cellIndexOf(const QObject* object) const;
    void chooseCell(int index);
    void setSelectedDate(const QDate& date);
    void toggleDayList();
    void setBottomHeight(int height);
    bool dayListOpen() const;
    void navigate(int months);
    void listSelectionChanged(TListView* list);
    void UpdateCommands();
    void startDrag(TListView* source);
    bool canDropOn(const TListView* target) const;
    void dropOn(TListView* target);
    int stateImageOf(int id) const;

    void acnNewExecute();
    void acnEditExecute();
    void acnDeleteExecute();
    void acnFinishExecute(bool checked);
    void acnPrintExecute();
    void acnExportExecute();
    void runEditor(int key, bool newAction);

    QList<DayCell> m_cells; // 42, row by row
    QLabel* m_headers[Columns];
    TListView* m_staging; // the month's actions before they go to their cells
    QTimer* m_monthTimer; // reads the month again after a read that failed
    QTimer* m_dayTimer;   // reads the day list again after a read that failed
    bool m_captionShowsDate = false;
    int m_bottomHeight = 0; // of pnlBottom: its strip alone while the day list is closed
    QPointer<TListView> m_dragSource;
    // The month was read in this turn of the event loop (cleared as soon as the loop runs again).
    bool m_monthJustLoaded = false;
    QPoint m_pressPos;
    QPointer<TListView> m_pressList;
    bool m_dragStarted = false; // by the press in m_pressList, until the button is released

    QFrame* pnlTop;
    QToolButton* tbnPreYear;
    QToolButton* tbnPreMonth;
    QToolButton* tbnNextMonth;
    QToolButton* tbnNextYear;
    QLabel* pnlCurrentMonth;
    QLabel* lblMonthNotice; // over the grid: why the month's actions cannot be read now
    QWidget* pnlAll;
    QSplitter* splitter;
    QWidget* pnlBottom;
    QLabel* StaticText1;
    TListView* lvwDay;
    QMenu* pmuAction;
    QAction* acnNew;
    QAction* acnDelete;
    QAction* acnFinish;
    QAction* acnPrint;
    QAction* acnEdit;
    QAction* acnExport;
    QAction* acnImport;
};
