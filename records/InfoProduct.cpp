/*
 * Builds the product catalogue window on RecordListWindow. The base query lists each product with
 * its category name, and three views narrow it: every product, one category, or the last search.
 * Commands for new, delete, edit, print, import and export are registered with their selection
 * rules. Selecting a row copies its type, name, model and remark cells into the summary panel.
 * Creating and editing run the modal product editor and then refresh the list. Deleting asks for
 * confirmation, deletes by key, then updates the list, summary, command states and status in that
 * order.
 */
#include "InfoProduct.h"

#include "Common.h"
#include "FormNames.h"
#include "InfoProductProperty.h"
#include "InfoProductSearch.h"
#include "Prompt.h"
#include "dmeDatabase.h"

#include <QAction>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabBar>

namespace {
// These are list column indexes as built by the addColumn calls below: 类别 0, 名称 1, 型号 2 and 备注 7,
// the last of eight. They must follow that column order.
enum CatalogueColumn { CatalogueTypeColumn = 0, CatalogueNameColumn = 1, CatalogueModelColumn = 2, CatalogueRemarkColumn = 7 };
} // namespace

TfrmInfoProduct::TfrmInfoProduct(QWidget* parent)
    : RecordListWindow(
          Setup{QStringLiteral("frmInfoProduct"), QStringLiteral("产品"), QStringLiteral("Product"), QStringLiteral("lvwAll"),
                QStringLiteral("pmuProduct"), QStringLiteral("产品对象"), QStringLiteral("产品"),
                // From the products: one without a category is listed too.
                SqlCondition(QStringLiteral(
                    "SELECT Product.ProductID AS ID, ProductType.Name, ProductName, ProductModel, ProductCode, "
                    "ProductUnit, ProductPrice, ProductNumber, ProductRemark FROM Product LEFT JOIN ProductType ON "
                    "ProductType.ID = Product.ProductType")),
                TDataTypes(8, dtString)},
          parent)
{
    // The eight columns follow the SELECT order after ID, so column n shows the n-th selected
    // field after ID. This matches the eight string data types given in Setup.
    addColumn(QStringLiteral("类别"), 80);
    addColumn(QStringLiteral("名称"), 250);
    addColumn(QStringLiteral("型号"), 80, Qt::AlignRight);
    addColumn(QStringLiteral("编码"), 80, Qt::AlignRight);
    addColumn(QStringLiteral("单位"), 80, Qt::AlignRight);
    addColumn(QStringLiteral("单价"), 90, Qt::AlignHCenter);
    addColumn(QStringLiteral("库存"), 80);
    addColumn(QStringLiteral("备注"), 300);

    addFixedView(QStringLiteral("所有产品"), AllKind, [] { return SqlCondition(QStringLiteral("SELECT ID FROM Product")); });
    // The categories alone, the first chosen; without any, every product.
    addKeywordView(QStringLiteral("按类型查看"), ByCategoryKind, QStringLiteral("ProductType"),
                   KeywordComboLoader(TKeywordTable::ProductType), QString(), QString());
    // LastSearch is empty when no search was made yet or the last one was cancelled, and the view
    // then falls back to every product.
    addFixedView(QStringLiteral("特殊查找..."), SearchKind, [this] {
        return LastSearch.isEmpty() ? SqlCondition(QStringLiteral("SELECT ID FROM Product")) : LastSearch;
    });

    setSummaryPanel(buildSummary());

    using R = Rule;
    // Each command gets a rule for how many selected rows enable it. acnPrint has no action and is
    // disabled again in UpdateCommandStates after every base update.
    acnNew = addCommand(QStringLiteral("acnNew"), QStringLiteral("新建"), R::Always, [this] { openEditor(-1); });
    acnDelete = addCommand(QStringLiteral("acnDelete"), QStringLiteral("删除"), R::AtLeastOne, [this] { deleteProducts(); });
    // A negative singleSelectedId() means there is no row to open, so the editor is not created.
    acnEdit = addCommand(QStringLiteral("acnEdit"), QStringLiteral("编辑"), R::One, [this] {
        if (singleSelectedId() >= 0)
            openEditor(singleSelectedId());
    });
    acnPrint = addCommand(QStringLiteral("acnPrint"), QStringLiteral("打印"), R::Unmanaged, {});
    acnImport = addCommand(QStringLiteral("acnImport"), QStringLiteral("导入"), R::Always, [] { ImportRecords(3); },
                           {FormName::Import});
    acnExport = addCommand(QStringLiteral("acnExport"), QStringLiteral("导出"), R::AtLeastOne, [this] { ExportSelected(5); },
                           {FormName::Export});
    for (QAction* a : {acnNew, acnDelete, acnEdit, acnPrint})
        addToolButton(a);
    popupMenu->addActions({acnNew, acnDelete, acnEdit, acnPrint, acnImport, acnExport});
    markWriting({acnNew, acnDelete, acnImport});
    setDoubleClickCommand(acnEdit);

    // The summary comes from the row itself: it follows every change of selection.
    connect(listView()->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this](const QItemSelection& selected) {
        // A selection that only lost rows leaves the summary as it was, and only newly selected
        // rows rewrite it.
        if (!selected.isEmpty())
            showRowSummary();
    });
    // Sets the commands to match the selection as the window starts.
    refreshCommandStates();
}

