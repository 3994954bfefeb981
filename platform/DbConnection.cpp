/*
 * Keeps one SQLite handle and routes every statement through it. open() checks the file, sets the
 * connection's rules and installs ListOrder and MoneySql. Statements then come from the
 * kept-statement cache in acquire/release pairs. Table names, columns and kinds are learnt lazily
 * and dropped by forgetSchema(), which raises a generation that kept statements compare against;
 * the authorizer callback and the schema cookie decide when to call it. Errors are kept as a text
 * plus a primary result code. begin/commit/rollback nest through a depth counter, and
 * DbTransaction and DbBusyWait guard that counter and the busy time-out for a scope.
 */
#include "DbConnection.h"

#include "ErrorReasons.h"
#include "ListOrder.h"
#include "MoneySql.h"

#include <QFileInfo>

#include <algorithm>

#include <sqlite3.h>

DbConnection::~DbConnection()
{
    close();
}

bool DbConnection::open(const DbConnectionSettings& settings)
{
    // Closing first lets an open connection be opened again. The old handle, its kept statements
    // and the schema caches go before the new settings are taken.
    close();
    m_settings = settings;
    setLastError(QString());
    // An empty path or a directory fails here, before the engine is asked.
    if (settings.filePath.isEmpty() || !QFileInfo(settings.filePath).isFile()) {
        setLastError(QStringLiteral("找不到数据库文件“%1”。").arg(settings.filePath));
        return false;
    }
    sqlite3* db = nullptr;
    // No SQLITE_OPEN_CREATE: a missing file is an error, never a new empty database.
    const int access = settings.access == DbAccess::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    const int rc = sqlite3_open_v2(QFileInfo(settings.filePath).absoluteFilePath().toUtf8().constData(), &db,
                                   access | SQLITE_OPEN_FULLMUTEX, nullptr);
    // The engine may return a handle even when opening fails. Its message is the more precise one,
    // and the handle must still be closed. The code is kept as its primary part (rc & 0xff).
    if (rc != SQLITE_OK) {
        setLastError(QStringLiteral("无法打开数据库“%1”：%2")
                         .arg(settings.filePath, db ? ErrorReasons::DatabaseOf(db)
                                                    : ErrorReasons::Database(rc, QString::fromUtf8(sqlite3_errstr(rc)))),
                     rc & 0xff);
        if (db)
            sqlite3_close_v2(db);
        return false;
    }
    m_db = db;
    sqlite3_busy_timeout(m_db, settings.busyTimeoutMs);
    // With extended codes off, step and exec return primary codes, so comparisons such as
    // lastErrorIsBusy() against SQLITE_BUSY hold. errorText() reads the extended code itself.
    sqlite3_extended_result_codes(m_db, 0);
    // The authorizer runs while each statement is compiled. It lets executeScript() and the
    // statement cache see when a statement changes the schema.
    sqlite3_set_authorizer(m_db, &DbConnection::authorize, this);
    // Check that this really is a database and set the connection's rules. A page cache of 32 MB
    // (SQLite's default is 2 MB) holds the tables a list joins for its names (100,000 customers
    // take some 22 MB), so a list of a million rows looks them up in memory, not by reading pages.
    if (!executeScript(QStringLiteral("PRAGMA journal_mode=DELETE; PRAGMA foreign_keys=OFF; PRAGMA cache_size=-32768;"))) {
        const QString err = m_lastError;
        const int code = m_lastErrorCode;
        close();
        setLastError(QStringLiteral("无法打开数据库“%1”：%2").arg(settings.filePath, err), code);
        return false;
    }
    if (!ListOrder::install(m_db) || !MoneySql::install(m_db)) {
        // A failed registration leaves its reason in the handle's error code, which has to be read
        // before close() drops the handle.
        const QString err = errorText(sqlite3_errcode(m_db));
        close();
        setLastError(QStringLiteral("无法打开数据库“%1”：%2").arg(settings.filePath, err));
        return false;
    }
    // Each opening is told apart from every other of the run, so a stamp read on a connection
    // since reopened (another data source) never matches.
    static quint64 openings = 0;
    // Counting from 1 keeps opening 0 free to mean an invalid stamp.
    m_opening = ++openings;
    return true;
}

QString DbConnection::replacedFileText()
{
    return ErrorReasons::DatabaseReason(SQLITE_READONLY_DBMOVED);
}

