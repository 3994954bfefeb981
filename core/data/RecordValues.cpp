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
    for (int i = 0; i < values.size(); ++i)
        if (nameOf(values.at(i)) == name)
            return i;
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
