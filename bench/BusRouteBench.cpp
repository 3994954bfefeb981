// The bus route search in a city of 500 lines of 30 stops over 5,000 stops: the stop look-ups, the
// direct ways and the ways with one change, as the window runs them for one click on 查找.
//
//   build/bench/bench_busroutes [searches]      (runs offscreen unless QT_QPA_PLATFORM is set)

#include "BenchDatabase.h"
#include "DataModuleResourceData.h"
#include "InfoBus.h"
#include "Prompt.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>

namespace {
constexpr int Lines = 500;
constexpr int Stops = 5000;
constexpr int StopsPerLine = 30;

// The lines cross each other as a city's do: each runs through the stops of its own stretch and
// shares many of them with lines of neighbouring stretches.
int stopOf(int line, int k)
{
    return 1 + (line * 37 + k * 101) % Stops;
}
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Prompt::setTestMode(true);
    const int searches = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 200;

    QTemporaryDir scratch;
    QTemporaryDir folder;
    const QString business = BenchDatabase::copyShippedDatabase(scratch.path());
    if (business.isEmpty() || !BenchDatabase::makeProgramFolder(folder.path(), business))
        return 1;
    qputenv("VARQ_HOME", folder.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", folder.filePath(QStringLiteral("config")).toUtf8());

    QElapsedTimer t;
    t.start();
    const bool filled = BenchDatabase::fillInOneTransaction(folder.filePath(QStringLiteral("Database/Bus.mdb")), [](sqlite3* db) {
        if (!BenchDatabase::exec(db, "INSERT INTO City (ID, Name, JM) VALUES (9, '大城', 'big');"
                                     "CREATE TABLE big_Line (ID INTEGER PRIMARY KEY, Name TEXT COLLATE NOCASE, StartTime TEXT, "
                                     "EndTime TEXT, PassBy TEXT, BusType TEXT);"
                                     "CREATE TABLE big_Stations (ID INTEGER PRIMARY KEY, Name TEXT COLLATE NOCASE);"
                                     "CREATE TABLE big_LineSource (Line INTEGER, Station INTEGER);"))
            return false;
        return BenchDatabase::insertRows(db, "INSERT INTO big_Stations (ID, Name) VALUES (?1, '站' || ?1)", Stops,
                                         [](sqlite3_stmt* s, int i) { sqlite3_bind_int(s, 1, i + 1); })
            && BenchDatabase::insertRows(db, "INSERT INTO big_Line (ID, Name) VALUES (?1, ?1 || '路')", Lines,
                                         [](sqlite3_stmt* s, int i) { sqlite3_bind_int(s, 1, i + 1); })
            && BenchDatabase::insertRows(db, "INSERT INTO big_LineSource (Line, Station) VALUES (?, ?)", Lines * StopsPerLine,
                                         [](sqlite3_stmt* s, int i) {
                                             const int line = i / StopsPerLine;
                                             sqlite3_bind_int(s, 1, line + 1);
                                             sqlite3_bind_int(s, 2, stopOf(line, i % StopsPerLine));
                                         });
    });
    if (!filled)
        return 1;
    std::printf("filled %d lines, %d stops in %lld ms (no indexes on the new city's tables)\n", Lines, Stops, t.elapsed());

    TDataModuleResourceData module;
    module.DataModuleCreate();
    DataModuleResourceData = &module;
    TfrmInfoBus window;
    window.ComboBox1->setCurrentIndex(window.ComboBox1->findText(QStringLiteral("大城")));

    // The first search creates the city's indexes.
    window.LabeledEdit2->setText(QStringLiteral("站1"));
    window.LabeledEdit3->setText(QStringLiteral("站2"));
    t.restart();
    window.Search();
    std::printf("first search, indexes created: %lld ms\n", t.elapsed());

    qint64 total = 0;
    qint64 slowest = 0;
    qint64 ways = 0;
    for (int i = 0; i < searches; ++i) {
        // Pairs on crossing lines, so most searches find ways with one change.
        window.LabeledEdit2->setText(QStringLiteral("站%1").arg(stopOf(i % Lines, i % StopsPerLine)));
        window.LabeledEdit3->setText(QStringLiteral("站%1").arg(stopOf((i * 7 + 3) % Lines, (i * 11) % StopsPerLine)));
        t.restart();
        window.Search();
        const qint64 ms = t.elapsed();
        total += ms;
        slowest = std::max(slowest, ms);
        ways += window.mmoRemark->toPlainText().count(QStringLiteral("号方案"));
    }
    std::printf("%d route searches: %.1f ms on average, slowest %lld ms (target < 500), %.1f ways found on average\n",
                searches, double(total) / searches, slowest, double(ways) / searches);
    std::printf("messages shown: %lld\n", qlonglong(Prompt::shownTexts().size()));
    return 0;
}