bool DbConnection::fileReplaced()
{
    // Once seen, a replacement stays reported until close().
    if (m_replaced || !m_db)
        return m_replaced;
    int moved = 0;
    if (sqlite3_file_control(m_db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved)
        m_replaced = true;
    return m_replaced;
}

DbDataStamp DbConnection::dataStamp()
{
    DbDataStamp stamp;
    if (!m_db || fileReplaced())
        return stamp;
    sqlite3_stmt* st = nullptr;
    // The statement is prepared again on each call rather than kept. If prepare or step fails, the
    // stamp keeps opening 0 and stays invalid.
    if (sqlite3_prepare_v2(m_db, "PRAGMA data_version", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
        stamp.opening = m_opening;
        stamp.othersCommits = sqlite3_column_int64(st, 0);
        stamp.ownChanges = sqlite3_total_changes64(m_db);
    }
    sqlite3_finalize(st);
    return stamp;
}

void DbConnection::close()
{
    // The kept statements go first: a statement left unfinalized would keep the file open.
    m_statements.clear();
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    // Any open transaction ends with the handle, so the depth starts over. forgetSchema() raises
    // the generation, so everything learnt from the schema is learnt again after the next open.
    m_depth = 0;
    m_opening = 0;
    m_replaced = false;
    forgetSchema();
}

bool DbConnection::executeScript(const QString& sql)
{
    if (!m_db) {
        setLastError(QStringLiteral("数据库没有打开。"));
        return false;
    }
    char* err = nullptr;
    // sqlite3_exec compiles each statement, so the authorizer counts schema statements as they
    // come. If one CREATE TABLE raises the count, the cached schema is dropped, even if a later
    // statement of the script failed.
    const quint64 schemaStatements = m_schemaStatements;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &err);
    if (schemaStatements != m_schemaStatements)
        forgetSchema();
    if (rc != SQLITE_OK) {
        setLastError(errorText(rc, err ? QString::fromUtf8(err) : QString()),
                     rc & 0xff);
        sqlite3_free(err);
        return false;
    }
    return true;
}

bool DbConnection::describeColumns(const QString& sql, QStringList* names, QList<ColumnKind>* kinds)
{
    names->clear();
    kinds->clear();
    if (!m_db) {
        setLastError(QStringLiteral("数据库没有打开。"));
        return false;
    }
    sqlite3_stmt* st = nullptr;
    // Text with no statement in it, such as an empty string, compiles to a null statement, which
    // counts as a failure here.
    if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK || !st) {
        setLastError(errorText(sqlite3_errcode(m_db)), sqlite3_errcode(m_db));
        sqlite3_finalize(st);
        return false;
    }
    for (int i = 0; i < sqlite3_column_count(st); ++i) {
        names->append(QString::fromUtf8(sqlite3_column_name(st, i)));
        // The declared type is null for an expression and for a column declared without a type; it
        // is passed on as an empty string.
        const char* decl = sqlite3_column_decltype(st, i);
        kinds->append(DbConversions::kindFromDeclaredType(QString::fromUtf8(decl ? decl : "")));
    }
    sqlite3_finalize(st);
    return true;
}

QString DbConnection::errorText(int resultCode, const QString& engineText) const
{
    // While the handle is open, both the text and the code come from the handle, the code as its
    // extended form. resultCode matters only when the connection is closed.
    const QString engine = !engineText.isEmpty() ? engineText
                           : QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(resultCode));
    const int code = m_db ? sqlite3_extended_errcode(m_db) : resultCode;
    // Data opened only to be viewed: a write refused says so, rather than blaming the file.
    if (isReadOnly() && code == SQLITE_READONLY)
        return QStringLiteral("这些数据只能查看，不能修改（%1）。").arg(engine);
    // Extended read-only codes, such as a moved file, end up here and keep their own reason.
    return ErrorReasons::Database(code, engine);
}

bool DbConnection::lastErrorIsBusy() const
{
    // This works because the stored codes are primary: callers mask them with 0xff or read them
    // with extended codes off.
    return m_lastErrorCode == SQLITE_BUSY;
}

// SQLite calls this while compiling a statement, not while running it. It always returns
// SQLITE_OK, so it permits everything and only counts. Indexes, triggers and writes to rows are
// not counted.
int DbConnection::authorize(void* connection, int action, const char*, const char*, const char*, const char*)
{
    // Only what the data layer learns from the schema counts: tables, views and their columns.
    switch (action) {
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_TEMP_TABLE:
    case SQLITE_CREATE_VIEW:
    case SQLITE_CREATE_TEMP_VIEW:
    case SQLITE_CREATE_VTABLE:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TEMP_TABLE:
    case SQLITE_DROP_VIEW:
    case SQLITE_DROP_TEMP_VIEW:
    case SQLITE_DROP_VTABLE:
    case SQLITE_ALTER_TABLE:
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
        ++static_cast<DbConnection*>(connection)->m_schemaStatements;
        break;
    default:
        break;
    }
    return SQLITE_OK;
}

