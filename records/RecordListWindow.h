#pragma once

#include "DbConnection.h"
#include "KeywordCombos.h"
#include "ListViewCommon.h"
#include "SqlCondition.h"
#include "WindowInterfaces.h"

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <initializer_list>

class ChildActivation;
class QAction;
class QComboBox;
class QItemSelection;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QTabBar;
class QTimer;
class QToolBar;
class TdmeDatabase;

// The record list window of the customers, contact persons, projects, contracts and actions: one
// list of records, a summary panel for the selected record, a tab strip of views at the foot and
// the commands that start all work on the records. An MDI child of the main window.
//
// How it works:
// - A view is a view kind (ViewKind). Each tab of TabControl1 is one view: a fixed view (negative
//   kind, its own filter), a keyword view (kind >= 0, the selection combo cbxSelection lists the
//   keyword rows plus "所有", and the view keeps the records whose column holds the chosen key), or
//   the search view (kind -10, the last SearchFilter of the list's search dialog).
// - A view's filter is a statement "SELECT ID FROM <table> [WHERE condition]"; the list runs its
//   base query with the condition grafted on (LoadListViewBySql), values bound, never spliced.
// - The list is run again on RefreshData (the main window's 刷新(&R)), when the view or the
//   selection changes, and when the window is really activated (ChildActivation) unless nothing
//   was written to the database since the list was read (ListIsCurrent); after a save in an editor
//   (its OnSaved) only the saved record's row is read again (RecordSaved), which keeps a list of a
//   hundred thousand records quick to save from. A list may read its rows on demand
//   (TListView::setReadOnDemand), as the contact persons' does.
// - A change of selection reads the summary of the newly selected row at most once a second (a
//   later change within the second reads it once the second is over), empties the summary when
//   a row is deselected, sets the command states for the selected count and writes
//   "选择了 n 个<noun>（共 m 个<noun>）" to the main window's status bar. What is read of the
//   selected row, the summary and the states its commands follow, is read the way the list reads
//   its rows (ReadBesideList): another program's lock is waited for only briefly, and what could
//   not be read is left empty (the commands that depend on it off) and read again a moment later,
//   or when the window is shown again. So are the rows of a list shown at once (not read on
//   demand) and the selection combo of a view by keyword (ReadListChoicesBriefly); without them
//   the list shows nothing and tells no count until they are read. The status text is the
//   window's own: it reaches the status bar while the window is in front.
// - Delete asks with the count, removes the window's own table rows by one "ID IN(...)" statement
//   and takes the rows out of the list; a failure is reported and the list stays as it was.
//
// Extension points for a list window built on it (TfrmCustomer is the worked example):
// - the constructor's Setup: form name, caption, table, list and menu object names, the nouns of
//   the status text and the delete question, the base query (must select "<table>.ID AS ID") and
//   the display kinds of the columns;
// - addColumn() for each column, then addFixedView / addKeywordView / addSearchView, one per tab in
//   tab order;
// - setSummaryPanel() with the window's own summary widgets, and the overrides clearSummary() and
//   readSummary(id) that empty and fill them;
// - states of the selected row that its commands follow (a check mark) are read in
//   UpdateCommandStates() through ReadBesideList();
// - addCommand() for each command with its rule (how it follows the selected count) and the form
//   classes it opens (the command stays disabled while one of them is not registered), and
//   markWriting() for those that change the data; put the
//   actions on ToolBar1 (addToolButton) and in popupMenu in the order the window wants, and name
//   the double-click command (setDoubleClickCommand);
// - override UpdateCommandStates() to add what the table cannot say (a check mark), calling the
//   base first;
// - the command helpers: OpenEditor (single-instance editors through the window registry),
//   SharedDialog / RunDialogOnce (the shared and the one-shot dialogs), DeleteSelected; the
//   windows they open are spoken to through the interfaces of WindowInterfaces.h.
class RecordListWindow : public QWidget, public IChildCommands, public IViewTabs {
    Q_OBJECT
public:
    static constexpr int NoViewKind = -100000000; // before any view was chosen: every record
    static constexpr int SearchViewKind = -10;

    // How a command follows the number of selected rows.
    enum class Rule {
        Always,     // enabled whatever is selected
        One,        // exactly one row
        AtLeastOne, // one row or more
        Unmanaged,  // not touched by the selection (only by the registration of its forms)
    };

    int ViewKind = NoViewKind;
    QDateTime LastSummaryTime; // when the list was filled or the summary read

    // The main window's protocol.
    void RefreshData() override;
    void SetViewTab(int index) override;
    void TabControl1Change() override;
    void SelectView(int kind);

