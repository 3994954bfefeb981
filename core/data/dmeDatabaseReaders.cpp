// The reading half of the business data module: records, single values, key lists, statements
// and the lookup combos. Each routine runs its statement on a query of its own over the shared
// connection and copies what it needs out of the rows, so one reader never disturbs another (a
// list fill, a reader called while another's rows are being read).

#include "dmeDatabase.h"

#include "DbConversions.h"
#include "RecordValues.h"


// Each reader that calls this owns the query and closes it. This routine only clears the last
// error, prepares the statement with its bound values and opens it.
bool TdmeDatabase::openQuery(DbQuery& query, const SqlCondition& sql)
{
    m_lastError.clear();
    sql.prepare(query);
    if (!query.open())
        return fail(query.lastError());
    return true;
}

// The statement must use the :ID placeholder, because the id is always bound under that name. Only
// the first row is read, and the query's field names become the line names.
bool TdmeDatabase::LoadRecordValues(QStringList& values, const QString& sql, int id)
{
    DbQuery query(&ADOConnection1);
    values.clear();
    m_lastError.clear();
    query.setSql(sql);
    query.bindInteger(QStringLiteral("ID"), id);
    if (!query.open())
        return fail(query.lastError());
    if (!query.eof()) {
        for (int i = 0; i < query.fieldCount(); ++i) {
            QString v = query.text(i).trimmed();
            if (v.isEmpty())
                v = QStringLiteral(" "); // keeps the line in the list
            RecordValues::setValue(values, query.fieldName(i), v);
        }
    }
    query.close();
    return true;
}

// Nothing is cleared, so repeated calls add to the same list.
bool TdmeDatabase::LoadFirstColumn(QStringList& values, const SqlCondition& sql)
{
    DbQuery query(&ADOConnection1);
    if (!openQuery(query, sql))
        return false;
    for (; !query.eof(); query.next())
        values << query.text(0).trimmed();
    query.close();
    return true;
}

// These five are the same routine under different names; each appends column 0 of every row.
bool TdmeDatabase::LoadActionIds(QStringList& ids, const SqlCondition& sql) { return LoadFirstColumn(ids, sql); }
bool TdmeDatabase::LoadCorrManIds(QStringList& ids, const SqlCondition& sql) { return LoadFirstColumn(ids, sql); }
bool TdmeDatabase::LoadProjectIds(QStringList& ids, const SqlCondition& sql) { return LoadFirstColumn(ids, sql); }
bool TdmeDatabase::LoadContractIds(QStringList& ids, const SqlCondition& sql) { return LoadFirstColumn(ids, sql); }
bool TdmeDatabase::LoadAttachmentIds(QStringList& ids, const SqlCondition& sql) { return LoadFirstColumn(ids, sql); }

// The ID field is found by name, so it may stand at any position in the select. A result without
// it fails after the query has opened.
bool TdmeDatabase::LoadIdColumn(QStringList& ids, const SqlCondition& sql)
{
    DbQuery query(&ADOConnection1);
    if (!openQuery(query, sql))
        return false;
    const int field = query.fieldIndex(QStringLiteral("ID"));
    if (field < 0) {
        query.close();
        return fail(QStringLiteral("查询结果中没有字段 ID。"));
    }
    for (; !query.eof(); query.next())
        ids << query.text(field).trimmed();
    query.close();
    return true;
}

// The field count is checked before any row is read, so a short result appends nothing. A null
// entry skips its field: with lists {&a, nullptr, &c}, field 0 goes to a and field 2 goes to c.
bool TdmeDatabase::LoadColumnsInto(const QList<QStringList*>& lists, const SqlCondition& sql)
{
    DbQuery query(&ADOConnection1);
    if (!openQuery(query, sql))
        return false;
    if (query.fieldCount() < lists.size()) {
        query.close();
        return fail(QStringLiteral("查询结果的字段少于要读取的列。"));
    }
    for (; !query.eof(); query.next())
        for (int i = 0; i < lists.size(); ++i)
            if (lists.at(i))
                lists.at(i)->append(query.text(i));
    query.close();
    return true;
}

// The message is stored directly from the query. Callers such as DeleteTemplateClass pass a plain
// QString, which becomes a SqlCondition implicitly.
bool TdmeDatabase::ExecuteSql(const SqlCondition& sql)
{
    DbQuery query(&ADOConnection1);
    m_lastError.clear();
    sql.prepare(query);
    const bool ok = query.exec();
    if (!ok)
        m_lastError = query.lastError();
    query.close();
    return ok;
}

