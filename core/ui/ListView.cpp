#include "ListView.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <numeric>

// The rows of one list view: display texts ready to paint, nothing computed while painting.
class TListView::Model : public QAbstractTableModel {
public:
    struct Column {
        QString caption;
        Qt::Alignment alignment;
    };

    explicit Model(TListView* owner) : QAbstractTableModel(owner), m_owner(owner) {}

    QVector<TListItem> items;
    QVector<TListItem> pending; // appended during an update, not yet shown
    QVector<Column> columns;
    TListView::RowReader reader;

    // A painted row brings the unread rows after it along, so a screenful costs one read.
    static constexpr int PageRows = 200;
    // The largest page a walk through the rows in order grows to.
    static constexpr int LargestPage = 2000;

    // A row as held, read or not: shown rows first, then those pending.
    const TListItem& stored(int row) const
    {
        return row < items.size() ? items.at(row) : pending.at(row - int(items.size()));
    }

    // A walk through the rows in order (a search typed into the list, a loop over the texts)
    // reads ever larger pages, up to LargestPage; a jump starts again at a screenful.
    int nextInOrder = -1;
    int pageRows = PageRows;

    // A failed read of rows to be painted holds further ones off for a while.
    bool holdingOff = false;
    int holdOffs = 0; // so that the end of a hold-off forgotten since ends nothing

    // shown: the row is to be painted (see RowReader).
    const TListItem& readRow(int row, bool shown)
    {
        if (items.at(row).unread && !(shown && holdingOff)) {
            pageRows = row == nextInOrder ? std::min(pageRows * 2, LargestPage) : PageRows;
            QList<int> rows;
            int r = row;
            for (; r < items.size() && rows.size() < pageRows; ++r)
                if (items.at(r).unread)
                    rows.append(r);
            nextInOrder = r;
            readRows(rows, shown);
        }
        return items.at(row);
    }

    // Every unread row in one call: the reader may then read the whole statement once instead of
    // looking up each key.
    void readAll()
    {
        QList<int> rows;
        for (int r = 0; r < items.size(); ++r)
            if (items.at(r).unread)
                rows.append(r);
        readRows(rows, false);
    }

    // A row the reader does not give back after a read that worked is gone since its key was read:
    // it shows empty rather than being asked for again at every paint. After a failed read the rows
    // not given stay unread, keeping what they showed.
    void readRows(const QList<int>& rows, bool shown)
    {
        if (rows.isEmpty())
            return;
        QList<int> keys;
        keys.reserve(rows.size());
        for (int r : rows)
            keys.append(items.at(r).data);
        QHash<int, TListItem> read;
        const bool ok = !reader || reader(keys, shown, &read);
        for (int r : rows) {
            TListItem& it = items[r];
            const auto found = read.constFind(it.data);
            if (found != read.cend()) {
                it.texts = found->texts;
                it.stateIndex = found->stateIndex;
                it.unread = false;
            } else if (ok) {
                it.unread = false;
            }
        }
        if (!ok && shown)
            holdOff();
    }

