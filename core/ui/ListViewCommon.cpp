#include "ListViewCommon.h"

#include "Clock.h"
#include "DbConversions.h"
#include "ErrorReasons.h"
#include "RecordValues.h"
#include "dmeDatabase.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSet>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <memory>
#include <numeric>
#include <optional>
#include <utility>
#include <vector>

namespace {

const QString MarkDown = QStringLiteral(" ▼");
const QString MarkUp = QStringLiteral(" ▲");

int g_direction = 1;
int g_column = 0;

// ---- sorting ----

QString sortText(const TListItem& item, int column)
{
    // A row without that sub-item sorts as if it were empty, which keeps the order total.
    return column < item.texts.size() ? item.texts.at(column) : QString();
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
    if (!finished
        && (!ListOrder::readDateTime(s.doDate, &date, &unusedTime) || !ListOrder::readDateTime(s.doTime, &unusedDate, &time)))
        return -1; // an action without a readable due moment gets no picture
    qint64 warning = 0;
    if (!DbConversions::parseWholeNumber(s.warning, &warning))
        warning = 0; // an empty warning time warns nothing ahead
    return stateIndexAt(finished, warning, wallSeconds(date, time), now);
}

// The key and the picture of an item whose texts are made.
bool finishItem(const StateTexts* state, qint64 now, const QString& idText, TListItem* out)
{
    qint64 id = 0;
    if (!DbConversions::parseWholeNumber(idText, &id) || id < INT_MIN || id > INT_MAX)
        return false;
    out->stateIndex = state ? stateIndexOf(*state, now) : -1;
    out->data = int(id);
    return true;
}

// displayed: the values of the displayed lines (caption first).
bool makeItem(const QStringList& displayed, const TDataTypes& kinds, const StateTexts* state, qint64 now,
              const QString& idText, TListItem* out)
{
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
    return finishItem(state, now, idText, out);
}

} // namespace

// ---- formatting ----

QString FormatCellValue(const QString& value, int kind, bool* readable)
{
    return ListOrder::displayText(value, kind, readable);
}

int ActionStateImage(bool finished, int warningMinutes, const QDateTime& date, const QDateTime& time)
{
    const QDateTime now = Clock::now();
    return stateIndexAt(finished, warningMinutes, wallSeconds(date.date(), time.time()), wallSeconds(now.date(), now.time()));
}

bool ActionRowFinished(TListView* listView, int row)
{
    return ActionRowShowsFinished(listView, row).value_or(false);
}

std::optional<bool> ActionRowShowsFinished(TListView* listView, int row)
{
    if (!listView || row < 0 || row >= listView->model()->rowCount())
        return std::nullopt;
    const QVariant state = listView->model()->index(row, 0).data(TListView::StateIndexRole);
    if (!state.isValid() || state.toInt() < 0)
        return std::nullopt;
    return state.toInt() == 0;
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

    // The item of the query's current row; false when its key is not a whole number. The texts
    // are ListOrder::cellText's, which the database's sort of a list compares too.
    bool make(TListItem* item)
    {
        item->texts.clear();
        item->texts.reserve(m_shownCount);
        for (int i = 0; i < m_shownCount; ++i) {
            const int field = m_shownFields.value(i, -1);
            item->texts.append(ListOrder::cellText(field < 0 ? QVariant() : m_q.value(field),
                                                   field < 0 ? ColumnKind::Unknown : m_q.fieldKind(field), kindAt(m_kinds, i),
                                                   i == 0));
        }
        StateTexts state;
        if (m_actionList)
            state = {stateText(0), stateText(1), stateText(2), stateText(3)};
        return finishItem(m_actionList ? &state : nullptr, m_now, fieldText(m_idField), item);
    }

private:
    QString fieldText(int field) const { return ListOrder::storedText(m_q.value(field), m_q.fieldKind(field)).trimmed(); }
    QString stateText(int i) const
    {
        const int field = m_stateFields.value(i, -1);
        return field < 0 ? QString() : fieldText(field);
    }

    const DbQuery& m_q;
    const TDataTypes& m_kinds;
    bool m_actionList;
    int m_idField = -1;
    QList<int> m_shownFields;
    int m_shownCount = 1;
    QList<int> m_stateFields;
    qint64 m_now = 0;
};