void DbConnection::forgetSchema()
{
    // The new generation makes acquireKept() clear each kept statement's known kinds on its next
    // use; the table lists reload on their next query.
    ++m_schemaGeneration;
    m_tables.clear();
    m_tableNames.clear();
    m_tableKeys.clear();
    m_tableNamesLoaded = false;
}

bool DbConnection::checkSchemaCookie()
{
    // This uses acquireKept because acquireStatement calls this check. The cookie starts at -1, so
    // the first check always forgets the schema.
    DbCachedStatement* s = acquireKept(QStringLiteral("PRAGMA schema_version"));
    if (!s)
        return false;
    const int rc = sqlite3_step(s->statement);
    if (rc == SQLITE_ROW) {
        const qint64 cookie = sqlite3_column_int64(s->statement, 0);
        if (cookie != m_schemaCookie) {
            m_schemaCookie = cookie;
            forgetSchema();
        }
    } else {
        // A failed step, such as SQLITE_BUSY while another program holds the file, also fails the
        // caller's statement.
        setLastError(errorText(rc), rc & 0xff);
    }
    releaseStatement(s);
    return rc == SQLITE_ROW;
}

DbCachedStatement* DbConnection::acquireKept(const QString& sql)
{
    // Whatever it would read are the data that were replaced, and it could write nothing.
    if (m_replaced) {
        // Only a replacement that fileReplaced() has already seen blocks here; no look at the file
        // system is made per statement.
        setLastError(replacedFileText(), SQLITE_READONLY);
        return nullptr;
    }
    QString error;
    int code = 0;
    DbCachedStatement* s = m_statements.acquire(m_db, sql, &m_schemaStatements, &error, &code);
    if (!s) {
        setLastError(error, code);
        return nullptr;
    }
    if (s->kindsGeneration != m_schemaGeneration) {
        // For example, a statement stamped with generation 3 and used after the schema moved to 4
        // has every kind marked unknown to be learnt again, and its stamp becomes 4.
        std::fill(s->kindKnown.begin(), s->kindKnown.end(), false);
        s->kindsGeneration = m_schemaGeneration;
    }
    return s;
}

DbCachedStatement* DbConnection::acquireStatement(const QString& sql)
{
    if (!m_db) {
        setLastError(QStringLiteral("数据库没有打开。"));
        return nullptr;
    }
    // Inside a transaction of this connection no other one can change the schema; outside, the
    // schema cookie tells whether one did since the last statement. A file that another program
    // keeps locked past the wait fails the statement here: it would have failed the same way, and
    // the caller waits once, not twice.
    if (sqlite3_get_autocommit(m_db) && !checkSchemaCookie())
        return nullptr;
    return acquireKept(sql);
}

void DbConnection::releaseStatement(DbCachedStatement* statement)
{
    if (!statement)
        return;
    // changesSchema is read before release(), because after it the statement belongs to the cache
    // again.
    const bool changesSchema = statement->changesSchema;
    m_statements.release(statement);
    if (changesSchema)
        forgetSchema();
}

bool DbConnection::runStatement(const QString& sql)
{
    if (!m_db) {
        setLastError(QStringLiteral("数据库没有打开。"));
        return false;
    }
    // acquireKept skips the schema cookie check, so the transaction statements run without it.
    DbCachedStatement* s = acquireKept(sql);
    if (!s)
        return false;
    int rc;
    // Rows are stepped past and ignored; anything other than SQLITE_DONE at the end is a failure.
    while ((rc = sqlite3_step(s->statement)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        setLastError(errorText(rc), rc & 0xff);
    releaseStatement(s);
    return rc == SQLITE_DONE;
}

void DbConnection::loadTableNames()
{
    // The names load once per schema generation. If the query cannot be prepared, nothing is
    // marked loaded and the next call tries again. sqlite_master also lists sqlite_sequence when
    // it exists, which nextKey() checks through hasTable().
    if (m_tableNamesLoaded || !m_db)
        return;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(m_db, "SELECT name FROM sqlite_master WHERE type IN ('table','view')", -1, &st, nullptr)
        == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            m_tableNames << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            m_tableKeys.insert(NoCaseName{m_tableNames.last()});
        }
        m_tableNamesLoaded = true;
    }
    sqlite3_finalize(st);
}

QStringList DbConnection::tables()
{
    loadTableNames();
    return m_tableNames;
}

