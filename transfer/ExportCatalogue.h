#pragma once

#include "ListViewCommon.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class DbConnection;

// What the export wizard knows of each record kind: its window texts, the columns of its source
// list, the fields a user may export, and the one statement that reads any set of its records.
//
// Kinds: 0 customers, 1 contact persons, 2 projects, 3 contracts, 4 actions, 5 products.
namespace ExportCatalogue {

// A column that holds the key of another record, written as that record's name.
enum class Reference { None, Customer, CorrMan, Project, Contract };

struct Column {
    QString expression;             // SQL over the kind's tables
    Reference reference = Reference::None;
};

struct Field {
    QString caption;     // shown in the field lists
    QString typeLabel;   // shown only
    Column column;
    QString fileCaption; // written on the caption line
};

struct SourceColumn {
    QString caption;
    int width;
    Qt::Alignment alignment;
    TDataType format;
    Column column;
};

struct Kind {
    QString table;         // the records' table
    QString keyColumn;     // its key
    QString joins;         // LEFT JOINs of the keyword tables its fields read
    QString windowCaption;
    QString prompt;        // above the progress bar and first line of the log
    QList<SourceColumn> sourceColumns;
    QList<Field> fields;
};

constexpr int KindCount = 6;
// Null outside 0..5.
const Kind* kindOf(int kind);

// The statement that reads the columns of every record whose key is in the JSON array bound to
// :IDs. Its first field is the record's key; then one field per plain column and two per
// reference (the key as stored, the name of the record it points to, NULL when that is gone).
// LEFT JOINs throughout: a record whose keyword row is missing is still read, with that value empty.
QString RecordsStatement(int kind, const QList<Column>& columns);

// The columns of the kind's source list / of the chosen fields (by index into Kind::fields).
QList<Column> SourceListColumns(int kind);
QList<Column> FieldColumns(int kind, const QList<int>& fields);

// Reads the records of keys with RecordsStatement, in one statement per part of at most
// partSize keys. rows receives, per key found, one text per column: trimmed, references
// replaced by the name ("没有" for NoneId, empty when the record is gone). A key absent from rows
// was not found. False, with the reason, on a database error or a reference that is not a whole
// number.
class RecordReader {
public:
    RecordReader(DbConnection* connection, int kind, const QList<Column>& columns);
    bool read(const QList<int>& keys, QHash<int, QStringList>* rows, QString* error);
    // The same, each record handed to onRecord as it is read (in no particular order), without
    // keeping them all.
    bool readEach(const QList<int>& keys, const std::function<void(int key, const QStringList& values)>& onRecord,
                  QString* error);

private:
    DbConnection* m_connection;
    QList<Column> m_columns;
    QString m_sql;
};

// The caption line of the export file for the chosen fields.
QString CaptionLine(int kind, const QList<int>& fields);
// One line of the export file: each value in double quotes, an empty one as one blank, TAB between.
QString ExportLine(const QStringList& values);
// The same line added to the end of text, for a file written many lines at a time.
void AppendExportLine(QString& text, const QStringList& values);

} // namespace ExportCatalogue
