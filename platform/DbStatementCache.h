#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <unordered_map>
#include <vector>

#include "DbConversions.h"

struct sqlite3;
struct sqlite3_stmt;

// A compiled statement that its connection keeps for the next run of the same text, with what was
// learnt about its parameters. Only the connection and DbQuery use it.
struct DbCachedStatement {
    sqlite3_stmt* statement = nullptr;
    // As the statement writes them, without the colon (empty for "?"); [0] is parameter 1.
    QStringList parameterNames;
    // The column kind bound text of each parameter is converted by, learnt on first use and
    // valid for the schema generation below.
    std::vector<ColumnKind> kinds;
    std::vector<bool> kindKnown;
    quint64 kindsGeneration = 0;
    // The names and kinds of the result's columns, as DbQuery reads them, for the generation below.
    QStringList fieldNames;
    QList<ColumnKind> fieldKinds;
    quint64 fieldsGeneration = 0;
    // The statement creates, alters or drops a table or view: it is never kept, and running it
    // makes everything learnt from the schema stale.
    bool changesSchema = false;
    bool kept = true;  // false: a one-off, finalized when released
    bool inUse = false;
    quint64 lastUse = 0;
};

// The statements of one connection by their text, at most `capacity` of them (the least recently
// used goes first). A statement is acquired for one run and released after it; release resets it,
// so a kept statement holds no read lock and keeps no transaction open between runs. When the
// text is already in use (a run within a run), a one-off statement serves.
//
// SQLite compiles a kept statement again by itself when the schema changed under it.
class DbStatementCache {
public:
    explicit DbStatementCache(int capacity = 100) : m_capacity(capacity) {}
    ~DbStatementCache();
    DbStatementCache(const DbStatementCache&) = delete;
    DbStatementCache& operator=(const DbStatementCache&) = delete;

    // The compiled statement of sql; null with the engine's message and result code (0 for the
    // program's own refusals: an empty text, more than one statement).
    // schemaStatements counts the statements compiled on the connection that change the schema
    // (its authorizer counts them): a rise while this one compiles marks it as one of them.
    DbCachedStatement* acquire(sqlite3* db, const QString& sql, const quint64* schemaStatements, QString* error,
                               int* code);
    void release(DbCachedStatement* statement);
    // Finalizes every statement; one in use is finalized when it is released.
    void clear();
    int size() const { return int(m_entries.size()); }
    // The texts of the statements kept, in no particular order.
    QStringList texts() const;

private:
    void evictOne();

    int m_capacity;
    quint64 m_tick = 0;
    std::unordered_map<QString, std::unique_ptr<DbCachedStatement>> m_entries;
};
