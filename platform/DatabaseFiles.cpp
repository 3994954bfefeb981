/*
 * Makes whole-file database copies that are consistent and survive a power cut. CopyDatabase opens
 * the source read-only and copies it with SQLite's online backup into a hidden sibling from
 * TemporarySibling. It checks that copy with IsSoundDatabase, removes any journal beside the
 * target, and hands the copy to ReplaceFile. ReplaceFile syncs the file, renames it over the
 * target and syncs the folder, each through SyncToDisk. SyncToDisk calls either fsync or the hook
 * set by SetSyncCall, which lives in syncCall() for the whole process. Every failure sets *error,
 * and Handle closes each connection when it goes out of scope.
 */
#include "DatabaseFiles.h"

#include "ErrorReasons.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include <sqlite3.h>

namespace DatabaseFiles {

namespace {

// How long a copy waits for a writer of the source to let go, in all.
constexpr int BusyWaitMs = 30000;

// With an open handle the engine's own last message is used; without one, only the result code's
// generic text is available.
QString engineMessage(sqlite3* db, int rc)
{
    return db ? ErrorReasons::DatabaseOf(db) : ErrorReasons::Database(rc, QString::fromUtf8(sqlite3_errstr(rc)));
}

// A handle that closes itself.
struct Handle {
    sqlite3* db = nullptr;
    ~Handle()
    {
        if (db)
            sqlite3_close_v2(db);
    }
};

bool openFile(const QString& path, int flags, Handle* handle, QString* error)
{
    const int rc = sqlite3_open_v2(QFileInfo(path).absoluteFilePath().toUtf8().constData(), &handle->db,
                                   flags | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        *error = QStringLiteral("无法打开数据库“%1”：%2").arg(path, engineMessage(handle->db, rc));
        return false;
    }
    // A locked database is retried for up to 5 seconds per call before SQLITE_BUSY is returned;
    // CopyDatabase's own loop waits longer on top of that.
    sqlite3_busy_timeout(handle->db, 5000);
    return true;
}

// The first column of every row of a statement without parameters.
bool firstColumn(sqlite3* db, const char* sql, QStringList* values, QString* error)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        *error = engineMessage(db, SQLITE_ERROR);
        return false;
    }
    int rc;
    // A NULL value comes back as a null pointer and becomes an empty string.
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
        values->append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))));
    sqlite3_finalize(statement);
    // Any end other than SQLITE_DONE fails the whole call, even when some rows were already
    // appended.
    if (rc != SQLITE_DONE) {
        *error = engineMessage(db, rc);
        return false;
    }
    return true;
}

SyncCall& syncCall()
{
    static SyncCall call;
    return call;
}

} // namespace

void SetSyncCall(SyncCall call)
{
    syncCall() = std::move(call);
}

bool SyncToDisk(const QString& path, QString* error)
{
    // A folder opens read-only as well; fsync on it writes its entries.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = QStringLiteral("无法把“%1”写入磁盘：%2").arg(QDir::toNativeSeparators(path), ErrorReasons::System(errno));
        return false;
    }
    // A hook returns the error number itself; for the real fsync, errno is read here, before close
    // can change it.
    const int failed = syncCall() ? syncCall()(fd, path) : (::fsync(fd) == 0 ? 0 : errno);
    ::close(fd);
    if (failed != 0) {
        *error = QStringLiteral("无法把“%1”写入磁盘：%2").arg(QDir::toNativeSeparators(path), ErrorReasons::System(failed));
        return false;
    }
    return true;
}

bool ReplaceFile(const QString& file, const QString& target, QString* error, bool* renamed)
{
    if (renamed)
        *renamed = false;
    // The file's data reaches the disk before the rename, so after a crash the target never names
    // content that was not written.
    if (!SyncToDisk(file, error))
        return false;
    if (std::rename(QFile::encodeName(file).constData(), QFile::encodeName(target).constData()) != 0) {
        *error = QStringLiteral("无法写入文件“%1”：%2").arg(QDir::toNativeSeparators(target), ErrorReasons::System(errno));
        return false;
    }
    // From here on, a failure to sync the folder still answers false, but *renamed already says
    // the file is in place.
    if (renamed)
        *renamed = true;
    return SyncToDisk(QFileInfo(target).absolutePath(), error);
}

