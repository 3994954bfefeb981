#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QStringList>
#include <QTreeView>
#include <QVector>

#include <functional>
#include <optional>

class QLabel;

// One row of a record list: the caption (column 0) and the sub-items (columns 1..), the record's
// key kept hidden in the row, the state picture and the check mark.
struct TListItem {
    QStringList texts;   // texts[0] = caption, texts[i] = sub-item i-1
    int data = 0;        // the record's key (ID)
    int stateIndex = -1; // index into the list view's state images; -1 = none
    bool checked = false;
    // Only the key is known yet: the list's row reader gives the rest when the row is first shown
    // or asked for (see TListView::setRowReader).
    bool unread = false;

    QString caption() const { return texts.value(0); }
    int subItemCount() const { return texts.isEmpty() ? 0 : int(texts.size()) - 1; }
    QString subItem(int i) const { return texts.value(i + 1); }
};

// The report-style list of every record list of the program (list windows, editors' sub-lists,
// pickers, searches, the calendar's day lists).
//
// Rows live in a table model of ready-made display texts, so a list of a hundred thousand records
// fills, scrolls and sorts without a widget item per cell. The view shows them in storage order:
// sorting reorders the rows themselves (there is no proxy), so "row" means the same thing to every
// call below and to what the user sees.
//
// Typical use by a list window (see ListViewCommon.h for the filling and sorting routines):
//     lvwCustomer = new TListView(this);
//     lvwCustomer->setObjectName("lvwCustomer");
//     lvwCustomer->addColumn("名称", 169);  lvwCustomer->addColumn("类型", 51, Qt::AlignHCenter); ...
//     lvwCustomer->clear();
//     LoadListViewBySql(filter, lvwCustomer, baseQuery, kinds, false);
//     ResortListView(lvwCustomer);
//     connect(lvwCustomer, &TListView::itemSelectionChanged, ...);   // selectedIds(), selectedCount()
//     connect(lvwCustomer, &TListView::itemDoubleClicked, ...);      // open the editor
// A header click sorts through the shared sort state (ListViewColumnClick + ListViewCompare) and
// marks the header " ▼"/" ▲"; columnClicked is emitted afterwards. Action lists give their four
// state pictures with setStateImages (index 0 finished, 1 overdue, 2 within warning, 3 pending).
//
// A list of a million rows is filled by keys alone when setReadOnDemand is on: the filling routine
// gives a key reader and a row reader. The key reader gives the keys of the rows in an order (the
// statement's own, or a column's in a direction, sorted by the database); each row is held as its
// key (TListItem::unread) until the row reader gives the texts and state pictures of a page of rows,
// when one of them is painted or asked for (item, itemText, itemStateIndex, items). Keys, check
// marks and selection never need the row reader, so selecting all, deleting and handing over the
// selected keys cost nothing more, and a sort reads keys again, never the rows. Rows the reader
// cannot give stay unread and show empty; painting then leaves the rows alone for UnreadRetryMs
// (scrolling on costs no further waits) and reads the rows shown again afterwards.
//
// In the statement's own order the first page of keys is read at once and the rest after the list
// was painted, so a list of a million rows shows its first rows without waiting for the others
// (keysPending, keysRead); anything that needs every row (itemCount, a change of the rows, select
// all) reads the rest first. A rest that cannot be read stays pending (no count is told from the
// first page alone) and is read again UnreadRetryMs later; nothing tries it meanwhile. A fill whose
// keys cannot be read at once (another program's lock) holds none of them yet: all its keys are
// pending, in the order it was to show them, and are read as a rest is (readKeysLater); so are
// the keys of a sort that cannot be read at once, the rows keeping their order meanwhile. What
// keeps the rows from being read is said in the list's own place (setNotice).
class TListView : public QTreeView {
    Q_OBJECT
public:
    // Extra data roles of the model, for code that reads the model directly.
    enum Role { KeyRole = Qt::UserRole, StateIndexRole };
    // Gives the items of the keys asked for, by key; a key left out is a row that is gone (it shows
    // empty). shown: the rows are to be painted, and may as well be read a moment later than wait
    // for the database (another program writing). False when they cannot be read: the rows not
    // given stay unread, and are read again the next time they are shown or asked for.
    using RowReader = std::function<bool(const QList<int>& keys, bool shown, QHash<int, TListItem>* items)>;
    // Gives the keys of the rows in the order of a column (0 = caption) and a direction (+1
    // ascending, -1 descending; 0 the statement's own order), at most limit of them (-1 every one).
    // rest: the keys still pending, read once the list is shown (those after the first page, or
    // every key of a fill that could not read them at once); they may as well be read a moment
    // later than wait for the database (another program writing). False on a database error.
    using KeyReader = std::function<bool(int column, int direction, int limit, bool rest, QList<int>* keys)>;
    // The keys a list in the statement's own order reads at once; the rest follow its first paint.
    static constexpr int FirstKeys = 200;
    // After rows to be painted could not be read, painting reads none for this long; then the rows
    // shown are read again.
    static constexpr int UnreadRetryMs = 1000;

