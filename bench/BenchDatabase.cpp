/*
 * Builds SQLite database files for benchmarks from the shipped VARQ.mdb: plain copies, and a large
 * file filled with seeded random customers, contact persons and actions. keptLargeDatabase()
 * reuses its file while a mark beside it matches the requested size and the shipped file's time,
 * and otherwise rebuilds it in one transaction. makeProgramFolder() lays out a folder with that
 * file in VARQ.mdb's place. Failures are printed to stderr and answered with an empty path or
 * false.
 */
#include "BenchDatabase.h"

#include "dmeDatabase.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>

namespace BenchDatabase {

QString copyShippedDatabase(const QString& folder)
{
    // QFile::copy does not overwrite, so a folder that already holds VARQ.mdb makes the copy fail
    // and yields an empty path.
    const QString shipped = QStringLiteral(KELVRAY_BIN_DIR "/Database/VARQ.mdb");
    QDir().mkpath(folder + QStringLiteral("/Database"));
    const QString file = folder + QStringLiteral("/Database/VARQ.mdb");
    if (!QFile::copy(shipped, file)) {
        std::fprintf(stderr, "cannot copy the shipped database %s\n", qPrintable(shipped));
        return {};
    }
    // A copy keeps the source's permissions; this makes it writable by the owner whatever the
    // shipped file allows.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    return file;
}

bool exec(sqlite3* db, const char* sql)
{
    char* err = nullptr;
    // sqlite3_exec runs every statement in the string in turn, so one call can carry several; the
    // error text it allocates must be freed with sqlite3_free.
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
        // sqlite3_open_v2 can hand back a handle even when it fails, so it is closed here too;
        // closing a null handle does nothing.
        sqlite3_close(db);
        return false;
    }
    // The programs use a rollback journal; so does the file they will open.
    bool ok = exec(db, "PRAGMA journal_mode=DELETE; BEGIN");
    ok = ok && fill(db);
    // When fill or any earlier step fails, COMMIT is skipped and closing the connection drops the
    // open transaction, so the file keeps none of the rows.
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
    // The one prepared statement is reused for every row: bind sets its parameters and reset
    // readies it for the next step; the loop stops at the first row whose step does not finish.
    for (int i = 0; ok && i < rows; ++i) {
        bind(st, i);
        ok = sqlite3_step(st) == SQLITE_DONE;
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    return ok;
}

QDate largeFirstDay()
{
    return QDate(2022, 1, 1);
}

QDate largeLastDay()
{
    return QDate(2026, 12, 31);
}

bool bindText(sqlite3_stmt* st, int index, const QByteArray& text)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once, which the callers need because they
    // pass temporary arrays.
    return sqlite3_bind_text(st, index, text.constData(), int(text.size()), SQLITE_TRANSIENT) == SQLITE_OK;
}

