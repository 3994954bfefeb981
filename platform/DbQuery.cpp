/*
 * Runs SQL statements with named ":name" parameters on a DbConnection, converts each bound text by
 * the kind of column it goes to, and reads the results back. Bindings are collected by name and
 * applied in run. run takes a cached prepared statement from the connection, binds every
 * parameter, steps it, and hands the statement back on every exit. Rows are copied for next/value,
 * streamed to an openEach callback that reads the live statement, or reduced to integer keys by
 * readKeys. A small tokenizer stands in for a parser: columnOfParameter uses its tokens to find
 * the table column a parameter is compared with or fills. setSql clears bindings, so bindings must
 * follow it.
 */
#include "DbQuery.h"

#include "DbConnection.h"
#include "ErrorReasons.h"

#include <QSet>
#include <QStringEncoder>

#include <climits>
#include <cmath>
#include <optional>

#include <sqlite3.h>

namespace {

// QChar::isLetter also accepts non-ASCII letters, so names written in other scripts are read as
// names.
bool isIdentStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// A Parameter token's text is the name without its colon.
struct Token {
    enum class Type { Name, Parameter, Other } type;
    QString text; // a name may be qualified: "Table.Column"
};

// The statement as names (dotted parts joined), parameters and other symbols; literals and
// comments are left out, two-character operators stay one symbol.
QList<Token> tokenizeText(const QString& sql);

// A statement's tokens are asked for once per bound parameter; the last statements read are kept
// (handed out as shared copies, which stay valid when the cache is cleared).
QList<Token> tokenize(const QString& sql)
{
    // Each thread keeps its own cache, so no lock is needed. Once 64 statements are held, the
    // whole map is dropped rather than one entry.
    thread_local QHash<QString, QList<Token>> recent;
    if (const auto it = recent.constFind(sql); it != recent.constEnd())
        return it.value();
    if (recent.size() >= 64)
        recent.clear();
    return recent.insert(sql, tokenizeText(sql)).value();
}

QList<Token> tokenizeText(const QString& sql)
{
    QList<Token> out;
    const int n = sql.size();
    int i = 0;
    // A name that follows "Name ." is merged into that name, so "Customer.Name" and "[Order].[Id]"
    // each become one token, and "a.b.c" joins step by step.
    auto appendName = [&out](const QString& name) {
        if (out.size() >= 2 && out.last().type == Token::Type::Other && out.last().text == QLatin1String(".")
            && out.at(out.size() - 2).type == Token::Type::Name) {
            out.removeLast();
            out.last().text += QLatin1Char('.') + name;
        } else {
            out.append({Token::Type::Name, name});
        }
    };
    while (i < n) {
        const QChar c = sql.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            int j = i + 1;
            while (j < n) {
                if (sql.at(j) == close) {
                    if (close != QLatin1Char(']') && j + 1 < n && sql.at(j + 1) == close) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            if (c == QLatin1Char('\''))
                out.append({Token::Type::Other, QStringLiteral("'")});
            else
                appendName(sql.mid(i + 1, j - i - 1));
            // An unterminated quote runs j to the end, so i passes n and the loop ends.
            i = j + 1;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            // A "--" comment runs to the end of its line.
            while (i < n && sql.at(i) != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            const int end = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == QLatin1Char(':') && i + 1 < n && isIdentStart(sql.at(i + 1))) {
            int j = i + 1;
            while (j < n && isIdentChar(sql.at(j)))
                ++j;
            out.append({Token::Type::Parameter, sql.mid(i + 1, j - i - 1)});
            i = j;
        } else if (isIdentStart(c)) {
            int j = i;
            while (j < n && isIdentChar(sql.at(j)))
                ++j;
            appendName(sql.mid(i, j - i));
            i = j;
        } else {
            // Everything else becomes a one-character symbol, including each digit of a number:
            // "12" yields "1" and "2".
            const QString two = sql.mid(i, 2);
            if (two == QLatin1String("<>") || two == QLatin1String("!=") || two == QLatin1String("<=")
                || two == QLatin1String(">=") || two == QLatin1String("||")) {
                out.append({Token::Type::Other, two});
                i += 2;
            } else {
                out.append({Token::Type::Other, QString(c)});
                ++i;
            }
        }
    }
    return out;
}

// LIKE and BETWEEN count as comparisons alongside the symbol operators, case-insensitively; IN
// does not.
bool isComparison(const Token& t)
{
    static const QStringList ops{QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("!="), QStringLiteral("<"),
                                 QStringLiteral(">"), QStringLiteral("<="), QStringLiteral(">=")};
    if (t.type == Token::Type::Other)
        return ops.contains(t.text);
    return t.type == Token::Type::Name
        && (t.text.compare(QLatin1String("LIKE"), Qt::CaseInsensitive) == 0
            || t.text.compare(QLatin1String("BETWEEN"), Qt::CaseInsensitive) == 0);
}

bool isKeyword(const Token& t, const char* word)
{
    return t.type == Token::Type::Name && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool isSymbol(const Token& t, const char* symbol)
{
    return t.type == Token::Type::Other && t.text == QLatin1String(symbol);
}

// Binds text as UTF-8, converted straight into a buffer the engine takes over (no copy of a copy).
int bindUtf8(sqlite3_stmt* st, int index, const QString& text)
{
    // An empty text is bound as a zero-length static string, so it stays an empty text rather than
    // NULL, with no allocation.
    if (text.isEmpty())
        return sqlite3_bind_text(st, index, "", 0, SQLITE_STATIC);
    QStringEncoder utf8(QStringEncoder::Utf8);
    // requiredSpace gives an upper bound for the UTF-8 form. The real length comes from the end
    // pointer that appendToBuffer returns.
    char* buffer = static_cast<char*>(sqlite3_malloc64(sqlite3_uint64(utf8.requiredSpace(text.size()))));
    if (!buffer)
        return SQLITE_NOMEM;
    const char* end = utf8.appendToBuffer(buffer, text);
    // The engine frees the buffer, also when the binding fails.
    return sqlite3_bind_text64(st, index, buffer, sqlite3_uint64(end - buffer), sqlite3_free, SQLITE_UTF8);
}

// Maps the storage class of the current row's column: INTEGER to qint64, FLOAT to double, TEXT to
// QString, BLOB to QByteArray, and NULL to an invalid QVariant. The byte count keeps embedded zero
// bytes in text and blobs.
QVariant columnValue(sqlite3_stmt* st, int i)
{
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(st, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(st, i));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                          sqlite3_column_bytes(st, i)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i)));
    default:
        return QVariant();
    }
}

} // namespace

