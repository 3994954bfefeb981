#include "LookForListDialog.h"

#include "ActionInterim.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

LookForListDialog::LookForListDialog(const QString& caption, const QString& bandText, const QString& listName, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setWindowTitle(caption);
    cbxSearchList = new QComboBox(this);
    cbxSearchList->setObjectName(QStringLiteral("cbxSearchList"));
    cbxSearchList->setEditable(true);
    cbxSearchList->setInsertPolicy(QComboBox::NoInsert);
    cbxSearchList->setMinimumWidth(220);
    auto makeButton = [this](const char* name, const QString& text) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        return b;
    };
    tbnFind = makeButton("tbnFind", QStringLiteral("查找"));
    tbnOk = makeButton("tbnOk", QStringLiteral(" 确定 "));
    ToolButton1 = makeButton("ToolButton1", QStringLiteral("取消"));

    list = new QTreeWidget(this);
    list->setObjectName(listName);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->header()->setSectionsClickable(true);
    list->header()->setSortIndicatorShown(false);

    sbrAll = new QStatusBar(this);
    sbrAll->setObjectName(QStringLiteral("sbrAll"));
    sbrAll->setSizeGripEnabled(false);

    auto* band = new QHBoxLayout;
    auto* bandLabel = new QLabel(bandText, this);
    bandLabel->setBuddy(cbxSearchList);
    band->addWidget(bandLabel);
    band->addWidget(cbxSearchList, 1);
    band->addWidget(tbnFind);
    band->addWidget(tbnOk);
    band->addWidget(ToolButton1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->addLayout(band);
    layout->addWidget(list, 1);
    layout->addWidget(sbrAll);

    connect(cbxSearchList, &QComboBox::editTextChanged, this, [this] { tbnFind->setEnabled(true); });
    // Enter in the search text finds; it never presses a dialog button.
    connect(cbxSearchList->lineEdit(), &QLineEdit::returnPressed, this, &LookForListDialog::find);
    connect(tbnFind, &QToolButton::clicked, this, &LookForListDialog::find);
    connect(tbnOk, &QToolButton::clicked, this, &LookForListDialog::pick);
    connect(ToolButton1, &QToolButton::clicked, this, [this] {
        SelectedId = -1;
        SelectedName.clear();
        reject();
    });
    connect(list, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (tbnOk->isEnabled())
            pick();
    });
    connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this, &LookForListDialog::selectionChanged);
    connect(list->header(), &QHeaderView::sectionClicked, this, [this](int column) { ActionInterim::sortByColumnClick(list, column); });
    resize(720, 420);
}

void LookForListDialog::SetMultiSelect(bool on)
{
    AllowMultiSelect = on;
    list->setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void LookForListDialog::setColumns(const QList<QPair<QString, int>>& columns, const QList<int>& centred)
{
    QStringList captions;
    for (const auto& c : columns)
        captions << c.first;
    list->setHeaderLabels(captions);
    for (int i = 0; i < columns.size(); ++i) {
        list->setColumnWidth(i, columns.at(i).second);
        if (centred.contains(i))
            list->headerItem()->setTextAlignment(i, Qt::AlignCenter);
    }
    m_centred = centred;
}

void LookForListDialog::find()
{
    list->clear();
    fillList(cbxSearchList->currentText().trimmed());
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        for (int column : std::as_const(m_centred))
            list->topLevelItem(i)->setTextAlignment(column, Qt::AlignCenter);
    SelectedId = -1;
    SelectedName.clear();
}

void LookForListDialog::pick()
{
    if (okNeedsSelection() && SelectedId == -1)
        return;
    SelectedIds.clear();
    if (AllowMultiSelect) {
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = list->topLevelItem(i);
            if (item->isSelected())
                SelectedIds << QString::number(item->data(0, Qt::UserRole).toInt());
        }
    }
    accept();
}

void LookForListDialog::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    Q_UNUSED(deselected);
    // The row that just became selected is the pick; a change that only deselects leaves none.
    QTreeWidgetItem* item = nullptr;
    if (!selected.indexes().isEmpty())
        item = list->itemFromIndex(selected.indexes().last().siblingAtColumn(0));
    tbnOk->setEnabled(item != nullptr);
    SelectedId = item ? item->data(0, Qt::UserRole).toInt() : -1;
    SelectedName = item ? item->text(0) : QString();
}