namespace {

QByteArray chineseText(QRandomGenerator& rng, int length)
{
    static const QString pool = QStringLiteral("北京上海广州深圳天津重庆杭州南京武汉成都西安长沙苏州青岛大连宁波厦门"
                                               "华东南西中科技贸易实业电子机械化工建材食品纺织服装医药物流信息网络软件"
                                               "通信设备工程咨询服务有限公司集团股份发展投资管理研究制造销售");
    QString s;
    // Each character is drawn uniformly from the pool, so the result is exactly length characters,
    // returned as UTF-8.
    for (int i = 0; i < length; ++i)
        s += pool.at(rng.bounded(int(pool.size())));
    return s.toUtf8();
}

QByteArray stamp(const QDateTime& t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
}

bool fillLarge(sqlite3* db, const LargeSize& size)
{
    // A fixed seed, so every build draws the same values and two builds of one size hold the same
    // rows.
    QRandomGenerator rng(20040309);
    // Keywords beyond the shipped ones: every list joins them.
    for (const auto& [table, rows] : {std::pair{"Trade", 40}, {"CustomerType", 12}, {"Area", 30}, {"Rank", 20}, {"Department", 15}}) {
        // Ids run from 2 to rows, replacing any shipped row with the same id; the draws below use
        // 1 + bounded(rows), ids 1 to rows, so they land in these ranges.
        for (int i = 2; i <= rows; ++i) {
            const QString sql = QStringLiteral("INSERT OR REPLACE INTO %1(ID, Name) VALUES(%2, '%3')")
                                    .arg(QLatin1String(table))
                                    .arg(i)
                                    .arg(QString::fromUtf8(chineseText(rng, 2 + rng.bounded(3))));
            if (!exec(db, sql.toUtf8().constData()))
                return false;
        }
    }
    const QDateTime created(QDate(2003, 1, 1), QTime(8, 0));
    const QStringList statuses{QStringLiteral("潜在"), QStringLiteral("正式"), QStringLiteral("有效"), QStringLiteral("流失")};
    bool ok = insertRows(
        db,
        "INSERT INTO Customer(ID, Name, Abbreviation, Type, Trade, Area, Status, Telephone, Fax, WebURL, Province, City, "
        "Address, PostalCode, Remark, CreatedTime, UpdatedTime) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 1, ?, ?, ?, ?, ?)",
        size.customers, [&](sqlite3_stmt* st, int i) {
            const QDateTime made = created.addSecs(qint64(rng.bounded(700000000)));
            sqlite3_bind_int(st, 1, i + 1);
            bindText(st, 2, chineseText(rng, 4 + rng.bounded(6)));
            bindText(st, 3, QByteArray("KH") + QByteArray::number(i));
            // bounded(n) gives 0 to n-1, so these give Type 1 to 12, Trade 1 to 40 and Area 1 to
            // 30, the keyword ranges filled above.
            sqlite3_bind_int(st, 4, 1 + rng.bounded(12));
            sqlite3_bind_int(st, 5, 1 + rng.bounded(40));
            sqlite3_bind_int(st, 6, 1 + rng.bounded(30));
            bindText(st, 7, statuses.at(rng.bounded(4)).toUtf8());
            bindText(st, 8, "010-" + QByteArray::number(60000000 + rng.bounded(30000000)));
            bindText(st, 9, "010-" + QByteArray::number(60000000 + rng.bounded(30000000)));
            bindText(st, 10, "http://www.example" + QByteArray::number(i) + ".com.cn");
            bindText(st, 11, chineseText(rng, 3) + "路" + QByteArray::number(1 + rng.bounded(999)) + "号");
            bindText(st, 12, QByteArray::number(100000 + rng.bounded(800000)));
            bindText(st, 13, chineseText(rng, 12));
            bindText(st, 14, stamp(made));
            bindText(st, 15, stamp(made.addSecs(rng.bounded(5000000))));
        });
    ok = ok && insertRows(
        db,
        "INSERT INTO CorrMan(ID, Name, Customer, Personal, Main, Title, Department, Rank, Telephone, MobileTelephone, Email, "
        "Remark, CreatedTime, UpdatedTime) VALUES(?, ?, ?, ?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?)",
        size.contacts, [&](sqlite3_stmt* st, int i) {
            const QDateTime made = created.addSecs(qint64(rng.bounded(700000000)));
            // About one contact in ten is personal; those take the fixed customer value below and
            // Personal 1, the rest a customer among those just inserted.
            const bool personal = rng.bounded(10) == 0;
            sqlite3_bind_int(st, 1, i + 1);
            bindText(st, 2, chineseText(rng, 2 + rng.bounded(2)));
            sqlite3_bind_int(st, 3, personal ? 100000000 : 1 + rng.bounded(size.customers));
            sqlite3_bind_int(st, 4, personal ? 1 : 0);
            sqlite3_bind_int(st, 5, rng.bounded(3) == 0 ? 1 : 0);
            sqlite3_bind_int(st, 6, 1 + rng.bounded(15));
            sqlite3_bind_int(st, 7, 1 + rng.bounded(20));
            bindText(st, 8, "010-" + QByteArray::number(60000000 + rng.bounded(30000000)));
            bindText(st, 9, "139" + QByteArray::number(10000000 + rng.bounded(89999999)));
            bindText(st, 10, "user" + QByteArray::number(i) + "@example.com.cn");
            bindText(st, 11, chineseText(rng, 8));
            bindText(st, 12, stamp(made));
            bindText(st, 13, stamp(made.addSecs(rng.bounded(5000000))));
        });
    const int days = int(largeFirstDay().daysTo(largeLastDay())) + 1;
    // Only actions on a day before this fixed one can be finished.
    const QDate today(2026, 6, 17);
    ok = ok && insertRows(
        db,
        "INSERT INTO Action_1(ID, Subject, Content, DoDate, DoTime, WarningSpace, Importance, Method, Customer, CorrMan, "
        "Project, Contract, Template, Autoexecute, Finished, FinishedResult, FatherID, CycFinished, RedoMode, CreatedTime, "
        "UpdatedTime) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 100000000, 100000000, -1, 0, ?, ?, -1, ?, 0, ?, ?)",
        size.actions, [&](sqlite3_stmt* st, int i) {
            // Entered over the years as they came: a few weeks around the day of entry.
            const int entered = int(qint64(i) * days / size.actions);
            // entered maps row i proportionally onto the span, in 64 bits so i times days cannot
            // overflow; the day moves 7 before to 27 after it and is clamped inside the span, e.g.
            // with 100000 actions over 1826 days row 50000 enters on day 913 and falls on day 906
            // to 940.
            const QDate day = largeFirstDay().addDays(std::clamp(entered - 7 + int(rng.bounded(35)), 0, days - 1));
            const bool finished = day < today && rng.bounded(10) != 0;
            // The contact is drawn independently of the customer bound at parameter 9, so the two
            // need not belong together.
            const int contact = 1 + rng.bounded(size.contacts);
            sqlite3_bind_int(st, 1, i + 1);
            bindText(st, 2, chineseText(rng, 4 + rng.bounded(8)));
            bindText(st, 3, chineseText(rng, 20));
            bindText(st, 4, stamp(QDateTime(day, QTime(0, 0))));
            bindText(st, 5, stamp(QDateTime(QDate(1899, 12, 30), QTime(8 + rng.bounded(10), 15 * rng.bounded(4)))));
            sqlite3_bind_int(st, 6, rng.bounded(4) == 0 ? 0 : 15);
            sqlite3_bind_int(st, 7, 1 + rng.bounded(3));
            sqlite3_bind_int(st, 8, 1 + rng.bounded(6));
            sqlite3_bind_int(st, 9, 1 + rng.bounded(size.customers));
            sqlite3_bind_int(st, 10, contact);
            sqlite3_bind_int(st, 11, finished ? 1 : 0);
            bindText(st, 12, finished ? chineseText(rng, 6) : QByteArray());
            sqlite3_bind_int(st, 13, finished ? 1 : 0);
            bindText(st, 14, stamp(QDateTime(day.addDays(-rng.bounded(30)), QTime(9, 0))));
            bindText(st, 15, stamp(QDateTime(day.addDays(-rng.bounded(10)), QTime(9, 0))));
        });
    return ok;
}

} // namespace

