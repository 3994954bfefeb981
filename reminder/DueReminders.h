#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// One watched action as the check reads it: the action's own columns in their text forms and the
// names of the records it refers to (empty when it refers to none).
struct ReminderRow {
    qint64 id = 0;
    QString subject;
    QString content;
    QString doDate;
    QString doTime;
    QString warningSpace;
    QString method;
    QString methodName;
    QString importanceName;
    QString customerName;
    QString corrManName;
    QString projectName;
    QString contractName;
};

// The moment an action falls due: the day of DoDate at the time of day of DoTime (midnight when
// DoTime is empty or zero; the date DoTime carries never counts, because moving an action on the
// calendar changes DoDate alone), less WarningSpace minutes when that is positive. Answers false
// with a message when a value cannot be read.
bool ReminderDueTime(const ReminderRow& row, QDateTime* due, QString* error);

// What one check has to do with the rows it read, at the moment now.
struct DueCheck {
    QList<ReminderRow> due; // rows to remind of, in the order read
    QString error;          // the first row whose values cannot be read; rows after it wait
};

// Which of the rows are due now. Rows are taken in order up to the first unreadable one, so that
// the actions before it are still reminded of. An action without a warning time is never due.
DueCheck DueReminders(const QList<ReminderRow>& rows, const QDateTime& now);
