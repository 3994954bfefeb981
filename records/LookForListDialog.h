#pragma once

#include "SqlCondition.h"
#include "WindowInterfaces.h"

#include <QDialog>
#include <QPair>
#include <QStringList>

#include <optional>

class QComboBox;
class QItemSelection;
class QStatusBar;
class QTimer;
class QToolButton;
class TListView;

// The common shape of the record pickers: a search band (a text combo and the buttons "查找",
// " 确定 " and "取消"), the result list and a status bar. The caller shows the picker modally
// and reads SelectedId and SelectedName after OK, or SelectedIds in multi-select mode, through
// IRecordPicker.
//
// A picker derives from it, names its columns (setColumns) and fills the emptied list for the
// trimmed search text in fillList, with FillListViewBriefly over its statement; the list is a
// TListView, so its rows carry their record keys and a header click sorts through the shared sort
// state. Rules every picker shares:
// - a change of selection concerns the row whose state changed: a row that became selected is the
//   pick (SelectedId, SelectedName = its caption) and enables OK; a change that only deselects
//   leaves no pick and disables OK;
// - OK (or a double-click while OK is enabled) does nothing without a pick unless
//   okNeedsSelection() says otherwise; in multi-select mode it first fills SelectedIds with the
//   keys of every selected row in list order;
// - Cancel leaves no pick;
// - a search whose rows cannot be read now (another program holds the database) is answered at
//   once: the list stays empty and says why in its own place, and the same search, as it was
//   made, is read again TListView::UnreadRetryMs later, and again, while the picker is shown,
//   until it is read; so an empty list without a word always means that nothing matched. A new
//   search, and a showing that empties the list, take its place; closing the picker stops it, and
//   a picker shown again with its list as it was reads it again.
// Pickers that start every opening afresh call resetPick() from their showEvent. Every showing
// places the picker over the window that opened it (placeOverOpener).
class LookForListDialog : public QDialog, public IRecordPicker {
    Q_OBJECT
public:
    int SelectedId = -1;
    QString SelectedName;
    QStringList SelectedIds;
    bool AllowMultiSelect = false;

    int selectedId() const override { return SelectedId; }
    QString selectedName() const override { return SelectedName; }
    QStringList selectedIds() const override { return SelectedIds; }
    void SetMultiSelect(bool on) override;

protected:
    // bandText labels the search combo; listName is the list's object name.
    LookForListDialog(const QString& caption, const QString& bandText, const QString& listName, QWidget* parent);

    // Fills the list for the trimmed search text; called after the list was emptied. Pickers fill
    // it with FillListViewBriefly (ListViewCommon.h), the search text bound as a value, and answer
    // whether the rows were read; the dialog empties the list again after a failure and reads the
    // search again later, and leaves OK disabled after the fill where it needs a pick.
    virtual bool fillList(const QString& searchText) = 0;
    // Whether OK needs a picked row to close.
    virtual bool okNeedsSelection() const { return true; }
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

    // The list's columns (caption, width); the columns listed in centred show their texts centred.
    void setColumns(const QList<QPair<QString, int>>& columns, const QList<int>& centred = {});
    void find();
    void pick();
    // No pick and an empty list, with nothing left to read again; OK is enabled only where it
    // needs no pick.
    void resetPick();

    QComboBox* cbxSearchList;
    QToolButton* tbnFind;
    QToolButton* tbnOk;
    QToolButton* ToolButton1;
    TListView* list;
    QStatusBar* sbrAll;

private:
    // Empties the list, fills it with the search's rows and leaves no pick; rows that cannot be
    // read now are tried again a moment later.
    void showSearch(const QString& searchText);
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    // Centred over the nearest of its owners that is shown (the editor whose page opened it, also
    // when the dialog between them is not shown yet), kept on that window's screen.
    void placeOverOpener();

    // The search whose rows could not be read yet, and the timer that reads it again.
    std::optional<QString> m_unreadSearch;
    QTimer* m_rereadTimer;
};