    void holdOff()
    {
        if (holdingOff)
            return;
        holdingOff = true;
        const int which = ++holdOffs;
        QTimer::singleShot(TListView::UnreadRetryMs, this, [this, which] {
            if (which != holdOffs)
                return;
            holdingOff = false;
            m_owner->viewport()->update();
        });
    }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(items.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(columns.size()); }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= items.size())
            return {};
        const bool needsTexts = role == Qt::DisplayRole || role == Qt::DecorationRole || role == StateIndexRole;
        const TListItem& it = needsTexts ? const_cast<Model*>(this)->readRow(index.row(), true) : items.at(index.row());
        const int column = index.column();
        switch (role) {
        case Qt::DisplayRole:
            return it.texts.value(column);
        case Qt::TextAlignmentRole:
            return column < columns.size() ? QVariant(int(columns.at(column).alignment | Qt::AlignVCenter)) : QVariant();
        case Qt::DecorationRole:
            if (column == 0 && it.stateIndex >= 0 && it.stateIndex < m_owner->m_stateImages.size())
                return m_owner->m_stateImages.at(it.stateIndex);
            return {};
        case Qt::CheckStateRole:
            if (column == 0 && m_owner->m_checkboxes)
                return it.checked ? Qt::Checked : Qt::Unchecked;
            return {};
        case KeyRole:
            return it.data;
        case StateIndexRole:
            return it.stateIndex;
        default:
            return {};
        }
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (role != Qt::CheckStateRole || !index.isValid() || index.column() != 0 || index.row() >= items.size())
            return false;
        const bool checked = value.toInt() == Qt::Checked;
        items[index.row()].checked = checked;
        emit dataChanged(index, index, {Qt::CheckStateRole});
        emit m_owner->itemCheckChanged(index.row(), checked);
        return true;
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
        if (index.column() == 0 && m_owner->m_checkboxes)
            f |= Qt::ItemIsUserCheckable;
        return f;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || section < 0 || section >= columns.size())
            return {};
        if (role == Qt::DisplayRole)
            return columns.at(section).caption;
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        return {};
    }

    void rowChanged(int row) { emit dataChanged(index(row, 0), index(row, std::max(0, int(columns.size()) - 1))); }

    void appendBatch(QVector<TListItem>&& batch)
    {
        if (batch.isEmpty())
            return;
        if (items.isEmpty()) {
            // A reset is cheaper than an insertion when the list was empty, the usual case.
            beginResetModel();
            items = std::move(batch);
            endResetModel();
            return;
        }
        beginInsertRows({}, int(items.size()), int(items.size() + batch.size()) - 1);
        items.reserve(items.size() + batch.size());
        for (TListItem& it : batch)
            items.append(std::move(it));
        endInsertRows();
    }

    void insert(int row, const TListItem& item)
    {
        beginInsertRows({}, row, row);
        items.insert(row, item);
        endInsertRows();
    }

    void remove(int row)
    {
        beginRemoveRows({}, row, row);
        items.remove(row);
        endRemoveRows();
    }

    // One pass over the rows; views and the selection learn it as a change of layout, whose
    // persistent indexes either follow their row or, for a removed row, become invalid.
    void removeMany(const QVector<bool>& removed)
    {
        emit layoutAboutToBeChanged();
        QVector<int> newRowOf(items.size(), -1);
        QVector<TListItem> kept;
        kept.reserve(items.size());
        for (int row = 0; row < items.size(); ++row) {
            if (removed.at(row))
                continue;
            newRowOf[row] = int(kept.size());
            kept.append(std::move(items[row]));
        }
        items = std::move(kept);
        const QModelIndexList from = persistentIndexList();
        QModelIndexList to;
        to.reserve(from.size());
        for (const QModelIndex& idx : from) {
            const int row = idx.row() < newRowOf.size() ? newRowOf.at(idx.row()) : -1;
            to.append(row < 0 ? QModelIndex() : index(row, idx.column()));
        }
        changePersistentIndexList(from, to);
        emit layoutChanged();
    }

    // Every row at once, by a reset.
    void resetItems(QVector<TListItem>&& fresh)
    {
        beginResetModel();
        items = std::move(fresh);
        pending.clear();
        endResetModel();
    }

    // Unread rows of keys[from...] after the rows there are.
    void appendUnread(const QList<int>& keys, int from)
    {
        if (from >= keys.size())
            return;
        beginInsertRows({}, int(items.size()), int(items.size() + keys.size() - from) - 1);
        items.reserve(items.size() + keys.size() - from);
        for (int i = from; i < keys.size(); ++i) {
            TListItem it;
            it.data = keys.at(i);
            it.unread = true;
            items.append(std::move(it));
        }
        endInsertRows();
    }

    // The rows read are read again when next shown; until then they keep what they showed. The
    // view asks for the texts of the rows it paints, so a repaint is all it needs to learn of it:
    // a change of data over a million rows would cost the view a pass over all of them.
    void forgetRead()
    {
        if (!reader)
            return;
        for (TListItem& it : items)
            it.unread = true;
    }

    void clearItems()
    {
        beginResetModel();
        items.clear();
        pending.clear();
        reader = nullptr;
        endResetModel();
    }

    void reorder(const QVector<int>& order)
    {
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        QVector<int> newRowOf(items.size());
        QVector<TListItem> sorted;
        sorted.reserve(items.size());
        for (int i = 0; i < order.size(); ++i) {
            newRowOf[order.at(i)] = i;
            sorted.append(std::move(items[order.at(i)]));
        }
        items = std::move(sorted);
        const QModelIndexList from = persistentIndexList();
        QModelIndexList to;
        to.reserve(from.size());
        for (const QModelIndex& idx : from)
            to.append(index(newRowOf.at(idx.row()), idx.column()));
        changePersistentIndexList(from, to);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }

    void columnsChanged(int first, int last) { emit headerDataChanged(Qt::Horizontal, first, last); }
    void beginAddColumn(int column) { beginInsertColumns({}, column, column); }
    void endAddColumn() { endInsertColumns(); }
    void removeAllColumns()
    {
        beginResetModel();
        items.clear();
        pending.clear();
        columns.clear();
        reader = nullptr;
        endResetModel();
    }

