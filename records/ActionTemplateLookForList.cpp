/*
 * Lists action templates with their name, remark and path so one can be picked. The search text
 * becomes a LIKE filter on the name, which is grafted onto the statement for all columns. Each
 * show clears the previous pick.
 */
#include "ActionTemplateLookForList.h"

#include "Common.h"
#include "ListView.h"
#include "ListViewCommon.h"

TfrmActionTemplateLookForList::TfrmActionTemplateLookForList(QWidget* parent)
    : LookForListDialog(QStringLiteral("模板查找列表"), QStringLiteral("模板名称包含"), QStringLiteral("lvwAll"), parent)
{
    setObjectName(QStringLiteral("frmActionTemplateLookForList"));
    setColumns({{QStringLiteral("名称"), 200}, {QStringLiteral("描述"), 250}, {QStringLiteral("路径"), 300}});
}

SqlCondition TfrmActionTemplateLookForList::ListStatement(const QString& searchText)
{
    // An empty text restricts nothing.
    SqlCondition filter(QStringLiteral("SELECT ID FROM ActionTemplate WHERE "));
    filter.append(LikeCondition(searchText, QStringLiteral("%"), QStringLiteral("ActionTemplate.Name")));
    return GraftListFilter(filter, QStringLiteral("SELECT ActionTemplate.ID AS ID, ActionTemplate.Name, ActionTemplate.Remark, "
                                                  "ActionTemplate.Path FROM ActionTemplate"));
}

bool TfrmActionTemplateLookForList::fillList(const QString& searchText)
{
    return FillListViewBriefly(ListStatement(searchText), list, {dtString, dtString, dtString}, false);
}

void TfrmActionTemplateLookForList::showEvent(QShowEvent* event)
{
    // The pick is cleared before the base show runs, so OK without a new pick gives no template
    // rather than the last one.
    resetPick();
    LookForListDialog::showEvent(event);
}
