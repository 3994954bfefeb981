/*
 * A modal picker that lists products whose name contains the typed fragment and hands over the
 * chosen product's key, name, unit and price. The constructor sets seven columns and adds a
 * selection handler that copies three cells of the picked row. fillList builds the key filter and
 * grafts it onto the joined product statement for the base dialog's search.
 */
#include "ProductLookForList.h"

#include "Common.h"
#include "ListView.h"
#include "ListViewCommon.h"

#include <QItemSelectionModel>
#include <QToolButton>

namespace {
// Indexes into the seven columns set below. The category sits at 0, which is why SelectedName
// reads column 1 and not the first cell.
enum PickerColumn { PickerNameColumn = 1, PickerUnitColumn = 4, PickerPriceColumn = 5 };
} // namespace

TfrmProductLookForList::TfrmProductLookForList(QWidget* parent)
    : LookForListDialog(QStringLiteral("产品查找列表"), QStringLiteral("产品名称包含"), QStringLiteral("lvwAll"), parent)
{
    setObjectName(QStringLiteral("frmProductLookForList"));
    setColumns({{QStringLiteral("类别"), 80},
                {QStringLiteral("名称"), 200},
                {QStringLiteral("型号"), 80},
                {QStringLiteral("编码"), 80},
                {QStringLiteral("单位"), 60},
                {QStringLiteral("单价"), 80},
                {QStringLiteral("备注"), 200}});
    // OK starts disabled, since the list starts with no selection.
    tbnOk->setEnabled(false);
    // After the shared rule has taken the pick: the product's own name, unit and price.
    connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // With no pick (SelectedId below 0), or a key no longer in the list, row is -1 and all
        // three fields become empty strings.
        const int row = SelectedId >= 0 ? IndexOfItemId(SelectedId, list) : -1;
        SelectedName = row >= 0 ? list->itemText(row, PickerNameColumn) : QString();
        SelectedUnit = row >= 0 ? list->itemText(row, PickerUnitColumn) : QString();
        SelectedPrice = row >= 0 ? list->itemText(row, PickerPriceColumn) : QString();
    });
}

bool TfrmProductLookForList::fillList(const QString& searchText)
{
    // The inner statement yields only the keys of matching products; LikeCondition builds the
    // ProductName test from the search text with "%" as its wildcard argument.
    SqlCondition filter(QStringLiteral("SELECT ID FROM Product WHERE "));
    filter.append(LikeCondition(searchText, QStringLiteral("%"), QStringLiteral("Product.ProductName")));
    // The display statement's first column, ID, keys each row; its seven further columns match the
    // seven setColumns captions in order.
    const SqlCondition statement = GraftListFilter(
        filter, QStringLiteral("SELECT Product.ProductID AS ID, ProductType.Name, ProductName, ProductModel, "
                               "ProductCode, ProductUnit, ProductPrice, ProductRemark FROM Product LEFT JOIN "
                               "ProductType ON ProductType.ID = Product.ProductType"));
    // All seven cells are typed dtString, price included, so SelectedPrice receives the price as
    // listed text.
    return FillListViewBriefly(statement, list, TDataTypes(7, dtString), false);
}
