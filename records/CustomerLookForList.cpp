/*
 * Builds a customer picking dialog that lists customers whose name matches the typed text, in nine
 * columns. Each opening resets the pick before the base dialog shows. ListStatement builds an ID
 * filter on Customer.Name and grafts it onto a display statement that uses left joins. fillList
 * fills the list from that statement with nine string columns.
 */
#include "CustomerLookForList.h"

#include "Common.h"
#include "ListView.h"
#include "ListViewCommon.h"

TfrmCustomerLookForList::TfrmCustomerLookForList(QWidget* parent)
    : LookForListDialog(QStringLiteral("客户查找列表"), QStringLiteral("客户名称包含"), QStringLiteral("lvwAll"), parent)
{
    setObjectName(QStringLiteral("frmCustomerLookForList"));
    setColumns({{QStringLiteral("名称"), 169},
                {QStringLiteral("行业"), 68},
                {QStringLiteral("类型"), 51},
                {QStringLiteral("状态"), 42},
                {QStringLiteral("区域"), 51},
                {QStringLiteral("电话"), 102},
                {QStringLiteral("传真"), 68},
                {QStringLiteral("网址"), 127},
                {QStringLiteral("地址"), 169}});
}

void TfrmCustomerLookForList::showEvent(QShowEvent* event)
{
    // The pick is reset before the base showEvent runs, so nothing picked in an earlier opening
    // carries over.
    resetPick();
    LookForListDialog::showEvent(event);
}

SqlCondition TfrmCustomerLookForList::ListStatement(const QString& searchText)
{
    // Outer joins: a customer whose trade, type or area row is gone is still found.
    SqlCondition filter(QStringLiteral("SELECT ID FROM Customer WHERE "));
    // "%" is passed as the wildcard for the LIKE condition on Customer.Name. The search text is
    // bound rather than spliced into the SQL.
    filter.append(LikeCondition(searchText, QStringLiteral("%"), QStringLiteral("Customer.Name")));
    // GraftListFilter combines the ID filter with this display statement. Its select list after ID
    // must stay in step with setColumns and the nine types in fillList.
    return GraftListFilter(filter, QStringLiteral("SELECT Customer.ID AS ID, Customer.Name, Trade.Name, CustomerType.Name, Status, "
                                                  "Area.Name, Telephone, Fax, WebURL, Address FROM ((Customer LEFT JOIN Trade ON "
                                                  "Customer.Trade=Trade.ID) LEFT JOIN CustomerType ON Customer.Type=CustomerType.ID) "
                                                  "LEFT JOIN Area ON Customer.Area=Area.ID"));
}

bool TfrmCustomerLookForList::fillList(const QString& searchText)
{
    // Nine string types match the nine columns after ID; Status is shown as its stored text.
    return FillListViewBriefly(ListStatement(searchText), list, TDataTypes(9, dtString), false);
}
