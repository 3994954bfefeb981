#pragma once

#include <QDate>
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
// Binds UTF-8 text, copied, to a parameter of a statement of insertRows.
bool bindText(sqlite3_stmt* st, int index, const QByteArray& text);

// The size of the large database the window benchmarks run on.
struct LargeSize {
    int customers = 100000;
    int contacts = 300000;
    int actions = 1000000;
};
// The first and the last day of the actions of the large database: five years.
QDate largeFirstDay();
QDate largeLastDay();

// The large business database: built once under the build folder (bench/large/VARQ.mdb) and kept
// for the next run; built again when the shipped database is newer or the size differs. Its path,
// empty when it could not be built.
QString keptLargeDatabase(const LargeSize& size = {});

// A program folder in `folder` whose business database is a copy of `database` and whose other
// database files are the shipped ones. False when a copy failed.
bool makeProgramFolder(const QString& folder, const QString& database);

} // namespace BenchDatabase
