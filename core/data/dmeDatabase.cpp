/*
 * Owns the application's one database connection. It opens the data file, adds any missing
 * indexes, and saves records given as name=value lists. Each Save* entry point fills a SaveRules
 * and passes it to save. save completes unset keyword and City columns through FindOrCreateKeyword
 * and FindOrCreateCity, takes a key, and runs a cached INSERT or UPDATE. Failures are recorded in
 * m_lastError for lastError, and a failed open is recorded in m_openError.
 */
#include "dmeDatabase.h"

#include "AppPaths.h"
#include "Clock.h"
#include "DbConversions.h"
#include "Prompt.h"
#include "RecordValues.h"
#include "SettingsStore.h"

#include <QSet>

#include <algorithm>

// The destructor resets this to null only when it points at the object being destroyed.
TdmeDatabase* dmeDatabase = nullptr;

DbConnectionSettings BuildJetConnectionString(const QString& filePath, const QString& databasePassword,
                                              DbAccess access)
{
    // Bundles the file, password and access mode with a busy timeout of 5000 ms.
    DbConnectionSettings s;
    s.filePath = filePath;
    s.password = databasePassword;
    s.busyTimeoutMs = 5000;
    s.access = access;
    return s;
}

QString DatabasePassword()
{
    // The database password comes from the settings key Database/Password, not from the caller.
    return SettingsStore::value(QStringLiteral("Database/Password"));
}

TdmeDatabase::TdmeDatabase(QObject* parent) : QObject(parent) {}

TdmeDatabase::~TdmeDatabase()
{
    ADOConnection1.close();
    if (dmeDatabase == this)
        dmeDatabase = nullptr;
}

// Closes any open connection first, then opens VARQ.mdb as AppPaths resolves it. An empty
// resolution falls back to that name in the database folder. The open result is not returned; a
// failure is left in m_openError.
void TdmeDatabase::DataModuleCreate()
{
    ADOConnection1.close();
    QString path = AppPaths::resolveDatabaseFile(QStringLiteral("VARQ.mdb"));
    if (path.isEmpty())
        path = AppPaths::databaseFolder() + QStringLiteral("/VARQ.mdb");
    OpenDatabaseFile(path);
}

// Answers whether the open file was replaced while the connection held it. m_lastError is
// refreshed on every call, but the prompt appears only once per open, because m_replacedTold is
// reset only by OpenDatabaseFile.
bool TdmeDatabase::DatabaseReplaced()
{
    if (!ADOConnection1.fileReplaced())
        return false;
    m_lastError = DbConnection::replacedFileText();
    if (!m_replacedTold) {
        m_replacedTold = true;
        Prompt::information(m_lastError);
    }
    return true;
}

void TdmeDatabase::CloseForReplacement()
{
    ADOConnection1.close();
    // Stays true until the next OpenDatabaseFile, so DataReplaced keeps answering true after the
    // close.
    m_closedForReplacement = true;
}

bool TdmeDatabase::DataReplaced()
{
    return m_closedForReplacement || ADOConnection1.fileReplaced();
}

// The three flags are reset before the open, so a new file never inherits a replaced state from
// the old one. After a failed open, indexes are not attempted.
bool TdmeDatabase::OpenDatabaseFile(const QString& filePath, DbAccess access)
{
    m_openError.clear();
    m_replacedTold = false;
    m_closedForReplacement = false;
    if (!ADOConnection1.open(BuildJetConnectionString(filePath, DatabasePassword(), access))) {
        m_openError = ADOConnection1.lastError();
        return false;
    }
    createMissingIndexes();
    return true;
}

