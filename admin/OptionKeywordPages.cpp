/*
 * Two option pages backed by the keyword database. TKeywordGridModel holds one keyword table's
 * rows and at most one pending row: setData marks an edited row pending, append marks a new row
 * pending-new, and post hands that row to KeywordTables::StoreRow. TKeywordTablesPage decides when
 * post runs: on leaving the row, on choosing another table, on hiding the page, and before New or
 * Delete. A failed post keeps the row pending, and a table switch then puts the old tree item
 * back. TRegionPage lists provinces and their cities, and it sends each new, delete or rename to
 * the database at once.
 */
#include "OptionKeywordPages.h"

#include "Common.h"
#include "ListView.h"
#include "Prompt.h"
#include "dmeDatabase.h"

#include <QAbstractItemDelegate>
#include <QAbstractTableModel>
#include <QHideEvent>
#include <QKeyEvent>
#include <QShowEvent>
#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QHBoxLayout>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Leaf items of the keyword tree carry their table name under TableRole. Province items carry
// their id under KeyRole; root and group items carry neither, so an invalid variant means no table
// or no province.
constexpr int TableRole = Qt::UserRole + 1;
constexpr int KeyRole = Qt::UserRole + 2;

QToolButton* makeToolButton(QHBoxLayout* bar, const QString& caption, const char* name)
{
    auto* b = new QToolButton;
    b->setText(caption);
    b->setObjectName(QLatin1String(name));
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(true);
    // layOut leaves the bar holding only a stretch, so inserting at count - 1 puts each button
    // just before it. The buttons line up on the left in the order they are made: the first goes
    // to index 0, the second to index 1, and so on.
    bar->insertWidget(bar->count() - 1, b);
    return b;
}

// A page: a label over the tree on the left, a splitter, the tool bar over the list on the right.
QHBoxLayout* layOut(QWidget* page, const QString& label, QWidget* tree, QWidget* list)
{
    auto* left = new QWidget(page);
    auto* lv = new QVBoxLayout(left);
    lv->setContentsMargins(0, 0, 0, 0);
    lv->addWidget(new QLabel(label, left));
    lv->addWidget(tree);
    auto* right = new QWidget(page);
    auto* rv = new QVBoxLayout(right);
    rv->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    bar->addStretch();
    rv->addLayout(bar);
    rv->addWidget(list);
    auto* splitter = new QSplitter(Qt::Horizontal, page);
    splitter->addWidget(left);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    // The right pane takes any extra width; the panes start at 160 and 320 pixels.
    splitter->setSizes({160, 320});
    auto* v = new QVBoxLayout(page);
    v->addWidget(splitter);
    return bar;
}

bool databaseOpen()
{
    // Both the global module and its connection must exist. The database actions below test this
    // first, so with no open database the pages show empty lists instead of failing.
    return dmeDatabase && dmeDatabase->ADOConnection1.isOpen();
}

} // namespace

