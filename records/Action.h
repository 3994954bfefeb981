#pragma once

#include "DbConnection.h"
#include "ListViewCommon.h"
#include "SqlCondition.h"
#include "WindowInterfaces.h"

#include <QDate>
#include <QElapsedTimer>
#include <QWidget>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QTabBar;
class QTimer;
class QToolBar;
class TListView;

// The action list: an MDI child that lists the actions (never a recurrence master) by view, with
// the summary of the selected action, and creates, edits, deletes, finishes, re-opens, prints and
// exports them.
//
// The main window sets TabControl1's index with its signals blocked and calls TabControl1Change()
// (IViewTabs); File > Refresh and the action editor's OnSaved call RefreshData() (IChildCommands).
class TfrmAction : public QWidget, public IChildCommands, public IViewTabs {
    Q_OBJECT
public:
    // View kinds.
    enum : int {
        ViewToday = -1,
        ViewOverdue = -2,
        ViewAll = -3,
        ViewSearch = -10,
        ViewPeriod = 0,
        ViewMethod = 1,
        ViewPersonal = 2,
        ViewNone = -100000000, // after creation, before a view was chosen: every action
    };
    // Items of the period selection.
    enum Period { PeriodToday, PeriodTomorrow, PeriodThisWeek, PeriodThisMonth, PeriodCustom, PeriodAll };

    explicit TfrmAction(QWidget* parent = nullptr);

    int viewKind() const { return ViewKind; }
    // The statement the list runs for the current view and selection, with its bound values; false
    // when the view cannot run yet (a custom period not chosen).
    bool ViewStatement(SqlCondition* statement) const;
    // The two statements of the summary of the selected action (parameter :ID).
    static QStringList SummaryStatements();
    // The list's columns that show a joined record's name, as its fill declares them.
    static ListJoinedColumns JoinedColumns();
    // The list shows what a reload would: its statement is the view's and nothing was written to
    // the database since it was read.
    bool ListIsCurrent() const;

    // Sets the view, rebuilds the selection combo for it and reloads.
    void SelectView(int kind);
    void SetViewTab(int index) override;
    void TabControl1Change() override;

    void RefreshData() override;

private:
    // keepPlace: the list is read again after a change of one of its rows, and keeps the rows
    // selected and the part of the list shown (TListView::place).
    bool RefreshActionList(bool keepPlace = false);
    void activated();
    bool viewFilter(SqlCondition* filter) const;
    void UpdateCommandStates();
    void showStatus();
    void lvwActionSelectItem();
    void fillSummary();
    void clearSummary();
    void cbxSelectionActivated(int index);
    bool askCustomRange();

    void acnNewExecute();
    void acnEditExecute();
    void acnDeleteExecute();
    void acnFinishExecute(bool checked);
    void acnPrintExecute();
    void acnExportExecute();
    void runEditor(int key);

    int ViewKind = ViewNone;
    // What the list was read from: the statement with its values, and the data's stamp then.
    QString m_readStatement;
    DbDataStamp m_readStamp;
    // The custom period, kept from the time it was chosen until another is chosen.
    QDate m_rangeBegin;
    QDate m_rangeEnd;
    int m_lastSelection = 0;
    // The summary is read at most once a second; a selection inside that second is summarised when
    // the second is over.
    QElapsedTimer m_sinceSummary;
    QTimer* m_summaryTimer;
    // The summary of the selection could not be read while the window was hidden: it is read
    // when the window is shown again.
    bool m_summaryUnread = false;
    // The methods of the view by method could not be read: the list shows nothing, and the view
    // is chosen again by the timer a moment later, or when the window is refreshed or activated.
    bool m_choicesUnread = false;
    QTimer* m_choicesTimer;

    QToolBar* tbrAction;
    QAction* acnNew;
    QAction* acnDelete;
    QAction* acnEdit;
    QAction* acnPrint;
    QAction* acnFinish;
    QAction* acnExport;
    QLabel* lblSelection;
    QComboBox* cbxSelection;
    QAction* lblSelectionAction;
    QAction* cbxSelectionAction;
    TListView* lvwAction;
    QTabBar* TabControl1;
    QMenu* pmuAction;
    QGroupBox* gbxSummary;
    QLabel* lblCorrMan;
    QLabel* lblRank;
    QLabel* lblMethod;
    QLabel* lblTelephone;
    QLabel* lblCustomer;
    QPlainTextEdit* mmoRemark;
};
