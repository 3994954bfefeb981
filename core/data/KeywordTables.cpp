/*
 * Reads, writes and guards the options dialog's keyword tables. A fixed list ties each table to
 * the column that uses its IDs, and every routine that takes a table name checks it against that
 * list before the name goes into SQL. DeleteRefusal decides whether a row may go, and DeleteRow
 * then deletes it. StoreRow and DeleteCities each work in one transaction, so a failure before
 * their commit leaves nothing committed. Errors come back through failWith, which takes the
 * connection's own error text when no message is given.
 */
#include "KeywordTables.h"

#include "dmeDatabase.h"

namespace KeywordTables {

namespace {

struct Usage {
    const char* table;
    const char* usedBy; // "Table.Column"
};

// This list also decides which tables are kept: a name missing here is refused by every routine
// that builds SQL from a table name. City is listed here but has no entry in Tree().
const Usage Usages[] = {
    {"ActionImportance", "Action_1.Importance"},
    {"ActionMethod", "Action_1.Method"},
    {"CustomerRelationDef", "CustomerRelation.Relation"},
    {"CustomerType", "Customer.Type"},
    {"Area", "Customer.Area"},
    {"Trade", "Customer.Trade"},
    {"Province", "Customer.Province"},
    {"CorrManRelationDef", "CorrManRelation.Relation"},
    {"Title", "CorrMan.Title"},
    {"Department", "CorrMan.Department"},
    {"Rank", "CorrMan.Rank"},
    {"ProjectType", "Project.Type"},
    {"ProjectProcess", "Project.Process"},
    {"Probability", "Project.Probability"},
    {"ContractType", "Contract.Type"},
    {"AttachmentType", "Attachment.Type"},
    {"City", "Customer.City"},
};

bool isKeptTable(const QString& table)
{
    return !UsageColumn(table).isEmpty();
}

// Always returns false, so callers can return it directly. An empty text means the connection's
// last error; StoreRow's db.lastError() falls back to it when that text is empty.
bool failWith(DbConnection& connection, const QString& text, QString* error)
{
    *error = text.isEmpty() ? connection.lastError() : text;
    return false;
}

} // namespace

// Built once on first call and kept for the program's life; every table it names also has an entry
// in Usages.
const QList<TreeEntry>& Tree()
{
    static const QList<TreeEntry> tree = {
        {QStringLiteral("活动"), QStringLiteral("重要性"), QStringLiteral("ActionImportance")},
        {QStringLiteral("活动"), QStringLiteral("方式"), QStringLiteral("ActionMethod")},
        {QStringLiteral("客户"), QStringLiteral("关系"), QStringLiteral("CustomerRelationDef")},
        {QStringLiteral("客户"), QStringLiteral("类型"), QStringLiteral("CustomerType")},
        {QStringLiteral("客户"), QStringLiteral("区域"), QStringLiteral("Area")},
        {QStringLiteral("客户"), QStringLiteral("行业"), QStringLiteral("Trade")},
        {QStringLiteral("客户"), QStringLiteral("省份"), QStringLiteral("Province")},
        {QStringLiteral("联系人"), QStringLiteral("关系"), QStringLiteral("CorrManRelationDef")},
        {QStringLiteral("联系人"), QStringLiteral("称谓"), QStringLiteral("Title")},
        {QStringLiteral("联系人"), QStringLiteral("部门"), QStringLiteral("Department")},
        {QStringLiteral("联系人"), QStringLiteral("职务"), QStringLiteral("Rank")},
        {QStringLiteral("项目"), QStringLiteral("类型"), QStringLiteral("ProjectType")},
        {QStringLiteral("项目"), QStringLiteral("状态"), QStringLiteral("ProjectProcess")},
        {QStringLiteral("项目"), QStringLiteral("可能性"), QStringLiteral("Probability")},
        {QStringLiteral("合同"), QStringLiteral("类型"), QStringLiteral("ContractType")},
        {QStringLiteral("附件"), QStringLiteral("类型"), QStringLiteral("AttachmentType")},
    };
    return tree;
}

// A linear scan where the first case-insensitive match wins; for example "projecttype" gives
// "Project.Type".
QString UsageColumn(const QString& table)
{
    for (const Usage& u : Usages)
        if (table.compare(QLatin1String(u.table), Qt::CaseInsensitive) == 0)
            return QLatin1String(u.usedBy);
    return {};
}

bool DeleteRefusal(TdmeDatabase& db, const QString& table, int id, const QString& name, QString* refusal,
                   QString* error)
{
    refusal->clear();
    // Checked before the table name, so an ID of 1 or below is refused even for a table not in the
    // list.
    if (id <= 1) {
        *refusal = QStringLiteral("关键词的空关键词不允许删除，否则在新建数据时没有默认分类关键词！");
        return true;
    }
    const QString usedBy = UsageColumn(table);
    if (usedBy.isEmpty())
        return failWith(db.ADOConnection1, QStringLiteral("数据表 %1 不是关键词表。").arg(table), error);
    // Table and column come from the fixed list above; the key is bound.
    DbQuery query(&db.ADOConnection1);
    // section splits "Action_1.Method" into table Action_1 and column Method; LIMIT 1 stops at the
    // first use, since only whether one exists matters.
    query.setSql(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = :ID LIMIT 1")
                     .arg(usedBy.section(QLatin1Char('.'), 0, 0), usedBy.section(QLatin1Char('.'), 1, 1)));
    query.bindInteger(QStringLiteral("ID"), id);
    if (!query.open())
        return failWith(db.ADOConnection1, query.lastError(), error);
    // A row found means the keyword is in use; this refusal returns before the built-in rows are
    // checked.
    if (!query.eof()) {
        *refusal = QStringLiteral("要删除的关键词“") + name
                 + QStringLiteral("”已经被使用，不允许删除。请首先删除使用这个关键词的数据，然后才可以删除它！");
        return true;
    }
    // Every ProjectProcess row is protected, Probability only below 6 (ID 5 refused, 6 allowed),
    // and ActionMethod up to and including 6. Otherwise the refusal stays empty, and true still
    // means the check ran.
    if (table.compare(QLatin1String("ProjectProcess"), Qt::CaseInsensitive) == 0
        || (table.compare(QLatin1String("Probability"), Qt::CaseInsensitive) == 0 && id < 6))
        *refusal = QStringLiteral("本软件预设的几个项目状态和可能性不能删除，否则不能发挥正常功能。");
    else if (table.compare(QLatin1String("ActionMethod"), Qt::CaseInsensitive) == 0 && id <= 6)
        *refusal = QStringLiteral("本软件预设的几种活动方式不能删除，否则不能发挥正常功能。");
    return true;
}

bool LoadRows(TdmeDatabase& db, const QString& table, QList<Row>* rows, QString* error)
{
    // Cleared first, so a failure leaves the list empty rather than partly filled.
    rows->clear();
    if (!isKeptTable(table))
        return failWith(db.ADOConnection1, QStringLiteral("数据表 %1 不是关键词表。").arg(table), error);
    DbQuery query(&db.ADOConnection1);
    query.setSql(QStringLiteral("SELECT ID, Name, Remark FROM %1 ORDER BY ID").arg(table));
    if (!query.open())
        return failWith(db.ADOConnection1, query.lastError(), error);
    for (; !query.eof(); query.next())
        rows->append({int(query.integer(0)), query.text(1), query.text(2)});
    return true;
}

bool StoreRow(TdmeDatabase& db, const QString& table, Row* row, bool isNew, QString* error)
{
    if (!isKeptTable(table))
        return failWith(db.ADOConnection1, QStringLiteral("数据表 %1 不是关键词表。").arg(table), error);
    DbConnection& connection = db.ADOConnection1;
    DbTransaction transaction(&connection);
    if (!transaction.isActive())
        return failWith(connection, {}, error);
    int id = row->id;
    DbQuery query(&connection);
    if (isNew) {
        // The key is taken inside the open transaction, before the insert that uses it; a negative
        // key means none could be had.
        id = db.NextKeyOf(table);
        if (id < 0)
            return failWith(connection, db.lastError(), error);
        query.setSql(QStringLiteral("INSERT INTO %1(ID, Name, Remark) VALUES(:ID, :Name, :Remark)").arg(table));
    } else {
        query.setSql(QStringLiteral("UPDATE %1 SET Name = :Name, Remark = :Remark WHERE ID = :ID").arg(table));
    }
    query.bindInteger(QStringLiteral("ID"), id);
    query.bindPlainText(QStringLiteral("Name"), row->name);
    query.bindPlainText(QStringLiteral("Remark"), row->remark);
    if (!query.exec())
        return failWith(connection, query.lastError(), error);
    if (!transaction.commit())
        return failWith(connection, {}, error);
    // row->id changes only after the commit succeeds, so a failed insert leaves the caller's row
    // with its old id.
    row->id = id;
    return true;
}

bool DeleteRow(TdmeDatabase& db, const QString& table, int id, QString* error)
{
    if (!isKeptTable(table))
        return failWith(db.ADOConnection1, QStringLiteral("数据表 %1 不是关键词表。").arg(table), error);
    DbQuery query(&db.ADOConnection1);
    query.setSql(QStringLiteral("DELETE FROM %1 WHERE ID = :ID").arg(table));
    query.bindInteger(QStringLiteral("ID"), id);
    if (!query.exec())
        return failWith(db.ADOConnection1, query.lastError(), error);
    // Zero rows means the ID was already gone; this is reported as an error, not as success.
    if (query.rowsAffected() == 0)
        return failWith(db.ADOConnection1, QStringLiteral("要删除的关键词已经不存在。"), error);
    return true;
}

SqlCondition CitiesOfProvinceSql(int province)
{
    SqlCondition sql;
    // The province is added to the condition through addInteger, whose returned text takes the
    // place of %1 in the statement.
    sql.setText(QStringLiteral("SELECT Name, Remark, ID FROM City WHERE ID IN (SELECT Child FROM ProvinceCity WHERE Parent = %1)")
                    .arg(sql.addInteger(province)));
    return sql;
}

bool DeleteCities(TdmeDatabase& db, const QList<int>& ids, QString* error)
{
    DbConnection& connection = db.ADOConnection1;
    DbTransaction transaction(&connection);
    if (!transaction.isActive())
        return failWith(connection, {}, error);
    DbQuery links(&connection);
    links.setSql(QStringLiteral("DELETE FROM ProvinceCity WHERE Child = :ID"));
    DbQuery cities(&connection);
    cities.setSql(QStringLiteral("DELETE FROM City WHERE ID = :ID"));
    // The outer loop runs over the statements, so the link rows of all IDs are deleted before any
    // city row. An empty list commits an empty transaction and returns true.
    for (DbQuery* q : {&links, &cities}) {
        for (int id : ids) {
            q->bindInteger(QStringLiteral("ID"), id);
            if (!q->exec())
                return failWith(connection, q->lastError(), error); // rolled back whole
        }
    }
    if (!transaction.commit())
        return failWith(connection, {}, error);
    return true;
}

bool RenameCity(TdmeDatabase& db, int id, const QString& name, QString* error)
{
    // A single statement without a transaction; a city that no longer exists is caught by the zero
    // row count below.
    DbQuery query(&db.ADOConnection1);
    query.setSql(QStringLiteral("UPDATE City SET Name = :Name WHERE ID = :ID"));
    query.bindInteger(QStringLiteral("ID"), id);
    query.bindPlainText(QStringLiteral("Name"), name);
    if (!query.exec())
        return failWith(db.ADOConnection1, query.lastError(), error);
    if (query.rowsAffected() == 0)
        return failWith(db.ADOConnection1, QStringLiteral("要修改的城市已经不存在。"), error);
    return true;
}

} // namespace KeywordTables
