#include "BenchDatabase.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include <cstdio>

namespace BenchDatabase {

QString copyShippedDatabase(const QString& folder)
{
    const QString shipped = QStringLiteral(KELVRAY_BIN_DIR "/Database/VARQ.mdb");
    QDir().mkpath(folder + QStringLiteral("/Database"));
    const QString file = folder + QStringLiteral("/Database/VARQ.mdb");
    if (!QFile::copy(shipped, file)) {
        std::fprintf(stderr, "cannot copy the shipped database %s\n", qPrintable(shipped));
        return {};
    }
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    return file;
}

bool exec(sqlite3* db, const char* sql)
{
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, err ? err : "?");
        sqlite3_free(err);
        return false;
    }
    return true;
}

bool fillInOneTransaction(const QString& file, const std::function<bool(sqlite3*)>& fill)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    // The programs use a rollback journal; so does the file they will open.
    bool ok = exec(db, "PRAGMA journal_mode=DELETE; BEGIN");
    ok = ok && fill(db);
    ok = ok && exec(db, "COMMIT");
    sqlite3_close(db);
    return ok;
}

bool insertRows(sqlite3* db, const char* sql, int rows, const std::function<void(sqlite3_stmt*, int)>& bind)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
        return false;
    bool ok = true;
    for (int i = 0; ok && i < rows; ++i) {
        bind(st, i);
        ok = sqlite3_step(st) == SQLITE_DONE;
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    return ok;
}

} // namespace BenchDatabase
