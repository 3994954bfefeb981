/*
 * Runs the contact-person picker on LookForListDialog. Each search text becomes an ID filter that
 * matches the contact's own name or its customer's name. That filter is grafted onto a select of
 * ID and seven display columns, and fillList loads the result into the list with matching column
 * types. showEvent clears the previous pick before the dialog appears.
 */
#include "RelatedManLookForList.h"

#include "Common.h"
#include "ListView.h"
#include "ListViewCommon.h"

TfrmRelatedManLookForList::TfrmRelatedManLookForList(QWidget* parent)
    : LookForListDialog(QStringLiteral("联系人查找列表"), QStringLiteral("联系人姓名/单位名称包含"), QStringLiteral("lvwAll"),
                        parent)
{
    setObjectName(QStringLiteral("frmRelatedManLookForList"));
    // The seven widths follow the select's columns after ID. The second argument's 2 and 5 are the
    // positions of the two dtBoolean columns, 是否个人 and 是否主联系人.
    setColumns({{QStringLiteral("姓名"), 80},
                {QStringLiteral("客户"), 169},
                {QStringLiteral("是否个人"), 60},
                {QStringLiteral("职务"), 68},
                {QStringLiteral("工作电话"), 102},
                {QStringLiteral("是否主联系人"), 80},
                {QStringLiteral("电子邮件"), 150}},
               {2, 5});
}

void TfrmRelatedManLookForList::showEvent(QShowEvent* event)
{
    // The reset comes before the base show handler, so the dialog never appears with the previous
    // search's pick.
    resetPick();
    LookForListDialog::showEvent(event);
}

SqlCondition TfrmRelatedManLookForList::ListStatement(const QString& searchText)
{
    SqlCondition filter(QStringLiteral("SELECT ID FROM CorrMan WHERE "));
    // The same search text is matched as a LIKE against CorrMan.Name and as a subquery over
    // Customer.Name. OR keeps a contact that matches either.
    filter.append(SqlCondition::joined(
        {LikeCondition(searchText, QStringLiteral("%"), QStringLiteral("CorrMan.Name")),
         NameLikeSubqueryCondition(searchText, QStringLiteral("%"), QStringLiteral("CorrMan.Customer"),
                                   QStringLiteral("Customer"), QStringLiteral("Name"))},
        QStringLiteral(" OR ")));
    return GraftListFilter(filter, QStringLiteral("SELECT CorrMan.ID AS ID, CorrMan.Name AS Name, Customer.Name AS Customer, "
                                                  "Personal, Rank.Name AS Rank, CorrMan.Telephone AS Telephone, Main, Email FROM "
                                                  "(CorrMan LEFT JOIN Rank ON CorrMan.Rank=Rank.ID) LEFT JOIN Customer ON "
                                                  "CorrMan.Customer=Customer.ID"));
}

bool TfrmRelatedManLookForList::fillList(const QString& searchText)
{
    // The type list must stay in step with the seven selected columns after ID.
    return FillListViewBriefly(ListStatement(searchText), list,
                                          {dtString, dtString, dtBoolean, dtString, dtString, dtBoolean, dtString}, false);
}