DbQuery::DbQuery(DbConnection* connection) : m_connection(connection) {}

void DbQuery::setConnection(DbConnection* connection)
{
    // The old connection's rows are dropped before switching.
    close();
    m_connection = connection;
}

void DbQuery::setSql(const QString& sql)
{
    // Drops the previous statement's rows and all bindings, so values must be bound after the SQL
    // is set.
    close();
    m_sql = sql;
    m_bindings.clear();
}

// Each parameter is listed once, compared case-insensitively, in order of first appearance and
// spelled as first written: ":Id ... :id" gives "Id".
QStringList DbQuery::parameterNames() const
{
    QStringList out;
    QSet<QString> seen;
    for (const Token& t : tokenize(m_sql)) {
        if (t.type == Token::Type::Parameter && !seen.contains(t.text.toLower())) {
            seen.insert(t.text.toLower());
            out << t.text;
        }
    }
    return out;
}

// Rebinding a name replaces the earlier binding in its place and takes the new spelling of the
// name.
void DbQuery::setBinding(const QString& name, Binding&& value)
{
    for (Binding& b : m_bindings)
        if (sameName(b.name, name)) {
            b = std::move(value);
            b.name = name;
            return;
        }
    value.name = name;
    m_bindings.append(std::move(value));
}

const DbQuery::Binding* DbQuery::binding(const QString& name) const
{
    for (const Binding& b : m_bindings)
        if (sameName(b.name, name))
            return &b;
    return nullptr;
}