// Builds one CREATE INDEX IF NOT EXISTS statement per pair, splicing the target text in as is,
// partial-index WHERE clauses included. For example, {"Project_Customer", "Project (Customer)"}
// gives "CREATE INDEX IF NOT EXISTS Project_Customer ON Project (Customer)". Its sixth
// space-separated word (section 5) is the index name that createMissingIndexes looks for.
QStringList TdmeDatabase::IndexStatements()
{
    static const char* const definitions[][2] = {
        {"Action_1_Customer", "Action_1 (Customer)"},
        {"Action_1_CorrMan", "Action_1 (CorrMan)"},
        {"Action_1_DoDate", "Action_1 (DoDate)"},
        {"Action_1_Project", "Action_1 (Project)"},
        {"CorrMan_Customer", "CorrMan (Customer)"},
        {"Project_Customer", "Project (Customer)"},
        {"Project_CorrMan", "Project (CorrMan)"},
        {"Contract_Customer", "Contract (Customer)"},
        {"Contract_Project", "Contract (Project)"},
        {"Attachment_Owner", "Attachment (RelatedID, Related)"},
        {"ProvinceCity_Parent", "ProvinceCity (Parent)"},
        {"CustomerRelation_ID1", "CustomerRelation (ID1)"},
        {"CustomerRelation_ID2", "CustomerRelation (ID2)"},
        {"CorrManRelation_ID1", "CorrManRelation (ID1)"},
        {"CorrManRelation_ID2", "CorrManRelation (ID2)"},
        {"ProjectCustomer_Project", "ProjectCustomer (Project)"},
        {"ProjectCorrMan_Project", "ProjectCorrMan (Project)"},
        {"ProjectProduct_Project", "ProjectProduct (Project)"},
        {"ProjectRival_Project", "ProjectRival (Project)"},
        {"ContractProduct_Contract", "ContractProduct (Contract)"},
        {"Project_Process", "Project (Process)"},
        {"Product_ProductType", "Product (ProductType)"},
        {"Financing_Date", "Financing (IncomeAndExpensesDate)"},
        {"Financing_Type", "Financing (IncomeAndExpensesTypeID)"},
        {"WebURL_Type", "WebURL (WebURLType)"},
        {"WebURL_Address", "WebURL (WebURLAddress)"},
        {"IndividualInfo_Type", "IndividualInfo (IndividualInfoType)"},
        {"CommonTools_Type", "CommonTools (CommonToolsType)"},
        {"Action_1_Contract", "Action_1 (Contract)"},
        {"Action_1_Watched",
         "Action_1 (ID) WHERE Finished = 0 AND CycFinished = 0 AND RedoMode = 0 AND WarningSpace <> 0"},
        {"Customer_Name", "Customer (Name) WHERE Name IS NOT NULL"},
        {"CorrMan_Name", "CorrMan (Name) WHERE Name IS NOT NULL"},
        {"Project_Subject", "Project (Subject) WHERE Subject IS NOT NULL"},
        {"Contract_Subject", "Contract (Subject) WHERE Subject IS NOT NULL"},
        {"Product_ProductName", "Product (ProductName) WHERE ProductName IS NOT NULL"},
    };
    QStringList statements;
    for (const auto& [name, on] : definitions)
        statements << QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2").arg(QLatin1String(name), QString::fromUtf8(on));
    return statements;
}

