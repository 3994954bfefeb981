/*
 * Builds a network-neighbourhood picker: a one-column tree under a fixed root node, with OK and
 * Cancel below. Each time the program shows the dialog, it centres itself on its screen and
 * refills the tree from the LAN browser, with one node per workgroup and that workgroup's
 * computers beneath it. SelectedText then gives the caller the text of the chosen node, which may
 * be a workgroup, a computer or the root.
 */
#include "NethoodListView.h"

#include "DialogButtons.h"
#include "LanNetwork.h"
#include "Prompt.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

TfrmNethoodListView::TfrmNethoodListView(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmNethoodListView"));
    setWindowTitle(QStringLiteral("网上邻居"));
    resize(320, 380);

    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setColumnCount(1);
    RootNode = new QTreeWidgetItem(TreeView1, {QStringLiteral("网上邻居")});
    RootNode->setIcon(0, style()->standardIcon(QStyle::SP_DriveNetIcon));

    QHBoxLayout* buttons = NewOkCancelRow(this, &btnOK, &btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TreeView1);
    layout->addLayout(buttons);
}

void TfrmNethoodListView::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Shows raised by the window system, such as restoring a minimised window, skip the refill, so
    // they keep the tree and the user's selection.
    if (event->spontaneous())
        return;
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    FillNetworkTree();
}

void TfrmNethoodListView::FillNetworkTree()
{
    // Old children are deleted first so a second show does not list workgroups twice; the root
    // itself stays.
    qDeleteAll(RootNode->takeChildren());
    QList<LanWorkgroup> workgroups;
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool listed = LanNetwork::browser()->listWorkgroups(&workgroups, &error);
    QApplication::restoreOverrideCursor();
    // A failed listing is reported, yet the loop below still runs over whatever was returned, so
    // the tree may hold only the root.
    if (!listed)
        Prompt::information(error, this);
    const QIcon workgroupIcon = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon computerIcon = style()->standardIcon(QStyle::SP_ComputerIcon);
    for (const LanWorkgroup& group : std::as_const(workgroups)) {
        auto* node = new QTreeWidgetItem(RootNode, {group.name});
        node->setIcon(0, workgroupIcon);
        for (const QString& computer : group.computers)
            (new QTreeWidgetItem(node, {computer}))->setIcon(0, computerIcon);
    }
    TreeView1->expandAll();
}

QString TfrmNethoodListView::SelectedText() const
{
    const QList<QTreeWidgetItem*> selected = TreeView1->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text(0);
}
