// Times the reminder program's one-second check on a business database with a million actions of
// which a handful are watched, beside the same query in the sqlite3 tool, and measures how much of
// one core an idle Nudgel uses. Not a test: it prints figures.
//
//   ReminderCheckBench [--actions N] [--watched K] [--iterations I] [--idle-seconds S] [--keep]

#include "BenchDatabase.h"
#include "Clock.h"
#include "DbConnection.h"
#include "DbQuery.h"
#include "DueReminders.h"
#include "WatchedActions.h"
#include "dmeDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Defaults when no flag is given: a million actions of which five are watched, 2000 timed checks
// and 20 idle seconds.
struct Options {
    int actions = 1000000;
    int watched = 5;
    int iterations = 2000;
    int idleSeconds = 20;
    bool keep = false;
};

// Unknown arguments are ignored. A flag at the end with no value, or with a non-numeric one, gets
// 0. Iterations are kept at least 1 (--iterations 0 becomes 1), so the statistics never see an
// empty list.
Options parse(const QStringList& args)
{
    Options o;
    for (int i = 1; i < args.size(); ++i) {
        const QString a = args.at(i);
        // Advances i past the value it consumes, so the loop does not read that value again as a
        // flag.
        auto next = [&] { return i + 1 < args.size() ? args.at(++i).toInt() : 0; };
        if (a == QLatin1String("--actions"))
            o.actions = next();
        else if (a == QLatin1String("--watched"))
            o.watched = next();
        else if (a == QLatin1String("--iterations"))
            o.iterations = std::max(1, next());
        else if (a == QLatin1String("--idle-seconds"))
            o.idleSeconds = next();
        else if (a == QLatin1String("--keep"))
            o.keep = true;
    }
    return o;
}

// Years of use: almost every action finished or reminded, some recurrence masters, and a handful
// still watched, due far in the future so that the check never reminds them.
bool fill(const QString& file, const Options& o)
{
    return BenchDatabase::fillInOneTransaction(file, [&o](sqlite3* db) {
        // Makes 2000 customers, each with one contact person of the same ID. Actions refer to 1 +
        // i % 2000 for both, so every action points at an existing customer and contact.
        for (int c = 1; c <= 2000; ++c) {
            const QByteArray sql = QStringLiteral("INSERT INTO Customer (ID, Name) VALUES (%1, '客户%1');"
                                                  "INSERT INTO CorrMan (ID, Name, Customer) VALUES (%1, '联系人%1', %1)")
                                       .arg(c)
                                       .toUtf8();
            if (!BenchDatabase::exec(db, sql.constData()))
                return false;
        }
        // The gap between watched rows. For a million actions and five watched it is 200,000, and
        // the row with i % 200000 == 100000 is watched: i = 100000, 300000, and so on, five rows
        // in all. With more watched than actions the gap is 1 and every row is watched.
        const int watchedEvery = o.watched > 0 ? std::max(1, o.actions / o.watched) : 0;
        // ?2 is used for DoDate, CreatedTime and UpdatedTime alike. ?6 fills both Customer and
        // CorrMan, and the fixed values come from the statement itself.
        return BenchDatabase::insertRows(
            db,
            "INSERT INTO Action_1 (Subject, Content, DoDate, DoTime, WarningSpace, Importance, Method,"
            " Customer, CorrMan, Project, Contract, Template, Autoexecute, Finished, FinishedResult,"
            " FatherID, CycFinished, RedoMode, CreatedTime, UpdatedTime)"
            " VALUES (?1, '电话回访，确认报价和交货日期。', ?2, ?3, ?4, 1, ?5, ?6, ?6, 100000000,"
            " 100000000, -1, 0, ?7, ' ', ?8, ?9, ?10, ?2, ?2)",
            o.actions, [&](sqlite3_stmt* st, int i) {
                const bool watched = watchedEvery > 0 && i % watchedEvery == watchedEvery / 2;
                // Masters are every 97th row that is not watched, so no row is both.
                const bool master = !watched && i % 97 == 0;
                // Rows that are not watched have dates cycling from 2004-01-01 over 8000 days.
                // Watched rows all fall on 2099-01-01.
                const QDate day = watched ? QDate(2099, 1, 1) : QDate(2004, 1, 1).addDays(i % 8000);
                const QByteArray subject = QStringLiteral("行动%1").arg(i).toUtf8();
                const QByteArray date = day.toString(QStringLiteral("yyyy-MM-dd 00:00:00")).toUtf8();
                // Times on the 1899-12-30 date part, with the hour 8 + i % 10 padded to two
                // digits: i = 3 gives 11:30:00, i = 9 gives 17:30:00.
                const QByteArray time =
                    QStringLiteral("1899-12-30 %1:30:00").arg(8 + i % 10, 2, 10, QLatin1Char('0')).toUtf8();
                sqlite3_bind_text(st, 1, subject.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(st, 2, date.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(st, 3, time.constData(), -1, SQLITE_TRANSIENT);
                // Every third row that is not watched gets a WarningSpace of 0; all other rows get
                // 30.
                sqlite3_bind_int(st, 4, !watched && i % 3 == 0 ? 0 : 30);
                sqlite3_bind_int(st, 5, 2 + i % 5);
                sqlite3_bind_int(st, 6, 1 + i % 2000);
                // A plain row is Finished in three cases out of four (i % 4 != 0), and CycFinished
                // is set in exactly the fourth, so each plain row has one of the two. Watched rows
                // and masters have neither.
                sqlite3_bind_int(st, 7, watched || master ? 0 : (i % 4 != 0)); // Finished
                sqlite3_bind_int(st, 8, -1);                                    // FatherID
                sqlite3_bind_int(st, 9, watched || master ? 0 : (i % 4 == 0)); // CycFinished
                sqlite3_bind_int(st, 10, master ? 2 : 0);                       // RedoMode
            });
    });
}

struct Stats {
    double min, median, p95, p99, max, mean;
};

// Takes a copy, sorts it, and picks by nearest rank: index q·n truncated and clamped to the last
// element. For 2000 checks p95 is element 1900 and p99 element 1980. The callers always pass a
// non-empty list.
Stats stats(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    double sum = 0;
    for (double v : ms)
        sum += v;
    auto at = [&](double q) { return ms.at(std::min(ms.size() - 1, size_t(q * double(ms.size())))); };
    return {ms.front(), at(0.5), at(0.95), at(0.99), ms.back(), sum / double(ms.size())};
}

void printStats(const char* what, const Stats& s)
{
    std::printf("%-44s min %.3f  median %.3f  p95 %.3f  p99 %.3f  max %.3f  mean %.3f ms\n", what, s.min, s.median,
                s.p95, s.p99, s.max, s.mean);
}

// Runs the sqlite3 tool on the file with the statements on its input; answers the wall time in ms.
double runCli(const QString& file, const QByteArray& input, QByteArray* output = nullptr)
{
    // Runs sqlite3 found on PATH. -bail makes it stop at the first failing statement.
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), file});
    // -1 marks a tool that would not start; no time is measured then.
    if (!p.waitForStarted())
        return -1;
    p.write(input);
    // Closing the input gives the tool end-of-file, so it exits after the last statement instead
    // of waiting for more input.
    p.closeWriteChannel();
    p.waitForFinished(-1);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    // Both streams are captured and joined, standard output first, so any text the tool writes
    // shows up in the printed line.
    if (output)
        *output = p.readAllStandardOutput() + p.readAllStandardError();
    return ms;
}

