/*
 * Implements the train timetable window. Three tabs search trains by stations passed, by begin and
 * end station, or by train number, and each search fills the shared data set ADOQuery_TrainNumber
 * shown in the grid. Every search slot checks its combos with GetComboSelectedValue, builds a
 * parameterised statement with one of the static builders and hands it to run, which opens the
 * data set and reports the count. A double click asks WindowRegistry for the detail window and
 * loads the chosen train into it.
 */
#include "InfoRail.h"

#include "DBGrid.h"
#include "DataModuleResourceData.h"
#include "FormNames.h"
#include "InfoLibForm.h"
#include "InfoLibSearch.h"
#include "InfoRailProperty.h"
#include "PinyinSearch.h"
#include "Prompt.h"
#include "ResourceDataControls.h"
#include "SqlCondition.h"
#include "WindowRegistry.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using InfoLibSearch::showDatabaseError;

namespace {
// The value GetComboSelectedValue gives for a combo with no item chosen.
const QString NotChosen = QStringLiteral("-1");

// A page of the search band: a prompt line above captioned combos and the page's find button.
QWidget* newSearchPage(const QString& prompt, std::initializer_list<std::pair<const char*, QComboBox*>> fields,
                       QPushButton* find)
{
    // The page is created without a parent; addTab takes it over.
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    // Row 0 holds the prompt across four columns. Row 1 holds the fields, each caption before its
    // combo, followed by the find button.
    grid->addWidget(new QLabel(prompt, page), 0, 0, 1, 4);
    int column = 0;
    for (const auto& [caption, combo] : fields) {
        // The combos and the button were created on the window and are moved onto the page here.
        combo->setParent(page);
        // A null caption adds the combo without a label; the prompt line above names it.
        if (caption) {
            auto* label = new QLabel(QString::fromUtf8(caption), page);
            label->setBuddy(combo);
            grid->addWidget(label, 1, column++);
        }
        grid->addWidget(combo, 1, column++);
    }
    find->setParent(page);
    grid->addWidget(find, 1, column);
    // The column after the button takes all the stretch, keeping the fields packed at the left.
    grid->setColumnStretch(column + 1, 1);
    return page;
}
} // namespace