private:
    TListView* m_owner;
};

TListView::TListView(QWidget* parent) : QTreeView(parent), m_model(new Model(this))
{
    // Made first: laying the view out places it.
    m_noticeBand = new QLabel(this);
    m_noticeBand->setObjectName(QStringLiteral("lblListNotice"));
    m_noticeBand->setWordWrap(true);
    m_noticeBand->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_noticeBand->setMargin(4);
    m_noticeBand->setBackgroundRole(QPalette::ToolTipBase);
    m_noticeBand->setForegroundRole(QPalette::ToolTipText);
    m_noticeBand->setAutoFillBackground(true);
    m_noticeBand->hide();
    setModel(m_model);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true); // what lets a very long list lay out at once
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setIconSize(QSize(16, 16));
    header()->setSectionsClickable(true);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(header(), &QHeaderView::sectionClicked, this, &TListView::headerClicked);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { emit itemSelectionChanged(); });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            emit itemDoubleClicked(index.row());
    });
}

TListView::~TListView() = default;

void TListView::headerClicked(int column)
{
    if (m_sortOnHeaderClick) {
        ListViewColumnClick(this, column);
        SortListView(this);
    }
    emit columnClicked(column);
}

// ---- columns ----

int TListView::addColumn(const QString& caption, int width, Qt::Alignment alignment)
{
    const int column = int(m_model->columns.size());
    m_model->beginAddColumn(column);
    m_model->columns.append({caption, alignment & Qt::AlignHorizontal_Mask});
    m_model->endAddColumn();
    header()->resizeSection(column, width);
    return column;
}

void TListView::clearColumns()
{
    forgetKeys();
    m_model->removeAllColumns();
}

int TListView::columnCount() const
{
    return int(m_model->columns.size());
}

QString TListView::columnCaption(int column) const
{
    return column >= 0 && column < m_model->columns.size() ? m_model->columns.at(column).caption : QString();
}

void TListView::setColumnCaption(int column, const QString& caption)
{
    if (column < 0 || column >= m_model->columns.size())
        return;
    m_model->columns[column].caption = caption;
    m_model->columnsChanged(column, column);
}

Qt::Alignment TListView::columnAlignment(int column) const
{
    return column >= 0 && column < m_model->columns.size() ? m_model->columns.at(column).alignment : Qt::AlignLeft;
}

// ---- items ----

int TListView::itemCount() const
{
    completeKeys();
    return int(m_model->items.size() + m_model->pending.size());
}

const TListItem& TListView::item(int row) const
{
    return row < m_model->items.size() ? m_model->readRow(row, false) : m_model->stored(row);
}

