// Fills a customer list of 100,000 records the way the customer list window does (Customer joined
// with its keyword tables, through LoadListViewBySql), sorts it by a header click, and sets the
// times beside those of the sqlite3 command-line tool running the same query.
//
//   build/bench/bench_listview [customers]      (runs offscreen unless QT_QPA_PLATFORM is set)

#include "BenchDatabase.h"
#include "ListViewCommon.h"
#include "dmeDatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QProcess>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>

namespace {

// The query the customer list runs. It joins Customer to its three keyword tables in the WHERE
// clause, so a customer whose Trade, Type or Area ID has no matching row drops out of the result.
// After ID it returns eleven columns, one for each caption and each data kind set up in main.
const QString BaseQuery = QStringLiteral(
    "SELECT Customer.ID AS ID, Customer.Name, Trade.Name, CustomerType.Name, Status, Area.Name, Telephone, Fax, WebURL, "
    "Address, CreatedTime, UpdatedTime FROM Customer, Trade, CustomerType, Area WHERE (Trade.ID=Customer.Trade) AND "
    "(CustomerType.ID=Customer.Type) AND (Area.ID=Customer.Area)");

// Draws length characters uniformly from the pool. Since the caller's generator has a fixed seed,
// every run produces the same text.
QString randomChinese(QRandomGenerator& rng, int length)
{
    // Common characters of the GB2312 first level (0x4E00.. would include rare ones).
    static const QString pool = QStringLiteral("北京上海广州深圳天津重庆杭州南京武汉成都西安长沙苏州青岛大连宁波厦门"
                                               "华东南西中科技贸易实业电子机械化工建材食品纺织服装医药物流信息网络软件"
                                               "通信设备工程咨询服务有限公司集团股份发展投资管理研究制造销售");
    QString s;
    for (int i = 0; i < length; ++i)
        s += pool.at(rng.bounded(int(pool.size())));
    return s;
}

bool populate(const QString& file, int customers)
{
    // All inserts run inside one transaction. The lambda answers false at the first failed
    // statement.
    return BenchDatabase::fillInOneTransaction(file, [customers](sqlite3* db) {
        // A fixed seed makes the keyword names and the customer data the same on every run, so
        // timings from different runs can be compared.
        QRandomGenerator rng(20040309);
        const struct {
            const char* table;
            int rows;
        } keywords[] = {{"Trade", 40}, {"CustomerType", 12}, {"Area", 30}};
        for (const auto& k : keywords) {
            // The keyword rows written here have IDs from 2 up to the table's count. INSERT OR
            // REPLACE overwrites any row the shipped database already holds at those IDs, and ID 1
            // is left as shipped. Customers below refer to IDs from 1 to 40, 12 and 30.
            for (int i = 2; i <= k.rows; ++i) {
                // The names come only from the pool, which contains no quote character, so
                // splicing them into the SQL text keeps the statement well formed.
                const QString sql = QStringLiteral("INSERT OR REPLACE INTO %1(ID, Name) VALUES(%2, '%3')")
                                        .arg(QLatin1String(k.table))
                                        .arg(i)
                                        .arg(randomChinese(rng, 2 + rng.bounded(3)));
                if (!BenchDatabase::exec(db, sql.toUtf8().constData()))
                    return false;
            }
        }
        const QStringList statuses{QStringLiteral("潜在"), QStringLiteral("正式"), QStringLiteral("重要"), QStringLiteral("流失")};
        // Province and City are fixed at 1 in the statement itself. The other fourteen
        // placeholders are bound in column order by the lambda below.
        return BenchDatabase::insertRows(
            db,
            "INSERT INTO Customer(Name, Abbreviation, Type, Trade, Area, Status, Telephone, Fax, WebURL, "
            "Province, City, Address, PostalCode, Remark, CreatedTime, UpdatedTime) "
            "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 1, ?, ?, ?, ?, ?)",
            customers, [&](sqlite3_stmt* st, int i) {
                // Every seventh customer (i divisible by 7) gets a Latin suffix after its Chinese
                // name, so the name column mixes scripts when it is sorted.
                const QByteArray name =
                    (randomChinese(rng, 4 + rng.bounded(6)) + (i % 7 == 0 ? QStringLiteral("Ltd") : QString())).toUtf8();
                const QByteArray abbr = QStringLiteral("KH%1").arg(i).toUtf8();
                const QByteArray status = statuses.at(rng.bounded(4)).toUtf8();
                const QByteArray tel = QStringLiteral("010-%1").arg(60000000 + rng.bounded(30000000)).toUtf8();
                const QByteArray fax = QStringLiteral("010-%1").arg(60000000 + rng.bounded(30000000)).toUtf8();
                const QByteArray url = QStringLiteral("http://www.example%1.com.cn").arg(i).toUtf8();
                const QByteArray address =
                    (randomChinese(rng, 3) + QStringLiteral("路%1号").arg(1 + rng.bounded(999))).toUtf8();
                const QByteArray postal = QByteArray::number(100000 + rng.bounded(800000));
                const QByteArray remark = randomChinese(rng, 12).toUtf8();
                // Created times run from 2003-01-01 08:00 to at most 40,000,000 seconds later. The
                // updated time adds up to 5,000,000 more seconds, so it never comes before the
                // created time.
                const QDateTime created = QDateTime(QDate(2003, 1, 1), QTime(8, 0)).addSecs(qint64(rng.bounded(40000000)));
                const QByteArray createdText = created.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
                const QByteArray updatedText =
                    created.addSecs(rng.bounded(5000000)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
                // p is the running placeholder index. The calls below must follow the column order
                // of the INSERT: Type 1..12, Trade 1..40 and Area 1..30 match the keyword rows,
                // then the ten texts follow.
                int p = 1;
                auto text = [&](const QByteArray& b) {
                    // SQLITE_TRANSIENT makes SQLite copy the bytes. The QByteArrays are destroyed
                    // when this row's lambda returns, which happens before the statement is
                    // stepped.
                    sqlite3_bind_text(st, p++, b.constData(), int(b.size()), SQLITE_TRANSIENT);
                };
                text(name);
                text(abbr);
                sqlite3_bind_int(st, p++, 1 + rng.bounded(12));
                sqlite3_bind_int(st, p++, 1 + rng.bounded(40));
                sqlite3_bind_int(st, p++, 1 + rng.bounded(30));
                text(status);
                text(tel);
                text(fax);
                text(url);
                text(address);
                text(postal);
                text(remark);
                text(createdText);
                text(updatedText);
            });
    });
}

// Measures the wall time of one sqlite3 command-line run of BaseQuery, including the process
// start. The rows are discarded, so printing them costs nothing. A failed run is reported, but its
// time is still returned.
double cliSeconds(const QString& file)
{
    QProcess cli;
    cli.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    cli.start(QStringLiteral(SQLITE3_CLI), {file, BaseQuery});
    // A timeout of -1 waits as long as the query takes; with the default timeout a large table
    // could be cut off.
    cli.waitForFinished(-1);
    const double s = t.nsecsElapsed() / 1e9;
    if (cli.exitCode() != 0)
        std::fprintf(stderr, "sqlite3 failed: %s\n", cli.readAllStandardError().constData());
    return s;
}

// Takes the list by value, so sorting it leaves the caller's list unchanged. It answers the
// element at index size/2: the third of five values, or the upper middle one for an even count.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The optional first argument sets the customer count. A non-numeric argument converts to 0.
    const int customers = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;

    QTemporaryDir dir;
    const QString file = BenchDatabase::copyShippedDatabase(dir.path());
    if (file.isEmpty())
        return 1;
    // VARQ_HOME is pointed at the temporary folder before the data module is created, so the
    // module opens the copy that was just filled.
    qputenv("VARQ_HOME", dir.path().toUtf8());
    QElapsedTimer t;
    t.start();
    if (!populate(file, customers)) {
        std::fprintf(stderr, "cannot build the benchmark database\n");
        return 1;
    }
    std::printf("database of %d customers built in %.2f s\n", customers, t.nsecsElapsed() / 1e9);

    // The global data module must exist before LoadListViewBySql runs. On failure, its lastError
    // supplies the message.
    dmeDatabase = new TdmeDatabase(&app);
    dmeDatabase->DataModuleCreate();
    if (!dmeDatabase->openError().isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(dmeDatabase->openError()));
        return 1;
    }