bool DbConnection::hasTable(const QString& table)
{
    loadTableNames();
    return m_tableKeys.contains(NoCaseName{table});
}

const DbConnection::TableInfo* DbConnection::tableInfo(const QString& table)
{
    const NoCaseName key{table};
    // A cached entry answers without the engine. A table that does not exist returns null and is
    // not cached.
    auto it = m_tables.find(key);
    if (it != m_tables.end())
        return &it.value();
    if (!m_db || !hasTable(table))
        return nullptr;
    TableInfo info;
    sqlite3_stmt* st = nullptr;
    // A double quote inside the name is doubled, so the name stays one quoted identifier.
    const QByteArray sql = "PRAGMA table_info(\"" + table.toUtf8().replace('"', "\"\"") + "\")";
    QStringList keyColumns;
    if (sqlite3_prepare_v2(m_db, sql.constData(), -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
            const char* decl = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
            info.columns << name;
            info.kinds.insert(NoCaseName{name}, DbConversions::kindFromDeclaredType(QString::fromUtf8(decl ? decl : "")));
            // Column 5 is the column's position in the primary key, 0 outside it. A composite key
            // lists two or more columns, which rules out AUTOINCREMENT below.
            if (sqlite3_column_int(st, 5) > 0)
                keyColumns << name;
        }
    }
    sqlite3_finalize(st);
    // AUTOINCREMENT is allowed on a table's one INTEGER PRIMARY KEY only.
    int autoIncrement = 0;
    if (keyColumns.size() == 1
        && sqlite3_table_column_metadata(m_db, nullptr, table.toUtf8().constData(), keyColumns.first().toUtf8().constData(),
                                         nullptr, nullptr, nullptr, nullptr, &autoIncrement)
               == SQLITE_OK
        && autoIncrement)
        info.autoIncrementKey = keyColumns.first();
    return &m_tables.insert(key, info).value();
}

ColumnKind DbConnection::columnKind(const QString& table, const QString& column)
{
    const TableInfo* info = tableInfo(table);
    if (!info)
        return ColumnKind::Unknown;
    return info->kinds.value(NoCaseName{column}, ColumnKind::Unknown);
}

QStringList DbConnection::columns(const QString& table)
{
    const TableInfo* info = tableInfo(table);
    return info ? info->columns : QStringList();
}

bool DbConnection::isAutoIncrementKey(const QString& table, const QString& column)
{
    const TableInfo* info = tableInfo(table);
    return info && !info->autoIncrementKey.isEmpty() && sameName(info->autoIncrementKey, column);
}

bool DbConnection::hasColumn(const QString& table, const QString& column)
{
    const TableInfo* info = tableInfo(table);
    return info && info->kinds.contains(NoCaseName{column});
}

