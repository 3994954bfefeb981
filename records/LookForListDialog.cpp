#include "LookForListDialog.h"

#include "ListView.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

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
    // A search that met another program's lock is read again while the picker is shown, for the
    // search the user made: what was typed since is not asked for until 查找.
    m_rereadTimer = new QTimer(this);
    m_rereadTimer->setSingleShot(true);
    connect(m_rereadTimer, &QTimer::timeout, this, [this] {
        if (isVisible() && m_unreadSearch)
            showSearch(*m_unreadSearch);
    });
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
    showSearch(cbxSearchList->currentText().trimmed());
}

void LookForListDialog::showSearch(const QString& searchText)
{
    m_rereadTimer->stop();
    m_unreadSearch.reset();
    list->clear();
    // The read waits for another program's lock only briefly, so the click is answered at once;
    // meanwhile the list says why it is empty, rather than passing for a search without a match.
    if (!fillList(searchText)) {
        list->clear();
        m_unreadSearch = searchText;
        m_rereadTimer->start(TListView::UnreadRetryMs);
    }
    SelectedId = -1;
    SelectedName.clear();
    // Nothing is picked after a fill: OK waits for a row, where it needs one.
    if (okNeedsSelection())
        tbnOk->setEnabled(false);
}

void LookForListDialog::resetPick()
{
    SelectedId = -1;
    SelectedName.clear();
    list->clear();
    tbnOk->setEnabled(!okNeedsSelection());
    // The search left unread is no longer asked for, and the list's word that it will be read
    // no longer holds.
    m_rereadTimer->stop();
    m_unreadSearch.reset();
    list->setNotice({});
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

void LookForListDialog::showEvent(QShowEvent* event)
{
    // Before the window reaches the screen: it appears where it belongs.
    placeOverOpener();
    // A list kept from the last opening that could not be read then is read now.
    if (m_unreadSearch)
        m_rereadTimer->start(TListView::UnreadRetryMs);
    QDialog::showEvent(event);
}

void LookForListDialog::hideEvent(QHideEvent* event)
{
    // Nobody sees the list: it reads nothing until it is shown again.
    m_rereadTimer->stop();
    QDialog::hideEvent(event);
}

void LookForListDialog::placeOverOpener()
{
    // Qt centres a dialog over its owner's window, wherever that window is while it is not shown
    // yet: the picker a dialog opens before it shows itself went to the screen's corner. A picker
    // without an owner (a shared one) is left where Qt puts it: over the window active then.
    QWidget* opener = nullptr;
    for (QWidget* w = parentWidget(); w && !opener; w = w->parentWidget())
        if (w->isVisible())
            opener = w;
    if (!opener)
        return;
    QRect frame = frameGeometry();
    frame.moveCenter(QRect(opener->mapToGlobal(QPoint(0, 0)), opener->size()).center());
    if (const QScreen* screen = opener->screen()) {
        const QRect room = screen->availableGeometry();
        frame.moveLeft(std::max(room.left(), std::min(frame.left(), room.right() + 1 - frame.width())));
        frame.moveTop(std::max(room.top(), std::min(frame.top(), room.bottom() + 1 - frame.height())));
    }
    move(frame.topLeft());
}