void DbQuery::bindText(const QString& name, const QString& text)
{
    setBinding(name, Binding{Binding::Kind::Text, text, {}, {}, {}});
}

// Naming the column as "Table.Column" chooses the conversion kind directly, so columnOfParameter
// is never asked.
void DbQuery::bindText(const QString& name, const QString& text, const QString& column)
{
    setBinding(name, Binding{Binding::Kind::Text, text, {}, column, {}});
}

void DbQuery::bindPlainText(const QString& name, const QString& text)
{
    // Plain text is bound as it is, without any conversion by column kind.
    setBinding(name, Binding{Binding::Kind::Plain, text, {}, {}, {}});
}

void DbQuery::bindInteger(const QString& name, qint64 value)
{
    setBinding(name, Binding{Binding::Kind::Value, {}, QVariant(value), {}, {}});
}

// Bound as given: unlike text bound to a number column, this value is not rounded to four
// decimals.
void DbQuery::bindNumber(const QString& name, double value)
{
    setBinding(name, Binding{Binding::Kind::Value, {}, QVariant(value), {}, {}});
}

void DbQuery::bindDateTime(const QString& name, const QDateTime& moment)
{
    // Bound already in its stored form, so it is not parsed again.
    bindPlainText(name, DbConversions::canonicalDateTime(moment));
}

void DbQuery::bindDate(const QString& name, const QDate& date)
{
    bindPlainText(name, DbConversions::canonicalDate(date));
}

void DbQuery::bindNull(const QString& name)
{
    setBinding(name, Binding{Binding::Kind::Value, {}, QVariant(), {}, {}});
}

// Every name token whose first part is a table of the connection counts, each once in order of
// first appearance. With no connection the list is empty.
QStringList DbQuery::statementTables()
{
    QStringList out;
    if (!m_connection)
        return out;
    for (const Token& t : tokenize(m_sql)) {
        if (t.type != Token::Type::Name)
            continue;
        // "Table.Column": the table part names a table.
        const QString name = t.text.section(QLatin1Char('.'), 0, 0);
        if (!out.contains(name, Qt::CaseInsensitive) && m_connection->hasTable(name))
            out << name;
    }
    return out;
}