// The table and key column are pasted into the text, and only the keys are bound. With 1200 keys
// the loop runs three statements of 500, 500 and 200 keys. With no keys the loop does not run, an
// empty transaction is committed, and the answer is true.
bool TdmeDatabase::DeleteRowsByKeys(const QString& table, const QString& keyColumn, const QList<int>& keys)
{
    // The keys are bound; a long list goes in parts below SQLite's limit of variables per
    // statement, all in one transaction, so either every row goes or none.
    constexpr int PartSize = 500;
    m_lastError.clear();
    DbTransaction transaction(&ADOConnection1);
    if (!transaction.isActive())
        return fail(ADOConnection1.lastError());
    // One query serves every part and is prepared again for each one.
    DbQuery query(&ADOConnection1);
    for (int start = 0; start < keys.size(); start += PartSize) {
        // Each part builds its own statement, so its placeholders start anew.
        SqlCondition statement(QStringLiteral("DELETE FROM %1 WHERE %2 IN(").arg(table, keyColumn));
        QStringList parameters;
        for (int key : keys.mid(start, PartSize))
            parameters << statement.addInteger(key);
        statement.append(parameters.join(QStringLiteral(", ")) + QStringLiteral(")"));
        statement.prepare(query);
        if (!query.exec())
            return fail(query.lastError());
    }
    if (!transaction.commit())
        return fail(ADOConnection1.lastError());
    return true;
}

// ---- names by key ----

QString TdmeDatabase::readName(const QString& sql, int id, const QString& field)
{
    // A statement failure also gives an empty text. Only lastError() tells it apart from a missing
    // row.
    QStringList values;
    if (!LoadRecordValues(values, sql, id))
        return {};
    return RecordValues::value(values, field);
}

QString TdmeDatabase::GetActionTemplateName(int id)
{
    // Each name reader gives readName a statement keyed by :ID and the one field to read from it.
    return readName(QStringLiteral("SELECT Name FROM ActionTemplate WHERE ID=:ID"), id, QStringLiteral("Name"));
}

QString TdmeDatabase::GetCorrManName(int id)
{
    return readName(QStringLiteral("SELECT Name FROM CorrMan WHERE ID=:ID"), id, QStringLiteral("Name"));
}

QString TdmeDatabase::GetCustomerName(int id)
{
    return readName(QStringLiteral("SELECT Name FROM Customer WHERE ID=:ID"), id, QStringLiteral("Name"));
}

QString TdmeDatabase::GetProjectSubject(int id)
{
    return readName(QStringLiteral("SELECT Subject FROM Project WHERE ID=:ID"), id, QStringLiteral("Subject"));
}

QString TdmeDatabase::GetContractSubject(int id)
{
    return readName(QStringLiteral("SELECT Subject FROM Contract WHERE ID=:ID"), id, QStringLiteral("Subject"));
}

// ---- single values ----

QString TdmeDatabase::readSingleText(const QString& sql, const QString& field)
{
    // This overload drops the success flag. Callers that must tell a failed read from a missing
    // row use the other one.
    QString out;
    readSingleText(sql, field, out);
    return out;
}

bool TdmeDatabase::readSingleText(const QString& sql, const QString& field, QString& text)
{
    // The text is cleared first, so a failure or a missing row leaves it empty. Only the first row
    // is read.
    text.clear();
    DbQuery query(&ADOConnection1);
    if (!openQuery(query, sql))
        return false;
    if (!query.eof())
        text = query.text(field).trimmed();
    query.close();
    return true;
}

QString TdmeDatabase::GetProjectProcessName(int id)
{
    // The id is formatted into the text instead of being bound.
    return readSingleText(QStringLiteral("SELECT Name FROM ProjectProcess WHERE ID=%1").arg(id), QStringLiteral("Name"));
}

QString TdmeDatabase::GetAttachmentPath(int id)
{
    return readSingleText(QStringLiteral("SELECT Path FROM Attachment WHERE ID=%1").arg(id), QStringLiteral("Path"));
}

QString TdmeDatabase::GetActionTemplatePath(int id)
{
    return readSingleText(QStringLiteral("SELECT Path FROM ActionTemplate WHERE ID=%1").arg(id), QStringLiteral("Path"));
}

bool TdmeDatabase::ContractProductExists(int contract, int product)
{
    DbQuery query(&ADOConnection1);
    if (!openQuery(query, QStringLiteral("SELECT * FROM ContractProduct WHERE (Contract=%1) AND (Product=%2)").arg(contract).arg(product)))
        return false;
    // Any matching row means the product is there. A failed statement also answers false.
    const bool out = !query.eof();
    query.close();
    return out;
}

