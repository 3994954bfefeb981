/*
 * Database helpers for the action windows. They read a keyword table into a combo, read one row
 * into "field=value" lines, and look up a display name by key. They also fill the customer,
 * contact person, project and contract combos from one customer, fill a tree list from a filtered
 * statement and sort it, and show a please-wait box. Every query runs on the connection of the
 * dmeDatabase module. Combo entries carry their record key as item data; indexOfObjectId and
 * objectIdAt read it back, and the related-combo filling uses it so that a key already listed is
 * not added again.
 */
#include "ActionInterim.h"

#include "DbConversions.h"
#include "DbQuery.h"
#include "RecordValues.h"
#include "dmeDatabase.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace ActionInterim {

namespace {
DbConnection* connection()
{
    // Null when the data module does not exist; the DbQuery is then built on no connection.
    return dmeDatabase ? &dmeDatabase->ADOConnection1 : nullptr;
}

QString nameOf(const QString& table, const QString& column, int key)
{
    QStringList values;
    // The column and table are placed into the text; only the key is bound. A missing row leaves
    // values empty, so no line for the column is found.
    if (!loadRecordValues(&values, QStringLiteral("SELECT %1 FROM %2 WHERE ID=:ID").arg(column, table), key))
        return {};
    return RecordValues::value(values, column);
}

QList<int> keysOf(const QString& table, int customer)
{
    QList<int> keys;
    DbQuery q(connection());
    // Every key in the table whose Customer is that customer. A statement that cannot open gives
    // an empty list, so the combo it feeds gets nothing new.
    q.setSql(QStringLiteral("SELECT ID FROM %1 WHERE Customer=%2").arg(table).arg(customer));
    if (!q.open())
        return keys;
    for (; !q.eof(); q.next())
        keys << int(q.integer(0));
    return keys;
}

void fillOne(QComboBox* combo, const QList<int>& keys, QString (*name)(int), int selectKey)
{
    if (!combo)
        return;
    // Each key not yet in the combo is inserted at the top, so new keys end up above the entries
    // already there and in reverse query order. For example, keys 4 then 9 end as 9, 4, followed
    // by the old entries.
    for (int key : keys)
        if (indexOfObjectId(combo, key) < 0)
            combo->insertItem(0, name(key), key);
    // A negative selectKey, or one not in the combo, selects the first entry.
    const int at = selectKey >= 0 ? indexOfObjectId(combo, selectKey) : -1;
    combo->setCurrentIndex(at >= 0 ? at : 0);
}
} // namespace

bool loadKeywordCombo(QComboBox* combo, const QString& table)
{
    // Entries are appended to whatever the combo already holds; the combo is not cleared first.
    DbQuery q(connection());
    q.setSql(QStringLiteral("SELECT ID, Name FROM %1").arg(table));
    if (!q.open())
        return false;
    for (; !q.eof(); q.next())
        combo->addItem(q.text(1).trimmed(), int(q.integer(0)));
    return true;
}

int indexOfObjectId(const QComboBox* combo, int key)
{
    for (int i = 0; i < combo->count(); ++i)
        if (objectIdAt(combo, i) == key)
            return i;
    return -1;
}

int objectIdAt(const QComboBox* combo, int index)
{
    const QVariant v = combo->itemData(index);
    // An entry added without data, such as a plain text item, reads as NoneId.
    return v.isValid() ? v.toInt() : NoneId;
}

bool loadRecordValues(QStringList* values, const QString& sql, int id)
{
    // Cleared first, so a failed statement or a missing row leaves no lines from an earlier call.
    values->clear();
    DbQuery q(connection());
    q.setSql(sql);
    q.bindInteger(QStringLiteral("ID"), id);
    if (!q.open())
        return false;
    // No row is not an error: true with an empty list, which callers can tell from a failure.
    if (q.eof())
        return true;
    for (int i = 0; i < q.fieldCount(); ++i) {
        const QString v = q.text(i).trimmed();
        // An empty value is stored as one blank, so the field still has a line.
        RecordValues::setValue(*values, q.fieldName(i), v.isEmpty() ? QStringLiteral(" ") : v);
    }
    return true;
}

QString customerName(int key) { return nameOf(QStringLiteral("Customer"), QStringLiteral("Name"), key); }
QString corrManName(int key) { return nameOf(QStringLiteral("CorrMan"), QStringLiteral("Name"), key); }
QString projectSubject(int key) { return nameOf(QStringLiteral("Project"), QStringLiteral("Subject"), key); }
QString contractSubject(int key) { return nameOf(QStringLiteral("Contract"), QStringLiteral("Subject"), key); }
QString actionTemplateName(int key) { return nameOf(QStringLiteral("ActionTemplate"), QStringLiteral("Name"), key); }