    TListView lvw;
    lvw.setObjectName(QStringLiteral("lvwCustomer"));
    const QStringList captions{"名称", "行业", "类型", "状态", "区域", "电话", "传真", "网址", "地址", "创建时间", "最后修改时间"};
    for (const QString& c : captions)
        lvw.addColumn(c, 100);
    lvw.resize(1200, 800);
    lvw.show();
    // Lets the window be laid out and shown, so the first fill is not charged with that work.
    QApplication::processEvents();
    // The kinds pair one to one with the captions. The last two are date-time, so those columns
    // sort as dates.
    const TDataTypes kinds{dtString, dtString, dtString, dtString, dtString, dtString,
                           dtString, dtString, dtString, dtDateTime, dtDateTime};

    QList<double> cli, fill, paint, sort, scroll;
    // Each of the five runs times all five steps in the same order, the CLI run first. Medians
    // over the runs are printed at the end.
    for (int run = 0; run < 5; ++run) {
        cli << cliSeconds(file);

        // Emptying the list and handling the events this causes first means the timed fill starts
        // from an empty list.
        lvw.clear();
        QApplication::processEvents();
        t.restart();
        // The run stops at the first fill that answers false; the reason is read from the data
        // module.
        if (!LoadListViewBySql(QStringLiteral("SELECT ID FROM Customer"), &lvw, BaseQuery, kinds, false)) {
            std::fprintf(stderr, "fill failed: %s\n", qPrintable(dmeDatabase->lastError()));
            return 1;
        }
        fill << t.nsecsElapsed() / 1e9;
        t.restart();
        // repaint draws at once, so the paint is timed here and not postponed to a later event.
        lvw.viewport()->repaint();
        QApplication::processEvents();
        paint << t.nsecsElapsed() / 1e9;

        // A click on the first header: the shared handler, then the sort.
        t.restart();
        // Emitting the signal directly runs the connected handlers synchronously, just as a real
        // click would, without any mouse event.
        emit lvw.header()->sectionClicked(0);
        lvw.viewport()->repaint();
        sort << t.nsecsElapsed() / 1e9;

        t.restart();
        // Jumping to half the scroll bar's maximum puts the view in the middle of the list, away
        // from the rows the first paint drew.
        lvw.verticalScrollBar()->setValue(lvw.verticalScrollBar()->maximum() / 2);
        lvw.viewport()->repaint();
        QApplication::processEvents();
        scroll << t.nsecsElapsed() / 1e9;
    }
    // Checked after the last run. A count that differs means the join dropped customers or the
    // fill stopped short.
    if (lvw.itemCount() != customers) {
        std::fprintf(stderr, "the list holds %d rows, expected %d\n", lvw.itemCount(), customers);
        return 1;
    }
    const double c = median(cli), f = median(fill);
    std::printf("rows listed:                          %d\n", lvw.itemCount());
    std::printf("sqlite3 CLI, same query:              %.3f s\n", c);
    // Reports the fill's median both in seconds and as a multiple of the CLI's median for the same
    // query.
    std::printf("fill (LoadListViewBySql):             %.3f s  = %.2fx sqlite3\n", f, f / c);
    std::printf("first paint after fill:               %.3f s\n", median(paint));
    std::printf("header click, sort 100%% of rows:      %.3f s\n", median(sort));
    std::printf("scroll to the middle and repaint:     %.3f s\n", median(scroll));
    std::printf("(medians of 5 runs)\n");
    return 0;
}
