#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>

class DbQuery;

// An SQL text together with the values its parameters bind: a search condition
// ("(Customer.Name LIKE :sc12)"), or a whole filter statement ("SELECT ID FROM Customer WHERE ...").
//
// User text never goes into the text itself: a routine that builds a condition from what the user
// typed adds the value with one of the add...() calls, which answers the parameter (":sc12") to
// write into the text. Parameter names are unique for the whole run, so conditions built apart
// can be joined and grafted onto any statement without their names meeting.
//
// A text without values converts implicitly, so a fixed statement can be passed where a condition
// is expected:  FillListViewFromSql(QStringLiteral("SELECT ... FROM Customer"), ...).
//
// Running it:   SqlCondition c = ...;  c.prepare(query);  query.open();
// or, when the statement text is made elsewhere:  query.setSql(text); c.bindTo(query);
class SqlCondition {
public:
    struct Value {
        enum class Kind { Text, Integer, Number, Null };
        QString name; // without the colon
        Kind kind = Kind::Text;
        QString text; // Text (bound exactly as given; dates travel as their canonical text)
        qint64 integer = 0;
        double number = 0;
    };

    SqlCondition() = default;
    SqlCondition(const QString& text) : m_text(text) {} // NOLINT: implicit on purpose (see above)
    SqlCondition(const char* text) : m_text(QString::fromUtf8(text)) {}

    QString text() const { return m_text; }
    void setText(const QString& text) { m_text = text; }
    const QList<Value>& values() const { return m_values; }
    // No restriction: the text is empty or blank.
    bool isEmpty() const { return m_text.trimmed().isEmpty(); }

    // Each adds a value and answers its parameter, colon included, for the caller to write into
    // the text. Text is bound exactly as given (no conversion by column kind); date-times bind
    // their canonical text "yyyy-MM-dd HH:mm:ss", dates "yyyy-MM-dd".
    QString addText(const QString& value);
    QString addInteger(qint64 value);
    QString addNumber(double value);
    QString addDateTime(const QDateTime& value);
    QString addDate(const QDate& value);
    QString addNull();

    // Appends fixed SQL text (never user text).
    SqlCondition& append(const QString& sql);
    // Appends another condition's text and takes over its values.
    SqlCondition& append(const SqlCondition& other);

    // The non-empty parts joined by separator (" AND ", " OR "); empty when every part is empty.
    static SqlCondition joined(const QList<SqlCondition>& parts, const QString& separator);

    // Binds every value onto the query (after its setSql). Values whose parameter the statement
    // does not hold are ignored by the query.
    void bindTo(DbQuery& query) const;
    // setSql(text()) followed by bindTo.
    void prepare(DbQuery& query) const;

    // The text with each value written in as an SQL literal: what the sqlite3 tool can run, and
    // what tells whether two statements built apart ask the same (their parameter names differ).
    // The program itself always runs the text with its values bound.
    QString literalText() const;

    // The value bound to a parameter (with or without the colon), as text; for tests and messages.
    QString valueText(const QString& parameter) const;

    // What the user types into any search is a LIKE pattern, one rule everywhere: a "%" or "_"
    // stands for any text or any one character, every other character (a quote, a backslash) for
    // itself, Latin letters in either case. The wildcard wraps it: "%" finds the text anywhere in
    // a value, "" only as the whole value. The statement says "LIKE :p" with no ESCAPE.
    static QString likePattern(const QString& typed, const QString& wildcard = QStringLiteral("%"));
    // Whether a value matches such a pattern, by the engine's own LIKE: for values the program
    // itself opens (a sealed column the database cannot search).
    static bool likeMatches(const QString& pattern, const QString& value);

private:
    QString add(Value v);

    QString m_text;
    QList<Value> m_values;
};

// So that a search filter can travel in a QVariant (a window property, a queued signal).
Q_DECLARE_METATYPE(SqlCondition)