QList<TListItem> TListView::items() const
{
    completeKeys();
    m_model->readAll();
    return QList<TListItem>(m_model->items) + QList<TListItem>(m_model->pending);
}

QString TListView::itemText(int row, int column) const
{
    if (row < 0 || row >= itemCount())
        return {};
    return item(row).texts.value(column);
}

void TListView::setItemText(int row, int column, const QString& text)
{
    flushPending();
    rowsChanging(false);
    if (row < 0 || row >= itemCount() || column < 0)
        return;
    m_model->readRow(row, false);
    QStringList& texts = m_model->items[row].texts;
    while (texts.size() <= column)
        texts.append(QString());
    texts[column] = text;
    m_model->rowChanged(row);
}

int TListView::itemId(int row) const
{
    return row >= 0 && row < itemCount() ? m_model->stored(row).data : -1;
}

void TListView::setItemId(int row, int id)
{
    flushPending();
    rowsChanging(false);
    if (row >= 0 && row < itemCount())
        m_model->items[row].data = id;
}

int TListView::itemStateIndex(int row) const
{
    return row >= 0 && row < itemCount() ? item(row).stateIndex : -1;
}

void TListView::setItemStateIndex(int row, int index)
{
    flushPending();
    if (row < 0 || row >= itemCount())
        return;
    m_model->readRow(row, false);
    m_model->items[row].stateIndex = index;
    m_model->rowChanged(row);
}

bool TListView::isItemChecked(int row) const
{
    return row >= 0 && row < itemCount() && m_model->stored(row).checked;
}

void TListView::setItemChecked(int row, bool checked)
{
    flushPending();
    if (row < 0 || row >= itemCount())
        return;
    m_model->items[row].checked = checked;
    m_model->rowChanged(row);
}

int TListView::addItem(TListItem&& item)
{
    rowsChanging(false);
    if (m_updateDepth > 0) {
        m_model->pending.append(std::move(item));
        return itemCount() - 1;
    }
    QVector<TListItem> one;
    one.append(std::move(item));
    m_model->appendBatch(std::move(one));
    return itemCount() - 1;
}

int TListView::addItem(const TListItem& item)
{
    rowsChanging(false);
    if (m_updateDepth > 0) {
        m_model->pending.append(item);
        return itemCount() - 1;
    }
    QVector<TListItem> one{item};
    m_model->appendBatch(std::move(one));
    return itemCount() - 1;
}

void TListView::insertItem(int row, const TListItem& item)
{
    flushPending();
    rowsChanging(false);
    m_model->insert(std::clamp(row, 0, itemCount()), item);
}

void TListView::removeItem(int row)
{
    flushPending();
    rowsChanging(true);
    if (row >= 0 && row < itemCount())
        m_model->remove(row);
}

void TListView::removeItems(const QList<int>& rows)
{
    flushPending();
    rowsChanging(true);
    const int n = itemCount();
    QVector<bool> removed(n, false);
    int count = 0;
    for (int row : rows)
        if (row >= 0 && row < n && !removed.at(row)) {
            removed[row] = true;
            ++count;
        }
    if (count == 1)
        m_model->remove(int(std::find(removed.cbegin(), removed.cend(), true) - removed.cbegin()));
    else if (count > 1)
        m_model->removeMany(removed);
}

void TListView::replaceItem(int row, const TListItem& item)
{
    flushPending();
    rowsChanging(false);
    if (row < 0 || row >= itemCount())
        return;
    TListItem& target = m_model->items[row];
    const bool checked = target.checked;
    target = item;
    target.checked = checked;
    m_model->rowChanged(row);
}

void TListView::clear()
{
    forgetKeys();
    m_model->clearItems();
}

void TListView::beginUpdate()
{
    ++m_updateDepth;
}

void TListView::endUpdate()
{
    if (m_updateDepth > 0 && --m_updateDepth == 0)
        flushPending();
}

void TListView::setRowReader(RowReader reader)
{
    m_model->reader = std::move(reader);
    // A new reader reads the rows shown at once.
    m_model->holdingOff = false;
    ++m_model->holdOffs;
}

