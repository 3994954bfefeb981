#include "SqlCondition.h"

#include "DbConversions.h"
#include "DbQuery.h"

#include <atomic>

namespace {
std::atomic<quint64> g_nextParameter{1};
}

QString SqlCondition::add(Value v)
{
    v.name = QStringLiteral("sc") + QString::number(g_nextParameter.fetch_add(1));
    const QString parameter = QLatin1Char(':') + v.name;
    m_values.append(std::move(v));
    return parameter;
}

QString SqlCondition::addText(const QString& value)
{
    Value v;
    v.kind = Value::Kind::Text;
    v.text = value.isNull() ? QStringLiteral("") : value;
    return add(std::move(v));
}

QString SqlCondition::addInteger(qint64 value)
{
    Value v;
    v.kind = Value::Kind::Integer;
    v.integer = value;
    return add(std::move(v));
}

QString SqlCondition::addNumber(double value)
{
    Value v;
    v.kind = Value::Kind::Number;
    v.number = value;
    return add(std::move(v));
}

QString SqlCondition::addDateTime(const QDateTime& value)
{
    return addText(DbConversions::canonicalDateTime(value));
}

QString SqlCondition::addDate(const QDate& value)
{
    return addText(DbConversions::canonicalDate(value));
}

QString SqlCondition::addNull()
{
    Value v;
    v.kind = Value::Kind::Null;
    return add(std::move(v));
}

SqlCondition& SqlCondition::append(const QString& sql)
{
    m_text += sql;
    return *this;
}

SqlCondition& SqlCondition::append(const SqlCondition& other)
{
    m_text += other.m_text;
    m_values += other.m_values;
    return *this;
}

SqlCondition SqlCondition::joined(const QList<SqlCondition>& parts, const QString& separator)
{
    SqlCondition out;
    bool first = true;
    for (const SqlCondition& p : parts) {
        if (p.isEmpty())
            continue;
        if (!first)
            out.append(separator);
        out.append(p);
        first = false;
    }
    return out;
}

void SqlCondition::bindTo(DbQuery& query) const
{
    for (const Value& v : m_values) {
        switch (v.kind) {
        case Value::Kind::Text:
            query.bindPlainText(v.name, v.text);
            break;
        case Value::Kind::Integer:
            query.bindInteger(v.name, v.integer);
            break;
        case Value::Kind::Number:
            query.bindNumber(v.name, v.number);
            break;
        case Value::Kind::Null:
            query.bindNull(v.name);
            break;
        }
    }
}

void SqlCondition::prepare(DbQuery& query) const
{
    query.setSql(m_text);
    bindTo(query);
}

QString SqlCondition::valueText(const QString& parameter) const
{
    const QString name = parameter.startsWith(QLatin1Char(':')) ? parameter.mid(1) : parameter;
    for (const Value& v : m_values) {
        if (v.name != name)
            continue;
        switch (v.kind) {
        case Value::Kind::Text:
            return v.text;
        case Value::Kind::Integer:
            return QString::number(v.integer);
        case Value::Kind::Number:
            return DbConversions::formatNumber(v.number);
        case Value::Kind::Null:
            return {};
        }
    }
    return {};
}
