#include "ActionTemplateLookForList.h"

#include "ActionInterim.h"

#include <QToolButton>
#include <QTreeWidget>

TfrmActionTemplateLookForList::TfrmActionTemplateLookForList(QWidget* parent)
    : LookForListDialog(QStringLiteral("模板查找列表"), QStringLiteral("模板名称包含"), QStringLiteral("lvwAll"), parent)
{
    setObjectName(QStringLiteral("frmActionTemplateLookForList"));
    setColumns({{QStringLiteral("名称"), 200}, {QStringLiteral("描述"), 250}, {QStringLiteral("路径"), 300}});
}

void TfrmActionTemplateLookForList::fillList(const QString& searchText)
{
    ActionInterim::fillListView(list,
                                QStringLiteral("SELECT ActionTemplate.ID AS ID, ActionTemplate.Name, ActionTemplate.Remark, "
                                               "ActionTemplate.Path FROM ActionTemplate"),
                                QStringLiteral("ActionTemplate.Name"), QLatin1Char('%') + searchText + QLatin1Char('%'),
                                {ActionInterim::DisplayKind::String, ActionInterim::DisplayKind::String,
                                 ActionInterim::DisplayKind::String});
}

void TfrmActionTemplateLookForList::showEvent(QShowEvent* event)
{
    SelectedId = -1;
    SelectedName.clear();
    list->clear();
    tbnOk->setEnabled(true);
    LookForListDialog::showEvent(event);
}
