/*
 * The action search dialog. LookForListDialog provides the window and the search flow; this class
 * gives it six columns, the statement built from the search text, and the filling of the list.
 */
#include "ActionLookForList.h"

#include "Common.h"
#include "ListViewCommon.h"

#include <QToolButton>

TfrmActionLookForList::TfrmActionLookForList(QWidget* parent)
    : LookForListDialog(QStringLiteral("活动查找列表"), QStringLiteral("活动主题包含"), QStringLiteral("lvwAction"), parent)
{
    setObjectName(QStringLiteral("frmActionLookForList"));
    setColumns({{QStringLiteral("主题"), 200},
                {QStringLiteral("日期"), 100},
                {QStringLiteral("联系人"), 80},
                {QStringLiteral("客户"), 200},
                {QStringLiteral("优先级"), 60},
                {QStringLiteral("描述"), 250}},
               {1, 4});
    // OK starts disabled.
    tbnOk->setEnabled(false);
}

SqlCondition TfrmActionLookForList::ListStatement(const QString& searchText)
{
    // An empty text restricts nothing. Read from the actions outwards: an action whose contact
    // person or customer is gone is still found.
    SqlCondition filter(QStringLiteral("SELECT ID FROM Action_1 WHERE "));
    // The search text is matched against the subject with LikeCondition, using "%" as its second
    // argument.
    filter.append(LikeCondition(searchText, QStringLiteral("%"), QStringLiteral("Action_1.Subject")));
    // The LEFT JOINs keep actions with no importance, contact person or customer row, whose cells
    // are then empty. RedoMode=0 keeps only actions whose mode is 只执行一次 in the editor, so a
    // recurrence master is never listed.
    return GraftListFilter(
        filter, QStringLiteral("SELECT  Action_1.ID AS ID, Action_1.Subject, Action_1.DoDate, CorrMan.Name AS CorrMan, "
                               "Customer.Name AS Customer, ActionImportance.Name, Action_1.Content FROM ((Action_1 LEFT JOIN "
                               "ActionImportance ON Action_1.Importance=ActionImportance.ID) LEFT JOIN CorrMan ON CorrMan.ID = "
                               "Action_1.CorrMan) LEFT JOIN Customer ON Customer.ID = Action_1.Customer WHERE (Action_1.RedoMode=0)"));
}

bool TfrmActionLookForList::fillList(const QString& searchText)
{
    // One kind per shown column after ID: the second column, DoDate, is a date and the rest are
    // text.
    return FillListViewBriefly(ListStatement(searchText), list, {dtString, dtDate, dtString, dtString, dtString, dtString}, false);
}