// Tries, in order: a comparison with a column beside the parameter, the upper bound of BETWEEN, an
// INSERT's value list by position, a column named like the parameter in the INSERT or UPDATE
// target, then the single table of the statement. Answers "Table.Column", or empty when nothing
// fits.
QString DbQuery::columnOfParameter(const QString& parameter)
{
    if (!m_connection)
        return {};
    const QList<Token> tokens = tokenize(m_sql);
    // Read only when a name needs it: an INSERT's values are placed without it.
    std::optional<QStringList> statementTableList;
    // The table list is built once, on first use.
    auto tables = [&]() -> const QStringList& {
        if (!statementTableList)
            statementTableList = statementTables();
        return *statementTableList;
    };
    auto hasColumn = [this](const QString& table, const QString& column) {
        return m_connection->columns(table).contains(column, Qt::CaseInsensitive);
    };
    // The table an alias stands for: "FROM Customer c", "Customer AS c".
    auto tableOfAlias = [&](const QString& alias) -> QString {
        for (int i = 1; i < tokens.size(); ++i) {
            if (tokens.at(i).type != Token::Type::Name || tokens.at(i).text.compare(alias, Qt::CaseInsensitive) != 0)
                continue;
            int t = i - 1;
            if (t >= 1 && isKeyword(tokens.at(t), "AS"))
                --t;
            if (tokens.at(t).type == Token::Type::Name && m_connection->hasTable(tokens.at(t).text))
                return tokens.at(t).text;
        }
        return {};
    };
    // A column the statement names, as the engine resolves it; empty when it is no column of the
    // statement's tables or several of them hold an unqualified name.
    auto resolve = [&](const QString& name) -> QString {
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot >= 0) {
            QString table = name.left(dot);
            const QString column = name.mid(dot + 1);
            if (!m_connection->hasTable(table))
                table = tableOfAlias(table);
            return !table.isEmpty() && hasColumn(table, column) ? table + QLatin1Char('.') + column : QString();
        }
        QString found;
        for (const QString& t : tables()) {
            if (!hasColumn(t, name))
                continue;
            if (!found.isEmpty())
                return {};
            found = t + QLatin1Char('.') + name;
        }
        return found;
    };

    // A comparison or assignment with a column.
    for (int i = 0; i < tokens.size(); ++i) {
        if (tokens.at(i).type != Token::Type::Parameter || tokens.at(i).text.compare(parameter, Qt::CaseInsensitive) != 0)
            continue;
        // Covers "col = :p", "col LIKE :p" and "col BETWEEN :p".
        if (i >= 2 && isComparison(tokens.at(i - 1)) && tokens.at(i - 2).type == Token::Type::Name)
            if (const QString c = resolve(tokens.at(i - 2).text); !c.isEmpty())
                return c;
        // The upper bound of BETWEEN.
        if (i >= 4 && isKeyword(tokens.at(i - 1), "AND") && tokens.at(i - 2).type == Token::Type::Parameter
            && isKeyword(tokens.at(i - 3), "BETWEEN") && tokens.at(i - 4).type == Token::Type::Name)
            if (const QString c = resolve(tokens.at(i - 4).text); !c.isEmpty())
                return c;
        // The reversed form ":p = col" counts only for symbol operators.
        if (i + 2 < tokens.size() && isComparison(tokens.at(i + 1)) && tokens.at(i + 2).type == Token::Type::Name
            && !isKeyword(tokens.at(i + 1), "BETWEEN") && !isKeyword(tokens.at(i + 1), "LIKE"))
            if (const QString c = resolve(tokens.at(i + 2).text); !c.isEmpty())
                return c;
    }

    // The target table of an INSERT or UPDATE, and an INSERT's value list by place.
    QString target;
    if (tokens.size() >= 3 && isKeyword(tokens.at(0), "INSERT")) {
        int t = 1;
        // Skips words such as "OR REPLACE" up to INTO; the name after INTO is the target.
        while (t < tokens.size() && !isKeyword(tokens.at(t), "INTO"))
            ++t;
        if (t + 1 < tokens.size() && tokens.at(t + 1).type == Token::Type::Name)
            target = tokens.at(t + 1).text;
        QStringList columns;
        int k = t + 2;
        if (k < tokens.size() && isSymbol(tokens.at(k), "(")) {
            for (++k; k < tokens.size() && !isSymbol(tokens.at(k), ")"); ++k)
                if (tokens.at(k).type == Token::Type::Name)
                    columns << tokens.at(k).text;
            // Steps past the closing ")" of the column list.
            ++k;
        }
        // Walks "VALUES (...)" item by item. depth keeps commas inside nested parentheses from
        // ending an item. An item matches only when it is the parameter alone: in "INSERT INTO T
        // (a, b) VALUES (:x, :y)", :y gives "T.b", while ":x + 1" has three tokens and is skipped.
        if (k + 1 < tokens.size() && isKeyword(tokens.at(k), "VALUES") && isSymbol(tokens.at(k + 1), "(")) {
            int place = 0;
            int depth = 0;
            int itemTokens = 0;
            QString itemParameter;
            for (k += 2; k < tokens.size(); ++k) {
                const Token& tok = tokens.at(k);
                const bool ends = depth == 0 && (isSymbol(tok, ",") || isSymbol(tok, ")"));
                if (ends) {
                    if (itemTokens == 1 && itemParameter.compare(parameter, Qt::CaseInsensitive) == 0 && place < columns.size()
                        && m_connection->hasTable(target) && hasColumn(target, columns.at(place)))
                        return target + QLatin1Char('.') + columns.at(place);
                    if (isSymbol(tok, ")"))
                        break;
                    ++place;
                    itemTokens = 0;
                    itemParameter.clear();
                    continue;
                }
                if (isSymbol(tok, "("))
                    ++depth;
                else if (isSymbol(tok, ")"))
                    --depth;
                ++itemTokens;
                if (tok.type == Token::Type::Parameter)
                    itemParameter = tok.text;
            }
        }
    } else if (tokens.size() >= 2 && isKeyword(tokens.at(0), "UPDATE")) {
        target = tokens.at(1).text;
    }
    // With a target, only a target column named like the parameter is tried. If that fails, the
    // answer is empty and the statement's other tables are not consulted.
    if (!target.isEmpty())
        return m_connection->hasTable(target) && hasColumn(target, parameter) ? target + QLatin1Char('.') + parameter : QString();
    // With one table in the statement, a column of it named like the parameter is taken.
    if (tables().size() == 1 && hasColumn(tables().first(), parameter))
        return tables().first() + QLatin1Char('.') + parameter;
    return {};
}