QString TemporarySibling(const QString& target)
{
    const QFileInfo info(target);
    // Random 32-bit values are tried until one gives a free name; each is written as 8 zero-padded
    // hex digits, so 0x1a2b becomes 00001a2b.
    for (;;) {
        const QString candidate = info.absoluteDir().filePath(
            QStringLiteral(".%1.copy-%2").arg(info.fileName()).arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

bool HasSqliteHeader(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // A file shorter than 16 bytes reads short and never equals the header.
    return f.read(16) == QByteArray("SQLite format 3\0", 16);
}

bool IsSoundDatabase(const QString& path, const QStringList& requiredTables, QString* error, CheckDepth depth)
{
    if (!QFileInfo(path).isFile()) {
        *error = QStringLiteral("找不到文件“%1”。").arg(path);
        return false;
    }
    // The header is checked first, so a file that is not SQLite at all gets its own message
    // instead of an engine error.
    if (!HasSqliteHeader(path)) {
        *error = QStringLiteral("文件“%1”不是数据库文件。").arg(path);
        return false;
    }
    Handle h;
    if (!openFile(path, SQLITE_OPEN_READONLY, &h, error))
        return false;
    QStringList result;
    if (!firstColumn(h.db, depth == CheckDepth::Full ? "PRAGMA integrity_check" : "PRAGMA quick_check", &result, error)) {
        *error = QStringLiteral("数据库“%1”已损坏：%2").arg(path, *error);
        return false;
    }
    // A sound file answers a single row "ok"; otherwise the first row describes the first problem
    // found.
    if (result != QStringList{QStringLiteral("ok")}) {
        *error = QStringLiteral("数据库“%1”已损坏：%2").arg(path, result.value(0));
        return false;
    }
    QStringList tables;
    if (!firstColumn(h.db, "SELECT name FROM sqlite_master WHERE type = 'table'", &tables, error))
        return false;
    QSet<QString> present;
    // Names are lower-cased on both sides, so a required "Users" matches a table "USERS".
    for (const QString& t : std::as_const(tables))
        present.insert(t.toLower());
    for (const QString& required : requiredTables) {
        if (!present.contains(required.toLower())) {
            *error = QStringLiteral("数据库“%1”缺少数据表 %2。").arg(path, required);
            return false;
        }
    }
    return true;
}

bool CopyDatabase(const QString& source, const QString& target, QString* error, bool* renamedOut)
{
    if (renamedOut)
        *renamedOut = false;
    if (!QFileInfo(source).isFile()) {
        *error = QStringLiteral("找不到数据库文件“%1”。").arg(source);
        return false;
    }
    Handle from;
    if (!openFile(source, SQLITE_OPEN_READONLY, &from, error))
        return false;
    // The copy is built under a hidden sibling name, so the target is untouched until the final
    // rename.
    const QString temporary = TemporarySibling(target);
    bool copied = false;
    {
        Handle to;
        if (!openFile(temporary, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &to, error)) {
            // The hidden name of the copy means nothing to the user; the file asked for does.
            const int system = to.db ? sqlite3_system_errno(to.db) : 0;
            *error = QStringLiteral("无法写入文件“%1”：%2")
                         .arg(QDir::toNativeSeparators(target), system ? ErrorReasons::System(system) : engineMessage(to.db, SQLITE_CANTOPEN));
            QFile::remove(temporary);
            return false;
        }
        sqlite3_backup* backup = sqlite3_backup_init(to.db, "main", from.db, "main");
        if (!backup) {
            *error = engineMessage(to.db, SQLITE_ERROR);
        } else {
            // One step copies every page under one read lock of the source: a consistent state.
            // A writer that holds the source longer than the busy timeout is waited for again.
            int rc = SQLITE_OK;
            // Each busy or locked step waits 100 ms; with 30000 ms in all, the step is tried 301
            // times before the last code is kept.
            for (int waited = 0;; waited += 100) {
                rc = sqlite3_backup_step(backup, -1);
                if ((rc != SQLITE_BUSY && rc != SQLITE_LOCKED) || waited >= BusyWaitMs)
                    break;
                QThread::msleep(100);
            }
            sqlite3_backup_finish(backup);
            // A page count of -1 copies everything in one step, so only SQLITE_DONE means the copy
            // is complete.
            copied = rc == SQLITE_DONE;
            if (!copied)
                *error = QStringLiteral("复制数据库失败：%1").arg(engineMessage(nullptr, rc));
        }
    }
    if (copied) {
        QString why;
        // The copy gets the full check, with no required tables, before it may replace anything.
        copied = IsSoundDatabase(temporary, {}, &why);
        if (!copied)
            *error = QStringLiteral("数据库副本检查失败：%1").arg(why);
    }
    if (copied) {
        // A journal beside the target would be played back into the new file by the next opener.
        const QString journal = target + QStringLiteral("-journal");
        if (QFileInfo::exists(journal) && !QFile::remove(journal)) {
            *error = QStringLiteral("无法删除文件“%1”。").arg(journal);
            copied = false;
        }
    }
    bool renamed = false;
    if (copied && !ReplaceFile(temporary, target, error, &renamed))
        copied = false;
    // The temporary file is removed on every path except the one where it has already become the
    // target.
    if (!renamed)
        QFile::remove(temporary);
    if (renamedOut)
        *renamedOut = renamed;
    return copied;
}

} // namespace DatabaseFiles
