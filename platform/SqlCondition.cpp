/*
 * Builds parameterised SQL. The add... calls store a typed Value under a fresh name and hand back
 * its ":name"; append() and joined() merge texts and value lists; bindTo() and prepare() pass
 * every value to a DbQuery by its kind. literalText() and valueText() read the same value list
 * back for display and comparison. likePattern() and likeMatches() apply the search rule outside
 * the database through SQLite's own LIKE.
 */
#include "SqlCondition.h"

#include "DbConversions.h"
#include "DbQuery.h"

#include <QRegularExpression>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>

namespace {
// Shared by every condition in the process and atomic, so conditions built on different threads
// still get distinct names. It starts at 1 and is never reset.
std::atomic<quint64> g_nextParameter{1};
}

QString SqlCondition::add(Value v)
{
    // With the counter at 12, the name is "sc12" and the caller gets ":sc12" back.
    v.name = QStringLiteral("sc") + QString::number(g_nextParameter.fetch_add(1));
    const QString parameter = QLatin1Char(':') + v.name;
    m_values.append(std::move(v));
    return parameter;
}

QString SqlCondition::addText(const QString& value)
{
    Value v;
    v.kind = Value::Kind::Text;
    // A null QString is stored as an empty one, so a Text value never carries the null state; a
    // NULL takes addNull().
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
    // The other's values follow this one's own; run-wide unique names keep the two lists from
    // clashing.
    m_values += other.m_values;
    return *this;
}

SqlCondition SqlCondition::joined(const QList<SqlCondition>& parts, const QString& separator)
{
    SqlCondition out;
    bool first = true;
    // Empty parts are skipped before a separator is written, so "A", "" and "B" joined by " AND "
    // give "A AND B".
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
    // ":sc3" and "sc3" both find the value named sc3. An unknown name answers a null QString, the
    // same as a Null value.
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

QString SqlCondition::literalText() const
{
    // One pass over the parameters of the text, so a value's own text is never searched again.
    static const QRegularExpression parameter(QStringLiteral(":([A-Za-z_][A-Za-z0-9_]*)"));
    QString out;
    qsizetype from = 0;
    for (auto it = parameter.globalMatch(m_text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString name = m.captured(1);
        // A parameter with no stored value, such as a fixed ":x" in the text, is skipped without
        // advancing from, so it stays in the output as written.
        const auto value = std::find_if(m_values.cbegin(), m_values.cend(), [&name](const Value& v) { return v.name == name; });
        if (value == m_values.cend())
            continue;
        out += QStringView(m_text).mid(from, m.capturedStart() - from);
        switch (value->kind) {
        case Value::Kind::Text:
            // Quotes are doubled inside the literal: O'Neil becomes 'O''Neil'.
            out += QLatin1Char('\'') + QString(value->text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
            break;
        case Value::Kind::Integer:
            out += QString::number(value->integer);
            break;
        case Value::Kind::Number:
            // Seventeen significant digits are enough to write any double so that it reads back as
            // the same value.
            out += QString::number(value->number, 'g', 17);
            break;
        case Value::Kind::Null:
            out += QStringLiteral("NULL");
            break;
        }
        from = m.capturedEnd();
    }
    // Copies the text after the last replaced parameter, or all of it when nothing matched.
    out += QStringView(m_text).mid(from);
    return out;
}

QString SqlCondition::likePattern(const QString& typed, const QString& wildcard)
{
    // The typed text is not escaped: "50%" with the default wildcard gives "%50%%".
    return wildcard + typed + wildcard;
}

bool SqlCondition::likeMatches(const QString& pattern, const QString& value)
{
    // The escape argument 0 means no escape character. sqlite3_strlike answers 0 on a match, and
    // both sides go in as UTF-8.
    return sqlite3_strlike(pattern.toUtf8().constData(), value.toUtf8().constData(), 0) == 0;
}
