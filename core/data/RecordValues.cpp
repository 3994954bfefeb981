#include "RecordValues.h"

namespace RecordValues {

QString nameOf(const QString& line)
{
    const int eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? line : line.left(eq);
}

QString valueOfLine(const QString& line)
{
    const int eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : line.mid(eq + 1);
}

int indexOf(const QStringList& values, const QString& name)
{
    // A line's name ends at its first "=", so a name holding one names no line.
    if (name.contains(QLatin1Char('=')))
        return -1;
    // Compared in place: the save family looks names up many times per record.
    for (int i = 0; i < values.size(); ++i) {
        const QString& line = values.at(i);
        if (line.startsWith(name) && (line.size() == name.size() || line.at(name.size()) == QLatin1Char('=')))
            return i;
    }
    return -1;
}

bool contains(const QStringList& values, const QString& name)
{
    return indexOf(values, name) >= 0;
}

QString value(const QStringList& values, const QString& name)
{
    const int i = indexOf(values, name);
    return i < 0 ? QString() : valueOfLine(values.at(i));
}

void setValue(QStringList& values, const QString& name, const QString& value)
{
    const int i = indexOf(values, name);
    const QString line = name + QLatin1Char('=') + value;
    if (i < 0)
        values.append(line);
    else
        values[i] = line;
}

} // namespace RecordValues
