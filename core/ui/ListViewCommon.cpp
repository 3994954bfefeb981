#include "ListViewCommon.h"

#include "Clock.h"
#include "DbConversions.h"
#include "RecordValues.h"
#include "dmeDatabase.h"

#include <QComboBox>
#include <QLocale>
#include <QSet>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <numeric>

namespace {

// ---- date and time texts ----

int digitsAt(QStringView s, int pos, int count)
{
    int v = 0;
    for (int i = pos; i < pos + count; ++i) {
        const char16_t c = s.at(i).unicode();
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

// The stored forms "yyyy-MM-dd" and "yyyy-MM-dd HH:mm:ss" are read without the general parser:
// a long list holds hundreds of thousands of them.
bool parseCanonical(QStringView s, QDate* date, QTime* time)
{
    if (s.size() != 10 && s.size() != 19)
        return false;
    if (s.at(4) != u'-' || s.at(7) != u'-')
        return false;
    const int y = digitsAt(s, 0, 4), mo = digitsAt(s, 5, 2), d = digitsAt(s, 8, 2);
    if (y < 0 || mo < 0 || d < 0 || !QDate::isValid(y, mo, d))
        return false;
    int h = 0, mi = 0, sec = 0;
    if (s.size() == 19) {
        if (s.at(10) != u' ' || s.at(13) != u':' || s.at(16) != u':')
            return false;
        h = digitsAt(s, 11, 2);
        mi = digitsAt(s, 14, 2);
        sec = digitsAt(s, 17, 2);
        if (h < 0 || mi < 0 || sec < 0 || !QTime::isValid(h, mi, sec))
            return false;
    }
    *date = QDate(y, mo, d);
    *time = QTime(h, mi, sec);
    return true;
}

bool readDateTime(const QString& text, QDate* date, QTime* time)
{
    const QString s = text.trimmed();
    if (parseCanonical(s, date, time))
        return true;
    QDateTime dt;
    if (!DbConversions::parseDateTime(s, &dt))
        return false;
    *date = dt.date();
    *time = dt.time();
    return true;
}

void appendTwo(QString& out, int v)
{
    out += QLatin1Char(char('0' + v / 10));
    out += QLatin1Char(char('0' + v % 10));
}

QString dateText(const QDate& d)
{
    QString out;
    out.reserve(10);
    const int y = d.year();
    appendTwo(out, (y / 100) % 100);
    appendTwo(out, y % 100);
    out += QLatin1Char('-');
    appendTwo(out, d.month());
    out += QLatin1Char('-');
    appendTwo(out, d.day());
    return out;
}

QString timeText(const QTime& t, bool seconds)
{
    QString out;
    out.reserve(8);
    appendTwo(out, t.hour());
    out += QLatin1Char(':');
    appendTwo(out, t.minute());
    if (seconds) {
        out += QLatin1Char(':');
        appendTwo(out, t.second());
    }
    return out;
}

// The text form of a stored value (as DbQuery::text), with the stored date-time form taken as it
// stands instead of through the general parser.
QString fieldText(const DbQuery& q, int field)
{
    const QVariant v = q.value(field);
    const ColumnKind kind = q.fieldKind(field);
    if (kind == ColumnKind::DateTime && v.typeId() == QMetaType::QString) {
        const QString s = v.toString();
        QDate d;
        QTime t;
        if (parseCanonical(s, &d, &t))
            return s.size() == 19 && s.endsWith(QLatin1String(" 00:00:00")) ? s.left(10) : s;
    }
    if (kind == ColumnKind::Text && v.typeId() == QMetaType::QString)
        return v.toString();
    return DbConversions::storageToText(kind, v);
}

// ---- building items ----

struct StateTexts {
    QString finished, doDate, doTime, warning;
};

TDataType kindAt(const TDataTypes& kinds, int i)
{
    return i < kinds.size() ? kinds.at(i) : dtString;
}

// A moment of the wall clock as seconds, for comparing due moments with now without a time zone
// look-up per row.
qint64 wallSeconds(const QDate& date, const QTime& time)
{
    return date.toJulianDay() * 86400 + time.msecsSinceStartOfDay() / 1000;
}

int stateIndexAt(bool finished, qint64 warningMinutes, qint64 due, qint64 now)
{
    if (finished)
        return 0;
    if (now > due)
        return 1;
    if (due - warningMinutes * 60 >= now)
        return 3;
    return 2;
}

// now: wallSeconds of Clock::now(), taken once for a whole fill.
int stateIndexOf(const StateTexts& s, qint64 now)
{
    const bool finished = s.finished.toLower().contains(QLatin1String("true"));
    QDate date, unusedDate;
    QTime unusedTime, time;
    if (!finished && (!readDateTime(s.doDate, &date, &unusedTime) || !readDateTime(s.doTime, &unusedDate, &time)))
        return -1; // an action without a readable due moment gets no picture
    qint64 warning = 0;
    if (!DbConversions::parseWholeNumber(s.warning, &warning))
        warning = 0; // an empty warning time warns nothing ahead
    return stateIndexAt(finished, warning, wallSeconds(date, time), now);
}

// displayed: the values of the displayed lines (caption first).
bool makeItem(const QStringList& displayed, const TDataTypes& kinds, const StateTexts* state, qint64 now,
              const QString& idText, TListItem* out)
{
    qint64 id = 0;
    if (!DbConversions::parseWholeNumber(idText, &id) || id < INT_MIN || id > INT_MAX)
        return false;
    out->texts.clear();
    out->texts.reserve(displayed.size());
    for (int i = 0; i < displayed.size(); ++i) {
        if (i == 0) {
            out->texts.append(FormatCellValue(displayed.at(0), kindAt(kinds, 0)));
            continue;
        }
        const QString v = displayed.at(i).trimmed();
        out->texts.append(v.isEmpty() ? QString() : FormatCellValue(v, kindAt(kinds, i)));
    }
    out->stateIndex = state ? stateIndexOf(*state, now) : -1;
    out->data = int(id);
    return true;
}

} // namespace

// ---- formatting ----

QString FormatCellValue(const QString& value, int kind, bool* readable)
{
    if (readable)
        *readable = true;
    auto unreadable = [&] {
        if (readable)
            *readable = false;
        return value.trimmed();
    };
    switch (kind) {
    case dtBoolean:
        return value.toLower().contains(QLatin1String("true")) ? QStringLiteral("是") : QStringLiteral("否");
    case dtDate:
    case dtTime:
    case dtDateTime: {
        QDate d;
        QTime t;
        if (!readDateTime(value, &d, &t))
            return unreadable();
        if (kind == dtDate)
            return dateText(d);
        if (kind == dtTime)
            return timeText(t, false);
        return dateText(d) + QLatin1Char(' ') + timeText(t, true);
    }
    case dtSize:
        return value.trimmed() + QStringLiteral(" 字节");
    case dtMoney: {
        QString s = value.trimmed();
        if (s.isEmpty())
            s = QStringLiteral("0");
        double amount = 0;
        if (!DbConversions::parseNumber(s, &amount))
            return unreadable();
        return QLocale().toCurrencyString(amount);
    }
    case dtString:
        return value.trimmed();
    default:
        return {};
    }
}

int ActionStateImage(bool finished, int warningMinutes, const QDateTime& date, const QDateTime& time)
{
    const QDateTime now = Clock::now();
    return stateIndexAt(finished, warningMinutes, wallSeconds(date.date(), time.time()), wallSeconds(now.date(), now.time()));
}

// ---- filling ----

bool AddListItemFromValues(TListView* listView, const QStringList& values, const TDataTypes& kinds, bool actionList)
{
    if (!listView || values.isEmpty())
        return false;
    const int n = int(values.size());
    const int lastDisplayed = actionList ? n - 6 : n - 2;
    QStringList displayed;
    displayed.append(RecordValues::valueOfLine(values.at(0)));
    for (int i = 1; i <= lastDisplayed; ++i)
        displayed.append(RecordValues::valueOfLine(values.at(i)));
    StateTexts state;
    if (actionList) {
        state.finished = RecordValues::value(values, QStringLiteral("Finished_10")).trimmed();
        state.doDate = RecordValues::value(values, QStringLiteral("DoDate_10")).trimmed();
        state.doTime = RecordValues::value(values, QStringLiteral("DoTime_10")).trimmed();
        state.warning = RecordValues::value(values, QStringLiteral("WarningSpace_10")).trimmed();
    }
    TListItem item;
    const QDateTime now = Clock::now();
    if (!makeItem(displayed, kinds, actionList ? &state : nullptr, wallSeconds(now.date(), now.time()),
                  RecordValues::valueOfLine(values.last()).trimmed(), &item))
        return false;
    listView->addItem(item);
    return true;
}

namespace {

// Turns the rows of a list statement into items: the field named ID is the key, the others in
// query order the columns, and in action lists the four state fields after them the picture.
class ListRowMaker {
public:
    ListRowMaker(const DbQuery& q, const TDataTypes& kinds, bool actionList) : m_q(q), m_kinds(kinds), m_actionList(actionList)
    {
        for (int i = 0; i < q.fieldCount() && m_idField < 0; ++i)
            if (q.fieldName(i).compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0)
                m_idField = i;
        for (int i = 0; i < q.fieldCount(); ++i)
            if (i != m_idField)
                m_shownFields.append(i);
        // The caption is always there, even when the statement selects nothing but the key.
        m_shownCount = std::max(1, actionList ? int(m_shownFields.size()) - 4 : int(m_shownFields.size()));
        if (actionList) {
            m_stateFields = {q.fieldIndex(QStringLiteral("Finished_10")), q.fieldIndex(QStringLiteral("DoDate_10")),
                             q.fieldIndex(QStringLiteral("DoTime_10")), q.fieldIndex(QStringLiteral("WarningSpace_10"))};
        }
        const QDateTime clockNow = Clock::now();
        m_now = wallSeconds(clockNow.date(), clockNow.time());
    }

    bool hasKey() const { return m_idField >= 0; }

    // The item of the query's current row; false when its key is not a whole number.
    bool make(TListItem* item)
    {
        m_displayed.clear();
        for (int i = 0; i < m_shownCount; ++i) {
            const QString v = i < m_shownFields.size() ? fieldText(m_q, m_shownFields.at(i)).trimmed() : QString();
            m_displayed.append(v.isEmpty() ? QStringLiteral(" ") : v);
        }
        StateTexts state;
        if (m_actionList)
            state = {stateText(0), stateText(1), stateText(2), stateText(3)};
        return makeItem(m_displayed, m_kinds, m_actionList ? &state : nullptr, m_now, fieldText(m_q, m_idField).trimmed(), item);
    }

private:
    QString stateText(int i) const
    {
        const int field = m_stateFields.value(i, -1);
        return field < 0 ? QString() : fieldText(m_q, field).trimmed();
    }

    const DbQuery& m_q;
    const TDataTypes& m_kinds;
    bool m_actionList;
    int m_idField = -1;
    QList<int> m_shownFields;
    int m_shownCount = 1;
    QList<int> m_stateFields;
    qint64 m_now = 0;
    QStringList m_displayed;
};

bool openListQuery(DbQuery& q, const SqlCondition& sql)
{
    sql.prepare(q);
    if (q.open())
        return true;
    dmeDatabase->setLastError(q.lastError());
    return false;
}

const int WholeStatementKeys = 5000;

// The rows of the statement whose keys are given, by key.
bool readListRows(const SqlCondition& sql, const TDataTypes& kinds, bool actionList, const QList<int>& keys,
                  QHash<int, TListItem>* items)
{
    if (!dmeDatabase)
        return false;
    // Looking up each key costs a search of the table per row; beyond a few pages one pass over
    // the whole statement is far cheaper, keeping only the rows asked for.
    const bool whole = keys.size() > WholeStatementKeys;
    QSet<int> wanted;
    if (whole)
        wanted = QSet<int>(keys.cbegin(), keys.cend());
    DbQuery q(&dmeDatabase->ADOConnection1);
    if (!openListQuery(q, whole ? sql : ListRowsStatement(sql, keys)))
        return false;
    ListRowMaker maker(q, kinds, actionList);
    if (!maker.hasKey())
        return false;
    items->reserve(whole ? wanted.size() : q.rowCount());
    for (; !q.eof(); q.next()) {
        TListItem item;
        if (!maker.make(&item))
            return false;
        if (!whole || wanted.contains(item.data))
            items->insert(item.data, std::move(item));
    }
    return true;
}

// Adds one unread item per key of the statement and leaves the rest to the list's row reader.
bool fillKeysFromSql(const SqlCondition& sql, TListView* listView, const TDataTypes& kinds, bool actionList)
{
    DbQuery q(&dmeDatabase->ADOConnection1);
    if (!openListQuery(q, ListKeyStatement(sql)))
        return false;
    bool ok = true;
    listView->beginUpdate();
    for (; !q.eof(); q.next()) {
        bool isNumber = false;
        const qint64 id = q.integer(0, &isNumber);
        if (!isNumber || id < INT_MIN || id > INT_MAX) {
            ok = false;
            break;
        }
        TListItem item;
        item.data = int(id);
        item.unread = true;
        listView->addItem(std::move(item));
    }
    listView->endUpdate();
    listView->setRowReader([sql, kinds, actionList](const QList<int>& keys, QHash<int, TListItem>* items) {
        return readListRows(sql, kinds, actionList, keys, items);
    });
    return ok;
}

} // namespace

SqlCondition ListKeyStatement(const SqlCondition& sql)
{
    SqlCondition statement(QStringLiteral("SELECT ID FROM ("));
    statement.append(sql).append(QStringLiteral(")"));
    return statement;
}

SqlCondition ListRowsStatement(const SqlCondition& sql, const QList<int>& keys)
{
    // The keys are the list's own integers, written in as numbers: thousands of bound values
    // would cost the engine a search of its parameter names for each one.
    QString list;
    list.reserve(keys.size() * 8);
    for (int i = 0; i < keys.size(); ++i) {
        if (i)
            list += QLatin1Char(',');
        list += QString::number(keys.at(i));
    }
    SqlCondition statement(QStringLiteral("SELECT * FROM ("));
    statement.append(sql).append(QStringLiteral(") WHERE ID IN (") + list + QStringLiteral(")"));
    return statement;
}

bool FillListViewFromSql(const SqlCondition& sql, TListView* listView, const TDataTypes& kinds, bool actionList)
{
    if (!dmeDatabase || !listView)
        return false;
    if (listView->readOnDemand())
        return fillKeysFromSql(sql, listView, kinds, actionList);
    // A query of its own: a reader that runs while the rows are added (a handler of the list)
    // cannot disturb the fill.
    DbQuery q(&dmeDatabase->ADOConnection1);
    if (!openListQuery(q, sql))
        return false;
    ListRowMaker maker(q, kinds, actionList);
    if (!maker.hasKey())
        return false;
    bool ok = true;
    listView->beginUpdate();
    for (; !q.eof(); q.next()) {
        TListItem item;
        if (!maker.make(&item)) {
            ok = false;
            break;
        }
        listView->addItem(std::move(item));
    }
    listView->endUpdate();
    return ok;
}

SqlCondition ExtractWhereClause(const SqlCondition& statement)
{
    const QString text = statement.text();
    const int at = text.indexOf(QLatin1String(" where "), 0, Qt::CaseInsensitive);
    SqlCondition out(statement);
    out.setText(at < 0 ? QString() : text.mid(at + 7));
    return out;
}

SqlCondition GraftListFilter(const SqlCondition& filter, const SqlCondition& base)
{
    const SqlCondition condition = ExtractWhereClause(filter);
    SqlCondition statement(base);
    if (!condition.isEmpty()) {
        if (base.text().toLower().contains(QLatin1String(" where ")))
            statement.append(QStringLiteral(" AND (")).append(condition).append(QStringLiteral(")"));
        else
            statement.append(QStringLiteral(" WHERE ")).append(condition);
    }
    return statement;
}

bool LoadListViewBySql(const SqlCondition& filter, TListView* listView, const SqlCondition& base, const TDataTypes& kinds,
                       bool actionList)
{
    return FillListViewFromSql(GraftListFilter(filter, base), listView, kinds, actionList);
}

bool LoadListViewByIds(TListView* listView, const QStringList& ids, const QString& sql, const TDataTypes& kinds,
                       bool actionList)
{
    if (!dmeDatabase || !listView)
        return false;
    static const QList<QPair<QString, QString (TdmeDatabase::*)(int)>> references = {
        {QStringLiteral("Customer"), &TdmeDatabase::GetCustomerName},
        {QStringLiteral("CorrMan"), &TdmeDatabase::GetCorrManName},
        {QStringLiteral("Project"), &TdmeDatabase::GetProjectSubject},
        {QStringLiteral("Contract"), &TdmeDatabase::GetContractSubject},
    };
    for (const QString& idText : ids) {
        qint64 id = 0;
        if (!DbConversions::parseWholeNumber(idText, &id))
            return false;
        QStringList values;
        if (!dmeDatabase->LoadRecordValues(values, sql, int(id)))
            return false;
        for (const auto& [name, reader] : references) {
            const int line = RecordValues::indexOf(values, name);
            if (line < 0)
                continue;
            const QString v = RecordValues::valueOfLine(values.at(line)).trimmed();
            if (v.isEmpty())
                continue;
            qint64 ref = 0;
            if (v == QString::number(NoneId)) {
                values[line] = name + QStringLiteral("=没有");
            } else if (DbConversions::parseWholeNumber(v, &ref)) {
                values[line] = name + QLatin1Char('=') + (dmeDatabase->*reader)(int(ref));
            } else {
                return false;
            }
        }
        const int idLine = RecordValues::indexOf(values, QStringLiteral("ID"));
        if (idLine >= 0)
            values.removeAt(idLine);
        values.append(QStringLiteral("ID=") + idText);
        if (!AddListItemFromValues(listView, values, kinds, actionList))
            return false;
    }
    return true;
}

// ---- finding and moving items ----

void SelectListItemById(TListView* listView, QWidget* nextButton, QWidget* previousButton, int id)
{
    if (nextButton)
        nextButton->setEnabled(false);
    if (previousButton)
        previousButton->setEnabled(false);
    if (!listView || id < 0)
        return;
    const int row = IndexOfItemId(id, listView);
    if (row < 0)
        return;
    listView->selectItem(row);
    if (previousButton)
        previousButton->setEnabled(row > 0);
    if (nextButton)
        nextButton->setEnabled(row < listView->itemCount() - 1);
}

int IndexOfItemId(int id, const TListView* listView)
{
    if (!listView)
        return -1;
    for (int row = 0; row < listView->itemCount(); ++row)
        if (listView->itemId(row) == id)
            return row;
    return -1;
}

int IndexOfText(const QString& text, const QStringList& strings)
{
    return int(strings.indexOf(text));
}

int IndexOfObjectId(int id, const QComboBox* combo)
{
    if (!combo)
        return -1;
    for (int i = 0; i < combo->count(); ++i) {
        const QVariant data = combo->itemData(i);
        if (data.isValid() && data.toInt() == id)
            return i;
    }
    return -1;
}

int CollectCheckedIds(const TListView* listView, QStringList& ids)
{
    if (!listView)
        return 0;
    int count = 0;
    for (int row = 0; row < listView->itemCount(); ++row) {
        if (listView->isItemChecked(row)) {
            ids.append(QString::number(listView->itemId(row)));
            ++count;
        }
    }
    return count;
}

bool MoveListItemTo(TListView* source, TListView* target, int row)
{
    if (!source || !target || row < 0 || row >= source->itemCount())
        return false;
    const TListItem copy = source->item(row);
    target->insertItem(0, copy);
    source->removeItem(row);
    return true;
}
