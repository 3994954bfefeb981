#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

// The database of version 1.x, read only. Those files are Jet databases, read with the mdbtools
// programs; a 1.x database already converted to SQLite is read through the data layer.
struct OldTable {
    QStringList columns;
    // One value per column: a null QVariant for NULL, else the value as text.
    QList<QList<QVariant>> rows;
};

class OldDatabase {
public:
    virtual ~OldDatabase() = default;

    // Opens the file by what it is (an SQLite or a Jet database); nullptr with a message otherwise.
    static std::unique_ptr<OldDatabase> open(const QString& path, QString* error);

    // Reads every row of a table in the order the file holds them, all kept: for small tables.
    bool readTable(const QString& table, OldTable* out, QString* error);
    // The columns of a table, without reading its rows. A Jet file tells them only at the start
    // of the table's export: that export is kept waiting there, unread, and eachRow() goes on
    // with it, so a table is exported once.
    virtual bool columnsOf(const QString& table, QStringList* columns, QString* error) = 0;
    // Hands every row of a table to onRow in the order the file holds them, one value per column
    // of columnsOf(), as they are read and without keeping them. onRow answers false to stop; the
    // call then answers false with *error left as it was. An error found after some rows (a Jet
    // export that fails on the way) answers false too, after those rows were handed over.
    using RowHandler = std::function<bool(const QList<QVariant>& row)>;
    virtual bool eachRow(const QString& table, const RowHandler& onRow, QString* error) = 0;
    // Checks the whole file beyond the tables read (indexes, free pages) where the file's engine
    // can; a Jet file has no such check here, and reading every table is all there is.
    virtual bool checkIntegrity(QString* error) = 0;
};

// Reading Jet files with mdbtools: "mdb-export" turns one table into comma-separated text, which
// is parsed here as it comes. The programs are run without a shell, each argument on its own.
namespace MdbTools {

// The folder the mdbtools programs are taken from ("/usr/bin"); tests point it at stand-ins.
QString programFolder();
void setProgramFolder(const QString& folder);

// True when the file starts as a Jet (or its successor's) database does.
bool IsJetFile(const QString& path);

// Parses mdb-export's output piece by piece, in whatever pieces it arrives (a piece may end inside
// a value, a doubled quote or a character): a header line of column names, then one line per row;
// a text value stands in double quotes (doubled inside), a NULL is an empty field without quotes;
// a quoted value may span lines. Only the record being read is held.
class ExportParser {
public:
    enum class Step {
        Header,   // the header line is complete: columns() tells it
        Row,      // a row is complete
        NeedMore, // the output given so far holds no further complete line
        End,      // the output ended (finish()) and every row was handed over
        Failed,   // a row with another number of fields than the header, a quote not ended
    };

    // The next piece of the output.
    void append(const char* data, qsizetype size);
    void append(const QByteArray& data) { append(data.constData(), data.size()); }
    // The output has ended: its last line needs no line end, and an open quote is an error.
    void finish();
    // Reads on to the next complete header or row (*row holds the row's values); *error tells
    // why on Failed, which every later call answers too.
    Step next(QList<QVariant>* row, QString* error);

    bool hasHeader() const { return m_headerDone; }
    const QStringList& columns() const { return m_columns; }

private:
    Step endRecord(QList<QVariant>* row, QString* error);
    Step fail(const QString& why, QString* error);
    void endField();

    QByteArray m_buffer; // the output given and not yet read
    qsizetype m_pos = 0;
    bool m_ended = false;
    bool m_failed = false;
    QString m_failure;
    // The record being read.
    QList<QVariant> m_record;
    QByteArray m_field;
    bool m_quoted = false;    // the field began with a quote
    bool m_inQuotes = false;  // inside the quotes now
    bool m_quoteSeen = false; // a quote inside the quotes was just read: it ends them unless another follows
    bool m_any = false;       // the line holds something
    bool m_headerDone = false;
    QStringList m_columns;
    qint64 m_rows = 0;
};

// Parses a whole output at once (ExportParser fed in one piece). False on text that does not end
// a quoted value, or a row whose fields do not match the header.
bool ParseExport(const QByteArray& output, OldTable* table, QString* error);

} // namespace MdbTools