void TdmeDatabase::createMissingIndexes()
{
    // Reading the schema costs nothing; only a file that lacks an index is written to, and data
    // open for viewing only are used as they are.
    if (ADOConnection1.isReadOnly())
        return;
    DbQuery existing(&ADOConnection1);
    // Lists every index already present. Names are lower-cased on both sides of the comparison, so
    // an index that differs only in letter case counts as present.
    existing.setSql(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'"));
    if (!existing.open())
        return;
    QSet<QString> names;
    for (; !existing.eof(); existing.next())
        names.insert(existing.text(0).toLower());
    existing.close();
    QStringList missing;
    for (const QString& statement : IndexStatements())
        if (!names.contains(statement.section(QLatin1Char(' '), 5, 5).toLower()))
            missing << statement;
    if (missing.isEmpty())
        return;
    // One transaction: a file that another program holds locked is waited for once, not once per
    // index, and a file that cannot be written is used as it is.
    DbTransaction transaction(&ADOConnection1);
    bool ok = transaction.isActive();
    // Only a busy error stops the loop. Any other failure, such as a missing table, leaves ok true
    // and goes on to the next statement.
    for (const QString& statement : std::as_const(missing))
        // A table an older file lacks keeps only that index from being made.
        if (ok && !ADOConnection1.executeScript(statement) && ADOConnection1.lastErrorIsBusy())
            ok = false;
    // The failure is only logged. The caller still gets an open connection, just without the new
    // indexes.
    if (!ok || !transaction.commit())
        qInfo("indexes not created: %s", qPrintable(ADOConnection1.lastError()));
    // Clears the index errors so that later checks of the connection's last error, such as save's
    // not-open message, do not report them.
    ADOConnection1.setLastError(QString());
}

QString TdmeDatabase::lastError() const
{
    return m_lastError;
}

// Stores the message and returns false, so callers can write "return fail(...)" in one line.
bool TdmeDatabase::fail(const QString& error)
{
    m_lastError = error;
    return false;
}

int TdmeDatabase::NextKeyOf(const QString& table, const QString& keyColumn)
{
    qint64 key = -1;
    // On failure the connection's error is copied and -1 is returned. The 64-bit key is narrowed
    // to int.
    if (!ADOConnection1.nextKey(table, keyColumn, &key)) {
        m_lastError = ADOConnection1.lastError();
        return -1;
    }
    return int(key);
}

namespace {
// Wraps the name in double quotes and doubles any quote inside it: a"b becomes "a""b".
QString quoted(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// Gives the same text as quoted, appended in place, and copies the name only when it contains a
// quote.
void appendQuoted(QString& sql, const QString& name)
{
    sql += QLatin1Char('"');
    if (name.contains(QLatin1Char('"')))
        sql += QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\""));
    else
        sql += name;
    sql += QLatin1Char('"');
}

// Drops lines whose value saveStatement supplies itself. The key column is always dropped. When
// the key is ID or timestamps are on, ID, CreatedTime and UpdatedTime are dropped too. For Product
// (key ProductID, no timestamps) only ProductID is dropped, so an ID line there is written as an
// ordinary column.
bool isSkipped(const QString& name, const QString& keyColumn, bool timestamps)
{
    if (name == keyColumn)
        return true;
    if (keyColumn == QLatin1String("ID") || timestamps)
        return name == QLatin1String("ID") || name == QLatin1String("CreatedTime") || name == QLatin1String("UpdatedTime");
    return false;
}
} // namespace

// The INSERT or UPDATE of a save, empty when an update has nothing to set.
QString TdmeDatabase::saveStatement(const SaveRules& rules, bool isNew, const QStringList& names)
{
    QString sql;
    // Rough size guess: 64 characters of fixed text plus 40 per column, so the appends rarely
    // reallocate.
    sql.reserve(64 + 40 * names.size());
    if (isNew) {
        // With key column ID, timestamps on and names {Name, Phone}, this gives: INSERT INTO
        // Customer("ID", CreatedTime, UpdatedTime, "Name", "Phone") VALUES(:RecordKey,
        // :CreatedTime, :UpdatedTime, :Name, :Phone).
        sql += QStringLiteral("INSERT INTO ") + rules.table + QLatin1Char('(');
        appendQuoted(sql, rules.keyColumn);
        if (rules.timestamps)
            sql += QStringLiteral(", CreatedTime, UpdatedTime");
        for (const QString& n : std::as_const(names)) {
            sql += QStringLiteral(", ");
            appendQuoted(sql, n);
        }
        sql += QStringLiteral(") VALUES(:RecordKey");
        if (rules.timestamps)
            sql += QStringLiteral(", :CreatedTime, :UpdatedTime");
        for (const QString& n : std::as_const(names))
            sql += QStringLiteral(", :") + n;
        sql += QLatin1Char(')');
    } else {
        // With no timestamps there is nothing left to SET, and save reports the empty text as
        // having no fields to save.
        if (!rules.timestamps && names.isEmpty())
            return {};
        sql += QStringLiteral("UPDATE ") + rules.table + QStringLiteral(" SET ");
        if (rules.timestamps)
            sql += QStringLiteral("UpdatedTime=:UpdatedTime");
        for (int i = 0; i < names.size(); ++i) {
            // The comma goes before every assignment except the first, and only when no
            // UpdatedTime precedes it.
            if (i > 0 || rules.timestamps)
                sql += QStringLiteral(", ");
            appendQuoted(sql, names.at(i));
            sql += QStringLiteral("=:") + names.at(i);
        }
        sql += QStringLiteral(" WHERE ");
        appendQuoted(sql, rules.keyColumn);
        sql += QStringLiteral("=:RecordKey");
    }
    return sql;
}