TfrmInfoRail::TfrmInfoRail(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmInfoRail"));
    setWindowTitle(QStringLiteral("火车时刻表"));
    setWindowState(Qt::WindowMaximized);

    ComboBox1 = InfoLibSearch::newSearchCombo(QStringLiteral("ComboBox1"), this);
    ComboBox2 = InfoLibSearch::newSearchCombo(QStringLiteral("ComboBox2"), this);
    ComboBox3 = InfoLibSearch::newSearchCombo(QStringLiteral("ComboBox3"), this);
    ComboBox4 = InfoLibSearch::newSearchCombo(QStringLiteral("ComboBox4"), this);
    ComboBox5 = InfoLibSearch::newSearchCombo(QStringLiteral("ComboBox5"), this);
    btnFindPassBy = InfoLibForm::newButton(QStringLiteral("查找"), QStringLiteral("btnFindPassBy"), this);
    btnFindEnds = InfoLibForm::newButton(QStringLiteral("查找"), QStringLiteral("btnFindEnds"), this);
    btnFindNumber = InfoLibForm::newButton(QStringLiteral("查找"), QStringLiteral("btnFindNumber"), this);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->addTab(newSearchPage(QStringLiteral("请输入或选择乘车区间（1或2个）："),
                                       {{"出发站：", ComboBox1}, {"目的站：", ComboBox2}}, btnFindPassBy),
                         QStringLiteral("途经站"));
    // ComboBox3 has no caption of its own; the page's prompt names the start station.
    PageControl1->addTab(newSearchPage(QStringLiteral("请输入或选择始发站："), {{nullptr, ComboBox3}, {"终到站：", ComboBox4}},
                                       btnFindEnds),
                         QStringLiteral("起止站"));
    PageControl1->addTab(newSearchPage(QStringLiteral("请输入或选择车次："), {{nullptr, ComboBox5}}, btnFindNumber),
                         QStringLiteral("车次"));
    PageControl1->setCurrentIndex(0);

    TDataModuleResourceData* dm = DataModuleResourceData;
    DBGrid_Train = new TDBGrid(this);
    DBGrid_Train->setObjectName(QStringLiteral("DBGrid_Train"));
    DBGrid_Train->setDataSet(&dm->ADOQuery_TrainNumber);
    DBGrid_Train->setColumns({"TrainNumber", "up_beginstation", "up_endstation", "BeginTime", "EndTime", "StationNumber",
                              "Distance", "up_TrainType"});

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addWidget(DBGrid_Train, 1);
    // Keeps the tabs at their preferred height so the grid gets the remaining space.
    PageControl1->setMaximumHeight(PageControl1->sizeHint().height());

    // Only the two pass-by station combos get pinyin lookup.
    for (QComboBox* combo : {ComboBox1, ComboBox2})
        TPinyinComboSearch::attach(combo);

    TLazyConnection* connection = &dm->ADOConnection_Train;
    // All four station combos get the Station table's StationName and StationID columns, and
    // ComboBox5 gets train numbers with TrainNumberID. Each failure is shown, and loading goes on.
    for (QComboBox* combo : {ComboBox1, ComboBox2, ComboBox3, ComboBox4})
        if (!ComboBoxLoadData(*dm, combo, connection, {}, QStringLiteral("Station"), QStringLiteral("StationName"), false,
                              QStringLiteral("StationID"), false, {}))
            showDatabaseError(this, dm->lastError());
    if (!ComboBoxLoadData(*dm, ComboBox5, connection, {}, QStringLiteral("TrainNumber"), QStringLiteral("TrainNumber"), false,
                          QStringLiteral("TrainNumberID"), false, {}))
        showDatabaseError(this, dm->lastError());

    // The grid stays empty until the first search.
    dm->ADOQuery_TrainNumber.close();

    connect(btnFindPassBy, &QPushButton::clicked, this, &TfrmInfoRail::SearchPassBy);
    connect(btnFindEnds, &QPushButton::clicked, this, &TfrmInfoRail::SearchEnds);
    connect(btnFindNumber, &QPushButton::clicked, this, &TfrmInfoRail::SearchNumber);
    connect(DBGrid_Train, &TDBGrid::recordDoubleClicked, this, &TfrmInfoRail::ShowTrain);
}

SqlCondition TfrmInfoRail::PassByStatement(const QString& departure, const QString& destination)
{
    // Each text gives the trains stopping at a station whose name contains it; with two texts a
    // train must be in both sets, whichever of the two stops it reaches first.
    SqlCondition s;
    QStringList sets;
    // A blank text adds no set, so with one text the IN list holds a single subquery. For
    // departure 南京 and no destination the statement is SELECT * FROM TrainNumber WHERE
    // TrainNumberID IN (SELECT p.TrainNumberID FROM Station s JOIN PassByStation p … WHERE
    // s.StationName LIKE …) with the like pattern of 南京 bound.
    for (const QString& text : {destination, departure}) {
        if (text.isEmpty())
            continue;
        sets << QStringLiteral("SELECT p.TrainNumberID FROM Station s JOIN PassByStation p ON p.StationID = s.StationID "
                               "WHERE s.StationName LIKE %1")
                    .arg(s.addText(SqlCondition::likePattern(text)));
    }
    s.setText(QStringLiteral("SELECT * FROM TrainNumber WHERE TrainNumberID IN (") + sets.join(QStringLiteral(" INTERSECT "))
              + QLatin1Char(')'));
    return s;
}

SqlCondition TfrmInfoRail::EndsStatement(const QString& beginKey, const QString& endKey)
{
    SqlCondition s;
    QStringList conditions;
    // Keys are bound as integers, and an empty key adds no condition. For begin key 12 and no end
    // key the statement is SELECT * FROM TrainNumber WHERE BeginStation = … with 12 bound.
    if (!beginKey.isEmpty())
        conditions << QStringLiteral("BeginStation = ") + s.addInteger(beginKey.toLongLong());
    if (!endKey.isEmpty())
        conditions << QStringLiteral("EndStation = ") + s.addInteger(endKey.toLongLong());
    // SearchEnds returns before building the statement when neither station is chosen.
    s.setText(QStringLiteral("SELECT * FROM TrainNumber WHERE ") + conditions.join(QStringLiteral(" AND ")));
    return s;
}