long cpuTicks(qint64 pid)
{
    // Linux's per-process status file, in which times are counted in clock ticks.
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray s = f.readAll();
    // Fields after the command name, which is in parentheses and may hold blanks.
    const QList<QByteArray> fields = s.mid(s.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return fields.at(11).toLong() + fields.at(12).toLong(); // utime + stime
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const Options o = parse(app.arguments());

    QTemporaryDir home;
    // With --keep the folder and its database survive the run, for a look afterwards.
    home.setAutoRemove(!o.keep);
    const QString binDir = QStringLiteral(KELVRAY_BIN_DIR);
    QDir().mkpath(home.filePath(QStringLiteral("Template")));
    const QString file = BenchDatabase::copyShippedDatabase(home.path());
    if (file.isEmpty())
        return 1;

    QElapsedTimer t;
    t.start();
    if (!fill(file, o)) {
        std::fprintf(stderr, "filling the database failed\n");
        return 1;
    }
    std::printf("database: %d actions (%d watched), %.1f MB, filled in %.1f s%s%s\n", o.actions, o.watched,
                double(QFileInfo(file).size()) / 1e6, double(t.elapsed()) / 1000.0, o.keep ? ", kept in " : "",
                o.keep ? qPrintable(home.path()) : "");

    DbConnection connection;
    DbQuery query(&connection);
    // One check as the program runs it on its first tick: open the file, read, decide.
    t.restart();
    // This time covers opening the connection plus the first read, as the program's first tick
    // does.
    if (!connection.open(BuildJetConnectionString(file, DatabasePassword()))) {
        std::fprintf(stderr, "%s\n", qPrintable(connection.lastError()));
        return 1;
    }
    QList<ReminderRow> rows;
    QString error;
    // Any result other than Done ends the run, since the timings below would be meaningless
    // without a working query.
    if (ReadWatchedActions(&query, &rows, &error) != WatchResult::Done) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf("first check with opening the file:            %.3f ms, %lld watched rows read\n",
                double(t.nsecsElapsed()) / 1e6, static_cast<long long>(rows.size()));

    // Reuses the query object. Each plan row's detail column shows whether SQLite searches
    // Action_1 through an index or scans it.
    query.setSql(QStringLiteral("EXPLAIN QUERY PLAN ") + WatchedActionsSql());
    query.open();
    std::printf("query plan:\n");
    for (; !query.eof(); query.next())
        std::printf("  %s\n", qPrintable(query.text(QStringLiteral("detail"))));

    std::vector<double> checks;
    int due = 0;
    // Each iteration reads again over the connection, which stays open, then applies the due rule
    // at the current time. Only the due count is kept.
    for (int i = 0; i < o.iterations; ++i) {
        t.restart();
        ReadWatchedActions(&query, &rows, &error);
        due += int(DueReminders(rows, Clock::now()).due.size());
        checks.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    printStats("one check (query + due rule), data layer:", stats(checks));
    if (due != 0)
        std::printf("  (%d due rows found: the watched rows should lie in the future)\n", due);
    connection.close();

    // The same query in the sqlite3 tool: one run timed by the tool itself, many runs in one
    // process for a per-query figure, and the same query with the index forbidden for contrast.
    const QByteArray sql = WatchedActionsSql().toUtf8() + ";\n";
    QByteArray out;
    // .output discards the rows, and .timer on makes the tool report its own time for the
    // statement. That report is what lands in out.
    runCli(file, ".output /dev/null\n.timer on\n" + sql, &out);
    std::printf("sqlite3 tool, one run (.timer):                %s\n", out.trimmed().constData());
    const int cliRuns = 1000;
    QByteArray many = ".output /dev/null\n";
    for (int i = 0; i < cliRuns; ++i)
        many += sql;
    // The empty run measures the process start plus a trivial query, and it is subtracted from the
    // long run. For example, total 900 ms minus empty 20 ms over 1000 runs gives 0.88 ms per
    // query.
    const double empty = runCli(file, ".output /dev/null\nSELECT 1;\n");
    const double total = runCli(file, many);
    std::printf("sqlite3 tool, %d runs in one process:        %.3f ms per query (process start %.1f ms)\n", cliRuns,
                (total - empty) / cliRuns, empty);
    QByteArray unindexed = WatchedActionsSql().toUtf8();
    // The replacement works only if the query text contains exactly "FROM Action_1 a". If it does
    // not, the statement stays unchanged and the figure matches the indexed one.
    unindexed.replace("FROM Action_1 a", "FROM Action_1 a NOT INDEXED");
    runCli(file, ".output /dev/null\n.timer on\n" + unindexed + ";\n", &out);
    std::printf("sqlite3 tool, same query without the index:    %s\n", out.trimmed().constData());

    // --idle-seconds 0 skips the idle measurement.
    if (o.idleSeconds > 0) {
        // Nudgel on this database: a mail sender stand-in that ends at once, no tray, no display.
        const QString sender = home.filePath(QStringLiteral("Quillet"));
        QFile s(sender);
        s.open(QIODevice::WriteOnly);
        s.write("#!/bin/sh\nexit 0\n");
        s.close();
        s.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir().mkpath(home.filePath(QStringLiteral("config")));
        QDir().mkpath(home.filePath(QStringLiteral("runtime")));
        // The runtime folder is given owner-only permissions, the mode the XDG runtime folder is
        // expected to have.
        QFile::setPermissions(home.filePath(QStringLiteral("runtime")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Home, configuration and runtime are all pointed into the temporary folder, so Nudgel
        // works on this database and leaves the user's own settings alone.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VARQ_HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess nudgel;
        nudgel.setProcessEnvironment(env);
        // Nudgel's error output goes straight to this terminal, so a failure during the idle
        // window can be seen.
        nudgel.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        nudgel.start(binDir + QStringLiteral("/Nudgel"), {});
        if (!nudgel.waitForStarted()) {
            std::fprintf(stderr, "Nudgel did not start\n");
            return 1;
        }
        QThread::sleep(2); // past start-up and the first check
        // Both readings come from the same process, and their difference is converted to seconds
        // with the tick rate. At 100 ticks a second, 40 ticks over 20 s is 0.4 s, which is 2 % of
        // one core.
        const long before = cpuTicks(nudgel.processId());
        QElapsedTimer idle;
        idle.start();
        QThread::sleep(o.idleSeconds);
        const long after = cpuTicks(nudgel.processId());
        const double seconds = double(idle.elapsed()) / 1000.0;
        const double cpu = double(after - before) / double(sysconf(_SC_CLK_TCK));
        std::printf("Nudgel idle over %.1f s:                       %.2f s of CPU = %.2f %% of one core%s\n", seconds,
                    cpu, 100.0 * cpu / seconds, nudgel.state() == QProcess::Running ? "" : " (it ended early!)");
        // Nudgel is killed and then waited for, so it has ended before the temporary folder is
        // removed.
        nudgel.kill();
        nudgel.waitForFinished();
    }
    return 0;
}
