#pragma once

#include <QString>
#include <QStringList>

struct ReminderRow;

// The lines of the reminder window's text: the subject, the action's day and time, its method,
// priority and content, and the records it belongs to; lines for records it has none of are left
// out. The empty texts are the empty lines between the groups.
QStringList ReminderTextLines(const ReminderRow& row);

// The whole text, every line (the last one too) ended by a line break.
QString ReminderText(const ReminderRow& row);
