#pragma once

#include <QDialog>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The network neighbourhood: the workgroups of the local network and their computers, for picking
// the server a client registers with. The tree is filled anew each time the window is shown.
class TfrmNethoodListView : public QDialog {
    Q_OBJECT
public:
    explicit TfrmNethoodListView(QWidget* parent = nullptr);

    QTreeWidget* TreeView1;
    QTreeWidgetItem* RootNode; // "网上邻居", part of the window's design
    QPushButton* btnOK;
    QPushButton* btnCancel;

    void FillNetworkTree();
    // The text of the selected node; empty when none is selected.
    QString SelectedText() const;

protected:
    void showEvent(QShowEvent* event) override;
};