QString keptLargeDatabase(const LargeSize& size)
{
    const QString shipped = QStringLiteral(KELVRAY_BIN_DIR "/Database/VARQ.mdb");
    const QString folder = QStringLiteral(KELVRAY_BENCH_DIR "/large");
    const QString file = folder + QStringLiteral("/VARQ.mdb");
    // The mark is written only after a whole build, so a matching one means the file is complete.
    const QString markFile = file + QStringLiteral(".complete");
    // What the kept file was built from: its size and the shipped schema's time.
    const QByteArray mark = QStringLiteral("2 %1 %2 %3 %4\n")
                                .arg(size.customers)
                                .arg(size.contacts)
                                .arg(size.actions)
                                .arg(QFileInfo(shipped).lastModified().toSecsSinceEpoch())
                                .toUtf8();
    QFile markIn(markFile);
    // Any change in the requested size or the shipped file's modification time changes the mark,
    // and the file is rebuilt.
    if (QFile::exists(file) && markIn.open(QIODevice::ReadOnly) && markIn.readAll() == mark)
        return file;
    markIn.close();

    std::printf("building the large database (%d customers, %d contact persons, %d actions) once...\n", size.customers,
                size.contacts, size.actions);
    std::fflush(stdout);
    QElapsedTimer t;
    t.start();
    QDir().mkpath(folder);
    // The old mark goes first, so a build that stops part way never leaves a matching mark behind.
    QFile::remove(markFile);
    QFile::remove(file);
    if (!QFile::copy(shipped, file)) {
        std::fprintf(stderr, "cannot copy the shipped database %s\n", qPrintable(shipped));
        return {};
    }
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    // Rows go in without the indexes, which are made afterwards in one pass each.
    const QStringList indexes = TdmeDatabase::IndexStatements();
    const bool ok = fillInOneTransaction(file, [&](sqlite3* db) {
        // The name is taken as the sixth space-separated word, so each statement must put it
        // there, as in CREATE INDEX IF NOT EXISTS name ON ...
        for (const QString& statement : indexes)
            if (!exec(db, ("DROP INDEX " + statement.section(QLatin1Char(' '), 5, 5)).toUtf8().constData()))
                return false;
        if (!fillLarge(db, size))
            return false;
        for (const QString& statement : indexes)
            if (!exec(db, statement.toUtf8().constData()))
                return false;
        return true;
    });
    if (!ok) {
        std::fprintf(stderr, "cannot build the large database\n");
        // A failed build leaves neither file nor mark, so the next call starts over.
        QFile::remove(file);
        return {};
    }
    QFile markOut(markFile);
    // A mark that cannot be written gives an empty path; the file stays, but without its mark it
    // is rebuilt next time.
    if (!markOut.open(QIODevice::WriteOnly) || markOut.write(mark) != mark.size())
        return {};
    std::printf("built in %.0f s: %s\n", t.elapsed() / 1000.0, qPrintable(file));
    return file;
}

bool makeProgramFolder(const QString& folder, const QString& database)
{
    const QString shipped = QStringLiteral(KELVRAY_BIN_DIR "/Database");
    QDir().mkpath(folder + QStringLiteral("/Database"));
    // Every shipped .mdb is copied, the given database standing in for VARQ.mdb; the first copy
    // that fails, including one onto an existing file, stops it.
    for (const QString& name : QDir(shipped).entryList({QStringLiteral("*.mdb")}, QDir::Files)) {
        const QString from = name == QLatin1String("VARQ.mdb") ? database : shipped + QLatin1Char('/') + name;
        const QString to = folder + QStringLiteral("/Database/") + name;
        if (!QFile::copy(from, to)) {
            std::fprintf(stderr, "cannot copy %s\n", qPrintable(from));
            return false;
        }
        QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
    }
    for (const char* sub : {"Attachment", "Template", "Export", "Import"})
        QDir().mkpath(folder + QLatin1Char('/') + QLatin1String(sub));
    return true;
}

} // namespace BenchDatabase