bool TdmeDatabase::save(const SaveRules& rules, int& key, QStringList& values)
{
    DbQuery query(&ADOConnection1);
    m_lastError.clear();
    if (!ADOConnection1.isOpen())
        return fail(ADOConnection1.lastError().isEmpty() ? QStringLiteral("数据库没有打开。") : ADOConnection1.lastError());
    if (!ADOConnection1.hasTable(rules.table))
        return fail(QStringLiteral("数据表 %1 不存在。").arg(rules.table));

    // A save that writes more than its one statement (keyword rows made for it, a key read before
    // the insert) runs in one transaction, begun before the first of them. A single statement is
    // atomic by itself: a record saved with everything given runs without one.
    std::optional<DbTransaction> transaction;
    // Creates the transaction the first time it is needed and answers whether it is active. Later
    // calls reuse it, so keyword rows, the city row, the key read and the final statement all
    // share one transaction.
    const auto inTransaction = [this, &transaction] {
        if (!transaction)
            transaction.emplace(&ADOConnection1);
        return transaction->isActive();
    };

    // All filling happens on a copy. The caller's list is untouched until the commit succeeds.
    QStringList working = values;
    const bool isNew = key < 0;
    // Only a new record can take an engine-assigned key. An update keeps its key, and newKey
    // starts out equal to it.
    const bool engineKey = isNew && ADOConnection1.isAutoIncrementKey(rules.table, rules.keyColumn);
    int newKey = key;

    if (isNew) {
        for (const auto& [column, keywordTable] : rules.keywords) {
            // A missing line counts as empty, because value answers "" for it. The column then
            // receives the ID of the keyword table's not-set row, appended as a new line when it
            // was absent.
            if (RecordValues::value(working, column).trimmed().isEmpty()) {
                if (!inTransaction())
                    return fail(ADOConnection1.lastError());
                const int k = FindOrCreateKeyword(keywordTable, QString());
                if (k < 0)
                    return fail(m_lastError);
                RecordValues::setValue(working, column, QString::number(k));
            }
        }
        // Only SaveCustomer sets fillCity. Province is among its keywords, so an empty Province
        // already holds the not-set province's ID by this point.
        if (rules.fillCity && RecordValues::value(working, QStringLiteral("City")).trimmed().isEmpty()) {
            qint64 province = 0;
            if (!DbConversions::parseWholeNumber(RecordValues::value(working, QStringLiteral("Province")), &province))
                return fail(QStringLiteral("省份不是有效的编号。"));
            if (!inTransaction())
                return fail(ADOConnection1.lastError());
            const int city = FindOrCreateCity(QString(), int(province));
            if (city < 0)
                return fail(m_lastError);
            RecordValues::setValue(working, QStringLiteral("City"), QString::number(city));
        }
        // The engine hands out the same key in the insert itself, without reading it first.
        if (!engineKey) {
            if (!inTransaction())
                return fail(ADOConnection1.lastError());
            newKey = NextKeyOf(rules.table, rules.keyColumn);
            // NextKeyOf has already set m_lastError, so this returns false directly rather than
            // calling fail.
            if (newKey < 0)
                return false;
        }
    }

    // The lines that reach the statement, in list order. Names are spliced into the statement, so
    // each must be a column of the table.
    QStringList names;
    QStringList texts;
    for (const QString& line : working) {
        const QString name = RecordValues::nameOf(line);
        // Skipped lines stay in working and so go back to the caller, but they never reach the
        // statement.
        if (isSkipped(name, rules.keyColumn, rules.timestamps))
            continue;
        // The column check runs before the duplicate check, so even an ignored repeat line must
        // name a real column.
        if (!ADOConnection1.hasColumn(rules.table, name))
            return fail(QStringLiteral("数据表 %1 没有字段 %2。").arg(rules.table, name));
        if (std::any_of(names.cbegin(), names.cend(), [&name](const QString& n) { return sameName(n, name); }))
            continue; // the first line of a name counts
        names << name;
        QString v = RecordValues::valueOfLine(line);
        // The NULL marker becomes an empty QString. Remark becomes a single space instead when
        // remarkNullIsBlank is set, which only SaveCorrMan does.
        if (v == RecordValues::NullValue)
            v = rules.remarkNullIsBlank && name == QLatin1String("Remark") ? QStringLiteral(" ") : QString();
        texts << v;
    }

    // The key is a parameter like every value, so one text serves every record of the table and
    // the statement is compiled once. An import saves the same columns again and again: the text
    // of the last save is kept for the next.
    SaveStatement& made = m_lastSave;
    // Names are compared in order, so the same columns given in a different order rebuild the
    // text.
    const bool same = made.table == rules.table && made.keyColumn == rules.keyColumn && made.timestamps == rules.timestamps
                   && made.isNew == isNew && made.names == names;
    if (!same) {
        const QString sql = saveStatement(rules, isNew, names);
        // When the text comes back empty the cache is left as it was.
        if (sql.isEmpty())
            return fail(QStringLiteral("没有要保存的字段。"));
        made.sql = sql;
        made.table = rules.table;
        made.keyColumn = rules.keyColumn;
        made.timestamps = rules.timestamps;
        made.isNew = isNew;
        made.names = names;
    }
    query.setSql(made.sql);
    // Binding NULL lets the engine assign the key during the insert itself.
    if (engineKey)
        query.bindNull(QStringLiteral("RecordKey"));
    else
        query.bindInteger(QStringLiteral("RecordKey"), isNew ? newKey : key);
    if (rules.timestamps) {
        if (isNew)
            query.bindDateTime(QStringLiteral("CreatedTime"), Clock::now());
        query.bindDateTime(QStringLiteral("UpdatedTime"), Clock::now());
    }
    for (int i = 0; i < names.size(); ++i)
        query.bindText(names.at(i), texts.at(i));
    if (!query.exec())
        return fail(query.lastError());
    query.close();
    // The engine's key is read back only after the insert and narrowed to int.
    if (engineKey)
        newKey = int(query.lastInsertId());
    // A commit is attempted only when something started a transaction.
    if (transaction && !transaction->commit())
        return fail(ADOConnection1.lastError());
    // The caller's key and list change only once the record is really stored.
    key = newKey;
    // The caller receives the filled lines too, for example a new Trade=<id> line.
    values = working;
    return true;
}