    explicit TListView(QWidget* parent = nullptr);
    ~TListView() override;

    // ---- columns ----
    int addColumn(const QString& caption, int width = 100, Qt::Alignment alignment = Qt::AlignLeft);
    // Removes every column and every item (a list that shows other records by turns).
    void clearColumns();
    int columnCount() const;
    QString columnCaption(int column) const;
    void setColumnCaption(int column, const QString& caption);
    Qt::Alignment columnAlignment(int column) const;

    // ---- items ----
    int itemCount() const;
    const TListItem& item(int row) const; // row must be valid
    QList<TListItem> items() const;
    QString itemText(int row, int column) const; // "" outside the row's texts
    void setItemText(int row, int column, const QString& text);
    int itemId(int row) const;                   // the record key
    void setItemId(int row, int id);
    int itemStateIndex(int row) const;
    void setItemStateIndex(int row, int index);
    bool isItemChecked(int row) const;
    void setItemChecked(int row, bool checked);

    int addItem(const TListItem& item);       // answers its row
    int addItem(TListItem&& item);
    void insertItem(int row, const TListItem& item);
    void removeItem(int row);
    // Removes every listed row at once (any order, repeats and rows outside the list ignored) in
    // time linear in the list's length; the other rows keep their selection and the current row.
    void removeItems(const QList<int>& rows);
    // Replaces the row's texts, key and state picture; its check mark and selection stay.
    void replaceItem(int row, const TListItem& item);
    void clear();                             // every item; the columns stay
    // Items added between beginUpdate and endUpdate reach the view as one batch.
    void beginUpdate();
    void endUpdate();

    // ---- rows read on demand ----
    void setReadOnDemand(bool on) { m_readOnDemand = on; }
    bool readOnDemand() const { return m_readOnDemand; }
    // The reader of the unread rows; clear() and clearColumns() forget it.
    void setRowReader(RowReader reader);
    // Reads every row still unread, in a few large pages.
    void readAllItems();
    // The reader of the keys; clear() and clearColumns() forget it.
    void setKeyReader(KeyReader reader);
    bool hasKeyReader() const;
    // Replaces the rows by the keys the key reader gives in that order; the selection, the current
    // row and the check marks stay with their keys. In the statement's own order (direction 0) only
    // the first page comes at once when there are more (keysPending). False when they could not be
    // read: a fill holds none of them, a sort keeps the rows as they were, and the keys are read
    // again in that order a moment later (readKeysLater).
    bool readKeys(int column, int direction);
    // The list holds the first keys only, or none; the rest follow at the next turn of the event
    // loop after the list was painted, or at once through readPendingKeys.
    bool keysPending() const;
    void readPendingKeys();
    // The keys in that order could not be read now: the list keeps the rows it holds (none, for a
    // fill), and reads them all UnreadRetryMs later as a pending rest (keysRead once they are in).
    void readKeysLater(int column, int direction);
    // The rows are the key reader's in that order, unchanged since (no row added, replaced or
    // edited).
    bool keysInOrder(int column, int direction) const;
    // Forgets the texts and pictures read, so the rows are read again as they are shown (the state
    // pictures of actions change with the time of day).
    void forgetReadRows();

    // ---- where the user is in the list ----
    // The keys of the rows selected, of the current row and of the row at the top of the view.
    struct Place {
        QList<int> selected;
        std::optional<int> current;
        std::optional<int> top;
        int topRow = -1; // where the top row was, for when its key is gone
    };
    Place place() const;
    // After the list was filled again with the same records (a change of one of them): selects the
    // rows of the place's keys still listed, makes its current row current again and shows the
    // list from its top row as before (from the same row number when that key is gone), with the
    // current row in view. Keys still pending are read first, since the place may lie past the
    // first page; what cannot be read now (another program's lock) is done once the keys are in
    // (keysRead). A list cleared or sorted meanwhile forgets the place.
    void restorePlace(const Place& place);

    // ---- a notice in the list's own place ----
    // What keeps the list from showing its records (another program's lock), said where the
    // user looks for them: an empty list shows the text where its rows would be, a list with rows
    // in a band along its foot, which takes its height from the rows' place (no row lies under
    // it). An empty text shows none.
    void setNotice(const QString& text);
    QString notice() const { return m_notice; }

    // ---- check boxes and state pictures ----
    void setCheckboxes(bool on);
    bool checkboxes() const { return m_checkboxes; }
    void setStateImages(const QList<QIcon>& images);
    QList<QIcon> stateImages() const { return m_stateImages; }