    TListView* listView() const { return m_list; }
    // The filter statement of the current view, with its bound values.
    SqlCondition ViewFilter() const;
    // The statement the list runs for the current view: the base query with the view's condition.
    SqlCondition ViewStatement() const;
    // The view's statement narrowed to one record (what RecordSaved reads).
    SqlCondition RecordStatement(int id) const;
    // The list shows what RefreshData would: its statement is the view's and nothing was written
    // to the database since it was read.
    bool ListIsCurrent() const;
    // After an editor saved one record: its row is read again through the view's statement, so it
    // shows what a whole reload would show; a new record that the view keeps is appended, one the
    // view no longer keeps leaves the list. The other rows are not read again.
    Q_INVOKABLE void RecordSaved(int id);

    QToolBar* ToolBar1;     // the command buttons
    QToolBar* ToolBar6;     // the selection combo of the keyword views
    QLabel* lblSelection;   // "选择条件 "
    QComboBox* cbxSelection;
    QTabBar* TabControl1;   // the views, at the foot
    QMenu* popupMenu;       // the list's context menu

protected:
    struct Setup {
        QString formName;      // object name of the window: "frmCustomer"
        QString caption;       // "客户列表"
        QString table;         // "Customer": the rows that views filter and Delete removes
        QString listName;      // "lvwCustomer"
        QString menuName;      // "pmuCustomer"
        QString statusNoun;    // "客户对象" in "选择了 1 个客户对象（共 9 个客户对象）"
        QString recordNoun;    // "客户" in the delete question
        SqlCondition baseQuery;
        TDataTypes kinds;
    };
    RecordListWindow(const Setup& setup, QWidget* parent);

    // ---- columns and views ----
    void addColumn(const QString& caption, int width, Qt::Alignment alignment = Qt::AlignLeft);
    // A view with its own filter statement (kind < 0); the filter is built each time it runs.
    void addFixedView(const QString& tabCaption, int kind, std::function<SqlCondition()> filter);
    // A view by keyword (kind >= 0 by custom): cbxSelection is filled by loader, "所有" (NoneId)
    // appended, and the view keeps the records whose column (of the window's table) equals the
    // chosen key.
    using ComboLoader = TComboLoader;
    void addKeywordView(const QString& tabCaption, int kind, const QString& column, ComboLoader loader);
    // The same with its own caption of the last entry (none when it is empty: an empty combo then
    // keeps every record), and a condition on the window's table that every row of the view meets,
    // under that last entry too.
    void addKeywordView(const QString& tabCaption, int kind, const QString& column, ComboLoader loader,
                        const QString& allCaption, const QString& restriction);
    // The search view (kind -10): the tab shows the search dialog searchForm (a shared dialog with a
    // SqlCondition property SearchFilter); on OK the view is selected, otherwise nothing changes.
    void addSearchView(const QString& tabCaption, const QString& searchForm);

    // ---- summary panel ----
    void setSummaryPanel(QWidget* panel);
    virtual void clearSummary() {}
    // Fills the panel with the record's summary; false when the database failed (its lastError()
    // tells why): the panel is then emptied and read again later.
    virtual bool readSummary(int id)
    {
        Q_UNUSED(id);
        return true;
    }
    // Runs read, which reads the states of the selected row that its commands follow, the way the
    // list reads the rows it shows (ReadSelectedBesideList): another program's lock is waited for
    // briefly. False when it failed (read answers false on a failure of the data module): the
    // command states are then read again a moment later, or when the window is shown again, also
    // when the summary's own read works meanwhile.
    bool ReadBesideList(const std::function<bool()>& read);
    // The fields of the one selected record (statement with its key bound to ":ID"), for the
    // states its commands follow, read through ReadBesideList. False when no single record is
    // selected or they cannot be read now: the commands given are then off, since a state that
    // cannot be read cannot be changed either.
    bool ReadSelectedRecord(const QString& statement, QStringList* values, std::initializer_list<QAction*> commands);
    // A record's Status among such fields: only "无效" counts as invalid, an empty status is valid.
    static bool StatusIsValid(const QStringList& values);

    // ---- commands ----
    QAction* addCommand(const QString& objectName, const QString& caption, Rule rule, std::function<void()> run,
                        const QStringList& neededForms = {});
    void addToolButton(QAction* action);
    // The commands that change the data (新建, 删除, 有效...): off while the data in use may only be
    // viewed (ViewOnlyData.h), whatever is selected. The others (编辑, which shows the record in an
    // editor that obeys the same state, 打印, 导出) follow the selection alone.
    void markWriting(std::initializer_list<QAction*> actions);
    void setDoubleClickCommand(QAction* action) { m_doubleClick = action; }
    // Every command first disabled, then enabled as its rule and its forms allow.
    virtual void UpdateCommandStates(int selectedCount);
    void refreshCommandStates();

