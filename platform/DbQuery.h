#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>
#include <QVariant>
#include <QVector>

#include <functional>
#include <limits>
#include <memory>

#include "DbConversions.h"
#include "NoCaseName.h"

class DbConnection;
struct DbCachedStatement;
struct sqlite3_stmt;

// A statement with named parameters (":ID"; one name may stand several times) on one connection.
// open() runs a query and reads every row into memory, so no read stays open to hold a lock
// against the other program's writes; exec() runs a statement that returns no rows. The statement
// is compiled once per connection and text and kept there for the next run (DbStatementCache.h),
// with the column kind of each parameter, so a statement run once per record costs its execution
// and its bindings only: write values as parameters, never as literals in the text.
//
// Bound text is converted by the kind of the column it is bound to, so a value the column cannot
// take fails the statement. The caller may state the column ("Table.Column"); otherwise it is taken
// from the statement (see columnOfParameter), never guessed from the parameter's name across a
// join: a parameter whose column the statement does not tell is bound as given. Values read
// back have the text forms of DbConversions; when two result columns share a name, each is named
// "Table.Column".
class DbQuery {
public:
    explicit DbQuery(DbConnection* connection = nullptr);

    void setConnection(DbConnection* connection);
    DbConnection* connection() const { return m_connection; }

    void setSql(const QString& sql);    // closes the query and forgets every binding
    QString sql() const { return m_sql; }
    QStringList parameterNames() const; // in order of first appearance, without the colon
    // The column ("Table.Column") the statement binds a parameter to, empty when it does not tell:
    // - a comparison or assignment with a column: "Table.Column = :p", ":p <= Column", "Column
    //   LIKE :p", "Column BETWEEN :p AND :q" (an unqualified column is the one table of the
    //   statement that has it, as the engine resolves it; an alias stands for its table);
    // - the value list of "INSERT INTO Table(columns) VALUES(...)": the column at the parameter's
    //   place;
    // - a column of the parameter's name in the target table of an INSERT or UPDATE, or in the
    //   statement's only table.
    QString columnOfParameter(const QString& parameter);

    void bindText(const QString& name, const QString& text);   // converted by the column's kind
    // Converted by the kind of the column stated ("Table.Column"), whatever the statement says.
    void bindText(const QString& name, const QString& text, const QString& column);
    void bindPlainText(const QString& name, const QString& text); // stored as given
    void bindInteger(const QString& name, qint64 value);
    void bindNumber(const QString& name, double value);
    void bindDateTime(const QString& name, const QDateTime& moment); // canonical text
    void bindDate(const QString& name, const QDate& date);           // "yyyy-MM-dd", for date(col)
    void bindNull(const QString& name);

    bool open();
    // Runs the query and hands its rows to onRow one at a time as the engine reads them, without
    // keeping them: inside onRow the readers below read the row at hand, and no row is left after
    // the call. onRow returns false to stop there. For reads of many rows written out as they come.
    bool openEach(const std::function<bool()>& onRow);
    bool exec();
    // Runs a query and reads its first column as record keys, keeping no rows: the keys of a list
    // of a million records. False on an error or a value that is not a whole number that fits an
    // int; keys then holds those read before it.
    bool readKeys(QList<int>* keys);
    // The same, and the second column beside each key: its integer, or NoReference when it holds
    // none (NULL, text, a fraction), as a join on an integer key would find nothing for it.
    static constexpr qint64 NoReference = std::numeric_limits<qint64>::min();
    bool readKeys(QList<int>* keys, QList<qint64>* references);
    // Compiles the statement without running it, to learn early whether it is valid. Every run
    // reuses the compiled statement the connection keeps, prepared or not.
    bool prepare();
    void close();
    bool isActive() const { return m_active; }

    // Row navigation over the rows read.
    bool eof() const { return !m_live && m_row >= m_rows.size(); }
    bool next();
    void first() { m_row = 0; }
    int rowCount() const { return int(m_rows.size()); }
    int currentRow() const { return m_row; }
    void seek(int row) { m_row = row; }

    int fieldCount() const { return int(m_fieldNames.size()); }
    QString fieldName(int index) const;
    int fieldIndex(const QString& name) const; // case-insensitive; "Table.Column" or the bare name
    ColumnKind fieldKind(int index) const;
    bool isNull(int index) const;
    QVariant value(int index) const;           // qint64, double, QString or null
    QString text(int index) const;             // the text form
    QString text(const QString& name) const;
    qint64 integer(int index, bool* ok = nullptr) const;
    QDateTime dateTime(int index, bool* ok = nullptr) const;

    qint64 rowsAffected() const { return m_rowsAffected; }
    qint64 lastInsertId() const { return m_lastInsertId; }
    QString lastError() const { return m_lastError; }
    int lastErrorCode() const { return m_lastErrorCode; } // the engine's result code, 0 for the program's own
    bool lastErrorIsBusy() const;                           // another connection held the lock too long

private:
    struct Binding {
        enum class Kind { Text, Plain, Value } kind = Kind::Value;
        QString text;
        QVariant value;
        QString column; // "Table.Column" stated by the caller
        QString name;
    };
    void setBinding(const QString& name, Binding&& value);
    const Binding* binding(const QString& name) const; // names compare without case
    bool run(bool wantRows, QList<int>* keys = nullptr, QList<qint64>* references = nullptr);
    void describeResult(DbCachedStatement* statement, int columnCount);
    QStringList statementTables();
    ColumnKind kindOfBinding(DbCachedStatement* statement, int index, const Binding& binding);

    DbConnection* m_connection = nullptr;
    QString m_sql;
    // A statement binds a dozen values at most: kept in place, looked up by a short scan.
    QVarLengthArray<Binding, 16> m_bindings;
    QStringList m_fieldNames;
    QVector<ColumnKind> m_fieldKinds;
    QList<QVector<QVariant>> m_rows;
    const std::function<bool()>* m_onRow = nullptr; // openEach()
    sqlite3_stmt* m_live = nullptr;                   // the row at hand within openEach()
    int m_row = 0;
    bool m_active = false;
    qint64 m_rowsAffected = 0;
    qint64 m_lastInsertId = 0;
    QString m_lastError;
    int m_lastErrorCode = 0;
};