// SummaryGroup returns the labels in the order of the pairs given, so index 0 is the name, 1 the
// model and 2 the type. mmoRemark is set through its out parameter.
QWidget* TfrmInfoProduct::buildSummary()
{
    QList<QLabel*> labels;
    QWidget* group = SummaryGroup({{QStringLiteral("名称："), "lblName"},
                                   {QStringLiteral("型号："), "lblMode"},
                                   {QStringLiteral("类别："), "lblType"}},
                                  labels, QStringLiteral("备注："), "mmoRemark", mmoRemark);
    lblName = labels.at(0);
    lblMode = labels.at(1);
    lblType = labels.at(2);
    return group;
}

void TfrmInfoProduct::clearSummary()
{
    lblName->clear();
    lblMode->clear();
    lblType->clear();
    mmoRemark->clear();
}

void TfrmInfoProduct::showRowSummary()
{
    TListView* list = listView();
    const int row = list->selectedRow();
    // A negative row means there is nothing to show, and the summary keeps its last text.
    if (row < 0)
        return;
    lblType->setText(list->itemText(row, CatalogueTypeColumn));
    lblName->setText(list->itemText(row, CatalogueNameColumn));
    lblMode->setText(list->itemText(row, CatalogueModelColumn));
    mmoRemark->setPlainText(list->itemText(row, CatalogueRemarkColumn));
}

void TfrmInfoProduct::UpdateCommandStates(int selectedCount)
{
    // The base sets each command by its rule. acnPrint is switched off afterwards so that no rule
    // can enable it.
    RecordListWindow::UpdateCommandStates(selectedCount);
    // Printing a product has no command behind it.
    acnPrint->setEnabled(false);
}

void TfrmInfoProduct::TabControl1Change()
{
    // Tab index 2 is the third view added, 特殊查找.... Other tabs switch views through the base
    // class.
    if (TabControl1->currentIndex() != 2) {
        RecordListWindow::TabControl1Change();
        return;
    }
    // A search made for this one use: OK keeps its condition, Cancel drops the last one.
    TfrmInfoProductSearch search(this);
    // exec() shows the search modally. SelectView then reloads the search view from LastSearch, so
    // after Cancel it lists every product.
    LastSearch = search.exec() == QDialog::Accepted ? search.SearchFilter : SqlCondition();
    SelectView(SearchKind);
}

void TfrmInfoProduct::RefillCategories()
{
    // Only the category view shows the categories, so other views need no reload. Selecting the
    // view again refills it.
    if (ViewKind == ByCategoryKind)
        SelectView(ByCategoryKind);
}

void TfrmInfoProduct::openEditor(int key)
{
    // The editor lives only for this call. If LoadRecord fails the editor is never shown, but the
    // list is refreshed either way.
    TfrmInfoProductProperty editor(this);
    if (editor.LoadRecord(key))
        editor.exec();
    RefreshData();
}

void TfrmInfoProduct::deleteProducts()
{
    TListView* list = listView();
    const QList<int> rows = list->selectedRows();
    // Nothing happens without a selection or a database module. The names for the question come
    // from the list's name column.
    if (rows.isEmpty() || !dmeDatabase)
        return;
    QStringList names;
    for (int row : rows)
        names << list->itemText(row, CatalogueNameColumn);
    if (!Prompt::question(QStringLiteral("您确定要删除产品: ") + names.join(QLatin1Char(',')) + QStringLiteral(" 吗？"), this,
                          QStringLiteral("提示")))
        return;
    // Contract and project product lines that name a deleted product stay as they are.
    if (!dmeDatabase->DeleteRowsByKeys(QStringLiteral("Product"), QStringLiteral("ProductID"), list->selectedIds())) {
        // On failure the rows stay listed and the database's error text is appended to the
        // message.
        ShowInfoMessage(QStringLiteral("删除选中的产品时发生错误，产品没有被删除。\r\n\r\n") + dmeDatabase->lastError());
        return;
    }
    // The rows are dropped from the list without a reload. The summary is cleared because its row
    // may be gone, then commands and status follow the smaller selection.
    list->removeItems(rows);
    clearSummary();
    refreshCommandStates();
    ShowSelectionStatus();
}
