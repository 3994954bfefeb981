#pragma once

#include <QString>

#include <functional>

struct sqlite3;
struct sqlite3_stmt;

// How the benchmarks build their large databases: a copy of the shipped business database filled
// straight through SQLite, far faster than the data layer would. Failures are told on stderr.
namespace BenchDatabase {

// Copies the shipped business database to <folder>/Database/VARQ.mdb, writable by its owner.
// Its path, or empty when it could not be copied.
QString copyShippedDatabase(const QString& folder);

// Runs statements; false when SQLite refuses one.
bool exec(sqlite3* db, const char* sql);

// Opens the file for writing and runs `fill` in one transaction, committed only when it answers true.
bool fillInOneTransaction(const QString& file, const std::function<bool(sqlite3*)>& fill);

// Prepares `sql` once and runs it for rows 0 to rows - 1, `bind` setting its values for each;
// false at the first row that fails.
bool insertRows(sqlite3* db, const char* sql, int rows, const std::function<void(sqlite3_stmt*, int)>& bind);

} // namespace BenchDatabase
