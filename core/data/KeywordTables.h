#pragma once

#include <QList>
#include <QString>

#include "SqlCondition.h"

class TdmeDatabase;

// The keyword tables as the options dialog keeps them: which tables there are and where each is
// used, the rules that keep a row from being deleted, and the reads and writes of the keyword and
// city pages. Every routine works on the business database of the module it is given and reports
// a database error by its result, with the text in *error.
namespace KeywordTables {

// One table of the keyword tree: its top node, its own node and the table it edits.
struct TreeEntry {
    QString group;
    QString caption;
    QString table;
};
// In the order the tree shows them.
const QList<TreeEntry>& Tree();

// "Table.Column" whose values refer to a row of the table; empty for a table that is not kept here.
QString UsageColumn(const QString& table);

// The message that refuses deleting the row (table, id, name), or an empty text when the rules
// allow it: the empty keyword (ID 1 or below), a row in use, and the rows the program relies on
// (every project state, the first probabilities and the first action methods), in that order.
// False only when the usage could not be read.
bool DeleteRefusal(TdmeDatabase& db, const QString& table, int id, const QString& name, QString* refusal,
                   QString* error);

// One row of a keyword table as the grid edits it.
struct Row {
    int id = 0;
    QString name;
    QString remark;
};
bool LoadRows(TdmeDatabase& db, const QString& table, QList<Row>* rows, QString* error);
// Writes the row; a new row gets its key here, the table's next key, in the transaction of its
// insert.
bool StoreRow(TdmeDatabase& db, const QString& table, Row* row, bool isNew, QString* error);
bool DeleteRow(TdmeDatabase& db, const QString& table, int id, QString* error);

// The statement that lists the cities of a province: Name, Remark, ID.
SqlCondition CitiesOfProvinceSql(int province);
// Deletes the cities and their links to provinces in one transaction.
bool DeleteCities(TdmeDatabase& db, const QList<int>& ids, QString* error);
bool RenameCity(TdmeDatabase& db, int id, const QString& name, QString* error);

} // namespace KeywordTables