bool TdmeDatabase::SaveRecord(int& key, QStringList& values, const QString& table)
{
    // Every rule except the table is left at its SaveRules default.
    SaveRules r;
    r.table = table;
    return save(r, key, values);
}

bool TdmeDatabase::SaveCustomer(int& key, QStringList& values)
{
    SaveRules r;
    r.table = QStringLiteral("Customer");
    // For a new Customer, any of these four columns left empty is given its keyword table's
    // not-set row, and an empty City is then filled from Province.
    r.keywords = {{QStringLiteral("Type"), QStringLiteral("CustomerType")},
                  {QStringLiteral("Trade"), QStringLiteral("Trade")},
                  {QStringLiteral("Area"), QStringLiteral("Area")},
                  {QStringLiteral("Province"), QStringLiteral("Province")}};
    r.fillCity = true;
    return save(r, key, values);
}

bool TdmeDatabase::SaveCorrMan(int& key, QStringList& values)
{
    SaveRules r;
    r.table = QStringLiteral("CorrMan");
    r.keywords = {{QStringLiteral("Title"), QStringLiteral("Title")},
                  {QStringLiteral("Department"), QStringLiteral("Department")},
                  {QStringLiteral("Rank"), QStringLiteral("Rank")}};
    r.remarkNullIsBlank = true;
    return save(r, key, values);
}

