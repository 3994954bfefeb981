/*
 * Shows one train's stops and, for a clicked stop, the fares of the band that prices its distance.
 * LoadTrain clears every field, keeps the fare class and fills the stop list from StopsStatement
 * over the train connection. It then makes the first stop current with signals blocked, so the
 * row-change handler does not run. After that, moving the current row only shows that stop's times
 * and empties the fares. A click runs FareBandStatement for the row's distance and splits the
 * band's two fare texts for the kept class through TRailFares::split, so every click reads the
 * class LoadTrain last stored.
 */
#include "InfoRailProperty.h"

#include "DataModuleResourceData.h"
#include "DbQuery.h"
#include "InfoLibProperty.h"
#include "InfoLibSearch.h"
#include "ResourceDataControls.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

using InfoLibSearch::showDatabaseError;

namespace {
// The columns of the stop list.
enum StopColumn { ColTrain, ColOrder, ColStation, ColDistance, ColArrive, ColDepart, ColLine };
} // namespace

TRailFares TRailFares::split(const QString& seat, const QString& sleeper)
{
    TRailFares fares;
    // Only the first comma divides the seat text: "12,20" gives hard 12 and soft 20, while
    // "12,20,5" leaves "20,5" as the soft fare.
    if (const int comma = seat.indexOf(QLatin1Char(',')); comma >= 0) {
        fares.hardSeat = seat.left(comma);
        fares.softSeat = seat.mid(comma + 1);
    }
    if (sleeper.contains(QLatin1Char(','))) {
        // For example, "30,32,34,50,52," splits into six parts, the last one empty.
        // QStringList::value returns an empty string for a missing index, so a short text such as
        // "30,32," fills only the first two sleeper fares.
        const QStringList parts = sleeper.split(QLatin1Char(','));
        fares.hardSleeperUpper = parts.value(0);
        fares.hardSleeperMiddle = parts.value(1);
        fares.hardSleeperLower = parts.value(2);
        fares.softSleeperUpper = parts.value(3);
        // The last fare is followed by a comma too: what follows the fourth comma, less that one.
        if (parts.size() > 4)
            fares.softSleeperLower = parts.mid(4).join(QLatin1Char(',')).chopped(1);
    }
    return fares;
}

TfrmInfoRailProperty::TfrmInfoRailProperty(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmInfoRailProperty"));
    setWindowTitle(QStringLiteral("车次详细信息"));
    setWindowState(Qt::WindowMaximized);

    // Each logical column takes two grid columns, label then edit: column 1 puts its label in grid
    // column 2 and its edit in grid column 3. The edit is returned so the caller can keep it in
    // its field.
    auto field = [this](QGridLayout* grid, int row, int column, const char* caption, const char* name) {
        const auto [label, edit] = InfoLibProperty::newReadOnlyField(QString::fromUtf8(caption), QLatin1String(name), this);
        grid->addWidget(label, row, column * 2);
        grid->addWidget(edit, row, column * 2 + 1);
        return edit;
    };
    auto* details = new QGroupBox(QStringLiteral("详细信息"), this);
    auto* detailGrid = new QGridLayout(details);
    edtArriveTime = field(detailGrid, 0, 0, "到站时间(&N)：", "edtArriveTime");
    edtDepartTime = field(detailGrid, 0, 1, "发车时间(&U)：", "edtDepartTime");
    edtTrainRemark = field(detailGrid, 1, 0, "车次备注(&U)：", "edtTrainRemark");
    edtDistance = field(detailGrid, 1, 1, "里    程(&N)：", "edtDistance");
    auto* prices = new QGroupBox(QStringLiteral("票价信息"), this);
    auto* priceGrid = new QGridLayout(prices);
    edtHardSeat = field(priceGrid, 0, 0, "硬座(&T)：", "edtHardSeat");
    edtSoftSeat = field(priceGrid, 0, 1, "软座(&L)：", "edtSoftSeat");
    edtHardSleeperUpper = field(priceGrid, 1, 0, "硬卧(上)(&R)：", "edtHardSleeperUpper");
    edtHardSleeperMiddle = field(priceGrid, 1, 1, "硬卧(中)(&R)：", "edtHardSleeperMiddle");
    edtHardSleeperLower = field(priceGrid, 1, 2, "硬卧(下)(&R)：", "edtHardSleeperLower");
    edtSoftSleeperUpper = field(priceGrid, 2, 0, "软卧(上)(&L)：", "edtSoftSleeperUpper");
    edtSoftSleeperLower = field(priceGrid, 2, 1, "软卧(下)(&R)：", "edtSoftSleeperLower");

    ListView4 = new QTreeWidget(this);
    ListView4->setObjectName(QStringLiteral("ListView4"));
    ListView4->setRootIsDecorated(false);
    ListView4->setAllColumnsShowFocus(true);
    ListView4->setHeaderLabels({QStringLiteral("车次"), QStringLiteral("站次"), QStringLiteral("途经站"), QStringLiteral("里程"),
                                QStringLiteral("到站时间"), QStringLiteral("发车时间"), QStringLiteral("线路名称")});
    ListView4->header()->setStretchLastSection(true);
    // The loop stops before ColLine, the last column, which stretches to the header's width; the
    // station column gets 140 and the others 90.
    for (int c = 0; c < ColLine; ++c)
        ListView4->setColumnWidth(c, c == ColStation ? 140 : 90);

    auto* top = new QHBoxLayout;
    top->addWidget(details, 2);
    top->addWidget(prices, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(ListView4, 1);

    // Reaching a row (by keys or by the press of a click) shows its times; the fares shown always
    // belong to the row shown, so they wait for the click.
    connect(ListView4, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        ShowStop(item);
        clearFares();
    });
    connect(ListView4, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { ShowFares(item); });
}

