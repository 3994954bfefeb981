#include "InfoFly.h"

#include "DBGrid.h"
#include "DataModuleResourceData.h"
#include "ResourceDataControls.h"
#include "FlyProperty.h"
#include "InfoLibSearch.h"
#include "PinyinSearch.h"
#include "Prompt.h"
#include "SqlCondition.h"

#include <QComboBox>
#include <QPushButton>

using InfoLibSearch::showDatabaseError;

// Builds the flight search window over ADOQuery_AeroTime: three combos with pinyin search, loaded
// from Station and Airways, a find button and a grid. Showing the window opens the data set if it
// is closed. Search rebuilds the data set's SQL from the combos that are filled and reopens it,
// and a double click shows the chosen record in TfrmFlyProperty.
TfrmInfoFly::TfrmInfoFly(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmInfoFly"));
    setWindowTitle(QStringLiteral("航班时刻表"));
    setWindowState(Qt::WindowMaximized);

    ComboBox1 = InfoLibSearch::newSearchCombo(QStringLiteral("ComboBox1"), this);
    ComboBox2 = InfoLibSearch::newSearchCombo(QStringLiteral("ComboBox2"), this);
    ComboBox3 = InfoLibSearch::newSearchCombo(QStringLiteral("ComboBox3"), this);
    btnFind = InfoLibSearch::newFindButton(this);
    DBGrid_Aero = new TDBGrid(this);
    DBGrid_Aero->setObjectName(QStringLiteral("DBGrid_Aero"));

    InfoLibSearch::layOutSearchWindow(this, {{"起点：", ComboBox1}, {"终点：", ComboBox2}, {"航空公司：", ComboBox3}},
                                      btnFind, DBGrid_Aero);

    for (QComboBox* combo : {ComboBox1, ComboBox2, ComboBox3})
        TPinyinComboSearch::attach(combo);

    TDataModuleResourceData* dm = DataModuleResourceData;
    DBGrid_Aero->setDataSet(&dm->ADOQuery_AeroTime);
    DBGrid_Aero->setColumns({"PlaneNumber", "up_beginstation", "up_endstation", "PassStation", "BeginTime", "EndTime",
                             "Cycle", "Grade", "PlaneType", "up_airways", "Remark"});

    TLazyConnection* connection = &dm->ADOConnection_Aero;
    // Both station combos load from the same table; each failure is shown on its own, and loading
    // goes on.
    for (QComboBox* combo : {ComboBox1, ComboBox2})
        if (!ComboBoxLoadData(*dm, combo, connection, {}, QStringLiteral("Station"), QStringLiteral("StationName"), false,
                                  {}, false, {}))
            showDatabaseError(this, dm->lastError());
    // Loads AirwaysID with each name, so Search can filter by the airline's ID.
    if (!ComboBoxLoadData(*dm, ComboBox3, connection, {}, QStringLiteral("Airways"), QStringLiteral("AirwaysName"), false,
                              QStringLiteral("AirwaysID"), false, {}))
        showDatabaseError(this, dm->lastError());

    connect(btnFind, &QPushButton::clicked, this, &TfrmInfoFly::Search);
    connect(DBGrid_Aero, &TDBGrid::recordDoubleClicked, this, &TfrmInfoFly::ShowRecord);
}

void TfrmInfoFly::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    TDataSetModel& flights = DataModuleResourceData->ADOQuery_AeroTime;
    // Opens only when closed, so coming back to the window keeps the last search result.
    if (!flights.isOpen() && !flights.open())
        showDatabaseError(this, flights.lastError());
}

void TfrmInfoFly::Search()
{
    // "-1" means no valid pick; the station filters use these results only as flags and match the
    // typed text with LIKE, while the airline filter uses the returned ID.
    const bool begin = GetComboSelectedValue(ComboBox1, QStringLiteral("您填写的起点航空港不存在，请重新确认！")) != QLatin1String("-1");
    const bool end = GetComboSelectedValue(ComboBox2, QStringLiteral("您填写的终点航空港不存在，请重新确认！")) != QLatin1String("-1");
    const QString airways = GetComboSelectedValue(ComboBox3, QStringLiteral("您填写的航空公司不存在，或者填写不准确，请重新确认！"));
    // With no condition the data set is left as it was.
    if (!begin && !end && airways == QLatin1String("-1")) {
        Prompt::information(QStringLiteral("请选择条件！"), this);
        return;
    }

    QStringList conditions;
    if (begin)
        conditions << QStringLiteral("BeginStation in (select StationID from Station where StationName like :BeginName)");
    if (end)
        conditions << QStringLiteral("EndStation in (select StationID from Station where StationName like :EndName)");
    if (airways != QLatin1String("-1"))
        conditions << QStringLiteral("AirwaysID = :AirwaysID");

    TDataSetModel& flights = DataModuleResourceData->ADOQuery_AeroTime;
    // Conditions are joined with " and ", e.g. a start and an airline give "... where BeginStation
    // in (...) and AirwaysID = :AirwaysID"; only the parameters whose condition is present are
    // bound below.
    flights.setSql(QStringLiteral("select * from AeroTime where ") + conditions.join(QStringLiteral(" and ")));
    if (begin)
        flights.bindPlainText(QStringLiteral("BeginName"), SqlCondition::likePattern(ComboBox1->currentText()));
    if (end)
        flights.bindPlainText(QStringLiteral("EndName"), SqlCondition::likePattern(ComboBox2->currentText()));
    if (airways != QLatin1String("-1"))
        flights.bindText(QStringLiteral("AirwaysID"), airways);
    if (!flights.open()) {
        showDatabaseError(this, flights.lastError());
        return;
    }
    InfoLibSearch::reportFound(flights.recordCount(), QStringLiteral("没有找到符合条件的航班信息！"), this);
}

void TfrmInfoFly::ShowRecord(int record)
{
    const TDataSetModel& flights = DataModuleResourceData->ADOQuery_AeroTime;
    // Ignores indexes outside the data set, such as a double click below the last row.
    if (record < 0 || record >= flights.recordCount())
        return;
    // Modal and on the stack, so it is destroyed as soon as it is closed.
    TfrmFlyProperty dialog(this);
    dialog.setRecord(flights, record);
    dialog.exec();
}
