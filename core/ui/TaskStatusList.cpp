/*
 * Builds the three-column task list of the progress windows and folds it in and out, using the
 * toggle button's own text as the fold state.
 */
#include "TaskStatusList.h"

#include "ListView.h"

#include <QPushButton>

namespace {
constexpr int FoldedHeight = 146;
}

TListView* CreateTaskStatusList(QWidget* parent)
{
    auto* list = new TListView(parent);
    list->setObjectName(QStringLiteral("lvwStatus"));
    // Header clicks do not reorder the rows.
    list->setSortOnHeaderClick(false);
    list->addColumn(QStringLiteral("任务"), 350);
    list->addColumn(QStringLiteral("状态"), 100, Qt::AlignHCenter);
    list->addColumn(QStringLiteral("结果描述"), 250);
    // A reason longer than its cell is read in full as the cell's tooltip.
    list->setCutTextTips(true);
    return list;
}

void ToggleTaskStatusList(QWidget* window, QPushButton* toggle, TListView* list)
{
    // Any text other than ">&>" counts as unfolded, including a button's first caption, so the
    // first toggle then folds the list.
    if (toggle->text() != QStringLiteral(">&>")) {
        list->hide();
        // Only the height changes; the window keeps its width.
        window->resize(window->width(), FoldedHeight);
        toggle->setText(QStringLiteral(">&>"));
    } else {
        list->show();
        window->resize(window->width(), TaskStatusUnfoldedHeight);
        toggle->setText(QStringLiteral("<&<"));
    }
}
