#pragma once

#include <QDateTimeEdit>
#include <QDateTime>

class QLabel;

// A date picker that may hold no date: a record stored without one shows a blank field, and
// saving it again keeps it without one until the user sets a date.
//
// The picker's smallest date-time stands for "no date". Stepping a field without a date (the Up
// and Down keys, Page Up and Page Down, the spin arrows, the mouse wheel) gives it today's date
// (Clock), whichever the direction, instead of stepping from the smallest date (1752-09-14 to
// 1753-09-14); its calendar opens on today's month; digits typed into it start from today's date
// too, the first part taking them.
//
// What the field shows is what it holds: a date erased from the field (Ctrl+A and BackSpace, or
// 剪切 and 删除 from its own menu) is no date (hasDate), and once the field is read or left it
// holds none, so a record saved or left so is stored without one (TakeTypedDateTimes); digits
// typed before that start from the date erased.
class TDateField : public QDateTimeEdit {
    Q_OBJECT

public:
    explicit TDateField(QWidget* parent = nullptr);

    bool hasDate() const;
    // Shows no date.
    void clearDate();

    // Shows the locale's long date ("2025年3月12日星期三"). The weekday is text after the date, not a
    // part of the field: no key or click lands on it, so a Tab after the day leaves the field and
    // an arrow key meant for the next control never steps the date. It stands only beside the date
    // the field holds, not beside a part still being typed.
    void showLongDate();

protected:
    void stepBy(int steps) override;
    StepEnabled stepEnabled() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showWeekday();

    QLabel* m_weekday = nullptr;
};
