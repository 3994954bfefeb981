#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include "DbConversions.h"
#include "DbStatementCache.h"
#include "NoCaseName.h"

struct sqlite3;

// What a list compares to tell whether the data may have changed since it read them: the opening
// of the connection, the commits of every other connection to the file (PRAGMA data_version) and
// the rows this connection changed itself (sqlite3_total_changes). Equal stamps mean no write
// reached the file in between; a write that changed nothing may still change the stamp.
struct DbDataStamp {
    quint64 opening = 0;
    qint64 othersCommits = -1;
    qint64 ownChanges = -1;
    bool isValid() const { return opening != 0; }
    // True when both were read and no write came between them.
    bool sameAs(const DbDataStamp& earlier) const { return isValid() && *this == earlier; }
    friend bool operator==(const DbDataStamp&, const DbDataStamp&) = default;
};

// Whether a connection may change its database. A read-only connection never writes the file,
// not even to roll back what another program left unfinished there.
enum class DbAccess { ReadWrite, ReadOnly };

// The settings a connection opens with. Built in one place from a file and the database password,
// which SQLite files do not use: they are not encrypted.
struct DbConnectionSettings {
    QString filePath;
    QString password;
    int busyTimeoutMs = 5000;
    DbAccess access = DbAccess::ReadWrite;
};

// One connection to an existing database file. Opening never creates a file. The connection uses a
// rollback journal (the folder may be shared over the network, where WAL is unsafe), waits up to
// five seconds for another writer, and keeps foreign keys off. It carries the record lists' order
// and display texts (ListOrder.h: the collation LISTORDER and the function LISTTEXT).
class DbConnection {
public:
    DbConnection() = default;
    ~DbConnection();
    DbConnection(const DbConnection&) = delete;
    DbConnection& operator=(const DbConnection&) = delete;

    bool open(const DbConnectionSettings& settings);
    bool open(const QString& filePath) { return open(DbConnectionSettings{filePath, {}, 5000, DbAccess::ReadWrite}); }
    void close();
    bool isOpen() const { return m_db != nullptr; }
    QString filePath() const { return m_settings.filePath; }
    const DbConnectionSettings& settings() const { return m_settings; }
    sqlite3* handle() const { return m_db; }
    bool isReadOnly() const { return m_settings.access == DbAccess::ReadOnly; }

    // The reason of the connection's last failed call in the system's words (ErrorReasons), a
    // write refused on data opened to be viewed only named as such; the engine's own text (or
    // engineText, where the call gave its own) stays as the detail.
    QString errorText(int resultCode, const QString& engineText = {}) const;

    QString lastError() const { return m_lastError; }
    // The engine's result code of the last failure (0 when the failure was the program's own), so
    // a caller can tell "another program is writing" from a real fault.
    int lastErrorCode() const { return m_lastErrorCode; }
    bool lastErrorIsBusy() const;
    void setLastError(const QString& e, int code = 0)
    {
        m_lastError = e;
        m_lastErrorCode = code;
    }

    // The stamp of the data as this connection sees it now; an invalid stamp when it is closed,
    // its file was replaced (fileReplaced) or the engine cannot tell (never sameAs another).
    DbDataStamp dataStamp();

    // True once the file this connection has open is no longer the file at its path: another
    // program put another database in its place (a restore, an upgrade) or moved it away. The
    // connection would go on reading the data that were replaced and can write nothing, so from
    // then on every statement fails with replacedFileText(). One look at the file system (a stat)
    // per call until it is seen: for a list's activation or refresh, not for every row.
    bool fileReplaced();
    static QString replacedFileText();

    // Runs statements that take no parameters and return no rows.
    bool executeScript(const QString& sql);

    // The result columns of a statement as the engine names them (a second "Name" of a subquery is
    // "Name:1"), each with the kind of the table column it comes from (Unknown for an expression).
    // The statement is prepared, not run. False when it cannot be prepared.
    bool describeColumns(const QString& sql, QStringList* names, QList<ColumnKind>* kinds);

