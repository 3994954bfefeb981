// Carries a 1.x database of 900,000 rows (100,000 customers, 200,000 contact persons, 50,000
// projects, 50,000 contracts and 500,000 actions, every keyword column filled) into a fresh
// installation through the File menu's upgrade command, as a user runs it, and prints rows a
// second and the peak memory of the process that ran it. Two cases, each in a process of its own:
// the data converted to SQLite, and a Jet file read through mdb-export (stood in for by a script
// that prints each table as mdb-export does, from files made of the same data).
//
//   build/bench/bench_upgrade [rows] [sqlite|jet]   (both cases without one; offscreen unless
//                                                    QT_QPA_PLATFORM is set)

#include "BenchDatabase.h"
#include "DatabaseBackup.h"
#include "OldDatabase.h"
#include "Prompt.h"
#include "UpgradeOldData.h"
#include "dmeDatabase.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <ctime>

#include <sys/resource.h>

namespace {

// Row counts for the five data tables of the old file. total() is their sum, the figure all the
// rates are based on.
struct OldSize {
    int customers, contacts, projects, contracts, actions;
    int total() const { return customers + contacts + projects + contracts + actions; }
};

using BenchDatabase::bindText;

// The keyword tables of the old file, each with its rows 1..n: row 1 the empty name.
const QList<std::pair<const char*, int>>& oldKeywordTables()
{
    // Built once on first use. The order matters only for how the rows are created, and the counts
    // set each table's highest ID.
    static const QList<std::pair<const char*, int>> tables = {
        {"CustomerType", 12}, {"Trade", 40},       {"Area", 30},           {"Province", 31},      {"City", 300},
        {"Title", 10},        {"Department", 20},  {"Rank", 10},           {"ProjectType", 6},    {"ProjectProcess", 5},
        {"Probability", 6},   {"ContractType", 6}, {"PayMethod", 5},       {"ActionImportance", 3}, {"ActionMethod", 8},
    };
    return tables;
}

// A 1.x database as an SQLite file: the old tables with the columns the new ones have, text as
// the old program wrote it (yes/no as words, dates as text).
bool makeOldDatabase(const QString& path, const OldSize& size)
{
    // Opening the path for writing creates the file empty, or truncates one already there, before
    // the fill opens it. The temporary QFile closes at the end of the statement.
    QFile(path).open(QIODevice::WriteOnly);
    return BenchDatabase::fillInOneTransaction(path, [&](sqlite3* db) {
        // A fixed seed gives every run the same references, so the upgrade does the same work each
        // time.
        QRandomGenerator rng(19990101);
        for (const auto& [table, rows] : oldKeywordTables()) {
            // Each keyword table is created and then filled with IDs i + 1. Row i = 0 gets an
            // empty byte array for its name, and i = 3 becomes "Trade3" with ID 4.
            if (!BenchDatabase::exec(db, QStringLiteral("CREATE TABLE %1 (ID INTEGER, Name TEXT)").arg(QLatin1String(table)).toUtf8()))
                return false;
            const QByteArray insert = QStringLiteral("INSERT INTO %1 VALUES(?, ?)").arg(QLatin1String(table)).toUtf8();
            if (!BenchDatabase::insertRows(db, insert.constData(), rows, [&](sqlite3_stmt* st, int i) {
                    sqlite3_bind_int(st, 1, i + 1);
                    bindText(st, 2, i == 0 ? QByteArray() : QByteArray(table) + QByteArray::number(i));
                }))
                return false;
        }
        // some(n) answers 1..n, the same range as the IDs, so a random reference always finds its
        // keyword row, customer, contact, project or contract.
        const auto some = [&rng](int n) { return 1 + int(rng.bounded(n)); };
        const QByteArray created = "2001-05-06 07:08:09";
        // All five tables are created in one call. ok is chained with && from here on, so no
        // insert runs after the first failure.
        bool ok = BenchDatabase::exec(
            db, "CREATE TABLE Customer (ID INTEGER, Name TEXT, Abbreviation TEXT, Type INTEGER, Trade INTEGER, Area INTEGER, "
                "Status TEXT, Telephone TEXT, Fax TEXT, WebURL TEXT, Province INTEGER, City INTEGER, Address TEXT, "
                "PostalCode TEXT, Remark TEXT, CreatedTime TEXT, UpdatedTime TEXT);"
                "CREATE TABLE CorrMan (ID INTEGER, Name TEXT, Title INTEGER, Sex INTEGER, Customer INTEGER, Birthday TEXT, "
                "Remark TEXT, Main TEXT, Personal TEXT, Department INTEGER, Rank INTEGER, Duty TEXT, Telephone TEXT, "
                "MobileTelephone TEXT, Email TEXT, CreatedTime TEXT, UpdatedTime TEXT);"
                "CREATE TABLE Project (ID INTEGER, Subject TEXT, Type INTEGER, Process INTEGER, Probability INTEGER, "
                "Premoney TEXT, Customer INTEGER, CorrMan INTEGER, Remark TEXT, CreatedTime TEXT, UpdatedTime TEXT);"
                "CREATE TABLE Contract (ID INTEGER, Subject TEXT, Code TEXT, TotalMoney TEXT, SignDate TEXT, Type INTEGER, "
                "Customer INTEGER, Project INTEGER, PayMethod INTEGER, Payed TEXT, Remark TEXT, CreatedTime TEXT, "
                "UpdatedTime TEXT);"
                "CREATE TABLE Action_1 (ID INTEGER, Subject TEXT, Content TEXT, DoDate TEXT, DoTime TEXT, WarningSpace INTEGER, "
                "Importance INTEGER, Method INTEGER, Customer INTEGER, CorrMan INTEGER, Project INTEGER, Contract INTEGER, "
                "Finished TEXT, FinishedResult TEXT, FatherID INTEGER, RedoMode INTEGER, CreatedTime TEXT, UpdatedTime TEXT);");
        // Status is the literal text and UpdatedTime is NULL. Names are padded with a blank on
        // both sides, as old data might be.
        ok = ok && BenchDatabase::insertRows(
            db, "INSERT INTO Customer VALUES(?, ?, ?, ?, ?, ?, '正式', ?, ?, ?, ?, ?, ?, ?, ?, ?, NULL)", size.customers,
            [&](sqlite3_stmt* st, int i) {
                sqlite3_bind_int(st, 1, i + 1);
                bindText(st, 2, QStringLiteral(" 客户%1有限公司 ").arg(i).toUtf8());
                bindText(st, 3, "KH" + QByteArray::number(i));
                sqlite3_bind_int(st, 4, some(12));
                sqlite3_bind_int(st, 5, some(40));
                sqlite3_bind_int(st, 6, some(30));
                bindText(st, 7, "010-" + QByteArray::number(60000000 + i));
                bindText(st, 8, "010-" + QByteArray::number(70000000 + i));
                bindText(st, 9, "http://www.example" + QByteArray::number(i) + ".com.cn");
                // Each city lies in one province.
                const int city = some(300);
                // The province is derived from the city: city 45 gives 1 + 45 % 31 = 15, so a
                // given city always lands in the same province.
                sqlite3_bind_int(st, 10, 1 + city % 31);
                sqlite3_bind_int(st, 11, city);
                bindText(st, 12, QStringLiteral("中山路%1号").arg(i % 999).toUtf8());
                bindText(st, 13, QByteArray::number(100000 + i % 800000));
                bindText(st, 14, QStringLiteral("老客户，第%1号").arg(i).toUtf8());
                bindText(st, 15, created);
            });
        ok = ok && BenchDatabase::insertRows(
            db, "INSERT INTO CorrMan VALUES(?, ?, ?, 0, ?, NULL, ?, ?, 'False', ?, ?, '经理', ?, ?, ?, ?, NULL)", size.contacts,
            [&](sqlite3_stmt* st, int i) {
                sqlite3_bind_int(st, 1, i + 1);
                bindText(st, 2, QStringLiteral("联系人%1").arg(i).toUtf8());
                sqlite3_bind_int(st, 3, some(10));
                // Now and then a customer the old file no longer has.
                sqlite3_bind_int(st, 4, i % 50 == 0 ? size.customers + 7 : some(size.customers));
                bindText(st, 5, QStringLiteral("备注%1").arg(i).toUtf8());
                // Yes/no are stored as the words True and False. Every third contact is True.
                bindText(st, 6, i % 3 == 0 ? "True" : "False");
                sqlite3_bind_int(st, 7, some(20));
                sqlite3_bind_int(st, 8, some(10));
                bindText(st, 9, "010-" + QByteArray::number(60000000 + i));
                bindText(st, 10, "139" + QByteArray::number(10000000 + i));
                bindText(st, 11, "user" + QByteArray::number(i) + "@example.com.cn");
                bindText(st, 12, created);
            });
        ok = ok && BenchDatabase::insertRows(
            db, "INSERT INTO Project VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, NULL)", size.projects, [&](sqlite3_stmt* st, int i) {
                sqlite3_bind_int(st, 1, i + 1);
                bindText(st, 2, QStringLiteral("项目%1").arg(i).toUtf8());
                sqlite3_bind_int(st, 3, some(6));
                sqlite3_bind_int(st, 4, some(5));
                sqlite3_bind_int(st, 5, some(6));
                // Amounts are text with a fractional part: i = 7 gives "1007.5".
                bindText(st, 6, QByteArray::number(1000 + i % 5000) + ".5");
                sqlite3_bind_int(st, 7, some(size.customers));
                sqlite3_bind_int(st, 8, some(size.contacts));
                bindText(st, 9, QStringLiteral("项目备注%1").arg(i).toUtf8());
                bindText(st, 10, created);
            });
        ok = ok && BenchDatabase::insertRows(
            db, "INSERT INTO Contract VALUES(?, ?, ?, ?, '2002-01-02 00:00:00', ?, ?, ?, ?, ?, ?, ?, NULL)", size.contracts,
            [&](sqlite3_stmt* st, int i) {
                sqlite3_bind_int(st, 1, i + 1);
                bindText(st, 2, QStringLiteral("合同%1").arg(i).toUtf8());
                bindText(st, 3, "HT" + QByteArray::number(i));
                bindText(st, 4, QByteArray::number(20000 + i % 9000));
                sqlite3_bind_int(st, 5, some(6));
                sqlite3_bind_int(st, 6, some(size.customers));
                sqlite3_bind_int(st, 7, some(size.projects));
                sqlite3_bind_int(st, 8, some(5));
                bindText(st, 9, QByteArray::number(i % 9000));
                bindText(st, 10, QStringLiteral("合同备注%1").arg(i).toUtf8());
                bindText(st, 11, created);
            });
        ok = ok && BenchDatabase::insertRows(
            db, "INSERT INTO Action_1 VALUES(?, ?, ?, ?, '1899-12-30 09:30:00', 15, ?, ?, ?, ?, ?, ?, ?, ?, -1, 0, ?, NULL)",
            size.actions, [&](sqlite3_stmt* st, int i) {
                // Three actions in four are finished and carry a result text; the rest are False
                // with an empty result.
                const bool finished = i % 4 != 0;
                sqlite3_bind_int(st, 1, i + 1);
                bindText(st, 2, QStringLiteral("活动%1").arg(i).toUtf8());
                bindText(st, 3, QStringLiteral("电话联系，商谈第%1号事项").arg(i).toUtf8());
                bindText(st, 4, QDate(2000, 1, 1).addDays(i % 1000).toString(Qt::ISODate).toUtf8() + " 00:00:00");
                sqlite3_bind_int(st, 5, some(3));
                sqlite3_bind_int(st, 6, some(8));
                sqlite3_bind_int(st, 7, some(size.customers));
                sqlite3_bind_int(st, 8, some(size.contacts));
                // Every fifth action gets a real project and every seventh a real contract. All
                // other rows get the fixed value 100000000.
                sqlite3_bind_int(st, 9, i % 5 == 0 ? some(size.projects) : 100000000);
                sqlite3_bind_int(st, 10, i % 7 == 0 ? some(size.contracts) : 100000000);
                bindText(st, 11, finished ? "True" : "False");
                bindText(st, 12, finished ? QStringLiteral("已完成").toUtf8() : QByteArray());
                bindText(st, 13, created);
            });
        return ok;
    });
}

// The process's peak resident memory so far, in MB.
double peakMegabytes()
{
    // Zero-initialised, so the fields are defined even if getrusage fails. ru_maxrss is the
    // highest value over the whole process life, so it never drops between readings.
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0; // kilobytes on Linux
}

// One value as mdb-export prints it: text in double quotes (doubled inside), numbers bare, NULL
// as nothing.
void appendExported(QByteArray* out, sqlite3_stmt* st, int column)
{
    // Switches on the storage type of the current row's value, since one column can hold different
    // types from row to row.
    switch (sqlite3_column_type(st, column)) {
    case SQLITE_NULL:
        break;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        // Numbers are written as SQLite's own text form of the value, without quotes.
        out->append(reinterpret_cast<const char*>(sqlite3_column_text(st, column)), sqlite3_column_bytes(st, column));
        break;
    default: {
        // Text and blobs both end up here. An inner quote is doubled, so a"b becomes "a""b".
        const QByteArray text(reinterpret_cast<const char*>(sqlite3_column_text(st, column)), sqlite3_column_bytes(st, column));
        out->append('"');
        out->append(QByteArray(text).replace('"', "\"\""));
        out->append('"');
    }
    }
}

// Each table of the old database as mdb-export prints it, into <folder>/<table>.csv; the bytes
// written, or -1 on a failure.
qint64 exportTables(const QString& database, const QString& folder)
{
    sqlite3* db = nullptr;
    // Opened read-only. sqlite3_open_v2 can return a handle even when it fails, which is why it is
    // closed on that path too.
    if (sqlite3_open_v2(QFile::encodeName(database).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return -1;
    }
    QStringList tables;
    sqlite3_stmt* list = nullptr;
    // If the prepare fails, list stays null and the loop is skipped. No table files are written
    // then, and the answer is 0.
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &list, nullptr);
    while (list && sqlite3_step(list) == SQLITE_ROW)
        tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(list, 0)));
    sqlite3_finalize(list);
    qint64 written = 0;
    for (const QString& table : std::as_const(tables)) {
        QFile out(folder + QLatin1Char('/') + table + QStringLiteral(".csv"));
        sqlite3_stmt* st = nullptr;
        if (!out.open(QIODevice::WriteOnly)
            || sqlite3_prepare_v2(db, QStringLiteral("SELECT * FROM \"%1\"").arg(table).toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            return -1;
        }
        const int columns = sqlite3_column_count(st);
        QByteArray text;
        for (int i = 0; i < columns; ++i)
            text += (i ? "," : "") + QByteArray(sqlite3_column_name(st, i));
        text += '\n';
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int i = 0; i < columns; ++i) {
                if (i)
                    text += ',';
                appendExported(&text, st, i);
            }
            text += '\n';
            // The buffer is flushed once it passes 1 MiB. This keeps memory bounded for large
            // tables, and written adds up what each write reports.
            if (text.size() > (1 << 20)) {
                written += out.write(text);
                text.clear();
            }
        }
        written += out.write(text);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return written;
}

