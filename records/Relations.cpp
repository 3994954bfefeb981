/*
 * Reads, writes and deletes directed relation pairs between two customers or two contact persons.
 * The kind chooses the relation table, the keyword table and the record table. Listing runs
 * appendRelations twice, outgoing then incoming, and each pass loads the other records' keys first
 * and then one detail row per key into the list view. ReplaceRelations rewrites pairs inside one
 * transaction on the shared connection, while DeleteRelations and ReadRelation match a pair in
 * either direction with a single statement.
 */
#include "Relations.h"

#include "DbConnection.h"
#include "DbConversions.h"
#include "DbQuery.h"
#include "ListViewCommon.h"
#include "RecordValues.h"
#include "dmeDatabase.h"

#include <QStringList>

#include <climits>

namespace {
QString keywordTable(int kind)
{
    // Any kind other than CustomerRelations maps to the contact-person keyword table; recordTable
    // below follows the same rule.
    return kind == CustomerRelations ? QStringLiteral("CustomerRelationDef") : QStringLiteral("CorrManRelationDef");
}

QString recordTable(int kind)
{
    return kind == CustomerRelations ? QStringLiteral("Customer") : QStringLiteral("CorrMan");
}

// Reads a named column as an int: "12" gives 12, while text that does not parse or lies outside
// the int range, such as "3000000000", gives -1. *ok is only ever set to false, so several calls
// can share one flag that ends false if any of them failed.
int storedWholeNumber(const QStringList& values, const QString& name, bool* ok)
{
    qint64 n = 0;
    const bool good = DbConversions::parseWholeNumber(RecordValues::value(values, name).trimmed(), &n)
                      && n >= INT_MIN && n <= INT_MAX;
    if (!good)
        *ok = false;
    return good ? int(n) : -1;
}

// One direction of the record's relations: the other records are ID2 when outgoing, ID1 when not.
bool appendRelations(TListView* listView, int kind, int ownId, bool outgoing)
{
    const QString relation = RelationTable(kind);
    const QString record = recordTable(kind);
    const QString other = outgoing ? QStringLiteral("ID2") : QStringLiteral("ID1");
    const QString own = outgoing ? QStringLiteral("ID1") : QStringLiteral("ID2");
    const QString ownKey = QString::number(ownId);
    QStringList ids;
    // For ownId 5 outgoing on customers this runs SELECT ID2 AS ID FROM CustomerRelation WHERE
    // ID1=5; returning false here adds no items for this direction.
    if (!dmeDatabase->LoadFirstColumn(ids, QStringLiteral("SELECT %1 AS ID FROM %2 WHERE %3=%4").arg(other, relation, own, ownKey)))
        return false;
    // Each key is bound to :ID while the own key is written into the text, so each detail row is
    // the one pair (own, other), joined to the other record for its name and to the keyword table
    // for the relation's name.
    const QString detail = QStringLiteral("SELECT %1.Name, %2.Name, %3.Remark FROM %1, %2, %3 WHERE (%3.%4=:ID) AND (%3.%5=%6) "
                                          "AND (%1.ID=%3.%4) AND (%2.ID=%3.Relation)")
                               .arg(record, keywordTable(kind), relation, other, own, ownKey);
    return LoadListViewByIds(listView, ids, detail, {dtString, dtString, dtString}, false);
}

bool loadRelations(TListView* listView, int kind, int ownId)
{
    if (!dmeDatabase || !listView)
        return false;
    listView->beginUpdate();
    // The && skips the incoming pass when the outgoing one failed; endUpdate still runs either
    // way.
    const bool ok = appendRelations(listView, kind, ownId, true) && appendRelations(listView, kind, ownId, false);
    listView->endUpdate();
    return ok;
}
} // namespace

QString RelationTable(int kind)
{
    return kind == CustomerRelations ? QStringLiteral("CustomerRelation") : QStringLiteral("CorrManRelation");
}

