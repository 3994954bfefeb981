/*
 * Shows a TDataSetModel in a read-only table view. TDBGridModel maps the grid's columns to field
 * names and pads the records with blank lines up to TDBGrid::MinimumRows. It follows the data
 * set's resets, layout changes and destruction, and after each reset calls back into the grid so
 * the grid can refresh titles and select the first record. TDBGrid sends title clicks to
 * DBGridSortByColumn, which keeps the sort in the data set's sort string and marks the sorted
 * column's title with an arrow. Double clicks on real records come out as recordDoubleClicked.
 */
#include "DBGrid.h"

#include "DataSetModel.h"

#include <QAbstractTableModel>
#include <QHeaderView>

#include <functional>

// Maps the grid's columns onto the data set's fields and adds the empty lines.
class TDBGridModel : public QAbstractTableModel {
public:
    explicit TDBGridModel(QObject* parent) : QAbstractTableModel(parent) {}

    void setDataSet(TDataSetModel* dataSet)
    {
        // The disconnect, the swap and the reconnect all happen inside one reset, so views never
        // see a half-switched model.
        beginResetModel();
        if (m_dataSet)
            disconnect(m_dataSet, nullptr, this, nullptr);
        m_dataSet = dataSet;
        if (dataSet) {
            connect(dataSet, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
            // Columns are recomputed before endResetModel, so views read the new layout. The grid
            // callback runs afterward, when the rows it selects already exist.
            connect(dataSet, &QAbstractItemModel::modelReset, this, [this] {
                refreshColumns();
                endResetModel();
                onDataSetReset();
            });
            connect(dataSet, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] { emit layoutAboutToBeChanged(); });
            connect(dataSet, &QAbstractItemModel::layoutChanged, this, [this] { emit layoutChanged(); });
            // Any change is reported as a change to every cell, since the changed field may be
            // shown in any column; an empty grid reports nothing.
            connect(dataSet, &QAbstractItemModel::dataChanged, this, [this] {
                if (rowCount() > 0 && columnCount() > 0)
                    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
            });
            // A data set destroyed while attached leaves an empty model; the column list falls
            // back to the explicit columns.
            connect(dataSet, &QObject::destroyed, this, [this] {
                beginResetModel();
                m_dataSet = nullptr;
                refreshColumns();
                endResetModel();
            });
        }
        refreshColumns();
        endResetModel();
    }
    TDataSetModel* dataSet() const { return m_dataSet; }

    void setColumns(const QStringList& fields)
    {
        beginResetModel();
        m_explicitColumns = fields;
        // Clearing the current list makes refreshColumns rebuild the titles even when the new list
        // equals the old one.
        m_columns.clear();
        refreshColumns();
        endResetModel();
    }

    QString field(int column) const { return m_columns.value(column); }
    QString title(int column) const { return m_titles.value(column); }
    void setTitle(int column, const QString& title)
    {
        // Out-of-range columns are ignored.
        if (column < 0 || column >= m_titles.size())
            return;
        m_titles[column] = title;
        emit headerDataChanged(Qt::Horizontal, column, column);
    }
    QString displayLabel(int column) const
    {
        const QString name = field(column);
        if (m_dataSet) {
            // A column whose field is missing from the data set is labelled by its name.
            const int f = m_dataSet->fieldIndex(name);
            if (f >= 0)
                return m_dataSet->field(f).displayLabel();
        }
        return name;
    }
    int records() const { return m_dataSet ? m_dataSet->recordCount() : 0; }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        // With 3 records the grid shows 24 lines (21 empty); with 30 records it shows 30.
        return parent.isValid() ? 0 : std::max(records(), int(TDBGrid::MinimumRows));
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_columns.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Only display text of real records is served, so the padding lines stay blank.
        if (!index.isValid() || role != Qt::DisplayRole || index.row() >= records())
            return {};
        return m_dataSet->text(index.row(), field(index.column()));
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (!index.isValid() || index.row() >= records())
            return Qt::NoItemFlags; // an empty line cannot be chosen
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        // Only horizontal titles are served; the vertical header is hidden.
        return title(section);
    }

    // The default does nothing, so the reset handler can call it unconditionally.
    std::function<void()> onDataSetReset = [] {};

private:
    // Explicit columns keep their titles; automatic ones follow the data set's visible fields.
    void refreshColumns()
    {
        QStringList columns = m_explicitColumns;
        if (columns.isEmpty() && m_dataSet)
            for (int i = 0; i < m_dataSet->fieldCount(); ++i)
                if (m_dataSet->field(i).visible)
                    columns << m_dataSet->field(i).name;
        // Titles are rebuilt only when the column list changes, so titles set by
        // DBGridSortByColumn survive a reset that keeps the same columns.
        if (columns != m_columns) {
            m_columns = columns;
            m_titles.clear();
            for (int c = 0; c < m_columns.size(); ++c)
                m_titles << displayLabel(c);
        }
    }

    // QPointer becomes null when the data set is destroyed, so the model never reads a deleted
    // object.
    QPointer<TDataSetModel> m_dataSet;
    QStringList m_explicitColumns;
    QStringList m_columns;
    QStringList m_titles;
};