// mdb-export stood in for by a script that prints the table's file, as the tests do.
bool writeMdbExportStandIn(const QString& folder)
{
    QFile f(folder + QStringLiteral("/mdb-export"));
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // The script takes its last argument as the table name and prints <folder>/<table>.csv. For a
    // table without such a file, it writes a message and exits with 1.
    f.write("#!/bin/sh\n"
            "dir=$(dirname \"$0\")\n"
            "for last; do :; done\n"
            "[ -f \"$dir/$last.csv\" ] || { echo \"no table $last\" >&2; exit 1; }\n"
            "exec cat \"$dir/$last.csv\"\n");
    // Adds owner execute to the file's current permissions, so the script can be run as a program.
    return f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
}

// A file that starts as a Jet database does.
bool writeJetFile(const QString& path)
{
    QFile f(path);
    // Writes exactly 2048 bytes: the 20-byte header followed by 2028 zero bytes. It answers true
    // only if all of them are written.
    return f.open(QIODevice::WriteOnly) && f.write(QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20) + QByteArray(2028, '\0')) == 2048;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The row count defaults to 900,000. A non-numeric argument converts to 0.
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 900000;
    const QByteArray kind = argc > 2 ? QByteArray(argv[2]) : QByteArray();
    // With no case named, the program runs itself once for each case and returns without doing any
    // upgrade in this process.
    if (kind.isEmpty()) {
        // Each case in a process of its own: the peak memory is a process's whole life's.
        int failed = 0;
        for (const char* each : {"sqlite", "jet"}) {
            // Flushing first makes this process's buffered output appear before the child's, which
            // shares the terminal.
            std::fflush(stdout);
            // The exit codes are combined with OR, so a failure in either case makes the result
            // nonzero.
            failed |= QProcess::execute(QCoreApplication::applicationFilePath(), {QString::number(rows), QLatin1String(each)});
        }
        return failed;
    }
    const bool jet = kind == "jet";
    // Only the exact words jet and sqlite are accepted. Anything else prints the usage and exits
    // with 2.
    if (!jet && kind != "sqlite") {
        std::fprintf(stderr, "usage: bench_upgrade [rows] [sqlite|jet]\n");
        return 2;
    }
    // The shares of a customer base: two contacts, half a project, half a contract and five actions each.
    const OldSize size{rows / 9, rows * 2 / 9, rows / 18, rows / 18, 0};
    OldSize sized = size;
    // Actions take whatever remains, so the total equals rows exactly: 900,000 − 400,000 gives
    // 500,000. For rows = 1000, the counts 111, 222, 55 and 55 leave 557.
    sized.actions = rows - size.customers - size.contacts - size.projects - size.contracts;

    QTemporaryDir folder;
    const QString shipped = BenchDatabase::copyShippedDatabase(folder.path() + QStringLiteral("/shipped"));
    // The shipped database goes into its own subfolder, and the program folder is built around it.
    if (shipped.isEmpty() || !BenchDatabase::makeProgramFolder(folder.path(), shipped))
        return 1;
    // Home and configuration point into the temporary folder, so the upgrade writes there and not
    // into the user's own files.
    qputenv("VARQ_HOME", folder.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (folder.path() + QStringLiteral("/config")).toUtf8());
    Prompt::setTestMode(true);
    // The old file ends in .mdb even in the SQLite case, where its content is SQLite.
    QString old = folder.path() + QStringLiteral("/old/VARQ.mdb");
    QDir().mkpath(folder.path() + QStringLiteral("/old"));
    QElapsedTimer making;
    making.start();
    if (!makeOldDatabase(old, sized)) {
        std::fprintf(stderr, "cannot make the old database\n");
        return 1;
    }
    std::printf("%s: old database of %d rows made in %.1f s\n", jet ? "Jet file through mdb-export" : "SQLite file",
                sized.total(), making.elapsed() / 1000.0);
    if (jet) {
        // The same data as mdb-export prints them, the SQLite file gone.
        const QString tools = folder.path() + QStringLiteral("/mdbtools");
        QDir().mkpath(tools);
        const qint64 bytes = exportTables(old, tools);
        // The export must read the SQLite file, so it is removed only after exporting. A
        // Jet-headed file then takes its place at the same path, and its data reach the upgrade
        // only through the CSV files.
        if (bytes < 0 || !writeMdbExportStandIn(tools) || !QFile::remove(old) || !writeJetFile(old)) {
            std::fprintf(stderr, "cannot make the stand-in of mdb-export\n");
            return 1;
        }
        // Tells MdbTools to look in this folder for its programs, so the script written here is
        // the one the upgrade runs.
        MdbTools::setProgramFolder(tools);
        // The byte count over 1e6 is shown as MB of CSV text.
        std::printf("  mdb-export's output: %.0f MB of text\n", bytes / 1e6);
    }

    dmeDatabase = new TdmeDatabase;
    dmeDatabase->DataModuleCreate();
    if (!dmeDatabase->openError().isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(dmeDatabase->openError()));
        return 1;
    }

    // The command as the user runs it: Yes to its question, the old file in the open dialog.
    Prompt::queueAnswer(Prompt::Answer::Yes);
    Prompt::queueFileName(old);
    // Because ru_maxrss covers the whole process life, this reading already includes building the
    // old database. If the upgrade needs less memory than that, the later peak can equal it.
    const double peakBefore = peakMegabytes();
    QElapsedTimer timer;
    timer.start();
    const std::clock_t cpuStart = std::clock();
    UpgradeOldVersionData(nullptr);
    const double seconds = timer.elapsed() / 1000.0;
    // On a shared machine the processor time tells more than the clock on the wall (this
    // process's only: mdb-export's own is not counted).
    const double cpuSeconds = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    const double peak = peakMegabytes();
    // Only the first line of the final message is printed, cut at the first \r\n.
    const QString message = Prompt::lastText();

    QStringList counts;
    {
        // The block scope closes the connection once the counts are read.
        DbConnection upgraded;
        if (upgraded.open(DatabaseBackup::LocalDatabaseFile())) {
            for (const char* table : {"Customer", "CorrMan", "Project", "Contract", "Action_1"}) {
                DbQuery q(&upgraded);
                q.setSql(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)));
                // A table whose count cannot be read shows "?" instead of a number.
                counts << QLatin1String(table) + QLatin1Char(' ') + (q.open() && !q.eof() ? q.text(0) : QStringLiteral("?"));
            }
        }
    }

    std::printf("  upgrade of %d rows of 1.x data (%d customers, %d contact persons, %d projects, %d contracts, %d actions):\n",
                sized.total(), sized.customers, sized.contacts, sized.projects, sized.contracts, sized.actions);
    // Rows a second is the total over the seconds: 900,000 rows in 45 s gives 20,000 rows/s.
    std::printf("    command run:  %.3f s  (%.0f rows/s)\n", seconds, sized.total() / seconds);
    std::printf("    processor:    %.3f s  (%.0f rows/s)\n", cpuSeconds, sized.total() / cpuSeconds);
    std::printf("    peak memory:  %.0f MB  (%.0f MB before the command)\n", peak, peakBefore);
    std::printf("    rows now:     %s\n", qPrintable(counts.join(QStringLiteral(", "))));
    std::printf("    message:      %s\n", qPrintable(message.section(QStringLiteral("\r\n"), 0, 0)));
    return 0;
}
