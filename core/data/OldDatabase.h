#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <map>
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

    // Reads every row of a table in the order the file holds them.
    virtual bool readTable(const QString& table, OldTable* out, QString* error) = 0;
    // The columns of a table, without its rows where the file can tell them apart; a file that
    // can not keeps the rows it read for eachRow().
    virtual bool columnsOf(const QString& table, QStringList* columns, QString* error);
    // Hands every row of a table to onRow in the order the file holds them, one value per column
    // of columnsOf(), without keeping them. onRow answers false to stop; the call then answers
    // false with *error left as it was.
    using RowHandler = std::function<bool(const QList<QVariant>& row)>;
    virtual bool eachRow(const QString& table, const RowHandler& onRow, QString* error);
    // Checks the whole file beyond the tables read (indexes, free pages) where the file's engine
    // can; a Jet file has no such check here, and reading every table is all there is.
    virtual bool checkIntegrity(QString* error) = 0;

private:
    std::map<QString, OldTable> m_read; // tables read by columnsOf(), until eachRow() takes them
};

// Reading Jet files with mdbtools: "mdb-export" turns one table into comma-separated text, which
// is parsed here. The programs are run without a shell, each argument on its own.
namespace MdbTools {

// The folder the mdbtools programs are taken from ("/usr/bin"); tests point it at stand-ins.
QString programFolder();
void setProgramFolder(const QString& folder);

// True when the file starts as a Jet (or its successor's) database does.
bool IsJetFile(const QString& path);

// Parses mdb-export's output: a header line of column names, then one line per row; a text
// value stands in double quotes (doubled inside), a NULL is an empty field without quotes; a
// quoted value may span lines. False on text that does not end a quoted value.
bool ParseExport(const QByteArray& output, OldTable* table, QString* error);

} // namespace MdbTools