TDBGrid::TDBGrid(QWidget* parent) : QTableView(parent), m_model(new TDBGridModel(this))
{
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The view never sorts the model itself; title clicks reach DBGridSortByColumn instead.
    setSortingEnabled(false); // a title click sorts the data set itself
    verticalHeader()->hide();
    // Line height is the font height plus 6 pixels.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setDefaultSectionSize(110);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) { DBGridSortByColumn(this, section); });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        // Double clicks on padding lines are ignored.
        if (index.isValid() && index.row() < m_model->records())
            emit recordDoubleClicked(index.row());
    });
    // Sorting moves to the first record, as opening does.
    connect(m_model, &QAbstractItemModel::layoutChanged, this, [this] {
        if (m_model->records() > 0)
            setCurrentRecord(0);
    });
    // After each reset, titles are cleared unless a sort is active, and the first record is
    // selected.
    m_model->onDataSetReset = [this] {
        DBGridResetTitles(this);
        if (m_model->records() > 0)
            setCurrentRecord(0);
    };
}

TDBGrid::~TDBGrid() = default;

void TDBGrid::setDataSet(TDataSetModel* dataSet)
{
    m_model->setDataSet(dataSet);
    // Attaching a data set that has records selects the first one.
    if (m_model->records() > 0)
        setCurrentRecord(0);
}

TDataSetModel* TDBGrid::dataSet() const
{
    return m_model->dataSet();
}

void TDBGrid::setColumns(const QStringList& fieldNames)
{
    m_model->setColumns(fieldNames);
}

int TDBGrid::gridColumnCount() const
{
    return m_model->columnCount();
}

QString TDBGrid::columnField(int column) const
{
    return m_model->field(column);
}

QString TDBGrid::columnTitle(int column) const
{
    return m_model->title(column);
}

void TDBGrid::setColumnTitle(int column, const QString& title)
{
    m_model->setTitle(column, title);
}

QString TDBGrid::columnDisplayLabel(int column) const
{
    return m_model->displayLabel(column);
}

int TDBGrid::lineCount() const
{
    return m_model->rowCount();
}

int TDBGrid::currentRecord() const
{
    const QModelIndex index = currentIndex();
    // A current index on a padding line counts as no record.
    return index.isValid() && index.row() < m_model->records() ? index.row() : -1;
}

void TDBGrid::setCurrentRecord(int record)
{
    // An index needs at least one column, so a grid without columns, or an out-of-range record,
    // clears the current line and the selection.
    if (record < 0 || record >= m_model->records() || m_model->columnCount() == 0) {
        clearSelection();
        setCurrentIndex(QModelIndex());
        return;
    }
    // Setting the current index first and then selecting the row keeps the focus and the highlight
    // on the same line.
    setCurrentIndex(m_model->index(record, 0));
    selectRow(record);
}

void DBGridSortByColumn(TDBGrid* grid, int column)
{
    TDataSetModel* dataSet = grid->dataSet();
    // A missing or closed data set, or an out-of-range column, leaves everything unchanged.
    if (!dataSet || !dataSet->isOpen() || column < 0 || column >= grid->gridColumnCount())
        return;
    QString sortField = grid->columnField(column);
    const int f = dataSet->fieldIndex(sortField);
    // A lookup column sorts by its key field, so the order follows the keys rather than the text
    // shown.
    if (f >= 0 && dataSet->field(f).isLookup())
        sortField = dataSet->field(f).keyField;
    // Every title is reset first, which removes the arrow from the previously sorted column.
    for (int c = 0; c < grid->gridColumnCount(); ++c)
        grid->setColumnTitle(c, grid->columnDisplayLabel(c));
    const QString label = grid->columnDisplayLabel(column);
    // The direction flips on the data set's current sort, whatever column it used: after "Name
    // DESC", a click on Code sorts "Code ASC" and shows ▲. The title changes only when setSort
    // succeeds.
    if (dataSet->sort().contains(QLatin1String(" DESC"), Qt::CaseInsensitive)) {
        if (dataSet->setSort(sortField + QStringLiteral(" ASC")))
            grid->setColumnTitle(column, label + QStringLiteral(" ▲"));
    } else {
        if (dataSet->setSort(sortField + QStringLiteral(" DESC")))
            grid->setColumnTitle(column, label + QStringLiteral(" ▼"));
    }
}

void DBGridResetTitles(TDBGrid* grid)
{
    const TDataSetModel* dataSet = grid->dataSet();
    const QString sort = dataSet ? dataSet->sort() : QString();
    // A sort that names ASC or DESC keeps the arrow titles; otherwise every column shows its plain
    // label.
    if (sort.contains(QLatin1String(" DESC"), Qt::CaseInsensitive) || sort.contains(QLatin1String(" ASC"), Qt::CaseInsensitive))
        return;
    for (int c = 0; c < grid->gridColumnCount(); ++c)
        grid->setColumnTitle(c, grid->columnDisplayLabel(c));
}