// Only compiles the statement, through the connection's cache, to report errors. It is handed back
// at once, with nothing bound or run.
bool DbQuery::prepare()
{
    m_lastError.clear();
    m_lastErrorCode = 0;
    if (!m_connection || !m_connection->isOpen()) {
        m_lastError = QStringLiteral("数据库没有打开。");
        return false;
    }
    DbCachedStatement* statement = m_connection->acquireStatement(m_sql);
    if (!statement) {
        m_lastError = m_connection->lastError();
        m_lastErrorCode = m_connection->lastErrorCode();
        return false;
    }
    m_connection->releaseStatement(statement);
    return true;
}

// The kind a parameter's bound text is converted by: of the column the caller stated, else of the
// column the statement binds it to, learnt once per statement and schema.
ColumnKind DbQuery::kindOfBinding(DbCachedStatement* statement, int index, const Binding& binding)
{
    const auto kindOf = [this](const QString& column) {
        const int dot = column.lastIndexOf(QLatin1Char('.'));
        // A column given without a table part converts as Unknown, so its text is stored
        // unchanged.
        return dot < 0 ? ColumnKind::Unknown : m_connection->columnKind(column.left(dot), column.mid(dot + 1));
    };
    if (!binding.column.isEmpty())
        return kindOf(binding.column);
    // Kinds are cached on the statement by parameter position, beside a flag telling whether each
    // has been looked up.
    if (!statement->kindKnown[size_t(index)]) {
        statement->kinds[size_t(index)] = kindOf(columnOfParameter(statement->parameterNames.at(index)));
        statement->kindKnown[size_t(index)] = true;
    }
    return statement->kinds[size_t(index)];
}

// The names and kinds of the result's columns, learnt once per statement and schema.
void DbQuery::describeResult(DbCachedStatement* statement, int cols)
{
    // Rebuilt when the schema has changed since the last description, or when the column count
    // differs.
    if (statement->fieldsGeneration != m_connection->schemaGeneration() || statement->fieldNames.size() != cols) {
        sqlite3_stmt* st = statement->statement;
        QStringList names;
        QList<ColumnKind> kinds;
        for (int i = 0; i < cols; ++i) {
            names << QString::fromUtf8(sqlite3_column_name(st, i));
            const char* decl = sqlite3_column_decltype(st, i);
            // Expressions have no declared type, so a null decltype becomes "" and the column's
            // kind Unknown.
            kinds << DbConversions::kindFromDeclaredType(QString::fromUtf8(decl ? decl : ""));
        }
        // Two result columns of one name are told apart as "Table.Column".
        QStringList fieldNames;
        for (int i = 0; i < cols; ++i) {
            QString name = names.at(i);
            bool duplicate = false;
            for (int j = 0; j < cols; ++j)
                if (j != i && names.at(j).compare(name, Qt::CaseInsensitive) == 0)
                    duplicate = true;
            // Qualified by the origin table's real name, not the alias. Where the engine gives no
            // table, as for an expression, the name stays duplicated and fieldIndex finds the
            // first.
            if (duplicate) {
                const char* table = sqlite3_column_table_name(st, i);
                if (table)
                    name = QString::fromUtf8(table) + QLatin1Char('.') + name;
            }
            fieldNames << name;
        }
        statement->fieldNames = fieldNames;
        statement->fieldKinds = kinds;
        statement->fieldsGeneration = m_connection->schemaGeneration();
    }
    m_fieldNames = statement->fieldNames;
    m_fieldKinds = statement->fieldKinds;
}

