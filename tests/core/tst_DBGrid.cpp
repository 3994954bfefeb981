/*
 * Checks how TDBGrid shows data sets from the reference data module. Each test gets a fresh module
 * and program folder from init(), and cleanup() drops both. The tests cover three things: the
 * minimum of 24 lines, title clicks that sort, and double clicks. Lines past the last record are
 * padding. They show no text, cannot be chosen and report no double click. A title click writes a
 * sort string into the data set and puts a ▼ or ▲ mark on the title. Opening a new statement
 * removes the marks.
 */
#include "DBGrid.h"
#include "DataModuleResourceData.h"
#include "TestDb.h"
#include "TestMain.h"
#include "TestProgramFolder.h"
#include "TestWidgets.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QtTest>

// Grids over the reference data sets: lines, title clicks that sort, titles reset on reopening.
class TestDBGrid : public QObject {
    Q_OBJECT

    void clickTitle(TDBGrid& grid, int column)
    {
        // The point is the centre of the section in viewport coordinates, so it stays right when
        // the header is scrolled. The click goes to the header's viewport, not to the header
        // itself.
        QHeaderView* header = grid.horizontalHeader();
        const QPoint p(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, p);
    }
    // Reads the texts of column c for real records only, from 0 to recordCount() - 1. Padding
    // lines are left out, so first() and last() are the first and last records. The grid must have
    // a data set.
    QStringList column(const TDBGrid& grid, int c)
    {
        QStringList out;
        for (int r = 0; r < grid.dataSet()->recordCount(); ++r)
            out << grid.model()->index(r, c).data().toString();
        return out;
    }

private slots:
    void init()
    {
        QVERIFY(TestDb::makeReferenceDataModule(m_folder, m_module));
    }
    void cleanup()
    {
        // The module is released before the folder it was built on.
        m_module.reset();
        m_folder.reset();
    }

    void keepsAtLeast24Lines()
    {
        TDBGrid grid;
        TDataSetModel& codes = m_module->ADOQuery_PostalCode;
        grid.setDataSet(&codes);
        grid.setColumns({"Province", "City", "PostalCode", "AreaCode"});
        QCOMPARE(TestWidgets::gridTitles(grid), (QStringList{"省份", "城市", "邮编/时差", "区号"}));
        // Closed: 24 empty lines that cannot be chosen.
        QCOMPARE(grid.lineCount(), 24);
        // A closed grid still has its 24 lines, but none of them gives any item flags.
        QCOMPARE(grid.model()->flags(grid.model()->index(0, 0)), Qt::NoItemFlags);
        QCOMPARE(grid.currentRecord(), -1);

        // With the Province parameter bound, only four cities match, which is still fewer than 24
        // lines.
        codes.setSql(QStringLiteral("select * from PostalCode where Province = :Province"));
        codes.bindText(QStringLiteral("Province"), QStringLiteral("广东省"));
        QVERIFY(codes.open());
        QCOMPARE(grid.lineCount(), 24);
        QCOMPARE(column(grid, 1), (QStringList{"广州", "深圳", "珠海", "佛山"}));
        QCOMPARE(grid.model()->index(4, 1).data().toString(), QString());
        QVERIFY(grid.model()->flags(grid.model()->index(3, 0)) & Qt::ItemIsSelectable);
        QVERIFY(!(grid.model()->flags(grid.model()->index(4, 0)) & Qt::ItemIsSelectable));
        // Opening the data set moves the current record from -1 to the first record.
        QCOMPARE(grid.currentRecord(), 0);

        // Copying every row with an altered city doubles the table, so 44 records exceed the
        // 24-line minimum.
        QVERIFY(m_module->ADOConnection_PostalCode.executeScript(QStringLiteral(
            "INSERT INTO PostalCode (Province, City) SELECT Province, City || 'x' FROM PostalCode")));
        codes.setSql(QStringLiteral("select * from PostalCode"));
        QVERIFY(codes.open());
        QCOMPARE(grid.lineCount(), 44); // more records than the minimum: one line each
    }