bool TdmeDatabase::SaveProject(int& key, QStringList& values)
{
    SaveRules r;
    r.table = QStringLiteral("Project");
    r.keywords = {{QStringLiteral("Type"), QStringLiteral("ProjectType")},
                  {QStringLiteral("Process"), QStringLiteral("ProjectProcess")},
                  {QStringLiteral("Probability"), QStringLiteral("Probability")}};
    return save(r, key, values);
}

bool TdmeDatabase::SaveContract(int& key, QStringList& values)
{
    SaveRules r;
    r.table = QStringLiteral("Contract");
    r.keywords = {{QStringLiteral("Type"), QStringLiteral("ContractType")},
                  {QStringLiteral("PayMethod"), QStringLiteral("PayMethod")}};
    return save(r, key, values);
}

bool TdmeDatabase::SaveAttachment(int& key, QStringList& values)
{
    SaveRules r;
    r.table = QStringLiteral("Attachment");
    r.keywords = {{QStringLiteral("Type"), QStringLiteral("AttachmentType")}};
    return save(r, key, values);
}

bool TdmeDatabase::SaveActionTemplate(int& key, QStringList& values)
{
    return SaveRecord(key, values, QStringLiteral("ActionTemplate"));
}

bool TdmeDatabase::SaveTemplateRecord(int& key, QStringList& values)
{
    // Saves to the same ActionTemplate table as SaveActionTemplate.
    return SaveActionTemplate(key, values);
}

bool TdmeDatabase::SaveTemplateClass(int& key, QStringList& values)
{
    return SaveRecord(key, values, QStringLiteral("ActionTClass"));
}

bool TdmeDatabase::SavePrintLetterStyle(int& key, QStringList& values)
{
    return SaveRecord(key, values, QStringLiteral("PrintLetterStyle"));
}

bool TdmeDatabase::SaveActionMethod(int& key, QStringList& values)
{
    SaveRules r;
    r.table = QStringLiteral("ActionMethod");
    // Without timestamps, an update needs at least one named column, or it fails with no fields to
    // save.
    r.timestamps = false;
    return save(r, key, values);
}

bool TdmeDatabase::SaveProduct(int& key, QStringList& values)
{
    SaveRules r;
    r.table = QStringLiteral("Product");
    // The key is ProductID, so an ID line is saved as an ordinary column.
    r.keyColumn = QStringLiteral("ProductID");
    r.timestamps = false;
    return save(r, key, values);
}