bool DbQuery::open()
{
    return run(true);
}

bool DbQuery::openEach(const std::function<bool()>& onRow)
{
    // Holds the caller's function only while run steps. Both pointers are cleared afterwards, and
    // no rows are kept, so the query holds no rows after this returns.
    m_onRow = &onRow;
    const bool ok = run(true);
    m_onRow = nullptr;
    m_live = nullptr;
    return ok;
}

bool DbQuery::exec()
{
    return run(false);
}

void DbQuery::close()
{
    // Clears results only; the SQL, bindings and last error stay.
    m_active = false;
    m_rows.clear();
    m_fieldNames.clear();
    m_fieldKinds.clear();
    m_row = 0;
}

bool DbQuery::readKeys(QList<int>* keys)
{
    keys->clear();
    return run(false, keys);
}

namespace {

// An integer, or a whole number stored as a real (5.0 equals the key 5); anything else equals no key.
qint64 referenceValue(sqlite3_stmt* st, int column)
{
    switch (sqlite3_column_type(st, column)) {
    case SQLITE_INTEGER:
        return sqlite3_column_int64(st, column);
    case SQLITE_FLOAT: {
        const double d = sqlite3_column_double(st, column);
        // The bounds keep the cast within qint64: 5.0 gives 5, while 5.5 and text give
        // NoReference.
        return d == std::floor(d) && d > -9.2e18 && d < 9.2e18 ? qint64(d) : DbQuery::NoReference;
    }
    default:
        return DbQuery::NoReference;
    }
}

} // namespace

bool DbQuery::readKeys(QList<int>* keys, QList<qint64>* references)
{
    keys->clear();
    references->clear();
    return run(false, keys, references);
}

