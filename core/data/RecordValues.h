#pragma once

#include <QString>
#include <QStringList>

// A record value list: lines "name=value" whose names are column names. The first line of a name
// counts; "<NULL>" asks for an empty value.
namespace RecordValues {

inline const QString NullValue = QStringLiteral("<NULL>");

QString nameOf(const QString& line);
QString valueOfLine(const QString& line);
int indexOf(const QStringList& values, const QString& name);   // exact name; -1 when missing
bool contains(const QStringList& values, const QString& name);
QString value(const QStringList& values, const QString& name); // "" when missing
// Replaces the first line of that name, or appends one.
void setValue(QStringList& values, const QString& name, const QString& value);

} // namespace RecordValues
