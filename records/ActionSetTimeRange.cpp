/*
 * Asks for a date range with two date pickers and OK and Cancel buttons. OK first takes any typed
 * date parts and accepts only if they are taken. The caller then reads RangeBegin and RangeEnd,
 * which put the two picked values in order.
 */
#include "ActionSetTimeRange.h"

#include "Clock.h"
#include "DateTimeTyping.h"

#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmActionSetTimeRange::TfrmActionSetTimeRange(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmActionSetTimeRange"));
    setWindowTitle(QStringLiteral("设置时间范围"));
    auto makePicker = [this](const char* name) {
        auto* picker = new QDateTimeEdit(this);
        picker->setObjectName(QLatin1String(name));
        // Only the date is shown. The time of day stays as setDateTime left it, so both bounds
        // carry the current time of day set in showEvent.
        picker->setDisplayFormat(QStringLiteral("yyyy'年'M'月'd'日'"));
        picker->setCalendarPopup(true);
        EnableSectionTyping(picker);
        return picker;
    };
    dtpRangeFrom = makePicker("dtpRangeFrom");
    dtpRangeTo = makePicker("dtpRangeTo");
    bbnOk = new QPushButton(QStringLiteral("确定(&O)"), this);
    bbnOk->setObjectName(QStringLiteral("bbnOk"));
    // Default button, so pressing Enter runs the same typed-part check as a click.
    bbnOk->setDefault(true);
    bbnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    bbnCancel->setObjectName(QStringLiteral("bbnCancel"));

    auto* range = new QHBoxLayout;
    auto* fromLabel = new QLabel(QStringLiteral("日期范围，从"), this);
    fromLabel->setBuddy(dtpRangeFrom);
    range->addWidget(fromLabel);
    range->addWidget(dtpRangeFrom);
    range->addWidget(new QLabel(QStringLiteral("到"), this));
    range->addWidget(dtpRangeTo);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bbnOk);
    buttons->addWidget(bbnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(range);
    layout->addLayout(buttons);
    // A part still being typed is taken first; one refused keeps the dialog open.
    connect(bbnOk, &QPushButton::clicked, this, [this] {
        if (TakeTypedDateTimes(this))
            accept();
    });
    connect(bbnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QDateTime TfrmActionSetTimeRange::RangeBegin() const
{
    // qMin and qMax compare the full date-times. For example, from 10 May and to 3 May give a
    // begin of 3 May and an end of 10 May.
    return qMin(dtpRangeFrom->dateTime(), dtpRangeTo->dateTime());
}

QDateTime TfrmActionSetTimeRange::RangeEnd() const
{
    return qMax(dtpRangeFrom->dateTime(), dtpRangeTo->dateTime());
}

void TfrmActionSetTimeRange::showEvent(QShowEvent* event)
{
    const QDateTime now = Clock::now();
    dtpRangeFrom->setDateTime(now);
    dtpRangeTo->setDateTime(now);
    QDialog::showEvent(event);
}