// The rows of one keyword table; the row being edited or appended is held apart until it is
// stored (post), as a data set holds its edit buffer.
class TKeywordGridModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    QString table;
    QList<KeywordTables::Row> rows;
    // setData moves this index to whichever row it edits without storing the row held before, so
    // the page posts whenever the current row changes.
    int pending = -1;       // the row with changes not yet stored
    bool pendingNew = false; // that row is appended

    // A reset drops any unstored change and clears the pending row, so callers post first when the
    // change must be kept.
    void load(const QString& newTable, const QList<KeywordTables::Row>& newRows)
    {
        beginResetModel();
        table = newTable;
        rows = newRows;
        pending = -1;
        pendingNew = false;
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows.size()); }
    // Column 2 is the id; the grid hides it, and flags keeps it read-only.
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 3; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
            return {};
        const KeywordTables::Row& r = rows.at(index.row());
        switch (index.column()) {
        case 0:
            return r.name;
        case 1:
            return r.remark;
        default:
            return r.id;
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return QAbstractTableModel::headerData(section, orientation, role);
        switch (section) {
        case 0:
            return QStringLiteral("名称");
        case 1:
            return QStringLiteral("描述");
        default:
            return QStringLiteral("ID");
        }
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags f = QAbstractTableModel::flags(index);
        return index.column() < 2 ? f | Qt::ItemIsEditable : f;
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (!index.isValid() || role != Qt::EditRole || index.column() > 1)
            return false;
        KeywordTables::Row& r = rows[index.row()];
        const QString text = value.toString();
        // Writing back unchanged text succeeds without marking the row pending, so opening and
        // closing an editor with no change stores nothing.
        if ((index.column() == 0 ? r.name : r.remark) == text)
            return true;
        (index.column() == 0 ? r.name : r.remark) = text;
        // A row that is already pending keeps its pendingNew flag, so an appended row that is then
        // edited is still inserted, not updated.
        if (pending != index.row()) {
            pending = index.row();
            pendingNew = false;
        }
        emit dataChanged(index, index);
        return true;
    }

    int append(int id)
    {
        const int row = int(rows.size());
        beginInsertRows({}, row, row);
        // The row is pending-new before anything is typed, so leaving it stores it even with empty
        // texts unless Esc removes it first.
        rows.append({id, QString(), QString()});
        endInsertRows();
        pending = row;
        pendingNew = true;
        return row;
    }

    void removeRowAt(int row)
    {
        // The row goes before the view moves its current row away from it, which would store it.
        if (pending == row)
            pending = -1;
        else if (pending > row)
            --pending;
        beginRemoveRows({}, row, row);
        rows.removeAt(row);
        endRemoveRows();
    }

    // An appended row the user has not filled in yet.
    bool pendingUntouchedNew() const
    {
        // Both the name and the remark must still be empty.
        return pending >= 0 && pendingNew && rows.at(pending).name.isEmpty() && rows.at(pending).remark.isEmpty();
    }

    // Stores the pending row; false with the reason when it could not be stored.
    bool post(QString* error)
    {
        if (pending < 0)
            return true;
        if (!databaseOpen()) {
            *error = QStringLiteral("数据库没有打开。");
            return false;
        }
        KeywordTables::Row& r = rows[pending];
        // The row is passed by pointer because storing may change it, for instance by giving it
        // its key. On failure pending stays set, so the same row can be tried again.
        if (!KeywordTables::StoreRow(*dmeDatabase, table, &r, pendingNew, error))
            return false;
        // Only the id cell is announced as changed, since storing changes nothing else that the
        // grid shows.
        const QModelIndex key = index(pending, 2);
        pending = -1;
        pendingNew = false;
        emit dataChanged(key, key);
        return true;
    }
};

// ---- 分类关键词 ----

TKeywordTablesPage::TKeywordTablesPage(QWidget* parent) : QWidget(parent), m_model(new TKeywordGridModel(this))
{
    setObjectName(QStringLiteral("tsKeyword"));
    setMinimumSize(520, 360);
    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(m_model);
    DBGrid1->setColumnWidth(0, 100);
    DBGrid1->setColumnWidth(1, 180);
    DBGrid1->setColumnHidden(2, true);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // Row height follows the font, with 6 pixels to spare.
    DBGrid1->verticalHeader()->setDefaultSectionSize(DBGrid1->fontMetrics().height() + 6);

    QHBoxLayout* bar = layOut(this, QStringLiteral("关键词种类"), TreeView1, DBGrid1);
    tbnKeywordNew = makeToolButton(bar, QStringLiteral("新建"), "tbnKeywordNew");
    tbnKeywordDelete = makeToolButton(bar, QStringLiteral("删除"), "tbnKeywordDelete");
    tbnKeywordEdit = makeToolButton(bar, QStringLiteral("编辑"), "tbnKeywordEdit");
    connect(tbnKeywordNew, &QToolButton::clicked, this, &TKeywordTablesPage::newClick);
    connect(tbnKeywordDelete, &QToolButton::clicked, this, &TKeywordTablesPage::deleteClick);
    connect(tbnKeywordEdit, &QToolButton::clicked, this, &TKeywordTablesPage::editClick);
    connect(TreeView1, &QTreeWidget::currentItemChanged, this, &TKeywordTablesPage::treeSelectionChanged);
    // Esc cancels an appended row nobody has filled in, as it cancels the edit of a cell: in the
    // cell's editor (the grid closes it first) or on the row itself.
    connect(DBGrid1->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget*, QAbstractItemDelegate::EndEditHint hint) {
                // RevertModelCache is the hint the delegate sends when Esc cancels a cell editor.
                if (hint == QAbstractItemDelegate::RevertModelCache)
                    dropUntouchedNewRow();
            });
    // The filter catches Esc on the grid itself when no editor is open.
    DBGrid1->installEventFilter(this);
    // Leaving a row stores it.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex&, const QModelIndex& previous) {
                // Rows that are not pending are left alone; only leaving the pending row stores
                // it.
                if (previous.isValid() && previous.row() == m_model->pending)
                    postPendingRow();
            });
}