SqlCondition TfrmInfoRailProperty::StopsStatement(qint64 trainKey)
{
    SqlCondition s;
    // The left joins keep a stop whose train, station or line row is missing, leaving those names
    // empty. The columns after TrainNumberID follow StopColumn's order, which ShowStop relies on
    // when it reads the arrival, departure and distance. The text that addInteger returns for the
    // key takes the place of %1.
    s.setText(QStringLiteral(
                  "SELECT p.TrainNumberID, t.TrainNumber, p.PassByStationNumber, s.StationName, p.Distance, p.BeginTime, "
                  "p.EndTime, l.TrainLineName FROM PassByStation p "
                  "LEFT JOIN TrainNumber t ON t.TrainNumberID = p.TrainNumberID "
                  "LEFT JOIN Station s ON s.StationID = p.StationID "
                  "LEFT JOIN TrainLine l ON l.TrainLineID = p.TrainLineID "
                  "WHERE p.TrainNumberID = %1 ORDER BY p.PassByStationNumber")
                  .arg(s.addInteger(trainKey)));
    return s;
}

SqlCondition TfrmInfoRailProperty::FareBandStatement(qint64 distance)
{
    SqlCondition s;
    // The comparison is strict, and the ascending order with LIMIT 1 picks the nearest band: with
    // bands at 100 and 200, a stop at 100 takes the 200 band. A distance beyond every band finds
    // no row, and ShowFares then shows no fares.
    s.setText(QStringLiteral("SELECT * FROM Price WHERE Distance > %1 ORDER BY Distance LIMIT 1").arg(s.addInteger(distance)));
    return s;
}

bool TfrmInfoRailProperty::LoadTrain(qint64 trainKey, const QString& fareClass)
{
    // The class is stored before the query, so it is replaced even when loading fails.
    m_fareClass = fareClass;
    for (QLineEdit* edit : {edtArriveTime, edtDepartTime, edtTrainRemark, edtDistance})
        edit->clear();
    clearFares();
    TDataModuleResourceData* dm = DataModuleResourceData;
    const SqlCondition stops = StopsStatement(trainKey);
    // On failure the error is shown and false returned, with every field already empty.
    if (!ListViewLoadData(*dm, ListView4, &dm->ADOConnection_Train, {}, stops.text(), 1,
                          InfoLibSearch::parametersOf(stops))) {
        showDatabaseError(this, dm->lastError());
        return false;
    }
    if (QTreeWidgetItem* first = ListView4->topLevelItem(0)) {
        // The blocker keeps currentItemChanged from firing, so ShowStop is called directly here.
        // An empty result leaves no row current and the fields empty.
        const QSignalBlocker blocker(ListView4);
        ListView4->setCurrentItem(first);
        ShowStop(first);
    }
    return true;
}

void TfrmInfoRailProperty::ShowStop(QTreeWidgetItem* item)
{
    if (!item)
        return;
    // The values come from the row's own texts, so no database access is needed.
    edtArriveTime->setText(item->text(ColArrive));
    edtDepartTime->setText(item->text(ColDepart));
    edtDistance->setText(item->text(ColDistance));
}

void TfrmInfoRailProperty::clearFares()
{
    for (QLineEdit* edit : {edtHardSeat, edtSoftSeat, edtHardSleeperUpper, edtHardSleeperMiddle, edtHardSleeperLower,
                            edtSoftSleeperUpper, edtSoftSleeperLower})
        edit->clear();
}

void TfrmInfoRailProperty::ShowFares(QTreeWidgetItem* item)
{
    if (!item)
        return;
    // Times are shown and old fares cleared before any lookup. If the connection or query fails,
    // or no band is found, the row's times stay and the fares stay empty.
    ShowStop(item);
    clearFares();
    TLazyConnection* connection = &DataModuleResourceData->ADOConnection_Train;
    if (!connection->Connect()) {
        showDatabaseError(this, connection->lastError());
        return;
    }
    DbQuery band(connection);
    // QString::toLongLong returns 0 for a text that is not a number, so a blank distance looks up
    // the first band above 0.
    FareBandStatement(item->text(ColDistance).toLongLong()).prepare(band);
    if (!band.open()) {
        showDatabaseError(this, band.lastError());
        return;
    }
    // The class picks two columns of the band: class "K" reads the seat fares from KZ and the
    // sleeper fares from KW.
    if (band.eof() || m_fareClass.isEmpty())
        return;
    // The band's columns are found by name, letter case ignored; a class without columns has no fares.
    const TRailFares fares = TRailFares::split(band.text(m_fareClass + QLatin1Char('Z')), band.text(m_fareClass + QLatin1Char('W')));
    // Each edit is paired with its fare, so one loop fills them all. The pointers refer to fares,
    // which lives until the function returns.
    const std::pair<QLineEdit*, const QString*> shown[] = {
        {edtHardSeat, &fares.hardSeat},
        {edtSoftSeat, &fares.softSeat},
        {edtHardSleeperUpper, &fares.hardSleeperUpper},
        {edtHardSleeperMiddle, &fares.hardSleeperMiddle},
        {edtHardSleeperLower, &fares.hardSleeperLower},
        {edtSoftSleeperUpper, &fares.softSleeperUpper},
        {edtSoftSleeperLower, &fares.softSleeperLower},
    };
    for (const auto& [edit, text] : shown)
        edit->setText(*text);
}
