/*
 * Shows one flight read-only. The constructor lays out labelled read-only fields on a grid, and
 * setRecord copies one record of the flights data set into them, looking each field up by its
 * column name.
 */
#include "FlyProperty.h"

#include "DataSetModel.h"
#include "InfoLibProperty.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

TfrmFlyProperty::TfrmFlyProperty(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmFlyProperty"));
    setWindowTitle(QStringLiteral("航班信息"));
    auto* grid = new QGridLayout;
    int row = 0;
    int column = 0;
    // Places each caption and edit pair. Half-row fields fill columns 0–1 and then 2–3. A
    // whole-row field starts a fresh row when needed and spans three columns. Traced: the flight
    // number takes row 0; the stations and times take rows 1 and 2; the cycle, grade, airline and
    // plane type take rows 3 and 4; the remark takes row 5.
    auto field = [&](const char* label, const char* objectName, bool wholeRow = false) {
        const auto [caption, edit] =
            InfoLibProperty::newReadOnlyField(QString::fromUtf8(label), QLatin1String(objectName), this);
        if (wholeRow && column != 0) {
            ++row;
            column = 0;
        }
        grid->addWidget(caption, row, column);
        grid->addWidget(edit, row, column + 1, 1, wholeRow ? 3 : 1);
        if (wholeRow || column == 2) {
            ++row;
            column = 0;
        } else {
            column = 2;
        }
        return edit;
    };
    edtPlaneNumber = field("航班号：", "edtPlaneNumber", true);
    edtBeginStation = field("起点：", "edtBeginStation");
    edtBeginTime = field("登机时间：", "edtBeginTime");
    edtEndStation = field("终点：", "edtEndStation");
    edtEndTime = field("到达时间：", "edtEndTime");
    edtCycle = field("班期：", "edtCycle");
    edtGrade = field("等级：", "edtGrade");
    edtAirways = field("航空公司：", "edtAirways");
    edtPlaneType = field("机型：", "edtPlaneType");
    edtRemark = field("备注：", "edtRemark", true);

    InfoLibProperty::layOutPropertyDialog(this, grid, 460);
}

void TfrmFlyProperty::setRecord(const TDataSetModel& flights, int record)
{
    // Each edit is paired with the data-set column it shows.
    const std::pair<QLineEdit*, const char*> fields[] = {
        {edtPlaneNumber, "PlaneNumber"}, {edtBeginStation, "up_beginstation"}, {edtBeginTime, "BeginTime"},
        {edtEndStation, "up_endstation"}, {edtEndTime, "EndTime"},         {edtCycle, "Cycle"},
        {edtGrade, "Grade"},              {edtAirways, "up_airways"},       {edtPlaneType, "PlaneType"},
        {edtRemark, "Remark"},
    };
    // Every field is overwritten from the given record.
    for (const auto& [edit, name] : fields)
        edit->setText(flights.text(record, QLatin1String(name)));
}