void TListView::readAllItems()
{
    flushPending();
    completeKeys();
    m_model->readAll();
}

void TListView::setKeyReader(KeyReader reader)
{
    m_keyReader = std::move(reader);
}

bool TListView::hasKeyReader() const
{
    return bool(m_keyReader);
}

bool TListView::readKeys(int column, int direction)
{
    flushPending();
    m_placeToRestore.reset();
    ++m_keyReading;
    m_keysPending = false;
    m_restScheduled = false;
    m_restFailed.invalidate();
    QList<int> keys;
    // One key more than the first page tells whether there is a rest to read.
    if (!m_keyReader || !m_keyReader(column, direction, direction == 0 ? FirstKeys + 1 : -1, false, &keys)) {
        // A fill keeps the keys read before the failure; a sort that failed keeps the rows. Either
        // reads the keys again in the order asked for, a moment later.
        if (m_model->items.isEmpty() && !keys.isEmpty())
            replaceKeys(keys.mid(0, FirstKeys));
        if (m_keyReader)
            readKeysLater(column, direction);
        return false;
    }
    const bool more = direction == 0 && keys.size() > FirstKeys;
    if (more)
        keys.resize(FirstKeys);
    replaceKeys(keys);
    m_keysInOrder = true;
    m_keyOrderColumn = column;
    m_keyOrderDirection = direction;
    m_keysPending = more;
    if (more)
        scheduleRestOfKeys();
    return true;
}

bool TListView::keysPending() const
{
    return m_keysPending;
}

void TListView::readKeysLater(int column, int direction)
{
    m_keysInOrder = true;
    m_keyOrderColumn = column;
    m_keyOrderDirection = direction;
    m_keysPending = true;
    m_restScheduled = true;
    readPendingKeysLater();
}

void TListView::readPendingKeysLater()
{
    m_restFailed.start();
    const int reading = m_keyReading;
    QTimer::singleShot(UnreadRetryMs, this, [this, reading] {
        if (reading == m_keyReading)
            readPendingKeys();
    });
}

void TListView::scheduleRestOfKeys()
{
    // Normally the first paint asks for the rest (paintEvent); a list that is not shown, or not
    // painted within a second, reads it all the same.
    const int reading = m_keyReading;
    QTimer::singleShot(isVisible() ? 1000 : 0, this, [this, reading] {
        if (reading == m_keyReading)
            readPendingKeys();
    });
}