bool TKeywordTablesPage::dropUntouchedNewRow()
{
    if (!m_model->pendingUntouchedNew())
        return false;
    m_model->removeRowAt(m_model->pending);
    return true;
}

bool TKeywordTablesPage::eventFilter(QObject* watched, QEvent* event)
{
    // With an editor open, Esc belongs to the editor and reaches the closeEditor handler instead.
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && !DBGrid1->indexWidget(DBGrid1->currentIndex())
        && dropUntouchedNewRow())
        return true; // not the dialog's Cancel as well
    return QWidget::eventFilter(watched, event);
}

void TKeywordTablesPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Each program-driven show reloads the list of tables and empties the grid, dropping any
    // unstored row.
    if (!event->spontaneous())
        buildTree();
}

void TKeywordTablesPage::hideEvent(QHideEvent* event)
{
    // Whichever way the page is left (another page, OK, Cancel), what was typed is kept.
    if (!event->spontaneous())
        postPendingRow();
    QWidget::hideEvent(event);
}

void TKeywordTablesPage::buildTree()
{
    {
        // Signals stay blocked while the tree is cleared and filled, so treeSelectionChanged does
        // not post or open tables halfway through.
        const QSignalBlocker block(TreeView1);
        TreeView1->clear();
        const QIcon folder = style()->standardIcon(QStyle::SP_DirIcon);
        const QIcon leaf = style()->standardIcon(QStyle::SP_FileIcon);
        QTreeWidgetItem* top = nullptr;
        for (const KeywordTables::TreeEntry& e : KeywordTables::Tree()) {
            // A new top-level item starts whenever the group differs from the previous entry's, so
            // entries of one group must come together or that group appears twice.
            if (!top || top->text(0) != e.group) {
                top = new QTreeWidgetItem(TreeView1, {e.group});
                top->setIcon(0, folder);
            }
            auto* child = new QTreeWidgetItem(top, {e.caption});
            child->setIcon(0, leaf);
            child->setData(0, TableRole, e.table);
        }
        TreeView1->expandAll();
    }
    // Emptying the grid first means the signal raised by selecting the first group finds nothing
    // pending, and a group carries no table, so the grid stays empty until a table is chosen.
    openTable(QString());
    TreeView1->setCurrentItem(TreeView1->topLevelItem(0));
}

void TKeywordTablesPage::commitOpenEditor()
{
    // An edit still open in a cell reaches the model first, as when the focus leaves the grid.
    if (QWidget* editor = DBGrid1->indexWidget(DBGrid1->currentIndex())) {
        // Closing with the default hint leaves the row alone, because only RevertModelCache
        // triggers dropUntouchedNewRow.
        emit DBGrid1->itemDelegate()->commitData(editor);
        emit DBGrid1->itemDelegate()->closeEditor(editor);
    }
}

bool TKeywordTablesPage::postPendingRow()
{
    commitOpenEditor();
    QString error;
    if (m_model->post(&error))
        return true;
    Prompt::information(QStringLiteral("保存关键词失败：") + error, this);
    return false;
}

void TKeywordTablesPage::treeSelectionChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous)
{
    if (!postPendingRow()) {
        // The row that could not be stored stays on screen with its table.
        const QSignalBlocker block(TreeView1);
        TreeView1->setCurrentItem(previous);
        return;
    }
    // Group items carry no table, so choosing one leaves the grid on the last table shown.
    const QString table = current ? current->data(0, TableRole).toString() : QString();
    if (!table.isEmpty())
        openTable(table);
}

void TKeywordTablesPage::openTable(const QString& table)
{
    QList<KeywordTables::Row> rows;
    QString error;
    // With no open database the grid gets the table name but no rows. A load that fails clears
    // both the grid and m_table, so New and Delete then do nothing.
    if (!table.isEmpty() && databaseOpen() && !KeywordTables::LoadRows(*dmeDatabase, table, &rows, &error)) {
        Prompt::information(error, this);
        m_model->load(QString(), {});
        m_table.clear();
        return;
    }
    m_model->load(table, rows);
    m_table = table;
}

