/*
 * Keeps each connection's compiled statements by their text, so a repeated run skips compiling.
 * acquire hands out a stored entry that is not in use, or compiles a new one. release resets a
 * stored entry for its next run, or finalizes a one-off. An entry is stored only when no entry for
 * its text exists, the capacity is above zero and it does not change the schema; when the store is
 * full, the least recently used idle entry goes first.
 */
#include "DbStatementCache.h"

#include "ErrorReasons.h"

#include <sqlite3.h>

DbStatementCache::~DbStatementCache()
{
    clear();
}

namespace {

// Compiles one statement; refuses an empty text and a text of several statements.
std::unique_ptr<DbCachedStatement> compile(sqlite3* db, const QString& sql, QString* error, int* code)
{
    const QByteArray utf8 = sql.toUtf8();
    const char* tail = nullptr;
    sqlite3_stmt* st = nullptr;
    // Compiled from UTF-8 with its byte length; tail is left pointing just past the first
    // statement in the text.
    if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &st, &tail) != SQLITE_OK) {
        *error = ErrorReasons::DatabaseOf(db);
        *code = sqlite3_errcode(db);
        return nullptr;
    }
    // SQLite reports success with a null statement when the text holds only whitespace or
    // comments.
    if (!st) {
        *error = QStringLiteral("语句为空。");
        *code = 0;
        return nullptr;
    }
    // Anything after the first statement other than one trailing semicolon counts as a second
    // statement: "SELECT 1;" passes, but "SELECT 1; SELECT 2" is refused and its compiled first
    // part is finalized.
    if (tail && !QByteArray(tail).trimmed().isEmpty() && QByteArray(tail).trimmed() != ";") {
        sqlite3_finalize(st);
        *error = QStringLiteral("一次只能执行一条语句。");
        *code = 0;
        return nullptr;
    }
    auto entry = std::make_unique<DbCachedStatement>();
    entry->statement = st;
    const int count = sqlite3_bind_parameter_count(st);
    for (int i = 1; i <= count; ++i) {
        const char* name = sqlite3_bind_parameter_name(st, i);
        // SQLite gives a name with its prefix character, so name + 1 drops the colon; a "?"
        // parameter has no name and gets an empty entry, keeping the list aligned with parameter
        // numbers.
        entry->parameterNames << (name ? QString::fromUtf8(name + 1) : QString());
    }
    // Every kind starts unknown and is learnt on the first run that binds text to it.
    entry->kinds.assign(size_t(count), ColumnKind::Unknown);
    entry->kindKnown.assign(size_t(count), false);
    return entry;
}

} // namespace

DbCachedStatement* DbStatementCache::acquire(sqlite3* db, const QString& sql, const quint64* schemaStatements,
                                             QString* error, int* code)
{
    const auto it = m_entries.find(sql);
    // An entry already running, as in a run within a run of the same text, is never handed out
    // twice; a one-off is compiled for it instead.
    if (it != m_entries.end() && !it->second->inUse) {
        DbCachedStatement* entry = it->second.get();
        entry->inUse = true;
        entry->lastUse = ++m_tick;
        return entry;
    }
    const quint64 before = *schemaStatements;
    std::unique_ptr<DbCachedStatement> entry = compile(db, sql, error, code);
    if (!entry)
        return nullptr;
    entry->changesSchema = *schemaStatements != before;
    entry->inUse = true;
    entry->lastUse = ++m_tick;
    // A one-off still goes to the caller; release finalizes and deletes it instead of resetting
    // it.
    if (entry->changesSchema || it != m_entries.end() || m_capacity <= 0) {
        entry->kept = false;
        return entry.release();
    }
    if (int(m_entries.size()) >= m_capacity)
        evictOne();
    DbCachedStatement* kept = entry.get();
    m_entries.emplace(sql, std::move(entry));
    return kept;
}

void DbStatementCache::release(DbCachedStatement* entry)
{
    if (!entry)
        return;
    if (!entry->kept) {
        sqlite3_finalize(entry->statement);
        delete entry;
        return;
    }
    // Ends the statement's read of the database (and, in autocommit mode, its transaction).
    sqlite3_reset(entry->statement);
    // Sets every parameter back to NULL, so no value from this run carries into the next.
    sqlite3_clear_bindings(entry->statement);
    entry->inUse = false;
}

QStringList DbStatementCache::texts() const
{
    QStringList out;
    out.reserve(qsizetype(m_entries.size()));
    for (const auto& [sql, entry] : m_entries)
        out.append(sql);
    return out;
}

void DbStatementCache::evictOne()
{
    auto oldest = m_entries.end();
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
        if (!it->second->inUse && (oldest == m_entries.end() || it->second->lastUse < oldest->second->lastUse))
            oldest = it;
    if (oldest == m_entries.end())
        return;
    sqlite3_finalize(oldest->second->statement);
    m_entries.erase(oldest);
}

void DbStatementCache::clear()
{
    for (auto& [sql, entry] : m_entries) {
        if (entry->inUse) {
            entry->kept = false; // its run finalizes it
            (void)entry.release();
        } else {
            sqlite3_finalize(entry->statement);
        }
    }
    m_entries.clear();
}