    // Column kinds learnt from the declared types, cached per table (names compare without case)
    // until the schema changes.
    ColumnKind columnKind(const QString& table, const QString& column);
    QStringList columns(const QString& table);
    bool hasColumn(const QString& table, const QString& column);
    QStringList tables();
    bool hasTable(const QString& table);
    void forgetSchema();

    // Compiled statements are kept by their text for the next run (DbStatementCache.h); DbQuery
    // runs every statement through them. Each statement acquired is released after its run.
    // Null on failure, with lastError().
    DbCachedStatement* acquireStatement(const QString& sql);
    void releaseStatement(DbCachedStatement* statement);
    // Grows whenever the schema may have changed (a statement of this connection that creates,
    // alters or drops a table or view; another connection's change, seen by the schema cookie when
    // no transaction is open): what was learnt from the schema is learnt again.
    quint64 schemaGeneration() const { return m_schemaGeneration; }
    int keptStatementCount() const { return m_statements.size(); }
    QStringList keptStatements() const { return m_statements.texts(); }

    // The next key of a table: one more than the largest key it has ever held, so a key is never
    // issued twice even after the row with the largest key was deleted. Run it inside the
    // transaction that inserts the row.
    bool nextKey(const QString& table, const QString& keyColumn, qint64* key);
    // The column is the table's INTEGER PRIMARY KEY AUTOINCREMENT: a row inserted without its key
    // gets from the engine the key nextKey() would give, in the insert itself.
    bool isAutoIncrementKey(const QString& table, const QString& column);

    // Transactions: BEGIN IMMEDIATE at the outer level, savepoints inside.
    bool begin();
    bool commit();
    bool rollback();
    int transactionDepth() const { return m_depth; }

private:
    struct TableInfo {
        QStringList columns;
        QHash<NoCaseName, ColumnKind> kinds;
        QString autoIncrementKey; // empty without one
    };
    const TableInfo* tableInfo(const QString& table);
    void loadTableNames();
    DbCachedStatement* acquireKept(const QString& sql);
    bool runStatement(const QString& sql); // a kept statement without parameters or rows
    enum class SavepointVerb { Savepoint, Release, RollbackTo };
    const QString& savepointStatement(SavepointVerb verb, int depth);
    bool checkSchemaCookie();
    static int authorize(void* connection, int action, const char*, const char*, const char*, const char*);

    sqlite3* m_db = nullptr;
    DbConnectionSettings m_settings;
    QString m_lastError;
    int m_lastErrorCode = 0;
    QHash<NoCaseName, TableInfo> m_tables;
    QStringList m_tableNames;
    QSet<NoCaseName> m_tableKeys;
    bool m_tableNamesLoaded = false;
    int m_depth = 0;
    quint64 m_opening = 0;
    bool m_replaced = false;
    DbStatementCache m_statements;
    quint64 m_schemaStatements = 0; // statements compiled that change the schema
    quint64 m_schemaGeneration = 1;
    qint64 m_schemaCookie = -1;
    struct NextKeyStatement {
        QString keyColumn;
        bool sequence = false;
        QString sql;
    };
    QHash<NoCaseName, NextKeyStatement> m_nextKeySql; // by table
    QStringList m_savepointSql[3]; // by SavepointVerb, then depth
};

// For as long as it lives, the connection waits at most `ms` for another program's lock instead of
// its own busy time-out: for a read that may as well be tried again a moment later (the rows a list
// paints), which must not hold up the window for seconds. Writes keep the connection's time-out.
class DbBusyWait {
public:
    DbBusyWait(DbConnection* connection, int ms);
    ~DbBusyWait();
    DbBusyWait(const DbBusyWait&) = delete;
    DbBusyWait& operator=(const DbBusyWait&) = delete;

private:
    DbConnection* m_connection;
    sqlite3* m_handle;
};

// A transaction for one write that spans several statements; rolled back unless committed.
class DbTransaction {
public:
    explicit DbTransaction(DbConnection* connection);
    ~DbTransaction();
    DbTransaction(const DbTransaction&) = delete;
    DbTransaction& operator=(const DbTransaction&) = delete;

    bool isActive() const { return m_active; }
    bool commit();
    void rollback();

private:
    DbConnection* m_connection;
    bool m_active = false;
};
