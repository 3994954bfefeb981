#pragma once

#include <QList>
#include <QWidget>

#include "KeywordTables.h"

class QTableView;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TKeywordGridModel;
class TListView;

// The options dialog's page "分类关键词": the keyword tables in a tree and the chosen table's rows
// in a grid that edits them in place. A row is stored when the user leaves it, when another table
// is chosen and when the page is left; deletes obey the keyword rules and happen at once. Esc on a
// new row nobody has filled in takes it away again.
class TKeywordTablesPage : public QWidget {
    Q_OBJECT
public:
    explicit TKeywordTablesPage(QWidget* parent = nullptr);

    QTreeWidget* TreeView1;
    QTableView* DBGrid1;
    QToolButton* tbnKeywordNew;
    QToolButton* tbnKeywordDelete;
    QToolButton* tbnKeywordEdit;

    // The table the grid shows ("" for none).
    QString currentTable() const { return m_table; }
    // Stores the row being edited; false (message shown) when it could not be stored.
    bool postPendingRow();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Removes the appended row when the user has typed nothing into it; false when there is none.
    bool dropUntouchedNewRow();
    void buildTree();
    void treeSelectionChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void openTable(const QString& table);
    void commitOpenEditor();
    void newClick();
    void deleteClick();
    void editClick();

    TKeywordGridModel* m_model;
    QString m_table;
};

// The options dialog's page "地区设置": the provinces in a tree and the chosen province's cities.
class TRegionPage : public QWidget {
    Q_OBJECT
public:
    explicit TRegionPage(QWidget* parent = nullptr);

    QTreeWidget* TreeView2;
    TListView* ListView1;
    QToolButton* tbnCityNew;
    QToolButton* tbnCityDelete;
    QToolButton* tbnCityEdit;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildTree();
    void provinceSelected(QTreeWidgetItem* current);
    int currentProvince() const; // -1 for none
    void newClick();
    void deleteClick();
    void editClick();
};
