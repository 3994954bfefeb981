/*
 * Builds the reminder window's text from one row. It uses fixed labels, reformats the date and
 * time columns after parsing them, and adds the optional lines only for records the action refers
 * to.
 */
#include "ReminderText.h"

#include "DbConversions.h"
#include "DueReminders.h"

namespace {

// The day as "yyyy-MM-dd" and the time of day as "HH:mm:ss", midnight included; a value that cannot
// be read is shown as it stands (the check reports it before any window shows it).
QString dayText(const QString& value)
{
    // An empty day shows DbConversions' zero date, in the same format as a real one.
    if (value.trimmed().isEmpty())
        return DbConversions::zeroDateTime().toString(QStringLiteral("yyyy-MM-dd"));
    QDateTime t;
    return DbConversions::parseDateTime(value, &t) ? t.toString(QStringLiteral("yyyy-MM-dd")) : value;
}

QString timeText(const QString& value)
{
    // An empty time shows as midnight, the same time the check uses for an empty DoTime.
    if (value.trimmed().isEmpty())
        return QStringLiteral("00:00:00");
    QDateTime t;
    // Only the time of day is shown; any date the value carries is dropped.
    return DbConversions::parseDateTime(value, &t) ? t.toString(QStringLiteral("HH:mm:ss")) : value;
}

} // namespace

QStringList ReminderTextLines(const ReminderRow& row)
{
    QStringList lines;
    // The text opens with a heading and an empty line.
    lines << QStringLiteral("新提醒") << QString();
    lines << QStringLiteral("主题   ：") + row.subject;
    lines << QStringLiteral("执行时间：") + dayText(row.doDate) + QStringLiteral("  ") + timeText(row.doTime);
    lines << QStringLiteral("方式    ：") + row.methodName;
    if (!row.importanceName.isEmpty())
        lines << QStringLiteral("优先级  ：") + row.importanceName;
    lines << QStringLiteral("内容    ：") + row.content << QString();
    if (!row.customerName.isEmpty())
        lines << QStringLiteral("客户    ：") + row.customerName;
    if (!row.corrManName.isEmpty())
        lines << QStringLiteral("联系人  ：") + row.corrManName << QString();
    if (!row.projectName.isEmpty())
        lines << QStringLiteral("项目    ：") + row.projectName;
    if (!row.contractName.isEmpty())
        lines << QStringLiteral("合同    ：") + row.contractName;
    return lines;
}

QString ReminderText(const ReminderRow& row)
{
    QString text;
    for (const QString& line : ReminderTextLines(row))
        text += line + QLatin1Char('\n');
    return text;
}