bool DbQuery::run(bool wantRows, QList<int>* keys, QList<qint64>* references)
{
    // Clearing first means a failed run leaves no rows from an earlier one.
    close();
    m_lastError.clear();
    m_lastErrorCode = 0;
    m_rowsAffected = 0;
    // Records the error on the query and on the connection, and answers false so callers can write
    // "return fail(...)".
    auto fail = [this](const QString& e, int code = 0) {
        m_lastError = e;
        m_lastErrorCode = code;
        if (m_connection)
            m_connection->setLastError(e, code);
        return false;
    };
    // The connection's own error, such as why it failed to open, is preferred over the generic
    // message.
    if (!m_connection || !m_connection->isOpen())
        return fail(m_connection && !m_connection->lastError().isEmpty() ? m_connection->lastError()
                                                                         : QStringLiteral("数据库没有打开。"),
                    m_connection ? m_connection->lastErrorCode() : 0);
    sqlite3* db = m_connection->handle();
    DbCachedStatement* statement = m_connection->acquireStatement(m_sql);
    if (!statement)
        return fail(m_connection->lastError(), m_connection->lastErrorCode());
    // Released (reset) however the run ends, which also ends its read of the database.
    struct Release {
        DbConnection* connection;
        DbCachedStatement* statement;
        // Runs on every return below, including failures during binding or stepping.
        ~Release() { connection->releaseStatement(statement); }
    } release{m_connection, statement};
    sqlite3_stmt* st = statement->statement;

    const int paramCount = int(statement->parameterNames.size());
    // Parameters are bound by position (i + 1) in the statement's parameter list. Every one needs
    // a binding, and an unnamed one fails the run.
    for (int i = 0; i < paramCount; ++i) {
        const QString& name = statement->parameterNames.at(i);
        if (name.isEmpty())
            return fail(QStringLiteral("语句含有无名参数。"));
        const Binding* it = binding(name);
        if (!it)
            return fail(QStringLiteral("参数 %1 没有值。").arg(statement->parameterNames.at(i)));
        // A Value binding keeps its stored QVariant, a Plain one binds its text, and a Text one is
        // converted by the kind of its column.
        QVariant v = it->value;
        if (it->kind == Binding::Kind::Plain) {
            v = it->text;
        } else if (it->kind == Binding::Kind::Text) {
            const ColumnKind kind = kindOfBinding(statement, i, *it);
            QString err;
            if (!DbConversions::textToStorage(kind, it->text, &v, &err))
                return fail(QStringLiteral("字段 %1 的值无效：%2").arg(statement->parameterNames.at(i), err));
        }
        int rc;
        // Invalid and null values bind NULL, integers int64, and doubles double; every other type
        // is bound as UTF-8 text of its toString form.
        if (!v.isValid() || v.isNull()) {
            rc = sqlite3_bind_null(st, i + 1);
        } else if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) {
            rc = sqlite3_bind_int64(st, i + 1, v.toLongLong());
        } else if (v.typeId() == QMetaType::Double) {
            rc = sqlite3_bind_double(st, i + 1, v.toDouble());
        } else {
            rc = bindUtf8(st, i + 1, v.toString());
        }
        if (rc != SQLITE_OK)
            return fail(ErrorReasons::DatabaseOf(db), sqlite3_errcode(db));
    }

    // The result's columns are read after the first step: a statement the engine compiled again
    // for a changed schema may have other columns than before.
    int cols = -1;
    for (;;) {
        const int rc = sqlite3_step(st);
        // On a step error the rows are cleared, and Release still resets the statement.
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            close();
            return fail(m_connection->errorText(rc), rc);
        }
        if (keys) {
            // A list's keys: the first column of each row, no row kept.
            if (rc == SQLITE_DONE)
                break;
            const int columns = sqlite3_column_count(st);
            const bool hasColumn = columns > 0;
            qint64 key = 0;
            // An integer column is taken directly; anything else must read as a whole number, so "
            // 42 " as text gives 42. NULL gives empty text and fails.
            const bool whole = hasColumn
                               && (sqlite3_column_type(st, 0) == SQLITE_INTEGER
                                       ? (key = sqlite3_column_int64(st, 0), true)
                                       : DbConversions::parseWholeNumber(columnValue(st, 0).toString().trimmed(), &key));
            // Keys must fit an int: 3000000000 fails the run.
            if (!whole || key < INT_MIN || key > INT_MAX)
                return fail(QStringLiteral("记录的编号“%1”不是整数。").arg(hasColumn ? columnValue(st, 0).toString() : QString()));
            keys->append(int(key));
            if (references)
                references->append(columns > 1 ? referenceValue(st, 1) : NoReference);
            continue;
        }
        // Described also when the first step gives DONE, so an empty result still has its field
        // names.
        if (wantRows && cols < 0) {
            cols = sqlite3_column_count(st);
            describeResult(statement, cols);
        }
        if (rc == SQLITE_DONE)
            break;
        // The callback's answer false stops stepping, and the run still succeeds.
        if (wantRows && m_onRow) {
            // Read in place by the readers while onRow runs.
            m_live = st;
            const bool more = (*m_onRow)();
            m_live = nullptr;
            if (!more)
                break;
            continue;
        }
        if (wantRows) {
            QVector<QVariant> row(cols);
            for (int i = 0; i < cols; ++i)
                row[i] = columnValue(st, i);
            m_rows.append(std::move(row));
        }
    }
    // The engine's change count covers the last completed INSERT, UPDATE or DELETE; a SELECT
    // leaves it as it was.
    m_rowsAffected = sqlite3_changes64(db);
    m_lastInsertId = sqlite3_last_insert_rowid(db);
    // Only a row query leaves the query active, with its position reset to zero.
    m_active = wantRows;
    m_row = 0;
    return true;
}