// A row here is identified by its Contract and Product pair rather than by a single key. Both
// values must parse as whole numbers before anything else is done.
bool TdmeDatabase::SaveContractProduct(QStringList& values)
{
    DbQuery query(&ADOConnection1);
    m_lastError.clear();
    qint64 contract = 0, product = 0;
    if (!DbConversions::parseWholeNumber(RecordValues::value(values, QStringLiteral("Contract")), &contract)
        || !DbConversions::parseWholeNumber(RecordValues::value(values, QStringLiteral("Product")), &product))
        return fail(QStringLiteral("合同或产品不是有效的编号。"));
    if (!ADOConnection1.hasTable(QStringLiteral("ContractProduct")))
        return fail(ADOConnection1.lastError().isEmpty() ? QStringLiteral("数据表 ContractProduct 不存在。")
                                                         : ADOConnection1.lastError());
    // The existence check and the write share one transaction, so the choice between INSERT and
    // UPDATE and the write itself form one unit.
    DbTransaction transaction(&ADOConnection1);
    if (!transaction.isActive())
        return fail(ADOConnection1.lastError());

    const QString where = QStringLiteral("(Contract=:Contract) AND (Product=:Product)");
    query.setSql(QStringLiteral("SELECT * FROM ContractProduct WHERE ") + where);
    query.bindInteger(QStringLiteral("Contract"), contract);
    query.bindInteger(QStringLiteral("Product"), product);
    if (!query.open())
        return fail(query.lastError());
    const bool exists = !query.eof();
    query.close();

    // Unlike save, no line is skipped here. Repeated names are matched case-insensitively, and the
    // first line of a name wins.
    QStringList names, texts;
    for (const QString& line : values) {
        const QString name = RecordValues::nameOf(line);
        if (!ADOConnection1.hasColumn(QStringLiteral("ContractProduct"), name))
            return fail(QStringLiteral("数据表 ContractProduct 没有字段 %1。").arg(name));
        if (names.contains(name, Qt::CaseInsensitive))
            continue;
        names << name;
        const QString v = RecordValues::valueOfLine(line);
        texts << (v == RecordValues::NullValue ? QString() : v);
    }
    QString sql;
    if (exists) {
        QStringList assignments;
        // Contract and Product identify the row in the WHERE clause, so they are left out of the
        // SET list.
        for (const QString& n : names)
            if (n != QLatin1String("Contract") && n != QLatin1String("Product"))
                assignments << quoted(n) + QStringLiteral("=:") + n;
        // An existing pair whose list names only Contract and Product has nothing to update, so
        // this fails.
        if (assignments.isEmpty())
            return fail(QStringLiteral("没有要保存的字段。"));
        sql = QStringLiteral("UPDATE ContractProduct SET ") + assignments.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ")
            + where;
    } else {
        QStringList cols, params;
        for (const QString& n : names) {
            cols << quoted(n);
            params << QLatin1Char(':') + n;
        }
        sql = QStringLiteral("INSERT INTO ContractProduct(%1) VALUES(%2)")
                  .arg(cols.join(QStringLiteral(", ")), params.join(QStringLiteral(", ")));
    }
    query.setSql(sql);
    // Contract and Product are bound from the parsed numbers rather than as text, after the other
    // columns.
    for (int i = 0; i < names.size(); ++i)
        if (names.at(i) != QLatin1String("Contract") && names.at(i) != QLatin1String("Product"))
            query.bindText(names.at(i), texts.at(i));
    query.bindInteger(QStringLiteral("Contract"), contract);
    query.bindInteger(QStringLiteral("Product"), product);
    if (!query.exec())
        return fail(query.lastError());
    query.close();
    if (!transaction.commit())
        return fail(ADOConnection1.lastError());
    return true;
}

