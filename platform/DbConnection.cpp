#include "DbConnection.h"

#include "ErrorReasons.h"
#include "ListOrder.h"

#include <QFileInfo>

#include <sqlite3.h>

DbConnection::~DbConnection()
{
    close();
}

bool DbConnection::open(const DbConnectionSettings& settings)
{
    close();
    m_settings = settings;
    setLastError(QString());
    if (settings.filePath.isEmpty() || !QFileInfo(settings.filePath).isFile()) {
        setLastError(QStringLiteral("找不到数据库文件“%1”。").arg(settings.filePath));
        return false;
    }
    sqlite3* db = nullptr;
    // No SQLITE_OPEN_CREATE: a missing file is an error, never a new empty database.
    const int access = settings.access == DbAccess::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    const int rc = sqlite3_open_v2(QFileInfo(settings.filePath).absoluteFilePath().toUtf8().constData(), &db,
                                   access | SQLITE_OPEN_FULLMUTEX, nullptr);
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
    sqlite3_extended_result_codes(m_db, 0);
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
    if (!ListOrder::install(m_db)) {
        const QString err = errorText(sqlite3_errcode(m_db));
        close();
        setLastError(QStringLiteral("无法打开数据库“%1”：%2").arg(settings.filePath, err));
        return false;
    }
    // Each opening is told apart from every other of the run, so a stamp read on a connection
    // since reopened (another data source) never matches.
    static quint64 openings = 0;
    m_opening = ++openings;
    return true;
}

DbDataStamp DbConnection::dataStamp()
{
    DbDataStamp stamp;
    if (!m_db)
        return stamp;
    sqlite3_stmt* st = nullptr;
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
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    m_depth = 0;
    m_opening = 0;
    forgetSchema();
}

bool DbConnection::executeScript(const QString& sql)
{
    if (!m_db) {
        setLastError(QStringLiteral("数据库没有打开。"));
        return false;
    }
    char* err = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &err);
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
    if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK || !st) {
        setLastError(errorText(sqlite3_errcode(m_db)), sqlite3_errcode(m_db));
        sqlite3_finalize(st);
        return false;
    }
    for (int i = 0; i < sqlite3_column_count(st); ++i) {
        names->append(QString::fromUtf8(sqlite3_column_name(st, i)));
        const char* decl = sqlite3_column_decltype(st, i);
        kinds->append(DbConversions::kindFromDeclaredType(QString::fromUtf8(decl ? decl : "")));
    }
    sqlite3_finalize(st);
    return true;
}

QString DbConnection::errorText(int resultCode, const QString& engineText) const
{
    const QString engine = !engineText.isEmpty() ? engineText
                           : QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(resultCode));
    const int code = m_db ? sqlite3_extended_errcode(m_db) : resultCode;
    // Data opened only to be viewed: a write refused says so, rather than blaming the file.
    if (isReadOnly() && code == SQLITE_READONLY)
        return QStringLiteral("这些数据只能查看，不能修改（%1）。").arg(engine);
    return ErrorReasons::Database(code, engine);
}

bool DbConnection::lastErrorIsBusy() const
{
    return m_lastErrorCode == SQLITE_BUSY;
}

void DbConnection::forgetSchema()
{
    m_tables.clear();
    m_tableNames.clear();
    m_tableNamesLoaded = false;
}

QStringList DbConnection::tables()
{
    if (!m_tableNamesLoaded && m_db) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(m_db, "SELECT name FROM sqlite_master WHERE type IN ('table','view')", -1, &st, nullptr)
            == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW)
                m_tableNames << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            m_tableNamesLoaded = true;
        }
        sqlite3_finalize(st);
    }
    return m_tableNames;
}

bool DbConnection::hasTable(const QString& table)
{
    for (const QString& t : tables())
        if (t.compare(table, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

const DbConnection::TableInfo* DbConnection::tableInfo(const QString& table)
{
    const QString key = table.toLower();
    auto it = m_tables.find(key);
    if (it != m_tables.end())
        return &it.value();
    if (!m_db || !hasTable(table))
        return nullptr;
    TableInfo info;
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = "PRAGMA table_info(\"" + table.toUtf8().replace('"', "\"\"") + "\")";
    if (sqlite3_prepare_v2(m_db, sql.constData(), -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
            const char* decl = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
            info.columns << name;
            info.kinds.insert(name.toLower(), DbConversions::kindFromDeclaredType(QString::fromUtf8(decl ? decl : "")));
        }
    }
    sqlite3_finalize(st);
    return &m_tables.insert(key, info).value();
}

ColumnKind DbConnection::columnKind(const QString& table, const QString& column)
{
    const TableInfo* info = tableInfo(table);
    if (!info)
        return ColumnKind::Unknown;
    return info->kinds.value(column.toLower(), ColumnKind::Unknown);
}

QStringList DbConnection::columns(const QString& table)
{
    const TableInfo* info = tableInfo(table);
    return info ? info->columns : QStringList();
}

bool DbConnection::nextKey(const QString& table, const QString& keyColumn, qint64* key)
{
    if (!m_db) {
        setLastError(QStringLiteral("数据库没有打开。"));
        return false;
    }
    auto readInt = [this](const QByteArray& sql, const QByteArray& bindText, qint64* out) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
            setLastError(ErrorReasons::DatabaseOf(m_db), sqlite3_errcode(m_db));
            return false;
        }
        if (!bindText.isNull())
            sqlite3_bind_text(st, 1, bindText.constData(), -1, SQLITE_TRANSIENT);
        const int rc = sqlite3_step(st);
        bool ok = rc == SQLITE_ROW || rc == SQLITE_DONE;
        if (rc == SQLITE_ROW)
            *out = sqlite3_column_int64(st, 0);
        if (!ok)
            setLastError(ErrorReasons::DatabaseOf(m_db), sqlite3_errcode(m_db));
        sqlite3_finalize(st);
        return ok;
    };
    auto quote = [](const QString& n) { return "\"" + n.toUtf8().replace('"', "\"\"") + "\""; };
    qint64 maxKey = 0;
    if (!readInt("SELECT MAX(" + quote(keyColumn) + ") FROM " + quote(table), QByteArray(), &maxKey))
        return false;
    qint64 seq = 0;
    if (hasTable(QStringLiteral("sqlite_sequence"))) {
        if (!readInt("SELECT seq FROM sqlite_sequence WHERE name = ?1 COLLATE NOCASE", table.toUtf8(), &seq))
            return false;
    }
    *key = std::max(maxKey, seq) + 1;
    return true;
}

bool DbConnection::begin()
{
    const bool ok = m_depth == 0 ? executeScript(QStringLiteral("BEGIN IMMEDIATE"))
                                 : executeScript(QStringLiteral("SAVEPOINT kelvray_%1").arg(m_depth));
    if (ok)
        ++m_depth;
    return ok;
}

bool DbConnection::commit()
{
    if (m_depth <= 0)
        return false;
    const bool ok = m_depth == 1 ? executeScript(QStringLiteral("COMMIT"))
                                 : executeScript(QStringLiteral("RELEASE kelvray_%1").arg(m_depth - 1));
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
        ok = executeScript(QStringLiteral("ROLLBACK"));
        if (!ok && sqlite3_get_autocommit(m_db))
            ok = true; // the engine already rolled it back
    } else {
        ok = executeScript(QStringLiteral("ROLLBACK TO kelvray_%1; RELEASE kelvray_%1").arg(m_depth - 1));
    }
    --m_depth;
    return ok;
}

DbTransaction::DbTransaction(DbConnection* connection) : m_connection(connection)
{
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
