#pragma once

#include "InfoProductProperty.h"
#include "RecordListWindow.h"

class QAction;
class QLabel;
class QPlainTextEdit;

// "产品": the product catalogue. Views: 所有产品, 按类型查看 (the products of the category chosen in
// cbxSelection) and 特殊查找... (the result of a product search made for that one use; cancelling
// it drops the last search and lists every product). The summary shows the selected row's name,
// model, category and remark as the list shows them.
class TfrmInfoProduct : public RecordListWindow, public IProductCategories {
    Q_OBJECT
public:
    static constexpr int AllKind = -1;
    static constexpr int ByCategoryKind = -2;
    static constexpr int SearchKind = 0;

    explicit TfrmInfoProduct(QWidget* parent = nullptr);

    // The last search's filter; empty when there is none.
    SqlCondition LastSearch;

    void TabControl1Change() override;
    // Refills cbxSelection with the categories (after the category editor changed them).
    void RefillCategories() override;

    QLabel* lblName;
    QLabel* lblMode;
    QLabel* lblType;
    QPlainTextEdit* mmoRemark;

    QAction* acnNew;
    QAction* acnDelete;
    QAction* acnEdit;
    QAction* acnPrint;
    QAction* acnImport;
    QAction* acnExport;

protected:
    void clearSummary() override;
    void UpdateCommandStates(int selectedCount) override;

private:
    QWidget* buildSummary();
    void showRowSummary();
    void openEditor(int key);
    void deleteProducts();
};