SqlCondition TfrmInfoRail::TrainStatement(const QString& trainKey)
{
    SqlCondition s;
    // The key is the TrainNumberID that ComboBox5 was loaded with, so the train is selected by its
    // key, not by its text.
    s.setText(QStringLiteral("SELECT * FROM TrainNumber WHERE TrainNumberID = ") + s.addInteger(trainKey.toLongLong()));
    return s;
}

void TfrmInfoRail::run(const SqlCondition& statement)
{
    TDataSetModel& trains = DataModuleResourceData->ADOQuery_TrainNumber;
    // Shared by the three searches: the statement and its bound values replace the data set's
    // query, and open then runs it.
    InfoLibSearch::setStatement(trains, statement);
    if (!trains.open()) {
        showDatabaseError(this, trains.lastError());
        return;
    }
    InfoLibSearch::reportFound(trains.recordCount(), QStringLiteral("没有找到符合条件的记录"), this);
}

void TfrmInfoRail::SearchPassBy()
{
    // Only whether each combo has a choice is used here; the statement itself is built from the
    // texts.
    const bool departure = GetComboSelectedValue(ComboBox1, QStringLiteral("您填写的起始车站不存在，请重新确认！")) != NotChosen;
    const bool destination = GetComboSelectedValue(ComboBox2, QStringLiteral("您填写的终到车站不存在，请重新确认！")) != NotChosen;
    if (!departure && !destination) {
        Prompt::information(QStringLiteral("请选择或者填写起始、终点站！"), this);
        return;
    }
    // The stations are matched by the texts typed, also one that is not in the list.
    run(PassByStatement(ComboBox1->currentText(), ComboBox2->currentText()));
}

void TfrmInfoRail::SearchEnds()
{
    const QString begin = GetComboSelectedValue(ComboBox3, QStringLiteral("您填写的始发车站不存在，请重新确认！"));
    const QString end = GetComboSelectedValue(ComboBox4, QStringLiteral("您填写的终点车站不存在，请重新确认！"));
    // Both unchosen stops the search; one chosen station is enough.
    if (begin == NotChosen && end == NotChosen) {
        Prompt::information(QStringLiteral("请选择或者填写始发、终到站！"), this);
        return;
    }
    // A station typed that is not in the list keeps its key -1 and finds no train.
    run(EndsStatement(ComboBox3->currentText().isEmpty() ? QString() : begin,
                      ComboBox4->currentText().isEmpty() ? QString() : end));
}

void TfrmInfoRail::SearchNumber()
{
    // A blank or spaces-only train number stops before the lookup.
    if (ComboBox5->currentText().trimmed().isEmpty()) {
        Prompt::information(QStringLiteral("请选择车次！"), this);
        return;
    }
    const QString train = GetComboSelectedValue(ComboBox5, QStringLiteral("您填写的车次不存在，请重新确认！"));
    // Text that maps to no train gives NotChosen, and no search runs.
    if (train == NotChosen)
        return;
    run(TrainStatement(train));
}

void TfrmInfoRail::ShowTrain(int record)
{
    const TDataSetModel& trains = DataModuleResourceData->ADOQuery_TrainNumber;
    // Rows outside the loaded set are ignored.
    if (record < 0 || record >= trains.recordCount())
        return;
    // If the registry returns nothing, or a window of another type, no train is loaded.
    auto* details = qobject_cast<TfrmInfoRailProperty*>(WindowRegistry::openChild(FormName::InfoRailProperty));
    if (!details)
        return;
    // The detail window gets the train's key as an integer and its Up_TrainPriceType text.
    details->LoadTrain(trains.text(record, QStringLiteral("TrainNumberID")).toLongLong(),
                       trains.text(record, QStringLiteral("Up_TrainPriceType")));
}