void fillRelatedCombos(int customer, QComboBox* customers, QComboBox* corrMen, QComboBox* projects, QComboBox* contracts,
                       int selectKey)
{
    // A negative customer leaves all four combos untouched.
    if (customer < 0)
        return;
    if (customers) {
        // Any existing entry for the customer is removed, then it is put back first and made
        // current. The customer combo therefore never lists it twice.
        const int at = indexOfObjectId(customers, customer);
        if (at >= 0)
            customers->removeItem(at);
        customers->insertItem(0, customerName(customer), customer);
        customers->setCurrentIndex(0);
    }
    fillOne(corrMen, keysOf(QStringLiteral("CorrMan"), customer), corrManName, selectKey);
    fillOne(projects, keysOf(QStringLiteral("Project"), customer), projectSubject, selectKey);
    fillOne(contracts, keysOf(QStringLiteral("Contract"), customer), contractSubject, selectKey);
}

void fillRelatedCombosFrom(const QString& table, int key, QComboBox* customers, QComboBox* corrMen, QComboBox* projects,
                           QComboBox* contracts)
{
    QStringList values;
    // A failed read is not checked: the list stays empty, Customer reads empty and nothing is
    // filled.
    loadRecordValues(&values, QStringLiteral("SELECT Customer FROM %1 WHERE ID=:ID").arg(table), key);
    const QString customer = RecordValues::value(values, QStringLiteral("Customer")).trimmed();
    qint64 c = 0;
    if (!customer.isEmpty() && DbConversions::parseWholeNumber(customer, &c))
        fillRelatedCombos(int(c), customers, corrMen, projects, contracts, key);
}

bool fillListView(QTreeWidget* list, const QString& baseSql, const QString& likeColumn, const QString& pattern,
                  const QList<DisplayKind>& kinds)
{
    const QString condition = QStringLiteral("(%1 LIKE :Pattern)").arg(likeColumn);
    // A base statement that already holds " where " (compared in lower case) gets the condition
    // joined with AND; otherwise a WHERE is added. For example, "SELECT ID, Name FROM T" becomes
    // "SELECT ID, Name FROM T WHERE (Name LIKE :Pattern)".
    const QString sql = baseSql.toLower().contains(QLatin1String(" where ")) ? baseSql + QStringLiteral(" AND (") + condition + QLatin1Char(')')
                                                                             : baseSql + QStringLiteral(" WHERE ") + condition;
    DbQuery q(connection());
    q.setSql(sql);
    q.bindPlainText(QStringLiteral("Pattern"), pattern);
    if (!q.open())
        return false;
    // The ID field is skipped when columns are filled, so column counts shown columns only. kinds
    // is indexed by shown column, not by field.
    const int idField = q.fieldIndex(QStringLiteral("ID"));
    QList<QTreeWidgetItem*> items;
    for (; !q.eof(); q.next()) {
        auto* item = new QTreeWidgetItem;
        int column = 0;
        for (int i = 0; i < q.fieldCount(); ++i) {
            if (i == idField)
                continue;
            QString v = q.text(i).trimmed();
            // kinds.value gives DisplayKind::String past the end of the list, so missing kinds
            // show text unchanged.
            if (kinds.value(column) == DisplayKind::Date && !v.isEmpty()) {
                QDateTime moment;
                // A date that cannot be parsed shows as an empty cell, not as the raw text.
                v = DbConversions::parseDateTime(v, &moment) ? moment.toString(QStringLiteral("yyyy-MM-dd")) : QString();
            }
            item->setText(column++, v);
        }
        // The key sits on the first column under Qt::UserRole.
        item->setData(0, Qt::UserRole, int(q.integer(idField)));
        items << item;
    }
    // The items are handed to the list in one call after the loop.
    list->addTopLevelItems(items);
    return true;
}

void sortByColumnClick(QTreeWidget* list, int column)
{
    // One direction is kept for every list and column, flipped before each sort. Starting from
    // ascending, the first click sorts descending.
    static Qt::SortOrder order = Qt::AscendingOrder;
    order = order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    list->sortItems(column, order);
}

// Not modal and kept on top, so the caller's long task goes on while it shows.
PleaseWait::PleaseWait(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint), m_text(new QLabel(this))
{
    setObjectName(QStringLiteral("frmPrompt"));
    setModal(false);
    m_text->setObjectName(QStringLiteral("lblCaption"));
    m_text->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
}

void PleaseWait::showText(const QString& caption, const QString& text)
{
    setWindowTitle(caption);
    m_text->setText(text);
    show();
    // Painted at once, so the text shows even if the event loop does not run again before the task
    // ends.
    repaint();
}

} // namespace ActionInterim
