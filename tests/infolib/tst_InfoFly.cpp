/*
 * Drives the flight timetable window on the reference sample flights. Each test opens the window
 * on a fresh data module, with a sink that records every status text, fills the departure, arrival
 * and airline combos, and starts a search by click or by calling Search. Results are read from the
 * module's flight query rather than from the grid, and the prompts, status texts and the detail
 * dialog opened by a double click are checked against the sample.
 */
#include "DBGrid.h"
#include "DataModuleResourceData.h"
#include "InfoFly.h"
#include "InfoLibWindows.h"
#include "Prompt.h"
#include "StatusText.h"
#include "TestDb.h"
#include "TestMain.h"
#include "TestProgramFolder.h"
#include "TestWidgets.h"
#include "WindowRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

// The flight timetable window on the shipped sample flights.
class TestInfoFly : public QObject {
    Q_OBJECT

    QComboBox* combo(int n) { return m_window->findChild<QComboBox*>(QStringLiteral("ComboBox%1").arg(n)); }
    // Flight numbers of every record in the module's timetable query, in record order.
    QStringList flights()
    {
        QStringList out;
        const TDataSetModel& ds = DataModuleResourceData->ADOQuery_AeroTime;
        for (int r = 0; r < ds.recordCount(); ++r)
            out << ds.text(r, QStringLiteral("PlaneNumber"));
        return out;
    }

private slots:
    void init()
    {
        QVERIFY(TestDb::makeReferenceDataModule(m_folder, m_module));
        DataModuleResourceData = m_module.get();
        m_status.clear();
        // Installed before the window opens, so every status text from then on is recorded.
        SetStatusTextSink([this](const QString& text) { m_status << text; });
        RegisterInfoLibWindows();
        m_window = qobject_cast<TfrmInfoFly*>(WindowRegistry::openChild(QStringLiteral("TfrmInfoFly")));
        QVERIFY(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }
    void cleanup()
    {
        delete m_window;
        // Drops the sink, whose lambda refers to this object's list.
        SetStatusTextSink({});
        m_module.reset(); // its destructor clears DataModuleResourceData
        m_folder.reset();
    }

    void shownWithAllFlights()
    {
        QCOMPARE(m_window->windowTitle(), QStringLiteral("航班时刻表"));
        QCOMPARE(flights().size(), 10);
        // The departure and arrival combos each hold 8 entries, the airline combo 4.
        QCOMPARE(combo(1)->count(), 8);
        QCOMPARE(combo(2)->count(), 8);
        QCOMPARE(combo(3)->count(), 4);
        auto* grid = m_window->findChild<TDBGrid*>(QStringLiteral("DBGrid_Aero"));
        QCOMPARE(TestWidgets::gridTitles(*grid), (QStringList{"班机号", "起点站", "到达站", "经停站", "登机时间", "到达时间",
                                                              "班期", "等级", "机型", "航空公司", "备注"}));
        QCOMPARE(grid->model()->index(0, 1).data().toString(), QStringLiteral("北京首都"));
        QCOMPARE(grid->model()->index(0, 9).data().toString(), QStringLiteral("中国国际航空"));
    }

    void search_data()
    {
        // Also the expected prompts in the order shown, and the flight numbers found, where
        // "<all>" means no search ran.
        QTest::addColumn<QStringList>("texts"); // departure, arrival, airline
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("departure") << QStringList{"北京首都", "", ""} << QStringList{}
                                   << QStringList{"CA1501", "CA1315", "HU7601"};
        QTest::newRow("departure and arrival") << QStringList{"上海虹桥", "北京首都", ""} << QStringList{}
                                               << QStringList{"CA1502", "MU5101"};
        QTest::newRow("airline") << QStringList{"", "", "海南航空"} << QStringList{} << QStringList{"HU7601", "HU7188"};
        // An unknown airline is reported and dropped, and the search goes on with the airport
        // alone.
        QTest::newRow("airline not in the list, search goes on")
            << QStringList{"广州白云", "", "南方航空"}
            << QStringList{"您填写的航空公司不存在，或者填写不准确，请重新确认！"} << QStringList{"CZ3101", "CZ3455"};
        // With the airline dropped no condition is left, so a second prompt follows and no search
        // runs.
        QTest::newRow("only an airline not in the list")
            << QStringList{"", "", "南方航空"}
            << QStringList{"您填写的航空公司不存在，或者填写不准确，请重新确认！", "请选择条件！"} << QStringList{"<all>"};
        // Airports must match a list entry in full, so partial names are refused one after
        // another.
        QTest::newRow("airports not in the list")
            << QStringList{"首都", "虹桥", ""}
            << QStringList{"您填写的起点航空港不存在，请重新确认！", "您填写的终点航空港不存在，请重新确认！", "请选择条件！"}
            << QStringList{"<all>"};
        QTest::newRow("nothing found") << QStringList{"成都双流", "", ""} << QStringList{"没有找到符合条件的航班信息！"}
                                       << QStringList{};
    }
    void search()
    {
        QFETCH(QStringList, texts);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, found);
        // texts holds departure, arrival and airline, in combo order 1 to 3.
        for (int i = 0; i < 3; ++i)
            combo(i + 1)->setEditText(texts.at(i));
        QTest::mouseClick(m_window->findChild<QPushButton*>(QStringLiteral("btnFind")), Qt::LeftButton);
        QCOMPARE(Prompt::shownTexts(), messages);
        if (found == QStringList{"<all>"}) { // no search: the list shown before stays
            QCOMPARE(flights().size(), 10);
            // A refused search writes no status text.
            QVERIFY(m_status.isEmpty());
            return;
        }
        QCOMPARE(flights(), found);
        if (found.isEmpty()) // the count of an earlier search is cleared
            QCOMPARE(m_status, QStringList{QString()});
        else
            QCOMPARE(m_status, QStringList{QStringLiteral("找到%1条符合条件的数据").arg(found.size())});
    }