bool DbQuery::lastErrorIsBusy() const
{
    return m_lastErrorCode == SQLITE_BUSY;
}

bool DbQuery::next()
{
    // The position stops at the row count and never goes past it.
    if (m_row < m_rows.size())
        ++m_row;
    return !eof();
}

QString DbQuery::fieldName(int index) const
{
    return index >= 0 && index < m_fieldNames.size() ? m_fieldNames.at(index) : QString();
}

int DbQuery::fieldIndex(const QString& name) const
{
    // An exact match wins first, so "Id" prefers an unqualified "Id" column over "Customer.Id".
    for (int i = 0; i < m_fieldNames.size(); ++i)
        if (m_fieldNames.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    // "Name" also finds "Customer.Name" when only the qualified form exists.
    for (int i = 0; i < m_fieldNames.size(); ++i) {
        const QString& f = m_fieldNames.at(i);
        const int dot = f.indexOf(QLatin1Char('.'));
        if (dot >= 0 && f.mid(dot + 1).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

ColumnKind DbQuery::fieldKind(int index) const
{
    return index >= 0 && index < m_fieldKinds.size() ? m_fieldKinds.at(index) : ColumnKind::Unknown;
}

QVariant DbQuery::value(int index) const
{
    // During openEach the current row is read in place. The bounds come from describeResult, which
    // runs before the first callback.
    if (m_live)
        return index >= 0 && index < m_fieldNames.size() ? columnValue(m_live, index) : QVariant();
    if (eof() || index < 0 || index >= m_fieldNames.size())
        return QVariant();
    return m_rows.at(m_row).at(index);
}

bool DbQuery::isNull(int index) const
{
    // The row at hand answers without its value being made.
    if (m_live)
        return index < 0 || index >= m_fieldNames.size() || sqlite3_column_type(m_live, index) == SQLITE_NULL;
    const QVariant v = value(index);
    return !v.isValid() || v.isNull();
}

QString DbQuery::text(int index) const
{
    // A text of a text column is its own text form: read straight from the row at hand.
    if (m_live && index >= 0 && index < m_fieldNames.size() && sqlite3_column_type(m_live, index) == SQLITE_TEXT) {
        const ColumnKind kind = fieldKind(index);
        if (kind == ColumnKind::Text || kind == ColumnKind::Unknown)
            return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_live, index)),
                                     sqlite3_column_bytes(m_live, index));
    }
    // An out-of-range index has kind Unknown and an invalid value, so it reads as "".
    return DbConversions::storageToText(fieldKind(index), value(index));
}

QString DbQuery::text(const QString& name) const
{
    return text(fieldIndex(name));
}

qint64 DbQuery::integer(int index, bool* ok) const
{
    const QVariant v = value(index);
    qint64 out = 0;
    bool good = false;
    // columnValue makes only qint64 integers, so LongLong is the only integer type checked.
    if (v.typeId() == QMetaType::LongLong) {
        out = v.toLongLong();
        good = true;
    } else if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        // A double counts only when whole: 5.0 gives 5, while 5.5 gives false and 0.
        good = d == double(qint64(d));
        out = qint64(d);
    } else if (v.isValid() && !v.isNull()) {
        // Text is read as a whole number, so " 7 " gives 7. NULL stays not good.
        good = DbConversions::parseWholeNumber(v.toString(), &out);
    }
    if (ok)
        *ok = good;
    return good ? out : 0;
}

QDateTime DbQuery::dateTime(int index, bool* ok) const
{
    QDateTime dt;
    // Only text in a form parseDateTime accepts succeeds; NULL or a number gives false and an
    // invalid QDateTime.
    const bool good = DbConversions::parseDateTime(value(index).toString(), &dt);
    if (ok)
        *ok = good;
    return good ? dt : QDateTime();
}
