// Exports 100,000 customers with every field the way the export wizard does (ExportRun in slices of
// 1,000 records, the log lines included) and sets the time beside that of the sqlite3 command-line
// tool writing the same join as tab-separated text (.mode tabs) to a file.
//
//   build/bench/bench_export [customers]

#include "BenchDatabase.h"
#include "ExportCatalogue.h"
#include "ExportWriter.h"
#include "dmeDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

// Every column filled, Chinese and Latin text, keyword rows for every join.
bool populate(const QString& file, int customers)
{
    // The fill is committed only when exec answers true, so a refused statement leaves the copy
    // without any of the new customers.
    return BenchDatabase::fillInOneTransaction(file, [customers](sqlite3* db) {
        // INSERT OR REPLACE makes keyword IDs 2 and 3 exist whatever the shipped tables hold. The
        // recursive CTE counts i from 1 to customers and builds each row from i: for i = 7, Type,
        // Trade, Area, Province and City are 2 + 7 % 2 = 3 and Telephone is 010-60000007.
        const QString sql = QStringLiteral(
            "INSERT OR REPLACE INTO CustomerType(ID, Name) VALUES(2, '代理商'), (3, '最终用户');"
            "INSERT OR REPLACE INTO Trade(ID, Name) VALUES(2, '软件'), (3, '制造');"
            "INSERT OR REPLACE INTO Area(ID, Name) VALUES(2, '华北'), (3, '华东');"
            "INSERT OR REPLACE INTO Province(ID, Name) VALUES(2, '北京'), (3, '上海');"
            "INSERT OR REPLACE INTO City(ID, Name) VALUES(2, '海淀'), (3, '浦东');"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO Customer(Name, Abbreviation, Type, Trade, Area, Status, Telephone, Fax, WebURL, Province, City, "
            "Address, PostalCode, Bank, Account, Taxation, Remark, CreatedTime, UpdatedTime) "
            "SELECT '北京华东软件科技有限公司' || i, 'BJHD' || i, 2 + i % 2, 2 + i % 2, 2 + i % 2, '有效', "
            "'010-' || (60000000 + i), '010-' || (70000000 + i), 'http://www.example' || i || '.com.cn', 2 + i % 2, "
            "2 + i % 2, '中关村大街' || i || '号', 100000 + i, '中国工商银行北京分行', '6222' || (100000000 + i), "
            "'11010' || (800000000 + i), '重要客户，每季度回访一次', '2024-01-01 08:00:00', '2024-01-01 08:00:00' FROM n;")
                                .arg(customers);
        // The whole script goes to SQLite as one UTF-8 string, so the Chinese literals are stored
        // as UTF-8 text.
        return BenchDatabase::exec(db, sql.toUtf8().constData());
    });
}

// The list is taken by value, so sorting leaves the caller's list alone; it must not be empty.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    // With the five runs of main, index 5 / 2 = 2 is the third smallest time, the true median.
    return v.at(v.size() / 2);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // A first argument that is not a number gives 0 customers.
    const int customers = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    QTemporaryDir dir;
    // The copy and both output files live in the temporary folder, removed when main returns.
    const QString file = BenchDatabase::copyShippedDatabase(dir.path());
    if (file.isEmpty() || !populate(file, customers)) {
        std::fprintf(stderr, "cannot build the benchmark database\n");
        return 1;
    }
    // Set before the data module is created, since its DataModuleCreate is what opens the
    // database.
    qputenv("VARQ_HOME", dir.path().toUtf8());
    dmeDatabase = new TdmeDatabase(&app);
    dmeDatabase->DataModuleCreate();
    // DataModuleCreate reports failure only through openError, so it is checked here.
    if (!dmeDatabase->openError().isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(dmeDatabase->openError()));
        return 1;
    }

    // Indices 0 to n - 1 select every field of kind 0, in catalogue order.
    const ExportCatalogue::Kind* kind = ExportCatalogue::kindOf(0);
    QList<int> fields;
    for (int i = 0; i < kind->fields.size(); ++i)
        fields << i;
    // Keys 1 to customers, one for each row the export must write, as checked after each run.
    QList<int> keys;
    for (int i = 1; i <= customers; ++i)
        keys << i;
    // The same join, every customer, as the command-line tool writes it.
    const QString cliSql = ExportCatalogue::RecordsStatement(0, ExportCatalogue::FieldColumns(0, fields))
                               .section(QStringLiteral(" WHERE "), 0, 0);
    const QString exported = dir.filePath(QStringLiteral("customers.txt"));
    const QString cliOut = dir.filePath(QStringLiteral("cli.txt"));

    QList<double> ours, cli;
    QElapsedTimer t;
    // Each run times the tool first and the export second; the medians then damp a single slow
    // run.
    for (int run = 0; run < 5; ++run) {
        QProcess tool;
        // The tool writes straight to a file, so its time includes writing, like the export's.
        tool.setStandardOutputFile(cliOut);
        t.start();
        tool.start(QStringLiteral(SQLITE3_CLI), {QStringLiteral("-tabs"), file, cliSql});
        // No timeout; the time recorded includes starting the process.
        tool.waitForFinished(-1);
        cli << t.nsecsElapsed() / 1e9;
        // The exit code is checked only after the time is recorded; a failure ends the benchmark.
        if (tool.exitCode() != 0) {
            std::fprintf(stderr, "sqlite3 failed: %s\n", tool.readAllStandardError().constData());
            return 1;
        }

        t.start();
        // Building ExportRun is inside the timed span; it works on the data module's own
        // connection.
        ExportRun exportRun(&dmeDatabase->ADOConnection1, 0, fields, keys, exported);
        QStringList log;
        bool ok = exportRun.start();
        // Slices of 1,000 records, the log lines collected as the wizard would; ok stops the loop
        // at the first failing step.
        while (ok && !exportRun.atEnd())
            ok = exportRun.step(1000, &log);
        ok = ok && exportRun.finish();
        ours << t.nsecsElapsed() / 1e9;
        // A run that writes a different number of records than customers counts as failed.
        if (!ok || exportRun.written() != customers) {
            std::fprintf(stderr, "export failed: %s\n", qPrintable(exportRun.error()));
            return 1;
        }
    }
    const double c = median(cli), o = median(ours);
    std::printf("customers exported, every field:  %d\n", customers);
    std::printf("sqlite3 -tabs, same join:         %.3f s  (%lld bytes)\n", c, QFileInfo(cliOut).size());
    // The last figure is export time over tool time: 2.0 s against 0.5 s prints 4.00x.
    std::printf("export (ExportRun, GB18030):      %.3f s  (%lld bytes) = %.0f rows/s = %.2fx sqlite3\n", o,
                QFileInfo(exported).size(), customers / o, o / c);
    std::printf("(medians of 5 runs)\n");
    return 0;
}
