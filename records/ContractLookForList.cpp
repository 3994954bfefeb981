/*
 * Searches contracts by subject for LookForListDialog. The constructor sets the title, the prompt
 * and the nine columns. showEvent clears any previous pick before the dialog appears. fillList
 * turns the search text into an ID filter and grafts it onto a row statement that joins project
 * and customer names, then fills the list with it.
 */
#include "ContractLookForList.h"

#include "Common.h"
#include "ListView.h"
#include "ListViewCommon.h"

TfrmContractLookForList::TfrmContractLookForList(QWidget* parent)
    : LookForListDialog(QStringLiteral("合同查找列表"), QStringLiteral("合同主题包含"), QStringLiteral("lvwAll"), parent)
{
    setObjectName(QStringLiteral("frmContractLookForList"));
    setColumns({{QStringLiteral("编号"), 70},
                {QStringLiteral("主题"), 200},
                {QStringLiteral("项目"), 200},
                {QStringLiteral("客户"), 200},
                {QStringLiteral("总金额"), 90},
                {QStringLiteral("已收款"), 90},
                {QStringLiteral("余款"), 90},
                {QStringLiteral("签单日期"), 80},
                {QStringLiteral("描述"), 300}},
               {7});
}

void TfrmContractLookForList::showEvent(QShowEvent* event)
{
    // The pick is cleared before the base class shows the dialog, so an earlier pick never carries
    // into a new opening.
    resetPick();
    LookForListDialog::showEvent(event);
}

bool TfrmContractLookForList::fillList(const QString& searchText)
{
    SqlCondition filter(QStringLiteral("SELECT ID FROM Contract WHERE "));
    // The search text goes through LikeCondition rather than into the statement text.
    filter.append(LikeCondition(searchText, QStringLiteral("%"), QStringLiteral("Contract.Subject")));
    // A contract whose received amount was never filled has received nothing, as the contract
    // list shows it.
    const SqlCondition statement = GraftListFilter(
        filter, QStringLiteral("SELECT Contract.ID AS ID, Code, Contract.Subject AS Subject, Project.Subject AS "
                               "Project, Customer.Name AS Customer, TotalMoney, IFNULL(Payed, 0) AS Payed, "
                               "ROUND(IFNULL(TotalMoney, 0) - IFNULL(Payed, 0), 4) AS Unpayed, SignDate, "
                               "Contract.Remark FROM Contract LEFT JOIN Project ON Contract.Project=Project.ID "
                               "LEFT JOIN Customer ON Contract.Customer=Customer.ID"));
    // Nine types, one for each column after ID, in the order of the select.
    return FillListViewBriefly(
        statement, list, {dtString, dtString, dtString, dtString, dtMoney, dtMoney, dtMoney, dtDate, dtString}, false);
}
