#pragma once

// Filling, formatting and sorting of the record list views (TListView), shared by every list of
// the program.
//
// Filling. A list window keeps a base query (its record table joined with the keyword tables) and
// a view filter ("SELECT ID FROM Customer WHERE ..."), both as SqlCondition, so the values a search
// bound travel with its text:
//     lvw->clear();
//     LoadListViewBySql(filter, lvw, base, {dtString, dtString, ..., dtDateTime}, false);
//     ResortListView(lvw);                       // keeps the user's sort after a reload
// The statement must select a field named ID (alias the record's key "Customer.ID AS ID"); it
// becomes the row's hidden key (TListView::itemId, selectedIds). Every other field, in query
// order, is one column: the first the caption, each formatted by its TDataType entry. Action
// lists (action flag) select, after their displayed fields, Finished_10, DoDate_10, DoTime_10 and
// WarningSpace_10, which give the row's state picture (ActionStateImage) instead of columns.
// Short lists of known keys (an editor's sub-list, a picker's result) fill by keys instead:
//     LoadListViewByIds(lvw, ids, "SELECT Subject, DoDate FROM Action_1 WHERE ID=:ID", kinds, false);
// None of the filling routines clears the list first, except that a list set to read on demand
// holds the rows of one statement: it is filled by keys, in the order its header marks, and reads
// the rest of each row when it is shown (see TListView).
//
// Sorting. One sort state (direction and column) serves every list view of the program. A header
// click (built into TListView) runs ListViewColumnClick, which reverses the shared direction,
// takes the clicked column and moves the " ▼" (descending) / " ▲" (ascending) mark to it, and then
// sorts (SortListView): letters a-z compare without case, every other character by its GBK code,
// so Chinese sorts in GB2312 order and formatted numbers and dates sort as their texts; rows that
// show the same text keep the order of their keys. A list in memory sorts its rows; a list read on
// demand has the database sort its keys (ORDER BY the column's LISTTEXT under the collation
// LISTORDER, see ListOrder.h), in the same order; a column that shows a joined record's field
// (ListJoinedColumn) is ordered by that record's rank instead. A list reloaded is sorted again by its own mark
// (ResortListView), whatever the shared state says by then.

#include "DbConnection.h"
#include "ListOrder.h"
#include "ListView.h"
#include "SqlCondition.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class DbQuery;
class QComboBox;
class QWidget;

// The display text of a value. A date or amount that cannot be read is shown as read (trimmed),
// and *readable (when given) turns false. A kind outside the table gives an empty text.
QString FormatCellValue(const QString& value, int kind, bool* readable = nullptr);

// The state picture of an action: 0 finished, 1 overdue, 3 pending, 2 within the warning window.
// Due = the date part of date plus the time of day of time; now is Clock::now().
int ActionStateImage(bool finished, int warningMinutes, const QDateTime& date, const QDateTime& time);
// Whether a row of an action list shows its action finished (its state picture 0), read as the
// rows shown are: a check mark that follows the row selected never waits for another program's
// lock. False for no row.
bool ActionRowFinished(TListView* listView, int row);
// The same, and nothing when the row shows no state (no row, or a row not read yet).
std::optional<bool> ActionRowShowsFinished(TListView* listView, int row);

// One item per row of the statement, appended within one update of the list. False on a database
// error or a key that is not a whole number; the items added before it stay.
// A column that shows a field of the record another table holds by key: the statement joins
// "LEFT JOIN Customer ON Customer.ID = Action_1.Customer" and shows Customer.Name there. A list read
// on demand sorts such a column by ranking that table's texts once, in the list's order, and
// ordering its rows by the rank of the key each holds (a row whose key finds no record ranks as
// an empty cell), rather than having the database look up and compare a text for every row: the
// same order, at a fraction of the cost on a million rows.
struct ListJoinedColumn {
    int column = -1;   // the list's column, 0 = caption
    QString reference; // the field of the statement holding the key, "Action_1.Customer"; a field
                       // of another kind than integer is sorted by its texts as any other column
    QString table;     // the table it refers to by its ID, "Customer"
    QString field;     // that table's field the column shows, "Name"
};
using ListJoinedColumns = QList<ListJoinedColumn>;

bool FillListViewFromSql(const SqlCondition& sql, TListView* listView, const TDataTypes& kinds, bool actionList,
                         const ListJoinedColumns& joined = {});
// The statement a list runs: the filter's condition (text after " where ", with its bound values)
// grafted onto the base statement (" AND (" ... ")" when the base has a " where ", else " WHERE ").
SqlCondition GraftListFilter(const SqlCondition& filter, const SqlCondition& base);
// A list that reads on demand (TListView::setReadOnDemand) runs ListKeyStatement(sql) instead and
// adds its rows by key; the list's row reader then runs ListRowsStatement(sql) for a page of rows
// at a time, the page's keys bound by BindListPageKeys. Both keep the statement whole inside, so
// its joins and conditions hold; they are meant for statements whose rows each have a key of their
// own (the list's table joined to the tables it names by their keys).
SqlCondition ListKeyStatement(const SqlCondition& sql);
// The keys of a page travel in one parameter, as one text, so every page of a list runs the same
// statement: the connection keeps it compiled, and keeps the other statements it holds (those of
// the saves) rather than one statement per page.
SqlCondition ListRowsStatement(const SqlCondition& sql);
// After ListRowsStatement(sql).prepare(query).
void BindListPageKeys(DbQuery& query, const QList<int>& keys);
// The key statement in the list's order of a displayed column (0 = caption) and a direction (+1,
// -1), what a list read on demand runs when it is sorted. False when the statement's columns
// cannot be learnt from the database.
bool ListSortedKeyStatement(const SqlCondition& sql, const TDataTypes& kinds, bool actionList, int column, int direction,
                            SqlCondition* statement);