bool TdmeDatabase::GetFaxSignature(QString& signature)
{
    // Only the settings row with ID 1 is consulted.
    return readSingleText(QStringLiteral("SELECT Name FROM FaxSettings WHERE ID = 1"), QStringLiteral("Name"), signature);
}

bool TdmeDatabase::GetShortMessageSignature(QString& signature)
{
    return readSingleText(QStringLiteral("SELECT Name FROM ShortMessageSettings WHERE ID = 1"), QStringLiteral("Name"),
                          signature);
}

int TdmeDatabase::MaxIdOf(const QString& table)
{
    DbQuery query(&ADOConnection1);
    // The table name is appended as text. An empty table makes MAX give NULL, which answers 0.
    if (!openQuery(query, QStringLiteral("SELECT MAX(ID) FROM ") + table))
        return -1;
    int out = 0;
    if (!query.eof() && !query.isNull(0)) {
        bool ok = false;
        out = int(query.integer(0, &ok));
        // A maximum that is not a whole number answers -1, the same as a failed statement.
        if (!ok)
            out = -1;
    }
    query.close();
    return out;
}

// ---- compound readers ----

bool TdmeDatabase::GetLastCustomerAction(QString& method, QDateTime& date, QString& subject, int customer)
{
    DbQuery query(&ADOConnection1);
    // The first step finds the latest DoDate as stored text. The second step fetches the row that
    // holds exactly that text.
    if (!openQuery(query, QStringLiteral("SELECT Max(DoDate) FROM Action_1 WHERE Customer=%1").arg(customer)))
        return false;
    QDateTime last = DbConversions::zeroDateTime();
    QString lastText;
    if (!query.eof() && !query.isNull(0)) {
        lastText = query.value(0).toString();
        // Text that cannot be parsed fails, leaving date and the texts as they were.
        if (!DbConversions::parseDateTime(lastText, &last)) {
            query.close();
            return fail(QStringLiteral("“%1”不是有效的日期时间。").arg(lastText));
        }
    }
    query.close();
    // Still the zero date means the customer has no actions (MAX gave NULL).
    if (last == DbConversions::zeroDateTime()) {
        date = last;
        return false;
    }

    // The query can be reused because it was closed above.
    query.setSql(QStringLiteral("SELECT Action_1.Subject AS Subject, DoDate, ActionMethod.Name AS Method FROM Action_1, "
                                   "ActionMethod WHERE (Action_1.Customer=%1) AND (Action_1.DoDate=:DoDate) AND "
                                   "(Action_1.Method=ActionMethod.ID)")
                        .arg(customer));
    // The maximum is compared as it is stored, so a date written in another form still finds its row.
    query.bindPlainText(QStringLiteral("DoDate"), lastText);
    if (!query.open())
        return fail(query.lastError());
    bool found = false;
    // The join drops actions whose Method has no ActionMethod row. If several actions share the
    // latest date, the first row the join returns is taken. With no row, nothing the caller passed
    // is changed.
    if (!query.eof()) {
        method = query.text(QStringLiteral("Method")).trimmed();
        date = last;
        subject = query.text(QStringLiteral("Subject")).trimmed();
        found = true;
    }
    query.close();
    return found;
}

void TdmeDatabase::GetTopProjectCustomer(int project, QString& name)
{
    QStringList values;
    // Ascending Importance, so the first row is the one with the smallest Importance value.
    if (!LoadRecordValues(values, QStringLiteral("SELECT Customer FROM ProjectCustomer WHERE Project=:ID ORDER BY Importance"),
                          project))
        return;
    qint64 customer = -1;
    // No row leaves values empty, so the parse fails and the fallback text is used, as it is for a
    // negative key.
    if (DbConversions::parseWholeNumber(RecordValues::value(values, QStringLiteral("Customer")).trimmed(), &customer)
        && customer >= 0)
        name = GetCustomerName(int(customer));
    else
        name = QStringLiteral("没有重要影响客户");
}

void TdmeDatabase::GetTopProjectCorrMan(int project, QString& name)
{
    QStringList values;
    qint64 corrMan = -1;
    // Unlike the customer reader, a failed statement here also produces the fallback text.
    if (LoadRecordValues(values, QStringLiteral("SELECT CorrMan FROM ProjectCorrMan WHERE Project=:ID ORDER BY Importance"),
                         project)
        && DbConversions::parseWholeNumber(RecordValues::value(values, QStringLiteral("CorrMan")).trimmed(), &corrMan)
        && corrMan >= 0)
        name = GetCorrManName(int(corrMan));
    else
        name = QStringLiteral("没有重要影响联系人");
}

// ---- statements that change data ----

