#include "DateField.h"

#include "Clock.h"
#include "DateTimeTyping.h"

#include <QCalendarWidget>
#include <QEvent>

TDateField::TDateField(QWidget* parent) : QDateTimeEdit(parent)
{
    setCalendarPopup(true);
    setSpecialValueText(QStringLiteral(" "));
    calendarWidget()->installEventFilter(this);
    // A digit typed into the field without a date starts from today's date, as a step does.
    EnableSectionTyping(this, [this] {
        if (!hasDate())
            setDate(Clock::today());
    });
}

bool TDateField::hasDate() const
{
    return dateTime() != minimumDateTime();
}

void TDateField::clearDate()
{
    setDateTime(minimumDateTime());
}

void TDateField::stepBy(int steps)
{
    if (hasDate()) {
        QDateTimeEdit::stepBy(steps);
        return;
    }
    // The first step of an empty field gives it a date to go on from: today, at the time of day
    // it holds.
    setDate(Clock::today());
}

QAbstractSpinBox::StepEnabled TDateField::stepEnabled() const
{
    // At the smallest date a picker would step up only, and from there.
    return hasDate() ? QDateTimeEdit::stepEnabled() : StepEnabled(StepUpEnabled | StepDownEnabled);
}

bool TDateField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == calendarWidget() && event->type() == QEvent::Show && !hasDate()) {
        const QDate today = Clock::today();
        calendarWidget()->setCurrentPage(today.year(), today.month());
    }
    return QDateTimeEdit::eventFilter(watched, event);
}