void TKeywordTablesPage::newClick()
{
    // Posting first keeps at most one row pending; if that post fails, no row is added.
    if (m_table.isEmpty() || !databaseOpen() || !postPendingRow())
        return;
    // The key shown until the row is stored; storing takes the table's next key for it.
    const int max = dmeDatabase->MaxIdOf(m_table);
    // If MaxIdOf gives 7 the new row shows 8, and any negative result gives 0.
    const int row = m_model->append(max < 0 ? 0 : max + 1);
    DBGrid1->setCurrentIndex(m_model->index(row, 0));
    DBGrid1->edit(m_model->index(row, 0));
}

void TKeywordTablesPage::editClick()
{
    const QModelIndex current = DBGrid1->currentIndex();
    if (m_table.isEmpty() || !current.isValid())
        return;
    // The remark cell is edited when it is current; any other column opens the name cell.
    DBGrid1->edit(m_model->index(current.row(), current.column() == 1 ? 1 : 0));
}

void TKeywordTablesPage::deleteClick()
{
    const QModelIndex current = DBGrid1->currentIndex();
    if (m_table.isEmpty() || !current.isValid() || !databaseOpen())
        return;
    commitOpenEditor();
    const int row = current.row();
    if (row == m_model->pending && m_model->pendingNew) {
        // Never stored: nothing to ask the database about.
        m_model->removeRowAt(row);
        return;
    }
    // Another pending row is stored before the delete goes on; if that fails, the delete is
    // abandoned.
    if (m_model->pending >= 0 && m_model->pending != row && !postPendingRow())
        return;
    // Copied, because removeRowAt later takes the row out of the list.
    const KeywordTables::Row r = m_model->rows.at(row);
    QString refusal, error;
    // A false return means the check itself failed. A non-empty refusal means the keyword rules
    // forbid the delete; it is shown and the row stays.
    if (!KeywordTables::DeleteRefusal(*dmeDatabase, m_table, r.id, r.name, &refusal, &error)) {
        Prompt::information(QStringLiteral("删除关键词失败：") + error, this);
        return;
    }
    if (!refusal.isEmpty()) {
        ShowInfoMessage(refusal);
        return;
    }
    if (!KeywordTables::DeleteRow(*dmeDatabase, m_table, r.id, &error)) {
        Prompt::information(QStringLiteral("删除关键词失败：") + error, this);
        return;
    }
    m_model->removeRowAt(row);
}

// ---- 地区设置 ----

TRegionPage::TRegionPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tsRegion"));
    setMinimumSize(520, 360);
    TreeView2 = new QTreeWidget(this);
    TreeView2->setObjectName(QStringLiteral("TreeView2"));
    TreeView2->setHeaderHidden(true);
    TreeView2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView2->setItemsExpandable(true);
    ListView1 = new TListView(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->addColumn(QStringLiteral("名称"), 200);
    // Several cities can be picked for one delete.
    ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView1->setSortOnHeaderClick(false);

    QHBoxLayout* bar = layOut(this, QStringLiteral("所有城市"), TreeView2, ListView1);
    tbnCityNew = makeToolButton(bar, QStringLiteral("新建"), "tbnCityNew");
    tbnCityDelete = makeToolButton(bar, QStringLiteral("删除"), "tbnCityDelete");
    tbnCityEdit = makeToolButton(bar, QStringLiteral("编辑"), "tbnCityEdit");
    connect(tbnCityNew, &QToolButton::clicked, this, &TRegionPage::newClick);
    connect(tbnCityDelete, &QToolButton::clicked, this, &TRegionPage::deleteClick);
    connect(tbnCityEdit, &QToolButton::clicked, this, &TRegionPage::editClick);
    connect(TreeView2, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) { provinceSelected(current); });
}

void TRegionPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        buildTree();
}

void TRegionPage::buildTree()
{
    // The signals stay blocked for the whole build, so provinceSelected does not run; the city
    // list is cleared here instead.
    const QSignalBlocker block(TreeView2);
    TreeView2->clear();
    ListView1->clear();
    auto* root = new QTreeWidgetItem(TreeView2, {QStringLiteral("所有省份")});
    root->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
    TKeyNames provinces;
    // Without a database only the root is shown, and no message appears.
    if (databaseOpen() && !dmeDatabase->LoadKeywordRows(TKeywordTable::Province, provinces))
        Prompt::information(dmeDatabase->lastError(), this);
    const QIcon leaf = style()->standardIcon(QStyle::SP_FileIcon);
    for (const TKeyName& p : std::as_const(provinces)) {
        auto* item = new QTreeWidgetItem(root, {p.name});
        item->setIcon(0, leaf);
        item->setData(0, KeyRole, p.id);
    }
    TreeView2->expandAll();
}

