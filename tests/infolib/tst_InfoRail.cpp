/*
 * Tests the railway timetable window and its train details window against a reference data module
 * made in a temporary program folder. init opens TfrmInfoRail through the window registry, and
 * each search test fills the combos of one tab and clicks that tab's find button. It then reads
 * back the prompts shown, the status texts caught by the sink and the trains in
 * ADOQuery_TrainNumber. The details window is reached by double-clicking a grid row, by ShowTrain,
 * or by opening it directly and calling LoadTrain, and is checked through its stop list and its
 * seven fare fields. cleanup undoes init in reverse, deleting the details window before the
 * timetable.
 */
#include "DBGrid.h"
#include "DataModuleResourceData.h"
#include "InfoLibWindows.h"
#include "InfoRail.h"
#include "InfoRailProperty.h"
#include "Prompt.h"
#include "StatusText.h"
#include "TestDb.h"
#include "TestMain.h"
#include "TestProgramFolder.h"
#include "TestWidgets.h"
#include "WindowRegistry.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

// The railway timetable and a train's details on the shipped sample: T101 北京-上海 and T102 back
// (特快, fare class TK), K51 北京-南京 (快速, KS).
class TestInfoRail : public QObject {
    Q_OBJECT

    TLazyConnection* db() { return &m_module->ADOConnection_Train; }
    // A failing script records a failure carrying the connection's last error; the macro returns
    // only from this helper.
    void exec(const QString& sql) { QVERIFY2(db()->executeScript(sql), qPrintable(db()->lastError())); }
    // Combos are found by object name, and each search tab owns consecutive numbers starting at
    // page * 2 + 1: tab 0 uses 1 and 2, tab 1 uses 3 and 4, tab 2 uses 5.
    QComboBox* combo(int n) { return m_window->findChild<QComboBox*>(QStringLiteral("ComboBox%1").arg(n)); }
    // Collects the TrainNumber column of every record of the search query in row order, which is
    // the form the expected lists use.
    QStringList trains()
    {
        QStringList out;
        const TDataSetModel& ds = m_module->ADOQuery_TrainNumber;
        for (int r = 0; r < ds.recordCount(); ++r)
            out << ds.text(r, QStringLiteral("TrainNumber"));
        return out;
    }
    // What a search did: the messages, then the trains listed (or "<no search>").
    QStringList find(int page, const QStringList& texts, const char* button)
    {
        // The tab is selected first so that the button clicked below belongs to the visible page.
        m_window->PageControl1->setCurrentIndex(page);
        for (int i = 0; i < texts.size(); ++i)
            combo(page * 2 + 1 + i)->setEditText(texts.at(i));
        // Old prompts are cleared and the query is closed so that the outcome reflects only this
        // click: a refused search leaves the query closed and is reported as "<no search>".
        Prompt::clearShown();
        m_module->ADOQuery_TrainNumber.close();
        QTest::mouseClick(m_window->findChild<QPushButton*>(QLatin1String(button)), Qt::LeftButton);
        QStringList out = Prompt::shownTexts();
        // An open query with no records joins to an empty string, which search() counts as a
        // search that found nothing.
        out << (m_module->ADOQuery_TrainNumber.isOpen() ? trains().join(QLatin1Char(' ')) : QStringLiteral("<no search>"));
        return out;
    }
    TfrmInfoRailProperty* details()
    {
        // The cast yields null when the registry gives no open window of that name.
        return qobject_cast<TfrmInfoRailProperty*>(WindowRegistry::findOpen(QStringLiteral("TfrmInfoRailProperty")));
    }
    QStringList fares(TfrmInfoRailProperty* d)
    {
        QStringList out;
        // The fixed order is hard seat, soft seat, three hard sleeper berths and two soft sleeper
        // berths; it matches the TRailFares fields compared in fareTexts and every expected fare
        // list.
        for (QLineEdit* e : {d->edtHardSeat, d->edtSoftSeat, d->edtHardSleeperUpper, d->edtHardSleeperMiddle,
                             d->edtHardSleeperLower, d->edtSoftSleeperUpper, d->edtSoftSleeperLower})
            out << e->text();
        return out;
    }
    void clickRow(QTreeWidget* list, int row)
    {
        // Clicking at the centre of the row's rectangle on the viewport goes through the view's
        // own mouse handling, so the current item changes as it would for a user.
        const QRect r = list->visualItemRect(list->topLevelItem(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    }

private slots:
    void init()
    {
        // The module is built and published through the global DataModuleResourceData before the
        // window opens, so the window uses this test's data.
        QVERIFY(TestDb::makeReferenceDataModule(m_folder, m_module));
        DataModuleResourceData = m_module.get();
        m_status.clear();
        // The sink is installed before the window opens, so every status text of the test lands in
        // m_status.
        SetStatusTextSink([this](const QString& text) { m_status << text; });
        RegisterInfoLibWindows();
        m_window = qobject_cast<TfrmInfoRail*>(WindowRegistry::openChild(QStringLiteral("TfrmInfoRail")));
        QVERIFY(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        // Prompts raised while the window opened are dropped, so each test sees only its own.
        Prompt::clearShown();
    }
    void cleanup()
    {
        // The details window is deleted before the timetable, and the sink is emptied before the
        // module and folder are freed.
        delete details();
        delete m_window;
        SetStatusTextSink({});
        m_module.reset();
        m_folder.reset();
    }

    // The window opens on its first tab with no search run; the four station combos each hold six
    // entries, and the number combo lists the three sample trains in stored order.
    void shownEmptyWithItsLists()
    {
        QCOMPARE(m_window->windowTitle(), QStringLiteral("火车时刻表"));
        QCOMPARE(m_window->PageControl1->tabText(m_window->PageControl1->currentIndex()), QStringLiteral("途经站"));
        QVERIFY(!m_module->ADOQuery_TrainNumber.isOpen());
        for (int n = 1; n <= 4; ++n)
            QCOMPARE(combo(n)->count(), 6);
        QCOMPARE(TestWidgets::comboItems(*combo(5)), (QStringList{"T101", "T102", "K51"}));
        QCOMPARE(TestWidgets::gridTitles(*m_window->DBGrid_Train),
                 (QStringList{"车次", "起点站", "到达站", "发车时间", "到站时间", "途经站数", "里程", "列车类型"}));
    }

    void search_data()
    {
        // Each row gives the tab index, the texts for its combos, and the expected outcome in the
        // form find() returns: the prompts shown, then the trains or "<no search>".
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("outcome");
        const char* passBy = "请选择或者填写起始、终点站！";
        QTest::newRow("passing both, either order") << 0 << QStringList{"上海", "北京"} << QStringList{"T101 T102"};
        QTest::newRow("passing the departure") << 0 << QStringList{"南京", ""} << QStringList{"T101 T102 K51"};
        QTest::newRow("passing the destination") << 0 << QStringList{"", "上海"} << QStringList{"T101 T102"};
        // An unknown departure is prompted for, yet the search still runs and here finds the same
        // trains as a plain destination search.
        QTest::newRow("a departure not in the list is matched as typed")
            << 0 << QStringList{"京", "上海"} << QStringList{"您填写的起始车站不存在，请重新确认！", "T101 T102"};
        QTest::newRow("neither chosen") << 0 << QStringList{"", ""} << QStringList{passBy, "<no search>"};
        // With both texts unknown, each gets its own prompt and the search is then refused like an
        // empty pair.
        QTest::newRow("neither in the list")
            << 0 << QStringList{"京", "海"}
            << QStringList{"您填写的起始车站不存在，请重新确认！", "您填写的终到车站不存在，请重新确认！", passBy, "<no search>"};
        QTest::newRow("first and last station") << 1 << QStringList{"北京", "上海"} << QStringList{"T101"};
        QTest::newRow("first station only") << 1 << QStringList{"北京", ""} << QStringList{"T101 K51"};
        QTest::newRow("last station only") << 1 << QStringList{"", "北京"} << QStringList{"T102"};
        // On the ends tab an unknown station is prompted for, then the search runs, finds nothing,
        // prompts again and leaves an empty train list.
        QTest::newRow("a first station not in the list finds none")
            << 1 << QStringList{"北平", "上海"}
            << QStringList{"您填写的始发车站不存在，请重新确认！", "没有找到符合条件的记录", ""};
        QTest::newRow("no station") << 1 << QStringList{"", ""} << QStringList{"请选择或者填写始发、终到站！", "<no search>"};
        // The number is matched without regard to letter case.
        QTest::newRow("number in another letter case") << 2 << QStringList{"k51"} << QStringList{"K51"};
        // A number of blanks only counts as no number.
        QTest::newRow("blank number") << 2 << QStringList{"  "} << QStringList{"请选择车次！", "<no search>"};
        QTest::newRow("number not in the list")
            << 2 << QStringList{"Z99"} << QStringList{"您填写的车次不存在，请重新确认！", "<no search>"};
    }
    void search()
    {
        QFETCH(int, page);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, outcome);
        // Button names are indexed by the tab index, so page must be 0, 1 or 2.
        const char* buttons[] = {"btnFindPassBy", "btnFindEnds", "btnFindNumber"};
        QCOMPARE(find(page, texts, buttons[page]), outcome);
        // The expected count is taken from the last outcome element: empty or "<no search>" gives
        // 0, otherwise the number of space-separated trains, e.g. "T101 T102 K51" gives 3.
        const int found = outcome.last().isEmpty() || outcome.last() == QLatin1String("<no search>")
                              ? 0
                              : int(outcome.last().split(QLatin1Char(' ')).size());
        // Nothing found clears the count of an earlier search; no search leaves it alone.
        const bool searched = outcome.last() != QLatin1String("<no search>");
        // Three cases: a count above zero gives one status text with that number, a search that
        // found nothing gives one empty text, and a refused search gives no status text at all.
        QCOMPARE(m_status, found      ? QStringList{QStringLiteral("找到%1条符合条件的数据").arg(found)}
                           : searched ? QStringList{QString()}
                                      : QStringList{});
    }

    // The stops come in their order along the line, whatever order the rows were stored in; the
    // first is shown, its fares wait for a click.
    void stopsInOrder()
    {
        // Train 9 is inserted with its stops stored as numbers 3, 1, 2, so the details list must
        // sort them; the first stop has no line and no arrival time.
        exec("INSERT INTO TrainNumber (TrainNumberID, TrainNumber, BeginStation, EndStation, TrainTypeID) VALUES (9, 'N9', 3, 1, 1);"
             "INSERT INTO PassByStation (TrainNumberID, PassByStationNumber, StationID, TrainLineID, Distance, BeginTime, EndTime) VALUES "
             "(9, 3, 1, 1, 497, '12:00', ''), (9, 1, 3, NULL, 0, '', '06:00'), (9, 2, 2, 1, 360, '10:00', '10:05')");
        find(1, {"济南", "北京"}, "btnFindEnds");
        QCOMPARE(trains(), QStringList{"N9"});
        // A single click selects the first grid row, then the double-click opens the details
        // window for it.
        const QRect row = m_window->DBGrid_Train->visualRect(m_window->DBGrid_Train->model()->index(0, 0));
        QTest::mouseClick(m_window->DBGrid_Train->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
        QTest::mouseDClick(m_window->DBGrid_Train->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
        TfrmInfoRailProperty* d = details();
        QVERIFY(d);
        QVERIFY(QTest::qWaitForWindowExposed(d));
        QCOMPARE(d->windowTitle(), QStringLiteral("车次详细信息"));
        QStringList stops;
        for (int i = 0; i < d->ListView4->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = d->ListView4->topLevelItem(i);
            QStringList cells;
            // The seven cells are train, stop number, station, distance, arrival, departure and
            // line; the missing line of the first stop shows as an empty cell.
            for (int c = 0; c < 7; ++c)
                cells << item->text(c);
            stops << cells.join(QLatin1Char('|'));
        }
        QCOMPARE(stops, (QStringList{"N9|1|济南|0||06:00|", "N9|2|天津|360|10:00|10:05|京沪线", "N9|3|北京|497|12:00||京沪线"}));
        // After loading, the first stop is current and its times are shown while its fares stay
        // empty until a click.
        QCOMPARE(d->ListView4->currentItem(), d->ListView4->topLevelItem(0));
        QCOMPARE((QStringList{d->edtArriveTime->text(), d->edtDepartTime->text(), d->edtDistance->text()}),
                 (QStringList{"", "06:00", "0"}));
        QCOMPARE(fares(d), QStringList(7, QString()));

        // A click prices the stop (普通快车, class PK: 360 km falls in the band up to 400)...
        clickRow(d->ListView4, 1);
        QCOMPARE(d->edtArriveTime->text(), QStringLiteral("10:00"));
        QCOMPARE(fares(d), (QStringList{"26", "47", "59", "63", "67", "90", "100"}));
        // ...a key moves to the next stop and shows its times, never the fares of another stop.
        QTest::keyClick(d->ListView4, Qt::Key_Down);
        QCOMPARE(d->edtDistance->text(), QStringLiteral("497"));
        QCOMPARE(fares(d), QStringList(7, QString()));
    }

    // The fare band is the first reaching beyond the stop's distance; the class picks its columns,
    // letter case ignored.
    void fareBands_data()
    {
        // Each row gives the fare class, the distance of a single stop and the seven expected
        // fares.
        QTest::addColumn<QString>("fareClass");
        QTest::addColumn<int>("distance");
        QTest::addColumn<QStringList>("fares");
        QTest::newRow("inside a band") << "PK" << 350 << QStringList{"26", "47", "59", "63", "67", "90", "100"};
        QTest::newRow("at a band's edge: the next band") << "TK" << 400 << QStringList{"47", "85", "99", "103", "107", "151", "161"};
        QTest::newRow("just past an edge") << "KS" << 401 << QStringList{"39", "70", "84", "88", "92", "128", "138"};
        QTest::newRow("the first station") << "KS" << 0 << QStringList{"12", "22", "33", "37", "41", "50", "60"};
        QTest::newRow("class in lower case") << "tk" << 99 << QStringList{"14", "25", "37", "41", "45", "56", "66"};
        // At 2000 km no band reaches beyond the distance, so every field stays empty.
        QTest::newRow("at the last band: none") << "PK" << 2000 << QStringList(7, QString());
        QTest::newRow("a class without columns") << "XX" << 350 << QStringList(7, QString());
    }
    void fareBands()
    {
        QFETCH(QString, fareClass);
        QFETCH(int, distance);
        QFETCH(QStringList, fares);
        // Only a stop row is inserted; train 9 itself is not, since the fare class is handed to
        // LoadTrain directly.
        exec(QStringLiteral("INSERT INTO PassByStation (TrainNumberID, PassByStationNumber, StationID, Distance) "
                            "VALUES (9, 1, 2, %1)").arg(distance));
        // The details window is opened straight through the registry, without the timetable.
        auto* d = qobject_cast<TfrmInfoRailProperty*>(WindowRegistry::openChild(QStringLiteral("TfrmInfoRailProperty")));
        QVERIFY(d);
        QVERIFY(QTest::qWaitForWindowExposed(d));
        QVERIFY(d->LoadTrain(9, fareClass));
        // Fares appear only after a click on the stop, never on loading.
        clickRow(d->ListView4, 0);
        QCOMPARE(this->fares(d), fares);
    }

    void fareTexts_data()
    {
        // The seat text holds the hard and soft seat fares split at the first comma; the sleeper
        // text holds five sleeper fares, each followed by a comma.
        QTest::addColumn<QString>("seat");
        QTest::addColumn<QString>("sleeper");
        QTest::addColumn<QStringList>("fares");
        QTest::newRow("seat and sleeper fares") << "14,25" << "37,41,45,56,66," << QStringList{"14", "25", "37", "41", "45", "56", "66"};
        // Without a comma neither seat fare is taken, so both seat fields are empty.
        QTest::newRow("seat without a comma") << "14" << "37,41,45,56,66," << QStringList{"", "", "37", "41", "45", "56", "66"};
        QTest::newRow("sleeper without a comma") << "14,25" << "37" << QStringList{"14", "25", "", "", "", "", ""};
        // Only the first comma splits the seat text; everything after it, including later commas,
        // becomes the soft seat fare.
        QTest::newRow("soft seat keeps what follows the first comma")
            << "14,25,9" << "" << QStringList{"14", "25,9", "", "", "", "", ""};
        // Missing sleeper fields stay empty rather than shifting the ones present.
        QTest::newRow("fewer sleeper fares") << "" << "37,41," << QStringList{"", "", "37", "41", "", "", ""};
    }
    void fareTexts()
    {
        QFETCH(QString, seat);
        QFETCH(QString, sleeper);
        QFETCH(QStringList, fares);
        // split is static and needs no window or database.
        const TRailFares f = TRailFares::split(seat, sleeper);
        QCOMPARE((QStringList{f.hardSeat, f.softSeat, f.hardSleeperUpper, f.hardSleeperMiddle, f.hardSleeperLower,
                              f.softSleeperUpper, f.softSleeperLower}),
                 fares);
    }

    // The details keep the fare class of the train they show, whatever the timetable shows later.
    void detailsKeepTheirTrainsFareClass()
    {
        // The number search leaves T102 as the only row, so ShowTrain(0) opens the details for
        // T102.
        find(2, {"T102"}, "btnFindNumber");
        m_window->ShowTrain(0);
        TfrmInfoRailProperty* d = details();
        QVERIFY(d);
        QVERIFY(QTest::qWaitForWindowExposed(d));
        QCOMPARE(d->ListView4->topLevelItem(0)->text(0), QStringLiteral("T102"));
        // A new search replaces the timetable rows with K51 while the details still show T102, so
        // the click below must price with T102's class.
        find(2, {"K51"}, "btnFindNumber");
        clickRow(d->ListView4, 1); // 南京, 303 km, band 400 of class TK
        QCOMPARE(fares(d), (QStringList{"39", "70", "84", "88", "92", "128", "138"}));
        // Another train fills the same window.
        m_window->ShowTrain(0);
        // ShowTrain reuses the open details window instead of opening a second one.
        QCOMPARE(details(), d);
        QCOMPARE(d->ListView4->topLevelItem(0)->text(0), QStringLiteral("K51"));
        QCOMPARE(d->fareClass(), QStringLiteral("KS"));
    }

private:
    // The temporary folder the module is made in; it is freed after the module in cleanup.
    std::unique_ptr<TestProgramFolder> m_folder;
    // Owned here; its pointer is also published in the global DataModuleResourceData for the
    // length of each test.
    std::unique_ptr<TDataModuleResourceData> m_module;
    // Owned by the test and deleted in cleanup.
    TfrmInfoRail* m_window = nullptr;
    // Status texts passed to the sink, emptied in init.
    QStringList m_status;
};

KELVRAY_TEST_MAIN(TestInfoRail)
#include "tst_InfoRail.moc"