    // The airline found by its pinyin initials is searched by its key.
    void airlineByPinyin()
    {
        combo(3)->setFocus();
        // Typing the initials into the focused combo is expected to select the full airline name.
        QTest::keyClicks(combo(3), QStringLiteral("hn"));
        QCOMPARE(combo(3)->currentText(), QStringLiteral("海南航空"));
        m_window->Search();
        QCOMPARE(flights(), (QStringList{"HU7601", "HU7188"}));
    }

    void doubleClickShowsTheFlight()
    {
        combo(1)->setEditText(QStringLiteral("深圳宝安"));
        combo(2)->setEditText(QStringLiteral("西安咸阳"));
        // Only one flight is expected to match this airport pair, as row 0 of the grid below.
        m_window->Search();
        auto* grid = m_window->findChild<TDBGrid*>(QStringLiteral("DBGrid_Aero"));
        QStringList shown;
        int result = -1;
        // Runs once events are processed while the dialog is open; if no modal dialog is up then,
        // shown stays empty and result stays -1, so the checks below fail.
        QTimer::singleShot(0, this, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog)
                return;
            shown << dialog->windowTitle();
            for (const char* name : {"edtPlaneNumber", "edtBeginStation", "edtBeginTime", "edtEndStation", "edtEndTime",
                                     "edtCycle", "edtGrade", "edtAirways", "edtPlaneType", "edtRemark"}) {
                auto* edit = dialog->findChild<QLineEdit*>(QLatin1String(name));
                // Read-only edits give their text; a missing or editable edit is recorded as
                // "<editable>".
                shown << (edit && edit->isReadOnly() ? edit->text() : QStringLiteral("<editable>"));
            }
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnClose")), Qt::LeftButton);
            // Read after btnClose has closed the dialog, which is expected to report Accepted.
            result = qobject_cast<QDialog*>(dialog)->result();
        });
        // Both clicks hit the centre of the first cell of row 0.
        const QRect first = grid->visualRect(grid->model()->index(0, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, first.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, first.center());
        QCOMPARE(shown, (QStringList{"航班信息", "CZ6901", "深圳宝安", "10:25", "西安咸阳", "15:10", "1357", "Y",
                                     "中国南方航空", "A321", "经停成都约一小时"}));
        QCOMPARE(result, int(QDialog::Accepted));
    }

private:
    std::unique_ptr<TestProgramFolder> m_folder;
    std::unique_ptr<TDataModuleResourceData> m_module;
    TfrmInfoFly* m_window = nullptr;
    // Status texts received through the sink, in order.
    QStringList m_status;
};

KELVRAY_TEST_MAIN(TestInfoFly)
#include "tst_InfoFly.moc"