bool ReplaceRelations(int kind, int object1, const QList<int>& objects2, int relation, const QString& remark, QString* error)
{
    auto failed = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!dmeDatabase || !dmeDatabase->ADOConnection1.isOpen())
        return failed(QStringLiteral("数据库没有打开。"));
    DbConnection* connection = &dmeDatabase->ADOConnection1;
    DbTransaction transaction(connection);
    if (!transaction.isActive())
        return failed(connection->lastError());
    const QString table = RelationTable(kind);
    DbQuery remove(connection);
    DbQuery insert(connection);
    // Each pair is deleted right before its insert, so a key listed twice just rewrites the same
    // row, and any failure returns before commit is reached.
    for (const int object2 : objects2) {
        remove.setSql(QStringLiteral("DELETE FROM %1 WHERE (ID1=:ID1) AND (ID2=:ID2)").arg(table));
        remove.bindInteger(QStringLiteral("ID1"), object1);
        remove.bindInteger(QStringLiteral("ID2"), object2);
        if (!remove.exec())
            return failed(remove.lastError());
        insert.setSql(QStringLiteral("INSERT INTO %1(ID1, ID2, Relation, Remark) VALUES(:ID1, :ID2, :Relation, :Remark)").arg(table));
        insert.bindInteger(QStringLiteral("ID1"), object1);
        insert.bindInteger(QStringLiteral("ID2"), object2);
        insert.bindInteger(QStringLiteral("Relation"), relation);
        insert.bindPlainText(QStringLiteral("Remark"), remark + QLatin1Char(' '));
        if (!insert.exec())
            return failed(insert.lastError());
    }
    if (!transaction.commit())
        return failed(connection->lastError());
    return true;
}

bool LoadCustomerRelations(TListView* listView, int customerId)
{
    return loadRelations(listView, CustomerRelations, customerId);
}

bool LoadCorrManRelations(TListView* listView, int contactId)
{
    return loadRelations(listView, CorrManRelations, contactId);
}

bool DeleteRelations(int kind, int ownId, const QList<int>& otherIds)
{
    // An empty list returns false without running a statement. For own 5 and others 9 and 12 the
    // statement is DELETE FROM CustomerRelation WHERE ((ID2=5) AND (ID1 IN(9, 12))) OR ((ID1=5)
    // AND (ID2 IN(9, 12))).
    if (!dmeDatabase || otherIds.isEmpty())
        return false;
    const QString own = QString::number(ownId);
    // IN lists: a chain of ORs past a thousand pairs is too deep for the database.
    QStringList others;
    for (const int id : otherIds)
        others << QString::number(id);
    const QString list = others.join(QStringLiteral(", "));
    return dmeDatabase->ExecuteSql(QStringLiteral("DELETE FROM %1 WHERE ((ID2=%2) AND (ID1 IN(%3))) OR ((ID1=%2) AND (ID2 IN(%3)))")
                                       .arg(RelationTable(kind), own, list));
}

bool ReadRelation(int kind, int ownId, int otherId, RelationRow* row)
{
    if (!dmeDatabase || !row)
        return false;
    const QString other = QString::number(otherId);
    QStringList values;
    // ownId is passed for :ID while otherId is written into the text, so the statement matches the
    // pair stored either way round; when no row matches, the list stays empty and the read returns
    // false.
    if (!dmeDatabase->LoadRecordValues(values,
                                       QStringLiteral("SELECT ID1, ID2, Relation, Remark FROM %1 WHERE ((ID1=:ID) AND (ID2=%2)) "
                                                      "OR ((ID1=%2) AND (ID2=:ID))")
                                           .arg(RelationTable(kind), other),
                                       ownId)
        || values.isEmpty())
        return false;
    bool ok = true;
    RelationRow read;
    read.id1 = storedWholeNumber(values, QStringLiteral("ID1"), &ok);
    read.id2 = storedWholeNumber(values, QStringLiteral("ID2"), &ok);
    // A row without a relation keyword still opens; the dialog then offers the first keyword.
    bool relationOk = true;
    // A separate flag keeps a bad Relation value, stored as -1, from failing the read, unlike a
    // bad ID1 or ID2.
    read.relation = storedWholeNumber(values, QStringLiteral("Relation"), &relationOk);
    read.remark = RecordValues::value(values, QStringLiteral("Remark")).trimmed();
    // On failure *row is left untouched; only a fully read row is copied out.
    if (!ok)
        return false;
    *row = read;
    return true;
}