// The two statements of a joined column's sort: the joined table's ranks ("SELECT rank, ID", the
// rank of a key that finds no record on the row whose ID is NULL) and the list's keys with the
// key each row holds ("SELECT ID, reference"). False when the statement's columns cannot be learnt
// or the statement does not begin with SELECT.
bool ListJoinedSortStatements(const SqlCondition& sql, const TDataTypes& kinds, bool actionList,
                              const ListJoinedColumn& joined, SqlCondition* ranks, SqlCondition* references);
// Fills the list with GraftListFilter(filter, base).
bool LoadListViewBySql(const SqlCondition& filter, TListView* listView, const SqlCondition& base, const TDataTypes& kinds,
                       bool actionList);
// One item per key, in list order, each read with LoadRecordValues(sql with ":ID"). References in
// the lines Customer, CorrMan, Project and Contract show the record's name ("没有" for NoneId).
// False when a key or reference is not a whole number or a read fails; the items so far stay.
bool LoadListViewByIds(TListView* listView, const QStringList& ids, const QString& sql, const TDataTypes& kinds,
                       bool actionList);
// Appends one item from a record value list whose last line is "ID=key" (in action lists
// preceded by the four state fields). False, and nothing added, when the key is not a whole number.
bool AddListItemFromValues(TListView* listView, const QStringList& values, const TDataTypes& kinds, bool actionList);

// What a window shows of the row selected in a list read on demand (the summary panel below it),
// read the way the list reads the rows it paints: the read waits only briefly for another
// program's lock. False when it could not be done: the window leaves the panel empty and reads it
// again when it next shows it, TListView::UnreadRetryMs later at the soonest. Why it cannot be
// read is said in the list's own place (TListView::notice), as for the list's own rows, until a
// read of the list works again. read answers false on a failure of the data module (whose
// lastError() and connection tell why).
bool ReadSelectedBesideList(TListView* listView, const std::function<bool()>& read);
// What a list window reads to know which rows its list shows (the selection combo of a view by
// keyword), waiting for another program's lock as briefly as the list's own keys. False when it
// could not be done: the window shows the list empty, tells no count, and reads it again
// TListView::UnreadRetryMs later; why is said in the list's place as for its keys.
bool ReadListChoicesBriefly(TListView* listView, const std::function<bool()>& read);
// What a command reads of the row selected right before it acts on it (the state it changes),
// waiting for another program's lock as briefly as ReadSelectedBesideList. The user asked for the
// command: a failure is not left for a later read but answered false at once, for the command to
// tell with its reason (read answers false on a failure of the data module, whose lastError()
// tells why).
bool ReadSelectedForCommand(const std::function<bool()>& read);
// Work on the business database that the program tries again a moment later by itself, made on
// the user-interface thread (what a sending window reads for its next task, the record of a
// message sent): it waits for another program's lock as briefly as a list's reads, and not at all
// within a second of any brief read meeting one, so the window answers the user meanwhile. Answers
// work's answer; after a failure *lockedOut tells whether it was another program's lock (another
// try a moment later may work) rather than a failure of another kind. work answers false on a
// failure of the business connection, whose last error tells why.
bool RunBriefly(const std::function<bool()>& work, bool* lockedOut);
// FillListViewFromSql for a list that is not read on demand but shown at once (the calendar's
// month, read with one statement and spread over the days' lists; a picker's result), read the
// way a list read on demand reads its keys: it waits only briefly for another program's lock.
// False when the rows could not be read now: the window shows the list empty and reads it again
// TListView::UnreadRetryMs later; why is said in the list's place, as for a list's own rows (a
// window that does not show the list, the calendar's month, shows its notice elsewhere; a
// database replaced under the program is told once by the data module itself).
bool FillListViewBriefly(const SqlCondition& sql, TListView* listView, const TDataTypes& kinds, bool actionList);
// What a list that is never shown as a list says when its records cannot be read, in place of a
// list's words (the calendar's month, whose notice stands over its grid); the reason follows as
// for any list.
void SetListUnreadText(TListView* listView, const QString& text);
// The data's stamp a list window keeps with what it read (DbConnection::dataStamp), read without
// waiting for another program's lock: a stamp that cannot be read now is invalid, so the window
// counts its list as changed and reads it again, which the list does as briefly as its rows.
DbDataStamp ListDataStamp();

// The text after the first " where " (any letter case), with the statement's values; empty when
// the statement has none.
SqlCondition ExtractWhereClause(const SqlCondition& statement);

// The shared sort state and the header click's sort are declared with TListView (ListView.h),
// whose header click runs them; they are defined in ListViewCommon.cpp.

// ---- finding and moving items ----
// Selects the item whose key is id and enables previous/next when there is an item before/after
// it; both stay disabled when the key is not in the list.
void SelectListItemById(TListView* listView, QWidget* nextButton, QWidget* previousButton, int id);
int IndexOfItemId(int id, const TListView* listView);
int IndexOfText(const QString& text, const QStringList& strings); // exact, case-sensitive
int IndexOfObjectId(int id, const QComboBox* combo);              // by the item's data (the key)
// Appends the keys of the checked items as decimal texts; answers how many.
int CollectCheckedIds(const TListView* listView, QStringList& ids);
// Moves the item at row to the top of target (texts, picture, check mark and key).
bool MoveListItemTo(TListView* source, TListView* target, int row);