    // The key of the one selected row, -1 unless exactly one is selected.
    int singleSelectedId() const;
    // The keys of the selected rows as decimal texts, in list order.
    QStringList selectedIdTexts() const;

    // ---- command helpers ----
    // Points the single-instance editor editorForm at a record: the open one is re-loaded
    // (IRecordWindow, which first offers to save its changes) and brought to the front, else one is
    // opened and loaded. prepare runs after the load (presets); with notifySaved the editor's
    // OnSaved is pointed at this window's RecordSaved of the saved key (RefreshData for an editor
    // that is no record editor). Answers the editor, nullptr when its form is not registered.
    QWidget* OpenEditor(const QString& editorForm, int id, const std::function<void(QWidget*)>& prepare = {},
                        bool notifySaved = false);
    // The shared dialog of that form class (created when missing), nullptr when not registered.
    static QWidget* SharedDialog(const QString& formClass);
    // Creates a window of that form, prepares it, shows it modally and frees it.
    static void RunDialogOnce(const QString& formClass, const std::function<void(QWidget*)>& prepare);
    // The delete command: question, one statement, rows out of the list. True when rows went.
    // A refusal of the database is shown with its reason, and the list stays as it was.
    bool DeleteSelected();

    // ---- commands the customer and the contact lists both carry; kind says which records ----
    // 打印: the print window on the one selected record with that summary kind.
    void PrintSelected(int summaryKind);
    // 新建活动: a new action in the shared action editor, preset to the one selected record.
    void NewActionForSelected(void (IRecordPreset::*presetOwner)(int));
    // 新建关系: the relation dialog with the selected records as its second objects.
    void NewRelationForSelected(int relationKind);
    // 导入 / 导出: the import dialog, and the export dialog on the selected records.
    static void ImportRecords(int importKind);
    void ExportSelected(int exportKind);
    // 有效: writes "有效"/"无效" to the Status of the one selected record as validAction is now
    // checked; statusColumn >= 0 is the list column that shows the status. A failure is reported.
    void SetSelectedStatus(QAction* validAction, int statusColumn);
    // A selectable label of a summary panel.
    static QLabel* SummaryLabel(QWidget* parent, const char* objectName);
    // The "摘要" group: one selectable label per row (caption, object name), then the memo's
    // caption and a read-only memo. labels receives the labels in row order.
    static QWidget* SummaryGroup(const QList<QPair<QString, const char*>>& rows, QList<QLabel*>& labels,
                                 const QString& memoCaption, const char* memoName, QPlainTextEdit*& memo);

    // Writes the status text for the current selection.
    void ShowSelectionStatus();

private:
    struct View {
        int kind;
        std::function<SqlCondition()> filter; // fixed views
        QString column;                       // keyword views
        ComboLoader loader;
        QString searchForm;                   // the search view
        QString allCaption;                   // keyword views: the last entry, "所有" unless given
        QString restriction;                  // keyword views: what every row meets
    };
    struct Command {
        QAction* action;
        Rule rule;
        QStringList forms;
        bool writes = false;
    };
    const View* viewOfKind(int kind) const;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    // Reads the summary of m_summaryId now, or of the row selected now when that one is not.
    void fillSummary();
    // Runs read as ReadBesideList does; *unread tells whether it failed, and is read again.
    bool readBeside(const std::function<bool()>& read, bool* unread);
    // Whichever of the summary and the command states failed to read, again.
    void readSelectedAgain();
    // Forgets a pending summary read and an unread one.
    void forgetSummaryRead();
    // The list could not be read (m_choicesUnread, m_rowsUnread): it tells no count and is read
    // again a moment later.
    void listUnread();
    void showContextMenu(const QPoint& pos);

    Setup m_setup;
    TListView* m_list;
    QWidget* m_summaryHost;
    QList<View> m_views;
    QList<Command> m_commands;
    QAction* m_doubleClick = nullptr;
    ChildActivation* m_activation;
    // The row whose summary is read next (its key) and the timer of that read, later within the
    // second. What of the selected row could not be read (the summary, the states its commands
    // follow), each read again by the other timer a moment later, or when the window is shown
    // again.
    int m_summaryRow = -1;
    int m_summaryId = -1;
    QTimer* m_summaryTimer;
    QTimer* m_unreadTimer;
    // The choices of the view by keyword, or the rows of a list not read on demand, could not be
    // read: the list shows nothing, and is read again by the timer a moment later, or when the
    // window is refreshed or activated.
    bool m_choicesUnread = false;
    bool m_rowsUnread = false;
    QTimer* m_rereadTimer;
    bool m_summaryUnread = false;
    bool m_statesUnread = false;
    // What the list was read from: the statement with its values, and the data's stamp then.
    QString m_readStatement;
    DbDataStamp m_readStamp;
};