bool DbConnection::nextKey(const QString& table, const QString& keyColumn, qint64* key)
{
    if (!m_db) {
        setLastError(QStringLiteral("数据库没有打开。"));
        return false;
    }
    // One statement reads both marks; its text is made once per table.
    const bool sequence = hasTable(QStringLiteral("sqlite_sequence"));
    // operator[] inserts an empty entry for a new table, and the isEmpty() test then fills it. The
    // text is rebuilt when the key column, or whether sqlite_sequence exists, differs from when it
    // was made.
    NextKeyStatement& made = m_nextKeySql[NoCaseName{table}];
    if (made.sql.isEmpty() || made.keyColumn != keyColumn || made.sequence != sequence) {
        const auto quote = [](const QString& n) {
            return QLatin1Char('"') + QString(n).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
        };
        const QString largest = QStringLiteral("IFNULL((SELECT MAX(%1) FROM %2), 0)").arg(quote(keyColumn), quote(table));
        // Say keys 1 to 7 are left and seq is 9 because row 9 was deleted: MAX(7, 9) + 1 gives 10.
        // An empty table with no sequence row gives 0 + 1 = 1.
        made.sql = sequence ? QStringLiteral("SELECT MAX(%1, IFNULL((SELECT seq FROM sqlite_sequence WHERE name = :table "
                                             "COLLATE NOCASE), 0))")
                                  .arg(largest)
                            : QStringLiteral("SELECT ") + largest;
        made.keyColumn = keyColumn;
        made.sequence = sequence;
    }
    const QString& sql = made.sql;
    // Unlike runStatement, this checks the schema cookie when no transaction is open.
    DbCachedStatement* s = acquireStatement(sql);
    if (!s)
        return false;
    if (sequence) {
        const QByteArray name = table.toUtf8();
        // The table name fills parameter 1 (:table). SQLITE_TRANSIENT makes the engine copy it,
        // since the byte array is gone at the end of this block.
        sqlite3_bind_text(s->statement, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    }
    const int rc = sqlite3_step(s->statement);
    if (rc == SQLITE_ROW)
        *key = sqlite3_column_int64(s->statement, 0) + 1;
    else
        setLastError(errorText(rc), rc & 0xff);
    releaseStatement(s);
    return rc == SQLITE_ROW;
}

// "SAVEPOINT kelvray_1" and the like: made once per verb and depth, since every save runs them.
const QString& DbConnection::savepointStatement(SavepointVerb verb, int depth)
{
    static const char* const verbs[] = {"SAVEPOINT", "RELEASE", "ROLLBACK TO"};
    QStringList& texts = m_savepointSql[int(verb)];
    // Each entry's suffix is its own index, so texts[d] names savepoint d. Asking for depth 2
    // first fills entries 0 to 2.
    while (texts.size() <= depth)
        texts << QStringLiteral("%1 kelvray_%2").arg(QLatin1String(verbs[int(verb)])).arg(texts.size());
    return texts.at(depth);
}

bool DbConnection::begin()
{
    // BEGIN IMMEDIATE takes the write lock at the start, so a later write in the transaction
    // cannot meet another writer's lock halfway. A nested begin() opens a savepoint named after
    // the current depth: the second begin() uses suffix 1.
    const bool ok = m_depth == 0 ? runStatement(QStringLiteral("BEGIN IMMEDIATE"))
                                 : runStatement(savepointStatement(SavepointVerb::Savepoint, m_depth));
    if (!ok)
        return false;
    // From here until the end no other connection can change the schema.
    if (m_depth == 0)
        checkSchemaCookie();
    ++m_depth;
    return true;
}

bool DbConnection::commit()
{
    // With no open transaction this returns false and sets no error.
    if (m_depth <= 0)
        return false;
    const bool ok = m_depth == 1 ? runStatement(QStringLiteral("COMMIT"))
                                 : runStatement(savepointStatement(SavepointVerb::Release, m_depth - 1));
    if (ok)
        --m_depth;
    return ok;
}

bool DbConnection::rollback()
{
    if (m_depth <= 0)
        return false;
    bool ok;
    if (m_depth == 1) {
        ok = runStatement(QStringLiteral("ROLLBACK"));
        // A ROLLBACK that fails while autocommit is already back on leaves nothing open, so it
        // counts as done.
        if (!ok && m_db && sqlite3_get_autocommit(m_db))
            ok = true; // the engine already rolled it back
    } else {
        // ROLLBACK TO undoes the work but leaves the savepoint open, so RELEASE has to follow.
        ok = runStatement(savepointStatement(SavepointVerb::RollbackTo, m_depth - 1))
          && runStatement(savepointStatement(SavepointVerb::Release, m_depth - 1));
    }
    // Depth drops even when the rollback failed, which keeps begin() and rollback() balanced.
    --m_depth;
    return ok;
}

DbTransaction::DbTransaction(DbConnection* connection) : m_connection(connection)
{
    // The transaction is inactive when the connection is null or begin() failed; commit() then
    // returns false and the destructor does nothing.
    m_active = m_connection && m_connection->begin();
}

DbTransaction::~DbTransaction()
{
    if (m_active)
        rollback();
}

bool DbTransaction::commit()
{
    if (!m_active)
        return false;
    if (!m_connection->commit()) {
        const QString err = m_connection->lastError();
        const int code = m_connection->lastErrorCode();
        // A failed commit leaves the depth unchanged, so this undoes that level, and the caller
        // still sees why the commit failed.
        rollback();
        m_connection->setLastError(err, code);
        return false;
    }
    m_active = false;
    return true;
}

void DbTransaction::rollback()
{
    if (!m_active)
        return;
    const QString err = m_connection->lastError(); // keep the error that caused the rollback
    const int code = m_connection->lastErrorCode();
    m_connection->rollback();
    m_connection->setLastError(err, code);
    m_active = false;
}

DbBusyWait::DbBusyWait(DbConnection* connection, int ms) : m_connection(connection), m_handle(connection->handle())
{
    // The handle is taken now. A closed connection has a null handle, so neither the constructor
    // nor the destructor does anything.
    if (m_handle)
        sqlite3_busy_timeout(m_handle, ms);
}

DbBusyWait::~DbBusyWait()
{
    // The connection may have been closed and opened again meanwhile: its new handle has its own
    // time-out already.
    if (m_handle && m_handle == m_connection->handle())
        sqlite3_busy_timeout(m_handle, m_connection->settings().busyTimeoutMs);
}
