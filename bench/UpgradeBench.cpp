// Carries a 1.x database of 900,000 rows (100,000 customers, 200,000 contact persons, 50,000
// projects, 50,000 contracts and 500,000 actions, every keyword column filled) into a fresh
// installation through the File menu's upgrade command, as a user runs it, and prints rows a
// second.
//
//   build/bench/bench_upgrade [rows]      (runs offscreen unless QT_QPA_PLATFORM is set)

#include "BenchDatabase.h"
#include "DatabaseBackup.h"
#include "Prompt.h"
#include "UpgradeOldData.h"
#include "dmeDatabase.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <ctime>

namespace {

struct OldSize {
    int customers, contacts, projects, contracts, actions;
    int total() const { return customers + contacts + projects + contracts + actions; }
};

using BenchDatabase::bindText;

// The keyword tables of the old file, each with its rows 1..n: row 1 the empty name.
const QList<std::pair<const char*, int>>& oldKeywordTables()
{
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
    QFile(path).open(QIODevice::WriteOnly);
    return BenchDatabase::fillInOneTransaction(path, [&](sqlite3* db) {
        QRandomGenerator rng(19990101);
        for (const auto& [table, rows] : oldKeywordTables()) {
            if (!BenchDatabase::exec(db, QStringLiteral("CREATE TABLE %1 (ID INTEGER, Name TEXT)").arg(QLatin1String(table)).toUtf8()))
                return false;
            const QByteArray insert = QStringLiteral("INSERT INTO %1 VALUES(?, ?)").arg(QLatin1String(table)).toUtf8();
            if (!BenchDatabase::insertRows(db, insert.constData(), rows, [&](sqlite3_stmt* st, int i) {
                    sqlite3_bind_int(st, 1, i + 1);
                    bindText(st, 2, i == 0 ? QByteArray() : QByteArray(table) + QByteArray::number(i));
                }))
                return false;
        }
        const auto some = [&rng](int n) { return 1 + int(rng.bounded(n)); };
        const QByteArray created = "2001-05-06 07:08:09";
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
                const bool finished = i % 4 != 0;
                sqlite3_bind_int(st, 1, i + 1);
                bindText(st, 2, QStringLiteral("活动%1").arg(i).toUtf8());
                bindText(st, 3, QStringLiteral("电话联系，商谈第%1号事项").arg(i).toUtf8());
                bindText(st, 4, QDate(2000, 1, 1).addDays(i % 1000).toString(Qt::ISODate).toUtf8() + " 00:00:00");
                sqlite3_bind_int(st, 5, some(3));
                sqlite3_bind_int(st, 6, some(8));
                sqlite3_bind_int(st, 7, some(size.customers));
                sqlite3_bind_int(st, 8, some(size.contacts));
                sqlite3_bind_int(st, 9, i % 5 == 0 ? some(size.projects) : 100000000);
                sqlite3_bind_int(st, 10, i % 7 == 0 ? some(size.contracts) : 100000000);
                bindText(st, 11, finished ? "True" : "False");
                bindText(st, 12, finished ? QStringLiteral("已完成").toUtf8() : QByteArray());
                bindText(st, 13, created);
            });
        return ok;
    });
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 900000;
    // The shares of a customer base: two contacts, half a project, half a contract and five actions each.
    const OldSize size{rows / 9, rows * 2 / 9, rows / 18, rows / 18, 0};
    OldSize sized = size;
    sized.actions = rows - size.customers - size.contacts - size.projects - size.contracts;

    QTemporaryDir folder;
    const QString shipped = BenchDatabase::copyShippedDatabase(folder.path() + QStringLiteral("/shipped"));
    if (shipped.isEmpty() || !BenchDatabase::makeProgramFolder(folder.path(), shipped))
        return 1;
    qputenv("VARQ_HOME", folder.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (folder.path() + QStringLiteral("/config")).toUtf8());
    Prompt::setTestMode(true);
    const QString old = folder.path() + QStringLiteral("/old/VARQ.mdb");
    QDir().mkpath(folder.path() + QStringLiteral("/old"));
    QElapsedTimer making;
    making.start();
    if (!makeOldDatabase(old, sized)) {
        std::fprintf(stderr, "cannot make the old database\n");
        return 1;
    }
    std::printf("old database of %d rows made in %.1f s\n", sized.total(), making.elapsed() / 1000.0);

    dmeDatabase = new TdmeDatabase;
    dmeDatabase->DataModuleCreate();
    if (!dmeDatabase->openError().isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(dmeDatabase->openError()));
        return 1;
    }

    // The command as the user runs it: Yes to its question, the old file in the open dialog.
    Prompt::queueAnswer(Prompt::Answer::Yes);
    Prompt::queueFileName(old);
    QElapsedTimer timer;
    timer.start();
    const std::clock_t cpuStart = std::clock();
    UpgradeOldVersionData(nullptr);
    const double seconds = timer.elapsed() / 1000.0;
    // On a shared machine the processor time tells more than the clock on the wall.
    const double cpuSeconds = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    const QString message = Prompt::lastText();

    QStringList counts;
    {
        DbConnection upgraded;
        if (upgraded.open(DatabaseBackup::LocalDatabaseFile())) {
            for (const char* table : {"Customer", "CorrMan", "Project", "Contract", "Action_1"}) {
                DbQuery q(&upgraded);
                q.setSql(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)));
                counts << QLatin1String(table) + QLatin1Char(' ') + (q.open() && !q.eof() ? q.text(0) : QStringLiteral("?"));
            }
        }
    }

    std::printf("upgrade of %d rows of 1.x data (%d customers, %d contact persons, %d projects, %d contracts, %d actions):\n",
                sized.total(), sized.customers, sized.contacts, sized.projects, sized.contracts, sized.actions);
    std::printf("  command run:  %.3f s  (%.0f rows/s)\n", seconds, sized.total() / seconds);
    std::printf("  processor:    %.3f s  (%.0f rows/s)\n", cpuSeconds, sized.total() / cpuSeconds);
    std::printf("  rows now:     %s\n", qPrintable(counts.join(QStringLiteral(", "))));
    std::printf("  message:      %s\n", qPrintable(message.left(60)));
    return 0;
}
