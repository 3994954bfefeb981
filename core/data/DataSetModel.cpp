/*
 * Reads a statement's whole result into memory when a data set opens, maps the declared fields
 * onto result columns, appends one extra column per look-up field filled from another data set,
 * and orders records through an index vector instead of moving rows. open() builds the columns,
 * rows and field mapping, then runs resolveLookups inside the model reset. A look-up data set's
 * modelReset signal reruns resolveLookups so the shown texts follow it. setSort rebuilds m_order,
 * and text(), data() and locate() all read through it. setConnection, setSql and setFields each
 * close the data set first, and close() drops every row and restores the declared fields.
 */
#include "DataSetModel.h"

#include "LazyConnection.h"
#include "MoneyAmount.h"

#include <QCollator>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <numeric>
#include <optional>

TFieldDef TFieldDef::data(const QString& name, const QString& label, bool visible)
{
    TFieldDef f;
    f.name = name;
    f.label = label;
    f.visible = visible;
    return f;
}

TFieldDef TFieldDef::dateTime(const QString& name, const QString& label, bool visible)
{
    TFieldDef f = data(name, label, visible);
    f.wholeDateTime = true;
    return f;
}

// A field is a look-up only through a non-empty keyField; with a null lookupDataSet resolveLookups
// builds no map, so every value of the field is empty.
TFieldDef TFieldDef::lookup(const QString& name, const QString& label, const QString& keyField,
                            TDataSetModel* lookupDataSet, const QString& lookupKeyField,
                            const QString& lookupResultField, bool visible)
{
    TFieldDef f = data(name, label, visible);
    f.keyField = keyField;
    f.lookupDataSet = lookupDataSet;
    f.lookupKeyField = lookupKeyField;
    f.lookupResultField = lookupResultField;
    return f;
}

