#include "LookForListDialog.h"

#include "ListView.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QToolButton>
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

    // A header click sorts through the shared sort state; TListView does that by itself.
    list = new TListView(this);
    list->setObjectName(listName);
    list->setSelectionMode(QAbstractItemView::SingleSelection);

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
    connect(list, &TListView::itemDoubleClicked, this, [this] {
        if (tbnOk->isEnabled())
            pick();
    });
    connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this, &LookForListDialog::selectionChanged);
    resize(720, 420);
}

void LookForListDialog::SetMultiSelect(bool on)
{
    AllowMultiSelect = on;
    list->setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void LookForListDialog::setColumns(const QList<QPair<QString, int>>& columns, const QList<int>& centred)
{
    for (int i = 0; i < columns.size(); ++i)
        list->addColumn(columns.at(i).first, columns.at(i).second, centred.contains(i) ? Qt::AlignHCenter : Qt::AlignLeft);
}

void LookForListDialog::find()
{
    list->clear();
    fillList(cbxSearchList->currentText().trimmed());
    SelectedId = -1;
    SelectedName.clear();
}

void LookForListDialog::pick()
{
    if (okNeedsSelection() && SelectedId == -1)
        return;
    SelectedIds.clear();
    if (AllowMultiSelect) {
        for (int id : list->selectedIds())
            SelectedIds << QString::number(id);
    }
    accept();
}

void LookForListDialog::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    Q_UNUSED(deselected);
    // The row that just became selected is the pick; a change that only deselects leaves none.
    const int row = selected.indexes().isEmpty() ? -1 : selected.indexes().last().row();
    tbnOk->setEnabled(row >= 0);
    SelectedId = row >= 0 ? list->itemId(row) : -1;
    SelectedName = row >= 0 ? list->itemText(row, 0) : QString();
}