    void titleClicksSortAndMark()
    {
        TDBGrid grid;
        TDataSetModel& flights = m_module->ADOQuery_AeroTime;
        grid.setDataSet(&flights);
        grid.setColumns({"PlaneNumber", "up_beginstation", "Cycle"});
        grid.resize(600, 400);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));

        clickTitle(grid, 0); // closed: nothing happens
        QCOMPARE(TestWidgets::gridTitles(grid), (QStringList{"班机号", "起点站", "班期"}));

        QVERIFY(flights.open());
        clickTitle(grid, 0);
        QCOMPARE(TestWidgets::gridTitles(grid), (QStringList{"班机号 ▼", "起点站", "班期"}));
        // The first click on a column sorts it descending, which writes "PlaneNumber DESC" into
        // the data set.
        QCOMPARE(flights.sort(), QStringLiteral("PlaneNumber DESC"));
        QCOMPARE(column(grid, 0).first(), QStringLiteral("MU5101"));
        // A second click on the same column flips the direction to ascending.
        clickTitle(grid, 0);
        QCOMPARE(TestWidgets::gridTitles(grid), (QStringList{"班机号 ▲", "起点站", "班期"}));
        QCOMPARE(column(grid, 0).first(), QStringLiteral("CA1315"));

        // The direction follows the last sort, whichever column it was on; a look-up column sorts by
        // its key (station 1 北京首都 first), not by the name it shows.
        clickTitle(grid, 1);
        QCOMPARE(TestWidgets::gridTitles(grid), (QStringList{"班机号", "起点站 ▼", "班期"}));
        // The look-up column up_beginstation sorts by its key field BeginStation.
        QCOMPARE(flights.sort(), QStringLiteral("BeginStation DESC"));
        QCOMPARE(column(grid, 1).first(), QStringLiteral("杭州萧山"));
        clickTitle(grid, 1);
        QCOMPARE(TestWidgets::gridTitles(grid), (QStringList{"班机号", "起点站 ▲", "班期"}));
        QCOMPARE(column(grid, 1).first(), QStringLiteral("北京首都"));
        QCOMPARE(column(grid, 1).last(), QStringLiteral("杭州萧山"));

        // A new statement starts unsorted and the marks go.
        flights.setSql(QStringLiteral("select * from AeroTime"));
        QVERIFY(flights.open());
        QCOMPARE(TestWidgets::gridTitles(grid), (QStringList{"班机号", "起点站", "班期"}));
    }

    void doubleClickReportsRecords()
    {
        TDBGrid grid;
        TDataSetModel& codes = m_module->ADOQuery_PostalCode;
        grid.setDataSet(&codes);
        grid.resize(600, 700);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QVERIFY(codes.open());
        QCOMPARE(grid.gridColumnCount(), 4); // the visible fields; ID is hidden
        // The spy is attached before any click, so every emission is counted.
        QSignalSpy spy(&grid, &TDBGrid::recordDoubleClicked);
        const QRect second = grid.visualRect(grid.model()->index(1, 0));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, second.center());
        QTest::mouseDClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, second.center());
        QCOMPARE(spy.size(), 1);
        // The signal carries the zero-based record index, here 1 for the second line.
        QCOMPARE(spy.at(0).at(0).toInt(), 1);
        QCOMPARE(grid.currentRecord(), 1);
        const QRect empty = grid.visualRect(grid.model()->index(23, 0));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, empty.center());
        QTest::mouseDClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, empty.center());
        QCOMPARE(spy.size(), 1);
    }

private:
    // Both pointers are rebuilt in init() and released in cleanup() for every test.
    std::unique_ptr<TestProgramFolder> m_folder;
    std::unique_ptr<TDataModuleResourceData> m_module;
};

KELVRAY_TEST_MAIN(TestDBGrid)
#include "tst_DBGrid.moc"