bool TdmeDatabase::MoveActionsToDate(const SqlCondition& condition, const QDateTime& date)
{
    DbQuery query(&ADOConnection1);
    SqlCondition statement(QStringLiteral("UPDATE Action_1 SET DoDate=:DoDate WHERE "));
    // The caller's condition comes after WHERE together with its own bound values. :DoDate is
    // bound after prepare().
    statement.append(condition);
    query.close();
    m_lastError.clear();
    statement.prepare(query);
    query.bindDateTime(QStringLiteral("DoDate"), date);
    const bool ok = query.exec();
    if (!ok)
        m_lastError = query.lastError();
    query.close();
    return ok;
}

bool TdmeDatabase::DeleteTemplateClass(int id)
{
    // The id is formatted into the text and run through ExecuteSql.
    return ExecuteSql(QStringLiteral("DELETE FROM ActionTClass WHERE ID = %1").arg(id));
}

bool TdmeDatabase::DeleteActionTemplate(int id)
{
    return ExecuteSql(QStringLiteral("DELETE FROM ActionTemplate WHERE ID = %1").arg(id));
}

// ---- lookup combos ----

bool TdmeDatabase::loadKeyNames(const QString& sql, TKeyNames& rows)
{
    DbQuery query(&ADOConnection1);
    if (!openQuery(query, sql))
        return false;
    bool ok = true;
    for (; !query.eof(); query.next()) {
        bool good = false;
        // Column 0 is the key and column 1 is the name. Keys 1, 2, "x", 4 append the first two
        // rows and then answer false.
        const qint64 id = query.integer(0, &good);
        if (!good) {
            ok = fail(QStringLiteral("编号“%1”不是整数。").arg(query.text(0)));
            break;
        }
        rows.append({int(id), query.text(1).trimmed()});
    }
    query.close();
    return ok;
}

namespace {
QString keywordStatement(TKeywordTable table)
{
    // Each table has one fixed statement. A value outside the enum gives an empty text.
    switch (table) {
    case TKeywordTable::Area:
        return QStringLiteral("SELECT ID, Name FROM Area");
    case TKeywordTable::CustomerType:
        return QStringLiteral("SELECT ID, Name FROM CustomerType");
    case TKeywordTable::Trade:
        return QStringLiteral("SELECT ID, Name FROM Trade");
    case TKeywordTable::CustomerRelationDef:
        return QStringLiteral("SELECT ID, Name FROM CustomerRelationDef");
    case TKeywordTable::ActionImportance:
        return QStringLiteral("SELECT ID, Name FROM ActionImportance");
    case TKeywordTable::ActionMethod:
        return QStringLiteral("SELECT ID, Name FROM ActionMethod");
    case TKeywordTable::Province:
        return QStringLiteral("SELECT ID, Name FROM Province");
    case TKeywordTable::Title:
        return QStringLiteral("SELECT ID, Name FROM Title");
    case TKeywordTable::Department:
        return QStringLiteral("SELECT ID, Name FROM Department");
    case TKeywordTable::Rank:
        return QStringLiteral("SELECT ID, Name FROM Rank");
    case TKeywordTable::CorrManRelationDef:
        return QStringLiteral("SELECT ID, Name FROM CorrManRelationDef");
    case TKeywordTable::Customer:
        return QStringLiteral("SELECT ID, Name FROM Customer");
    case TKeywordTable::ContractType:
        return QStringLiteral("SELECT ID, Name FROM ContractType");
    case TKeywordTable::PayMethod:
        return QStringLiteral("SELECT ID, Name FROM PayMethod");
    case TKeywordTable::ProjectType:
        return QStringLiteral("SELECT ID, Name FROM ProjectType");
    case TKeywordTable::ProjectProcess:
        return QStringLiteral("SELECT ID, Name FROM ProjectProcess");
    case TKeywordTable::Probability:
        return QStringLiteral("SELECT ID, Name FROM Probability");
    case TKeywordTable::AttachmentType:
        return QStringLiteral("SELECT ID, Name FROM AttachmentType");
    case TKeywordTable::ProductType:
        return QStringLiteral("SELECT ID, Name FROM ProductType");
    }
    return {};
}
} // namespace

bool TdmeDatabase::LoadKeywordRows(TKeywordTable table, TKeyNames& rows)
{
    return loadKeyNames(keywordStatement(table), rows);
}

bool TdmeDatabase::LoadCityRows(int province, TKeyNames& rows)
{
    // Cities belong to a province through the ProvinceCity link table: Parent holds the province
    // and Child holds the city's ID.
    return loadKeyNames(QStringLiteral("SELECT ID, Name FROM City WHERE ID IN(SELECT Child FROM ProvinceCity WHERE Parent=%1)")
                            .arg(province),
                        rows);
}
