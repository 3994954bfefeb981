/*
 * A modal picker of projects by a fragment of their subject. It has seven columns, a search that
 * grafts a subject filter onto the joined project statement, and a pick that is reset each time
 * the dialog is shown.
 */
#include "ProjectLookForList.h"

#include "Common.h"
#include "ListView.h"
#include "ListViewCommon.h"

TfrmProjectLookForList::TfrmProjectLookForList(QWidget* parent)
    : LookForListDialog(QStringLiteral("项目查找列表"), QStringLiteral("项目主题包含"), QStringLiteral("lvwAll"), parent)
{
    setObjectName(QStringLiteral("frmProjectLookForList"));
    // Seven captions for the seven display columns after ID; 持续时间 shows Project.StartTime.
    setColumns({{QStringLiteral("主题"), 200},
                {QStringLiteral("客户"), 200},
                {QStringLiteral("状态"), 70},
                {QStringLiteral("可能性"), 80},
                {QStringLiteral("预计金额"), 70},
                {QStringLiteral("持续时间"), 70},
                {QStringLiteral("描述"), 300}},
               {2});
}

void TfrmProjectLookForList::showEvent(QShowEvent* event)
{
    // resetPick comes before the base handler, so the base's showing work already sees no pick.
    resetPick();
    LookForListDialog::showEvent(event);
}

bool TfrmProjectLookForList::fillList(const QString& searchText)
{
    SqlCondition filter(QStringLiteral("SELECT ID FROM Project WHERE "));
    // Only the keys of projects whose subject matches go into the filter.
    filter.append(LikeCondition(searchText, QStringLiteral("%"), QStringLiteral("Project.Subject")));
    const SqlCondition statement = GraftListFilter(
        filter, QStringLiteral("SELECT Project.ID AS ID, Project.Subject, Customer.Name AS Customer, "
                               "ProjectProcess.Name, Probability.Name, Premoney, Project.StartTime, Project.Remark "
                               "FROM Project LEFT JOIN ProjectProcess ON Project.Process=ProjectProcess.ID "
                               "LEFT JOIN Probability ON Project.Probability=Probability.ID "
                               "LEFT JOIN Customer ON Project.Customer=Customer.ID"));
    // Premoney is read as plain text here and StartTime as a date, one type per display column.
    return FillListViewBriefly(statement, list, {dtString, dtString, dtString, dtString, dtString, dtDate, dtString}, false);
}
