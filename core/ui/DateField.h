#pragma once

#include <QDateTimeEdit>

// A date picker that may hold no date: a record stored without one shows a blank field, and
// saving it again keeps it without one until the user sets a date.
//
// The picker's smallest date-time stands for "no date". Stepping a field without a date (the Up
// and Down keys, Page Up and Page Down, the spin arrows, the mouse wheel) gives it today's date
// (Clock), whichever the direction, instead of stepping from the smallest date (1752-09-14 to
// 1753-09-14); its calendar opens on today's month; digits typed into it start from today's date
// too, the first part taking them.
class TDateField : public QDateTimeEdit {
    Q_OBJECT

public:
    explicit TDateField(QWidget* parent = nullptr);

    bool hasDate() const;
    // Shows no date.
    void clearDate();

protected:
    void stepBy(int steps) override;
    StepEnabled stepEnabled() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