bool TListView::viewportEvent(QEvent* event)
{
    if (!m_cutTextTips || event->type() != QEvent::ToolTip)
        return QTreeView::viewportEvent(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    const QString text = index.data(Qt::DisplayRole).toString();
    const QRect cell = visualRect(index);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = cell;
    if (!index.isValid() || text.isEmpty() || itemDelegateForIndex(index)->sizeHint(option, index).width() <= cell.width()) {
        QToolTip::hideText();
        return true;
    }
    // As rich text, so that a long text is folded into lines.
    QString tip = text.toHtmlEscaped();
    tip.replace(QStringLiteral("\r\n"), QStringLiteral("<br>")).replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    QToolTip::showText(help->globalPos(), QStringLiteral("<p>") + tip + QStringLiteral("</p>"), viewport(), cell);
    return true;
}

void TListView::setNotice(const QString& text)
{
    if (text == m_notice)
        return;
    m_notice = text;
    m_noticeBand->setText(text);
    viewport()->update();
    // The band takes its place beside the rows, or gives it back, once the step that told the
    // notice is over: laying the rows out may read one of them, whose failure tells a notice of its
    // own.
    QMetaObject::invokeMethod(this, [this] { updateGeometries(); }, Qt::QueuedConnection);
    emit noticeChanged(text);
}

void TListView::paintNotice()
{
    // A list with rows says it in its band (updateGeometries).
    if (!m_model->items.isEmpty())
        return;
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(viewport()->rect().adjusted(6, 6, -6, -6), Qt::TextWordWrap | Qt::AlignHCenter | Qt::AlignTop, m_notice);
}

void TListView::updateGeometries()
{
    // The changes of the viewport made below come back here: they are laid out once, here.
    if (m_layingOut)
        return;
    m_layingOut = true;
    QTreeView::updateGeometries();
    // The band along the foot of a list that shows rows takes its height from the viewport rather
    // than lying over the last rows shown: no row, the selected one least of all, is ever under it.
    const int band = !m_notice.isEmpty() && !m_model->items.isEmpty() ? m_noticeBand->heightForWidth(viewport()->width()) : 0;
    if (band > 0) {
        const QMargins margins = viewportMargins();
        setViewportMargins(margins.left(), margins.top(), margins.right(), band);
        // What the tree view laid out for the taller viewport: the scroll bars' ranges, and the
        // header's width, which changes when the vertical bar comes with the smaller viewport.
        fitScrollBarsToViewport();
        const QRect shown = viewport()->geometry();
        header()->setGeometry(shown.left(), shown.top() - margins.top(), shown.width(), margins.top());
        m_noticeBand->setGeometry(shown.left(), shown.bottom() + 1, shown.width(), band);
        m_noticeBand->raise();
        // The selected row that was shown where the band now is moves up above it.
        const int selected = selectedRow();
        if (selected >= 0) {
            const QRect row = visualRect(m_model->index(selected, 0));
            if (row.bottom() >= shown.height() && row.top() < shown.height() + band)
                scrollTo(m_model->index(selected, 0), EnsureVisible);
        }
    }
    m_noticeBand->setVisible(band > 0);
    m_layingOut = false;
}

void TListView::fitScrollBarsToViewport()
{
    // Every row is as high as the first (uniform row heights).
    const int rows = m_model->rowCount();
    const int rowHeight = rows > 0 ? std::max(1, this->rowHeight(m_model->index(0, 0))) : 1;
    const int height = viewport()->height();
    if (verticalScrollMode() == ScrollPerItem) {
        const int fitting = rows > 0 ? std::max(1, height / rowHeight) : 0;
        verticalScrollBar()->setRange(0, std::max(0, rows - fitting));
        verticalScrollBar()->setPageStep(fitting);
    } else {
        verticalScrollBar()->setRange(0, std::max(0, rows * rowHeight - height));
        verticalScrollBar()->setPageStep(height);
    }
    if (horizontalScrollMode() == ScrollPerPixel) {
        const int width = viewport()->width();
        horizontalScrollBar()->setRange(0, std::max(0, header()->length() - width));
        horizontalScrollBar()->setPageStep(width);
    }
}

void TListView::paintEvent(QPaintEvent* event)
{
    QTreeView::paintEvent(event);
    if (!m_notice.isEmpty())
        paintNotice();
    if (m_keysPending && !m_restScheduled) {
        m_restScheduled = true;
        const int reading = m_keyReading;
        QTimer::singleShot(0, this, [this, reading] {
            if (reading == m_keyReading)
                readPendingKeys();
        });
    }
}

void TListView::readPendingKeys()
{
    if (!m_keysPending)
        return;
    if (!m_keyReader) {
        m_keysPending = false;
        emit keysRead();
        return;
    }
    // A read that failed a moment ago is not tried again before its time (each try may wait for
    // another program's lock).
    if (m_restFailed.isValid() && m_restFailed.elapsed() < UnreadRetryMs)
        return;
    QList<int> keys;
    if (!m_keyReader(m_keyOrderColumn, m_keyOrderDirection, -1, true, &keys)) {
        readPendingKeysLater();
        return;
    }
    m_keysPending = false;
    m_restFailed.invalidate();
    // The first page is normally the start of the whole; a write in between may have moved rows,
    // and then every key is taken anew.
    const QVector<TListItem>& held = m_model->items;
    bool samePrefix = keys.size() >= held.size();
    for (int i = 0; samePrefix && i < held.size(); ++i)
        samePrefix = keys.at(i) == held.at(i).data;
    if (samePrefix)
        m_model->appendUnread(keys, int(held.size()));
    else
        replaceKeys(keys);
    if (m_placeToRestore) {
        const Place place = *m_placeToRestore;
        m_placeToRestore.reset();
        applyPlace(place);
    }
    emit keysRead();
}

void TListView::completeKeys() const
{
    if (m_keysPending)
        const_cast<TListView*>(this)->readPendingKeys();
}

void TListView::forgetKeys()
{
    m_placeToRestore.reset();
    m_keyReader = nullptr;
    m_keysPending = false;
    m_keysInOrder = false;
    ++m_keyReading;
}

void TListView::rowsChanging(bool keepsOrder)
{
    completeKeys();
    if (!keepsOrder)
        m_keysInOrder = false;
}

bool TListView::keysInOrder(int column, int direction) const
{
    return m_keysInOrder && m_keyOrderColumn == column && m_keyOrderDirection == direction;
}

void TListView::forgetReadRows()
{
    m_model->forgetRead();
    viewport()->update();
}

void TListView::replaceKeys(const QList<int>& keys)
{
    const QVector<TListItem>& held = m_model->items;
    QSet<int> selected;
    for (int row : selectedRows())
        if (row < held.size())
            selected.insert(held.at(row).data);
    const QModelIndex current = currentIndex();
    const bool hasCurrent = current.isValid() && current.row() < held.size();
    const int currentKey = hasCurrent ? held.at(current.row()).data : 0;
    QSet<int> checked;
    for (const TListItem& it : held)
        if (it.checked)
            checked.insert(it.data);

    QVector<TListItem> fresh(keys.size());
    for (int i = 0; i < keys.size(); ++i) {
        TListItem& it = fresh[i];
        it.data = keys.at(i);
        it.unread = true;
        it.checked = !checked.isEmpty() && checked.contains(it.data);
    }
    m_model->resetItems(std::move(fresh));

    if (selected.isEmpty() && !hasCurrent)
        return;
    // Runs of selected rows become one range each.
    QItemSelection selection;
    int newCurrent = -1;
    for (int row = 0, first = -1; row <= keys.size(); ++row) {
        const bool in = row < keys.size() && selected.contains(keys.at(row));
        if (in && first < 0)
            first = row;
        if (!in && first >= 0) {
            selection.select(m_model->index(first, 0), m_model->index(row - 1, std::max(0, columnCount() - 1)));
            first = -1;
        }
        if (hasCurrent && newCurrent < 0 && row < keys.size() && keys.at(row) == currentKey)
            newCurrent = row;
    }
    if (newCurrent >= 0)
        selectionModel()->setCurrentIndex(m_model->index(newCurrent, 0), QItemSelectionModel::NoUpdate);
    if (!selection.isEmpty())
        selectionModel()->select(selection, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

TListView::Place TListView::place() const
{
    Place p;
    const QVector<TListItem>& held = m_model->items;
    for (int row : selectedRows())
        if (row < held.size())
            p.selected.append(held.at(row).data);
    const QModelIndex current = currentIndex();
    if (current.isValid() && current.row() < held.size())
        p.current = held.at(current.row()).data;
    const QModelIndex top = indexAt(QPoint(0, 0));
    if (top.isValid() && top.row() < held.size()) {
        p.top = held.at(top.row()).data;
        p.topRow = top.row();
    }
    return p;
}

void TListView::restorePlace(const Place& place)
{
    flushPending();
    m_placeToRestore.reset();
    // Read now rather than after the first paint: the list would show its first rows first.
    if (m_keysPending)
        readPendingKeys();
    if (m_keysPending)
        m_placeToRestore = place;
    else
        applyPlace(place);
}

void TListView::applyPlace(const Place& place)
{
    const QVector<TListItem>& held = m_model->items;
    QSet<int> selected(place.selected.cbegin(), place.selected.cend());
    int currentRow = -1;
    int topRow = -1;
    QItemSelection selection;
    for (int row = 0, first = -1; row <= held.size(); ++row) {
        const int key = row < held.size() ? held.at(row).data : 0;
        const bool in = row < held.size() && selected.contains(key);
        if (in && first < 0)
            first = row;
        if (!in && first >= 0) {
            selection.select(m_model->index(first, 0), m_model->index(row - 1, std::max(0, columnCount() - 1)));
            first = -1;
        }
        if (row < held.size() && currentRow < 0 && place.current == key)
            currentRow = row;
        if (row < held.size() && topRow < 0 && place.top == key)
            topRow = row;
    }
    if (topRow < 0 && place.topRow >= 0 && !held.isEmpty())
        topRow = std::min(place.topRow, int(held.size()) - 1);
    if (currentRow >= 0)
        selectionModel()->setCurrentIndex(m_model->index(currentRow, 0), QItemSelectionModel::NoUpdate);
    if (!selection.isEmpty())
        selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (topRow >= 0)
        scrollTo(m_model->index(topRow, 0), PositionAtTop);
    if (currentRow >= 0)
        scrollTo(m_model->index(currentRow, 0), EnsureVisible);
}

void TListView::flushPending()
{
    if (m_model->pending.isEmpty())
        return;
    QVector<TListItem> batch;
    batch.swap(m_model->pending);
    m_model->appendBatch(std::move(batch));
}

// ---- check boxes and state pictures ----

void TListView::setCheckboxes(bool on)
{
    m_checkboxes = on;
    if (!m_model->items.isEmpty())
        emit m_model->dataChanged(m_model->index(0, 0), m_model->index(int(m_model->items.size()) - 1, 0), {Qt::CheckStateRole});
}

void TListView::setStateImages(const QList<QIcon>& images)
{
    m_stateImages = images;
    viewport()->update();
}

// ---- selection ----

QList<int> TListView::selectedRows() const
{
    QList<int> rows;
    for (const QItemSelectionRange& r : selectionModel()->selection())
        for (int row = r.top(); row <= r.bottom(); ++row)
            rows.append(row);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

int TListView::selectedCount() const
{
    return int(selectedRows().size());
}

QList<int> TListView::selectedIds() const
{
    QList<int> ids;
    for (int row : selectedRows())
        ids.append(itemId(row));
    return ids;
}

int TListView::selectedRow() const
{
    const QModelIndex current = currentIndex();
    if (current.isValid() && selectionModel()->isRowSelected(current.row(), {}))
        return current.row();
    const QList<int> rows = selectedRows();
    return rows.isEmpty() ? -1 : rows.first();
}

bool TListView::isItemSelected(int row) const
{
    return row >= 0 && row < m_model->items.size() && selectionModel()->isRowSelected(row, {});
}

void TListView::setItemSelected(int row, bool selected)
{
    flushPending();
    if (row < 0 || row >= itemCount())
        return;
    selectionModel()->select(m_model->index(row, 0), (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect)
                                                         | QItemSelectionModel::Rows);
}

void TListView::selectItem(int row)
{
    flushPending();
    if (row < 0 || row >= itemCount())
        return;
    const QModelIndex index = m_model->index(row, 0);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
}

void TListView::clearItemSelection()
{
    selectionModel()->clearSelection();
}

void TListView::selectAll()
{
    completeKeys();
    QTreeView::selectAll();
}

// ---- order ----

void TListView::reorderItems(const QVector<int>& order)
{
    flushPending();
    rowsChanging(false);
    if (order.size() != m_model->items.size())
        return;
    m_model->reorder(order);
}

void TListView::sortItems(const std::function<bool(const TListItem&, const TListItem&)>& lessThan)
{
    flushPending();
    rowsChanging(false);
    m_model->readAll();
    QVector<int> order(m_model->items.size());
    std::iota(order.begin(), order.end(), 0);
    const QVector<TListItem>& items = m_model->items;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return lessThan(items.at(a), items.at(b)); });
    m_model->reorder(order);
}