namespace {
// Exact names, letter case ignored, win over qualified ones: with columns "Customer.Name" and
// "name", "Name" finds 1. Only the text after the first dot is compared, so "A.B.Name" is not
// found by "Name".
int indexIn(const QStringList& names, const QString& name)
{
    for (int i = 0; i < names.size(); ++i)
        if (names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    // "Name" also finds a result column told apart as "Customer.Name".
    for (int i = 0; i < names.size(); ++i) {
        const QString& n = names.at(i);
        const int dot = n.indexOf(QLatin1Char('.'));
        if (dot >= 0 && n.mid(dot + 1).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Any other variant type, unsigned and float included, is compared as text through the collator.
bool isNumeric(const QVariant& v)
{
    return v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int;
}

// Texts sort as a Chinese reader expects (by pinyin), numbers by their value, empty values first.
int compareValues(const QVariant& a, const QVariant& b, ColumnKind kind)
{
    // An invalid or null variant is empty: two empties are equal, and an empty sorts before any
    // value.
    const bool aNull = !a.isValid() || a.isNull();
    const bool bNull = !b.isValid() || b.isNull();
    if (aNull || bNull)
        return aNull == bNull ? 0 : (aNull ? -1 : 1);
    if (isNumeric(a) && isNumeric(b)) {
        const double x = a.toDouble();
        const double y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Built once on first use and shared by every data set.
    static const QCollator collator = [] {
        QCollator c(QLocale(QLocale::Chinese, QLocale::China));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    // A number against a text, or two texts, compare by the storage text of the column's kind.
    return collator.compare(DbConversions::storageToText(kind, a), DbConversions::storageToText(kind, b));
}
} // namespace

TDataSetModel::TDataSetModel(QObject* parent) : QAbstractTableModel(parent) {}

// Closing before switching leaves no rows of the old connection, and dropping the old connection's
// signals keeps its closing from closing this data set; after this, closing the new connection
// closes it.
void TDataSetModel::setConnection(TLazyConnection* connection)
{
    close();
    if (m_connection)
        disconnect(m_connection, nullptr, this, nullptr);
    m_connection = connection;
    m_query.setConnection(connection);
    if (connection)
        connect(connection, &TLazyConnection::aboutToClose, this, &TDataSetModel::close);
}

void TDataSetModel::setSql(const QString& sql)
{
    close();
    m_query.setSql(sql);
}

// close() has just restored the old declared fields; the reset publishes the new ones so column
// count and headers match them while closed.
void TDataSetModel::setFields(const QList<TFieldDef>& fields)
{
    close();
    m_defs = fields;
    beginResetModel();
    m_fields = m_defs;
    endResetModel();
    connectLookups();
}

// One signal per distinct look-up data set, itself and null ones skipped, so each reset of a
// look-up data set triggers a single re-resolve.
void TDataSetModel::connectLookups()
{
    for (const auto& c : m_lookupConnections)
        disconnect(c);
    m_lookupConnections.clear();
    QList<TDataSetModel*> seen;
    for (const TFieldDef& f : m_defs) {
        if (!f.isLookup() || !f.lookupDataSet || f.lookupDataSet == this || seen.contains(f.lookupDataSet.data()))
            continue;
        seen << f.lookupDataSet.data();
        m_lookupConnections << connect(f.lookupDataSet.data(), &QAbstractItemModel::modelReset, this,
                                       &TDataSetModel::lookupDataSetChanged);
    }
}

int TDataSetModel::fieldIndex(const QString& name) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// A declared field maps to its row column; any other name is looked up among the result columns,
// so an undeclared key column stays reachable. -1 while closed.
int TDataSetModel::columnOf(const QString& name) const
{
    if (!m_open)
        return -1;
    const int f = fieldIndex(name);
    if (f >= 0)
        return m_fieldColumn.at(f);
    return indexIn(m_columnNames, name);
}

bool TDataSetModel::open()
{
    // An open data set is not read again; requery() forces it.
    if (m_open)
        return true;
    m_lastError.clear();
    if (!m_connection) {
        m_lastError = QStringLiteral("数据集没有设置数据库连接。");
        return false;
    }
    if (!m_connection->Connect()) {
        m_lastError = m_connection->lastError();
        return false;
    }
    if (!m_query.open()) {
        m_lastError = m_query.lastError();
        return false;
    }

    QStringList columnNames;
    QVector<ColumnKind> kinds;
    for (int i = 0; i < m_query.fieldCount(); ++i) {
        columnNames << m_query.fieldName(i);
        kinds << m_query.fieldKind(i);
    }
    QVector<QVector<QVariant>> rows;
    rows.reserve(m_query.rowCount());
    // Room for the look-up values from the start: growing 100,000 rows afterwards costs as much
    // as reading them.
    const qsizetype lookups = std::count_if(m_defs.cbegin(), m_defs.cend(), [](const TFieldDef& f) { return f.isLookup(); });
    // Each row is sized for the result columns plus one slot per look-up field, so the hook sees
    // the wider row while `columns` names only the result columns.
    for (m_query.first(); !m_query.eof(); m_query.next()) {
        QVector<QVariant> row(columnNames.size() + lookups);
        for (int i = 0; i < columnNames.size(); ++i)
            row[i] = m_query.value(i);
        // A false answer drops the row before the look-ups run.
        if (!m_rowHook || m_rowHook(columnNames, row))
            rows.append(std::move(row));
    }
    m_query.close();

    QList<TFieldDef> fields;
    QVector<int> fieldColumn;
    // Without declared fields every result column becomes a field in its order, and there are no
    // look-up columns.
    if (m_defs.isEmpty()) {
        for (int i = 0; i < columnNames.size(); ++i) {
            fields << TFieldDef::data(columnNames.at(i));
            fieldColumn << i;
        }
    } else {
        fields = m_defs;
        for (const TFieldDef& f : m_defs) {
            if (f.isLookup()) {
                // A missing key or field column fails here, before the reset, so the model keeps
                // its closed state; the rows read are discarded.
                if (indexIn(columnNames, f.keyField) < 0) {
                    m_lastError = QStringLiteral("字段“%1”不存在。").arg(f.keyField);
                    return false;
                }
                fieldColumn << -1; // placed below
                continue;
            }
            const int c = indexIn(columnNames, f.name);
            if (c < 0) {
                m_lastError = QStringLiteral("字段“%1”不存在。").arg(f.name);
                return false;
            }
            fieldColumn << c;
        }
        // Look-up values go into extra columns after the result's.
        int extra = int(columnNames.size());
        for (int i = 0; i < fields.size(); ++i) {
            if (!fields.at(i).isLookup())
                continue;
            fieldColumn[i] = extra++;
            columnNames << fields.at(i).name;
            kinds << ColumnKind::Text;
        }
        // Keeps every row exactly as wide as the column list, even when the hook changed a row's
        // length.
        for (auto& row : rows)
            row.resize(columnNames.size());
    }

    beginResetModel();
    m_fields = fields;
    m_fieldColumn = fieldColumn;
    m_columnNames = columnNames;
    m_columnKinds = kinds;
    m_rows = std::move(rows); // shared, every row would be copied when its look-ups are written
    m_order.resize(m_rows.size());
    // Records start in read order; any earlier sort is forgotten.
    std::iota(m_order.begin(), m_order.end(), 0);
    m_sort.clear();
    m_open = true;
    QString error;
    const bool lookupsOk = resolveLookups(&error);
    endResetModel();
    // close() leaves m_lastError alone, so the look-up error is set after it.
    if (!lookupsOk) {
        close();
        m_lastError = error;
        return false;
    }
    return true;
}

// For each look-up field, maps the look-up data set's key texts to result texts, opening that data
// set if closed, then writes each row's slot in read order.
bool TDataSetModel::resolveLookups(QString* error)
{
    for (int i = 0; i < m_fields.size(); ++i) {
        const TFieldDef& f = m_fields.at(i);
        if (!f.isLookup())
            continue;
        QHash<QString, QString> map;
        if (f.lookupDataSet) {
            TDataSetModel* lookup = f.lookupDataSet.data();
            if (!lookup->isOpen() && !lookup->open()) {
                *error = lookup->lastError();
                return false;
            }
            // The look-up data set's text() reads through its own sort, so "first" is its current
            // first record: rows (1,"A") then (1,"B") map 1 to "A".
            for (int r = lookup->recordCount() - 1; r >= 0; --r) // the first row of a key wins
                map.insert(lookup->text(r, f.lookupKeyField), lookup->text(r, f.lookupResultField));
        }
        const int keyColumn = indexIn(m_columnNames, f.keyField);
        const int column = m_fieldColumn.at(i);
        for (auto& row : m_rows) {
            // Keys match as storage text of the key column's kind; an empty key or no match stores
            // a null, shown as an empty text.
            const QString key = DbConversions::storageToText(m_columnKinds.at(keyColumn), row.at(keyColumn));
            const auto it = map.constFind(key);
            row[column] = it == map.constEnd() || key.isEmpty() ? QVariant() : QVariant(it.value());
        }
    }
    return true;
}

// Nothing is done while closed or without rows; on failure the earlier look-up values stay and the
// reason goes to lastError().
void TDataSetModel::lookupDataSetChanged()
{
    if (!m_open || m_rows.isEmpty())
        return;
    QString error;
    if (!resolveLookups(&error)) {
        m_lastError = error;
        return;
    }
    // Only values change, so a dataChanged over every cell is enough; the order is left as it was.
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void TDataSetModel::close()
{
    // An already closed, empty data set skips a needless reset.
    if (!m_open && m_rows.isEmpty())
        return;
    beginResetModel();
    m_open = false;
    m_rows.clear();
    m_order.clear();
    m_fields = m_defs;
    m_fieldColumn.clear();
    m_columnNames.clear();
    m_columnKinds.clear();
    m_sort.clear();
    m_query.close();
    endResetModel();
}

bool TDataSetModel::requery()
{
    close();
    return open();
}

// `record` is a position in the current sort, not a read order.
QString TDataSetModel::text(int record, int field) const
{
    if (!m_open || record < 0 || record >= m_rows.size() || field < 0 || field >= m_fields.size())
        return {};
    return cellText(record, m_fieldColumn.at(field), m_fields.at(field).wholeDateTime);
}

QString TDataSetModel::text(int record, const QString& fieldName) const
{
    const int f = m_open ? fieldIndex(fieldName) : -1;
    if (f >= 0)
        return text(record, f);
    const int c = columnOf(fieldName);
    if (c < 0 || record < 0 || record >= m_rows.size())
        return {};
    return cellText(record, c, false);
}

// The whole date-time applies only to a DateTime column whose text parses; otherwise the storage
// text is returned as is.
QString TDataSetModel::cellText(int record, int column, bool wholeDateTime) const
{
    const ColumnKind kind = m_columnKinds.at(column);
    const QString text = DbConversions::storageToText(kind, m_rows.at(m_order.at(record)).at(column));
    QDateTime moment;
    if (wholeDateTime && kind == ColumnKind::DateTime && DbConversions::parseDateTime(text, &moment))
        return DbConversions::canonicalDateTime(moment);
    return text;
}

// Compares exact text, letter case included, and answers a position in the current sort; -1 when
// the name is unknown or the data set is closed.
int TDataSetModel::locate(const QString& fieldName, const QString& value) const
{
    if (columnOf(fieldName) < 0)
        return -1;
    for (int r = 0; r < m_rows.size(); ++r)
        if (text(r, fieldName) == value)
            return r;
    return -1;
}

// Every part is checked before the order is touched: "Name desc, ID" gives two keys, "Name foo
// bar" fails with three words, and the direction ignores letter case.
bool TDataSetModel::setSort(const QString& sort)
{
    if (!m_open) {
        m_lastError = QStringLiteral("数据集没有打开。");
        return false;
    }
    struct Key {
        int column;
        bool descending;
    };
    QList<Key> keys;
    const QStringList parts = sort.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        const QStringList words = part.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        const int c = columnOf(words.first());
        if (c < 0 || words.size() > 2) {
            m_lastError = QStringLiteral("排序字段“%1”不存在。").arg(part.trimmed());
            return false;
        }
        bool descending = false;
        if (words.size() == 2) {
            const QString dir = words.at(1).toUpper();
            if (dir != QLatin1String("ASC") && dir != QLatin1String("DESC")) {
                m_lastError = QStringLiteral("排序方向“%1”无效。").arg(words.at(1));
                return false;
            }
            descending = dir == QLatin1String("DESC");
        }
        keys << Key{c, descending};
    }
    // Amounts kept as decimal text sort by their value, each read once.
    QHash<int, QVector<std::optional<MoneyAmount::Units>>> amounts;
    for (const Key& k : std::as_const(keys)) {
        if (m_columnKinds.at(k.column) != ColumnKind::Decimal || amounts.contains(k.column))
            continue;
        QVector<std::optional<MoneyAmount::Units>>& values = amounts[k.column];
        values.reserve(m_rows.size());
        for (const QVector<QVariant>& row : std::as_const(m_rows)) {
            MoneyAmount::Units units = 0;
            const QVariant& stored = row.at(k.column);
            const bool amount = !stored.isNull() && stored.isValid()
                                && MoneyAmount::read(DbConversions::storageToText(ColumnKind::Decimal, stored), &units,
                                                     MoneyAmount::LargestTotalUnits)
                                       == MoneyAmount::Reading::Amount;
            values.append(amount ? std::optional<MoneyAmount::Units>(units) : std::nullopt);
        }
    }
    emit layoutAboutToBeChanged();
    // Records start from their order of reading, so equal keys keep it and an empty sort restores it.
    std::iota(m_order.begin(), m_order.end(), 0);
    std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) {
        for (const Key& k : keys) {
            int c = 0;
            const auto read = amounts.constFind(k.column);
            // Only when both sides are amounts are units compared; otherwise the stored variants
            // go through compareValues.
            if (read != amounts.constEnd() && read->at(a) && read->at(b))
                c = *read->at(a) < *read->at(b) ? -1 : (*read->at(a) > *read->at(b) ? 1 : 0);
            else
                c = compareValues(m_rows.at(a).at(k.column), m_rows.at(b).at(k.column), m_columnKinds.at(k.column));
            if (c != 0)
                return k.descending ? c > 0 : c < 0;
        }
        return false;
    });
    // The sort text is kept only once it has applied.
    m_sort = sort;
    emit layoutChanged();
    return true;
}

int TDataSetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TDataSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

// Display and edit roles give the same text; every other role is empty.
QVariant TDataSetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return text(index.row(), index.column());
}

// Headers come from the current fields' labels, horizontal only.
QVariant TDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= m_fields.size())
        return {};
    return m_fields.at(section).displayLabel();
}