// Looks up the first row of selectSql and returns its ID. When nothing matches, it takes the next
// key of keyTable and lets insert write the row, committing only after insert succeeds. :Name is
// bound only for a non-empty name, which fits callers whose empty-name condition has no :Name
// parameter. :Province is bound only when a province is given.
int TdmeDatabase::findOrCreateRow(const QString& selectSql, const QString& name, std::optional<int> province,
                                  const QString& keyTable, const std::function<bool(int key)>& insert)
{
    DbQuery query(&ADOConnection1);
    m_lastError.clear();
    DbTransaction transaction(&ADOConnection1);
    if (!transaction.isActive()) {
        m_lastError = ADOConnection1.lastError();
        return -1;
    }
    query.setSql(selectSql);
    if (!name.isEmpty())
        query.bindPlainText(QStringLiteral("Name"), name);
    if (province)
        query.bindInteger(QStringLiteral("Province"), *province);
    if (!query.open()) {
        m_lastError = query.lastError();
        return -1;
    }
    if (!query.eof()) {
        bool ok = false;
        const qint64 id = query.integer(0, &ok);
        query.close();
        // A row was found and nothing was written, so the commit result is not checked.
        transaction.commit();
        return ok ? int(id) : -1;
    }
    query.close();
    // Reading the key inside the same transaction as the select and the insert keeps the chosen
    // key tied to this one insert.
    const int key = NextKeyOf(keyTable);
    if (key < 0)
        return -1;
    if (!insert(key) || !transaction.commit()) {
        // insert leaves its statement's error in m_lastError.
        if (m_lastError.isEmpty())
            m_lastError = ADOConnection1.lastError();
        return -1;
    }
    return key;
}

int TdmeDatabase::FindOrCreateKeyword(const QString& table, const QString& name)
{
    // Declared out here so the insert callback can use it by reference while findOrCreateRow runs.
    DbQuery query(&ADOConnection1);
    if (!ADOConnection1.hasTable(table)) {
        m_lastError = ADOConnection1.isOpen() ? QStringLiteral("数据表 %1 不存在。").arg(table) : ADOConnection1.lastError();
        return -1;
    }
    // The not-set row has an empty name; a NULL name counts as empty too.
    const QString nameCondition = name.isEmpty() ? QStringLiteral("(Name = '' OR Name IS NULL)") : QStringLiteral("Name = :Name");
    // ORDER BY ID picks the lowest ID when several rows share the name.
    return findOrCreateRow(QStringLiteral("SELECT ID FROM %1 WHERE %2 ORDER BY ID").arg(table, nameCondition), name, {}, table,
                           [&](int key) {
                               query.setSql(QStringLiteral("INSERT INTO %1(ID, Name) VALUES(:ID, :Name)").arg(table));
                               query.bindInteger(QStringLiteral("ID"), key);
                               // The not-set row is inserted with the empty name, so later lookups
                               // find it through the empty-or-NULL condition.
                               query.bindPlainText(QStringLiteral("Name"), name);
                               if (query.exec())
                                   return true;
                               m_lastError = query.lastError();
                               return false;
                           });
}

// Only cities linked to this province through ProvinceCity count as matches. Creating a city also
// writes the link row inside the same transaction, and if the link insert fails, nothing is
// committed.
int TdmeDatabase::FindOrCreateCity(const QString& name, int province)
{
    DbQuery query(&ADOConnection1);
    const QString nameCondition = name.isEmpty() ? QStringLiteral("(Name = '' OR Name IS NULL)") : QStringLiteral("Name = :Name");
    const QString select =
        QStringLiteral("SELECT ID FROM City WHERE %1 AND ID IN (SELECT Child FROM ProvinceCity WHERE Parent=:Province) ORDER BY ID")
            .arg(nameCondition);
    return findOrCreateRow(select, name, province, QStringLiteral("City"), [&](int key) {
        query.setSql(QStringLiteral("INSERT INTO City(ID, Name) VALUES(:ID, :Name)"));
        query.bindInteger(QStringLiteral("ID"), key);
        query.bindPlainText(QStringLiteral("Name"), name);
        if (!query.exec()) {
            m_lastError = query.lastError();
            return false;
        }
        query.setSql(QStringLiteral("INSERT INTO ProvinceCity(Parent, Child) VALUES(:Parent, :Child)"));
        query.bindInteger(QStringLiteral("Parent"), province);
        query.bindInteger(QStringLiteral("Child"), key);
        if (query.exec())
            return true;
        m_lastError = query.lastError();
        return false;
    });
}