    // ---- selection ----
    int selectedCount() const;
    QList<int> selectedRows() const; // ascending, i.e. in displayed order
    QList<int> selectedIds() const;  // the keys of the selected rows, in displayed order
    int selectedRow() const;         // the current row when selected, else the first selected; -1
    bool isItemSelected(int row) const;
    void setItemSelected(int row, bool selected);
    void selectItem(int row);        // clears the selection, selects the row, makes it current
    void clearItemSelection();
    // Every row, the pending keys read first.
    void selectAll() override;

    // ---- tips ----
    // A cell whose text its column cuts shows its whole text as its tooltip (off by default: a
    // list may show tips of its own).
    void setCutTextTips(bool on) { m_cutTextTips = on; }

    // ---- order ----
    // Header clicks sort through the shared sort state (on by default).
    void setSortOnHeaderClick(bool on) { m_sortOnHeaderClick = on; }
    bool sortOnHeaderClick() const { return m_sortOnHeaderClick; }
    // Reorders the rows: order[i] is the old row that becomes row i. Selection and current row
    // follow their items.
    void reorderItems(const QVector<int>& order);
    // Stable sort by lessThan.
    void sortItems(const std::function<bool(const TListItem&, const TListItem&)>& lessThan);

signals:
    void columnClicked(int column);
    // The keys that were pending are all in the list.
    void keysRead();
    void itemSelectionChanged();
    void itemDoubleClicked(int row);
    void itemCheckChanged(int row, bool checked); // the user's own clicks only
    // The notice changed (a window that shows it elsewhere, for a list it does not show).
    void noticeChanged(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void updateGeometries() override;
    bool viewportEvent(QEvent* event) override;

private:
    class Model;
    void flushPending();
    void headerClicked(int column);
    // Replaces the rows by unread rows of these keys; selection, current row and checks follow
    // their keys.
    void replaceKeys(const QList<int>& keys);
    void scheduleRestOfKeys();
    // The pending keys could not be read: they are tried again UnreadRetryMs later, not before.
    void readPendingKeysLater();
    // Reads the pending keys when there are any (what every call that needs all rows does first).
    void completeKeys() const;
    // Forgets the key reader and what it read (clear, clearColumns).
    void forgetKeys();
    // A change of the rows: the keys that were pending are read first, and the key order is gone.
    void rowsChanging(bool keepsOrder);
    void paintNotice();
    // The scroll bars for the viewport as it is (with the notice's band taken from it).
    void fitScrollBarsToViewport();
    void applyPlace(const Place& place);

    Model* m_model;
    int m_updateDepth = 0;
    bool m_readOnDemand = false;
    bool m_checkboxes = false;
    bool m_sortOnHeaderClick = true;
    bool m_cutTextTips = false;
    QString m_notice;
    QLabel* m_noticeBand = nullptr; // the notice of a list with rows, along its foot
    bool m_layingOut = false;
    QList<QIcon> m_stateImages;
    KeyReader m_keyReader;
    bool m_keysPending = false;
    bool m_restScheduled = false;
    QElapsedTimer m_restFailed; // since the rest of the keys last failed to read
    int m_keyReading = 0;        // counts readings, so a late call for a reading replaced is dropped
    bool m_keysInOrder = false;
    int m_keyOrderColumn = 0;
    int m_keyOrderDirection = 0;
    std::optional<Place> m_placeToRestore; // once the pending keys are in
};

// ---- the shared sort state and the header click's sort (defined in ListViewCommon.cpp) ----
// Direction +1 ascending / -1 descending, column 0 = caption, n = sub-item n-1.
int ListViewSortDirection();
int ListViewSortColumn();
// Back to ascending on column 0 (the main window does this when it is created).
void ResetListViewSortState();

// The header-click handler: reverses the direction, takes the column, moves the header mark.
void ListViewColumnClick(TListView* listView, int column);
// The comparison of two items under the shared state: <0, 0, >0. A row without the sorted
// sub-item compares as if it were empty.
int ListViewCompare(const TListItem& item1, const TListItem& item2);
// Letters a-z folded, everything else by GBK code (ListOrder::compare).
int CompareListTexts(const QString& a, const QString& b);
// The column whose header carries the list's mark and the direction the mark shows; false when no
// header carries one.
bool ListViewSortMark(const TListView* listView, int* column, int* direction);
// Sorts the list by that column in that direction (ties by key), in the database when the list
// is read on demand.
void SortListViewBy(TListView* listView, int column, int direction);
// Sorts by the shared state (what a header click does after ListViewColumnClick).
void SortListView(TListView* listView);
// Sorts again by the list's own mark when a header carries one; list windows call it after
// reloading. The shared state is left as it is.
void ResortListView(TListView* listView);