// Opens the prepared query; a failure leaves its reason with the data module, and *busy (when
// given) tells whether it was another program's lock.
bool openPrepared(DbQuery& q, bool* busy = nullptr)
{
    if (busy)
        *busy = false;
    if (q.open())
        return true;
    dmeDatabase->setLastError(q.lastError());
    if (busy)
        *busy = q.lastErrorIsBusy();
    return false;
}

bool openListQuery(DbQuery& q, const SqlCondition& sql)
{
    sql.prepare(q);
    return openPrepared(q);
}

const int WholeStatementKeys = 5000;

// The parameter of a page's keys.
const QString ListPageKeys = QStringLiteral("ListPageKeys");

// The rows of the statement whose keys are given, by key. *busy tells whether a failure was
// another program's lock.
bool readListRows(const SqlCondition& sql, const TDataTypes& kinds, bool actionList, const QList<int>& keys,
                  QHash<int, TListItem>* items, bool* busy)
{
    *busy = false;
    if (!dmeDatabase)
        return false;
    // Looking up each key costs a search of the table per row; beyond a few pages one pass over
    // the whole statement is far cheaper, keeping only the rows asked for.
    const bool whole = keys.size() > WholeStatementKeys;
    QSet<int> wanted;
    if (whole)
        wanted = QSet<int>(keys.cbegin(), keys.cend());
    DbQuery q(&dmeDatabase->ADOConnection1);
    if (whole) {
        sql.prepare(q);
    } else {
        ListRowsStatement(sql).prepare(q);
        BindListPageKeys(q, keys);
    }
    if (!openPrepared(q, busy))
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

// The columns of a list statement as the database names them inside "SELECT ... FROM (statement)":
// which one is the key and which one each list column shows, as ListRowMaker takes them.
struct ListColumns {
    QStringList names;
    QList<ColumnKind> kinds;
    QList<int> shown; // the fields of the list's columns, caption first
};

bool describeListColumns(const SqlCondition& sql, bool actionList, ListColumns* out)
{
    DbConnection& connection = dmeDatabase->ADOConnection1;
    if (!connection.describeColumns(QStringLiteral("SELECT * FROM (") + sql.text() + QStringLiteral(")"), &out->names,
                                    &out->kinds)) {
        dmeDatabase->setLastError(connection.lastError());
        return false;
    }
    int idField = -1;
    for (int i = 0; i < out->names.size() && idField < 0; ++i)
        if (out->names.at(i).compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0)
            idField = i;
    if (idField < 0) {
        dmeDatabase->setLastError(QStringLiteral("列表的语句没有 ID 列。"));
        return false;
    }
    out->shown.clear();
    for (int i = 0; i < out->names.size(); ++i)
        if (i != idField)
            out->shown.append(i);
    if (actionList) // the four state fields come last and show no column
        out->shown = out->shown.mid(0, std::max(qsizetype(0), out->shown.size() - 4));
    return true;
}

QString quotedName(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// "ORDER BY LISTTEXT(column, ...) COLLATE LISTORDER [DESC], ID": the list's order of that column's
// texts; rows that show the same text keep the order of their keys.
QString orderByColumn(const ListColumns& columns, const TDataTypes& kinds, int column, int direction)
{
    QString order = QStringLiteral(" ORDER BY ");
    // A column the statement has no field for is empty in every row.
    if (column >= 0 && column < columns.shown.size()) {
        const int field = columns.shown.at(column);
        order += QStringLiteral("LISTTEXT(%1, %2, %3, %4) COLLATE LISTORDER%5, ")
                     .arg(quotedName(columns.names.at(field)))
                     .arg(int(kindAt(kinds, column)))
                     .arg(int(columns.kinds.at(field)))
                     .arg(column == 0 ? 1 : 0)
                     .arg(direction < 0 ? QStringLiteral(" DESC") : QString());
    }
    return order + QStringLiteral("ID");
}

bool readKeyList(const SqlCondition& statement, QList<int>* keys, bool* busy = nullptr)
{
    DbQuery q(&dmeDatabase->ADOConnection1);
    statement.prepare(q);
    if (busy)
        *busy = false;
    if (q.readKeys(keys))
        return true;
    dmeDatabase->setLastError(q.lastError());
    if (busy)
        *busy = q.lastErrorIsBusy();
    return false;
}

// The statements of a joined column's sort (ListJoinedSortStatements); false when the column shows
// no field of the statement or the statement cannot take the reference as a column of its own.
bool joinedSortStatements(const SqlCondition& sql, const ListColumns& columns, const TDataTypes& kinds,
                          const ListJoinedColumn& joined, SqlCondition* ranks, SqlCondition* references)
{
    const QString text = sql.text().trimmed();
    static const QRegularExpression plainSelect(QStringLiteral("^SELECT\\s+(?!(DISTINCT|ALL)\\s)"),
                                                QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch select = plainSelect.match(text);
    if (!select.hasMatch() || joined.column < 0 || joined.column >= columns.shown.size())
        return false;
    const int field = columns.shown.at(joined.column);
    // The row whose ID is NULL stands for a key that finds no record: its text is an empty cell's.
    *ranks = SqlCondition(QStringLiteral("SELECT dense_rank() OVER (ORDER BY LISTTEXT(Shown, %1, %2, %3) COLLATE LISTORDER), ID "
                                         "FROM (SELECT ID, %4 AS Shown FROM %5 UNION ALL SELECT NULL, NULL)")
                              .arg(int(kindAt(kinds, joined.column)))
                              .arg(int(columns.kinds.at(field)))
                              .arg(joined.column == 0 ? 1 : 0)
                              .arg(quotedName(joined.field), quotedName(joined.table)));
    *references = sql;
    references->setText(QStringLiteral("SELECT ID, ListSortReference FROM (SELECT ") + joined.reference
                        + QStringLiteral(" AS ListSortReference, ") + text.mid(select.capturedLength()) + QStringLiteral(")"));
    return true;
}

enum class JoinedOrder { Read, Failed, NotApplicable };

// The list's keys in the order of a joined column: by the rank of the record each row refers to,
// then by key, as "ORDER BY text COLLATE LISTORDER [DESC], ID" orders them.
JoinedOrder readJoinedOrder(const SqlCondition& ranksStatement, const SqlCondition& referencesStatement, int direction,
                            QList<int>* keys)
{
    // A reference stored as text would find its record when the engine reads it as a number; only
    // a field of integer kind, where no text reads as one, is matched by its integer here.
    QStringList names;
    QList<ColumnKind> columnKinds;
    if (!dmeDatabase->ADOConnection1.describeColumns(referencesStatement.text(), &names, &columnKinds)) {
        dmeDatabase->setLastError(dmeDatabase->ADOConnection1.lastError());
        return JoinedOrder::Failed;
    }
    if (columnKinds.value(1) != ColumnKind::Integer)
        return JoinedOrder::NotApplicable;
    QList<int> ranks;
    QList<qint64> ids;
    DbQuery q(&dmeDatabase->ADOConnection1);
    ranksStatement.prepare(q);
    if (!q.readKeys(&ranks, &ids)) {
        dmeDatabase->setLastError(q.lastError());
        return JoinedOrder::Failed;
    }
    QHash<qint64, int> rankOf;
    rankOf.reserve(ids.size());
    int noRecord = 0;
    int noRecordRows = 0;
    for (qsizetype i = 0; i < ids.size(); ++i) {
        if (ids.at(i) == DbQuery::NoReference) {
            noRecord = ranks.at(i);
            ++noRecordRows;
        } else {
            rankOf.insert(ids.at(i), ranks.at(i));
        }
    }
    // A key of the table that is no integer cannot be told from the missing record's row.
    if (noRecordRows != 1)
        return JoinedOrder::NotApplicable;
    QList<int> rowKeys;
    QList<qint64> references;
    referencesStatement.prepare(q);
    if (!q.readKeys(&rowKeys, &references)) {
        dmeDatabase->setLastError(q.lastError());
        return JoinedOrder::Failed;
    }
    std::vector<std::pair<int, int>> order(rowKeys.size());
    for (qsizetype i = 0; i < rowKeys.size(); ++i) {
        const int rank = rankOf.value(references.at(i), noRecord);
        order[i] = {direction < 0 ? -rank : rank, rowKeys.at(i)};
    }
    std::sort(order.begin(), order.end());
    keys->resize(qsizetype(order.size()));
    for (size_t i = 0; i < order.size(); ++i)
        (*keys)[qsizetype(i)] = order[i].second;
    return JoinedOrder::Read;
}

// How long rows about to be painted wait for another program's lock; the list reads them again a
// moment later (TListView::UnreadRetryMs).
const int ShownRowsBusyWaitMs = 100;

// When a brief read last met another program's lock: the lock holds the database, whichever read
// met it (a list's, a sending window's).
QElapsedTimer& lockMetAt()
{
    static QElapsedTimer at;
    return at;
}

// How long a brief read waits for another program's lock: briefly, and not at all within
// UnreadRetryMs of a brief read meeting one, as painting leaves unread rows alone for that long, so
// the reads one step of the user makes (the fills of the windows it opens and leaves, a row's
// summary and its states) cost one brief wait together.
int briefWaitMs()
{
    return lockMetAt().isValid() && lockMetAt().elapsed() < TListView::UnreadRetryMs ? 0 : ShownRowsBusyWaitMs;
}

// Says in the list's own place why some of what it shows cannot be read (TListView::setNotice):
// from the first read that failed until one works again, which takes the text back, since it then
// no longer holds. One per list view, shared by its rows, its keys and what its window reads beside
// it (ReadSelectedBesideList, ReadListChoicesBriefly), so one lock is told of in one place.
class UnreadRowsNotice : public QObject {
public:
    // The list view's own, made on first use.
    static UnreadRowsNotice* of(TListView* listView)
    {
        for (QObject* child : listView->children())
            if (auto* known = dynamic_cast<UnreadRowsNotice*>(child))
                return known;
        return new UnreadRowsNotice(listView);
    }
    // A read worked.
    void read()
    {
        lockMetAt().invalidate();
        m_listView->setNotice({});
    }
    // How long a read of what a list shows waits for another program's lock (briefWaitMs).
    int waitMs() const { return briefWaitMs(); }
    enum class What { Rows, Keys, RestOfKeys, Order, Selected };
    void failed(What what, bool waitedShortly, bool busy, const QString& reason)
    {
        if (busy && waitedShortly)
            lockMetAt().start();
        QString text;
        switch (what) {
        case What::Rows:
            text = QStringLiteral("列表中有些记录现在无法读取，暂时显示为空行；再次显示这些记录时将重新读取。");
            break;
        case What::Keys:
            text = QStringLiteral("列表中的记录现在无法读取，列表暂时为空；稍后将重新读取。");
            break;
        case What::RestOfKeys:
            text = QStringLiteral("列表中其余的记录现在无法读取，列表暂时只显示前面的记录；稍后将重新读取。");
            break;
        case What::Order:
            text = QStringLiteral("列表现在无法按这一列重新排序，暂时保持原来的顺序；稍后将重新读取。");
            break;
        case What::Selected:
            text = QStringLiteral("选中记录的摘要现在无法读取，暂时显示为空；稍后将重新读取。");
            break;
        }
        // The reason once, in the system's words: neither the engine's own text, of no use to the
        // user here, nor advice to try again, which the list does by itself.
        if (!m_ownText.isEmpty())
            text = m_ownText;
        const QString why = ErrorReasons::ReasonAlone(reason);
        if (!why.isEmpty())
            text += QLatin1Char('\n') + why;
        m_listView->setNotice(text);
    }

    // What a list that is shown otherwise than as a list says instead of the list's own words.
    void setOwnText(const QString& text) { m_ownText = text; }

private:
    explicit UnreadRowsNotice(TListView* listView) : QObject(listView), m_listView(listView) {}
    TListView* m_listView;
    QString m_ownText;
};

// Runs read, a read of what the list shows, waiting for another program's lock only briefly; why
// it failed is told with the list's other reads (what says what was left unread).
bool readBriefly(TListView* listView, UnreadRowsNotice::What what, const std::function<bool()>& read)
{
    if (!dmeDatabase || !listView)
        return false;
    UnreadRowsNotice* notice = UnreadRowsNotice::of(listView);
    bool lockedOut = false;
    if (RunBriefly(read, &lockedOut)) {
        notice->read();
        return true;
    }
    notice->failed(what, true, lockedOut, dmeDatabase->lastError());
    return false;
}

// Fills the list by keys, in the order its header marks (the statement's own without one), and
// leaves the rest of each row to the list's row reader.
bool fillKeysFromSql(const SqlCondition& sql, TListView* listView, const TDataTypes& kinds, bool actionList,
                     const ListJoinedColumns& joined)
{
    UnreadRowsNotice* notice = UnreadRowsNotice::of(listView);
    listView->setRowReader([sql, kinds, actionList, notice, listView](const QList<int>& keys, bool shown,
                                                                      QHash<int, TListItem>* items) {
        if (!dmeDatabase)
            return false;
        std::optional<DbBusyWait> shortly;
        if (shown)
            shortly.emplace(&dmeDatabase->ADOConnection1, notice->waitMs());
        bool busy = false;
        if (readListRows(sql, kinds, actionList, keys, items, &busy)) {
            notice->read();
            return true;
        }
        notice->failed(UnreadRowsNotice::What::Rows, shown, busy, dmeDatabase->lastError());
        return false;
    });
    // The columns are learnt once, at the first sort.
    auto columns = std::make_shared<std::optional<ListColumns>>();
    auto readInOrder = [sql, kinds, actionList, joined, columns](int column, int direction, int limit, QList<int>* keys) {
        SqlCondition statement = ListKeyStatement(sql);
        if (direction != 0) {
            if (!columns->has_value()) {
                ListColumns described;
                if (!describeListColumns(sql, actionList, &described))
                    return false;
                *columns = described;
            }
            for (const ListJoinedColumn& j : joined) {
                SqlCondition ranks, references;
                if (j.column != column || !joinedSortStatements(sql, **columns, kinds, j, &ranks, &references))
                    continue;
                const JoinedOrder read = readJoinedOrder(ranks, references, direction, keys);
                if (read == JoinedOrder::NotApplicable)
                    break;
                if (read == JoinedOrder::Read && limit >= 0 && keys->size() > limit)
                    keys->resize(limit);
                return read == JoinedOrder::Read;
            }
            statement.append(orderByColumn(**columns, kinds, column, direction));
        }
        if (limit >= 0)
            statement.append(QStringLiteral(" LIMIT ") + QString::number(limit));
        return readKeyList(statement, keys);
    };
    // Every read of keys waits as briefly as the rows: the first keys of a fill, those of a sort
    // (a header clicked) and the rest read once the list is shown. While another program holds the
    // database the window answers at once, and the list reads them again a moment later.
    listView->setKeyReader([readInOrder, listView](int column, int direction, int limit, bool rest, QList<int>* keys) {
        using What = UnreadRowsNotice::What;
        const bool empty = listView->model()->rowCount() == 0;
        const What what = empty ? What::Keys : rest ? What::RestOfKeys : What::Order;
        return readBriefly(listView, what, [&] { return readInOrder(column, direction, limit, keys); });
    });
    int column = 0;
    int direction = 0;
    ListViewSortMark(listView, &column, &direction);
    return listView->readKeys(column, direction);
}

} // namespace

void SetListUnreadText(TListView* listView, const QString& text)
{
    if (listView)
        UnreadRowsNotice::of(listView)->setOwnText(text);
}

bool ReadSelectedBesideList(TListView* listView, const std::function<bool()>& read)
{
    return readBriefly(listView, UnreadRowsNotice::What::Selected, read);
}

bool ReadListChoicesBriefly(TListView* listView, const std::function<bool()>& read)
{
    return readBriefly(listView, UnreadRowsNotice::What::Keys, read);
}

bool FillListViewBriefly(const SqlCondition& sql, TListView* listView, const TDataTypes& kinds, bool actionList)
{
    if (!dmeDatabase || !listView || dmeDatabase->DatabaseReplaced())
        return false;
    return readBriefly(listView, UnreadRowsNotice::What::Keys,
                       [&] { return FillListViewFromSql(sql, listView, kinds, actionList); });
}

DbDataStamp ListDataStamp()
{
    if (!dmeDatabase)
        return {};
    // A write under way counts as a change: the list is read again, once the database can be.
    DbBusyWait atOnce(&dmeDatabase->ADOConnection1, 0);
    return dmeDatabase->ADOConnection1.dataStamp();
}

bool RunBriefly(const std::function<bool()>& work, bool* lockedOut)
{
    if (lockedOut)
        *lockedOut = false;
    if (!dmeDatabase)
        return work();
    DbConnection& connection = dmeDatabase->ADOConnection1;
    // Only a failure of this work tells whether it met the lock.
    connection.setLastError({}, 0);
    bool done = false;
    {
        DbBusyWait shortly(&connection, briefWaitMs());
        done = work();
    }
    if (done) {
        lockMetAt().invalidate();
        return true;
    }
    if (connection.lastErrorIsBusy()) {
        lockMetAt().start();
        if (lockedOut)
            *lockedOut = true;
    }
    return false;
}

bool ReadSelectedForCommand(const std::function<bool()>& read)
{
    if (!dmeDatabase)
        return false;
    DbBusyWait shortly(&dmeDatabase->ADOConnection1, ShownRowsBusyWaitMs);
    return read();
}

SqlCondition ListKeyStatement(const SqlCondition& sql)
{
    SqlCondition statement(QStringLiteral("SELECT ID FROM ("));
    statement.append(sql).append(QStringLiteral(")"));
    return statement;
}

bool ListSortedKeyStatement(const SqlCondition& sql, const TDataTypes& kinds, bool actionList, int column, int direction,
                            SqlCondition* statement)
{
    ListColumns columns;
    if (!dmeDatabase || !describeListColumns(sql, actionList, &columns))
        return false;
    *statement = ListKeyStatement(sql);
    statement->append(orderByColumn(columns, kinds, column, direction));
    return true;
}

bool ListJoinedSortStatements(const SqlCondition& sql, const TDataTypes& kinds, bool actionList,
                              const ListJoinedColumn& joined, SqlCondition* ranks, SqlCondition* references)
{
    ListColumns columns;
    return dmeDatabase && describeListColumns(sql, actionList, &columns)
           && joinedSortStatements(sql, columns, kinds, joined, ranks, references);
}

SqlCondition ListRowsStatement(const SqlCondition& sql)
{
    SqlCondition statement(QStringLiteral("SELECT * FROM ("));
    statement.append(sql).append(QStringLiteral(") WHERE ID IN (SELECT value FROM json_each(:") + ListPageKeys
                                 + QStringLiteral("))"));
    return statement;
}

void BindListPageKeys(DbQuery& query, const QList<int>& keys)
{
    QString array;
    array.reserve(keys.size() * 8 + 2);
    array += QLatin1Char('[');
    for (int i = 0; i < keys.size(); ++i) {
        if (i)
            array += QLatin1Char(',');
        array += QString::number(keys.at(i));
    }
    array += QLatin1Char(']');
    query.bindPlainText(ListPageKeys, array);
}

bool FillListViewFromSql(const SqlCondition& sql, TListView* listView, const TDataTypes& kinds, bool actionList,
                         const ListJoinedColumns& joined)
{
    if (!dmeDatabase || !listView)
        return false;
    // A database replaced under the program would fill the list with the rows that were replaced.
    if (dmeDatabase->DatabaseReplaced())
        return false;
    if (listView->readOnDemand())
        return fillKeysFromSql(sql, listView, kinds, actionList, joined);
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

// ---- sorting ----

int ListViewSortDirection()
{
    return g_direction;
}

int ListViewSortColumn()
{
    return g_column;
}

void ResetListViewSortState()
{
    g_direction = 1;
    g_column = 0;
}

void ListViewColumnClick(TListView* listView, int column)
{
    g_direction = -g_direction;
    g_column = column;
    if (!listView)
        return;
    for (int c = 0; c < listView->columnCount(); ++c) {
        QString caption = listView->columnCaption(c);
        for (const QString& mark : {MarkDown, MarkUp}) {
            const int at = caption.lastIndexOf(mark);
            if (at >= 0) {
                caption.remove(at, mark.size());
                listView->setColumnCaption(c, caption);
            }
        }
    }
    listView->setColumnCaption(column, listView->columnCaption(column) + (g_direction < 0 ? MarkDown : MarkUp));
}

int CompareListTexts(const QString& a, const QString& b)
{
    return ListOrder::compare(a, b);
}

int ListViewCompare(const TListItem& item1, const TListItem& item2)
{
    return CompareListTexts(sortText(item1, g_column), sortText(item2, g_column)) * g_direction;
}

bool ListViewSortMark(const TListView* listView, int* column, int* direction)
{
    if (!listView)
        return false;
    for (int c = 0; c < listView->columnCount(); ++c) {
        const QString caption = listView->columnCaption(c);
        const bool down = caption.contains(QStringLiteral("▼"));
        if (down || caption.contains(QStringLiteral("▲"))) {
            *column = c;
            *direction = down ? -1 : 1;
            return true;
        }
    }
    return false;
}

void SortListViewBy(TListView* listView, int column, int direction)
{
    if (!listView)
        return;
    // A list read on demand has the database sort its keys: its rows are never all read.
    if (listView->readOnDemand() && listView->hasKeyReader()) {
        if (!listView->keysInOrder(column, direction))
            listView->readKeys(column, direction);
        return;
    }
    listView->readAllItems();
    const int n = listView->itemCount();
    // Each row's sort key is made once; comparing the keys gives ListOrder::compare's order.
    QVector<QByteArray> keys(n);
    QVector<int> ids(n);
    for (int row = 0; row < n; ++row) {
        const TListItem& item = listView->item(row);
        keys[row] = ListOrder::sortKey(sortText(item, column));
        ids[row] = item.data;
    }
    QVector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    // Rows that show the same text keep the order of their keys, as in the database's sort.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int c = keys.at(a).compare(keys.at(b)) * direction;
        return c != 0 ? c < 0 : ids.at(a) < ids.at(b);
    });
    listView->reorderItems(order);
}

void SortListView(TListView* listView)
{
    SortListViewBy(listView, g_column, g_direction);
}

void ResortListView(TListView* listView)
{
    int column = 0;
    int direction = 0;
    if (ListViewSortMark(listView, &column, &direction))
        SortListViewBy(listView, column, direction);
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