int TRegionPage::currentProvince() const
{
    const QTreeWidgetItem* item = TreeView2->currentItem();
    const QVariant key = item ? item->data(0, KeyRole) : QVariant();
    // The root has no key and gives -1, as does an empty selection.
    return key.isValid() ? key.toInt() : -1;
}

void TRegionPage::provinceSelected(QTreeWidgetItem* current)
{
    ListView1->clear();
    const int province = current ? current->data(0, KeyRole).toInt() : 0;
    // The root or no item leaves the city list empty.
    if (!current || !current->data(0, KeyRole).isValid() || !databaseOpen())
        return;
    if (!FillListViewFromSql(KeywordTables::CitiesOfProvinceSql(province), ListView1, {dtString, dtString}, false))
        Prompt::information(dmeDatabase->lastError(), this);
}

void TRegionPage::newClick()
{
    const int province = currentProvince();
    if (province < 0 || !databaseOpen())
        return;
    const QString name = ShowInputBox(QStringLiteral("新建城市"),
                                      QStringLiteral("请输入省份“") + TreeView2->currentItem()->text(0)
                                          + QStringLiteral("”的新城市的名称......"),
                                      QString());
    // A name of only spaces is ignored.
    if (name.trimmed().isEmpty())
        return;
    // The list shows the new city when the province is chosen again.
    if (dmeDatabase->FindOrCreateCity(name, province) < 0)
        Prompt::information(QStringLiteral("新建城市失败：") + dmeDatabase->lastError(), this);
}

void TRegionPage::deleteClick()
{
    const QList<int> rows = ListView1->selectedRows();
    if (rows.isEmpty() || !databaseOpen())
        return;
    // The question gives the count, such as 3 when three rows are selected.
    if (!Prompt::question(QStringLiteral("正在删除当前选中的") + QString::number(rows.size())
                          + QStringLiteral("条城市，如果删除这些数据，它们将永久丢失而无法恢复。\r\n\r\n确实要删除这些选中的城市数据吗？"),
                          this))
        return;
    QList<int> acceptedRows, acceptedIds;
    // Each city is checked on its own: refused ones are reported and skipped, while a failed check
    // stops everything before any delete. With three selected and one refused, two are deleted in
    // a single call.
    for (int row : rows) {
        QString refusal, error;
        const int id = ListView1->itemId(row);
        if (!KeywordTables::DeleteRefusal(*dmeDatabase, QStringLiteral("City"), id, ListView1->itemText(row, 0), &refusal,
                                          &error)) {
            Prompt::information(QStringLiteral("删除城市失败：") + error, this);
            return;
        }
        if (!refusal.isEmpty()) {
            ShowInfoMessage(refusal);
            continue;
        }
        acceptedRows << row;
        acceptedIds << id;
    }
    if (acceptedIds.isEmpty())
        return;
    QString error;
    if (!KeywordTables::DeleteCities(*dmeDatabase, acceptedIds, &error)) {
        Prompt::information(QStringLiteral("删除城市失败：") + error, this);
        return;
    }
    // Only the accepted rows leave the list, and only after the database delete succeeded.
    ListView1->removeItems(acceptedRows);
}

void TRegionPage::editClick()
{
    // Only the first selected row is renamed.
    const int row = ListView1->selectedRows().value(0, -1);
    if (row < 0 || !databaseOpen())
        return;
    const QString current = ListView1->itemText(row, 0);
    const QString name = ShowInputBox(QStringLiteral("修改城市"), QStringLiteral("请输入城市的新名称......"), current).trimmed();
    // The typed name is trimmed; an empty or unchanged name does nothing.
    if (name.isEmpty() || name == current)
        return;
    QString error;
    if (!KeywordTables::RenameCity(*dmeDatabase, ListView1->itemId(row), name, &error)) {
        Prompt::information(QStringLiteral("修改城市失败：") + error, this);
        return;
    }
    // The list shows the new name only once the rename is stored.
    ListView1->setItemText(row, 0, name);
}
