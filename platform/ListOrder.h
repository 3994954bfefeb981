#pragma once

// What a record list shows in a cell and the order its rows sort in, in one place for the lists'
// own sort in memory and for the database's sort of a list read on demand, so that both orders
// are the same by construction.
//
// The order: letters a to z compare without case, every other character by its GBK code (the
// code GB18030 gives it, of which GBK is the two-byte part), so Chinese sorts in GB2312 order and
// formatted numbers and dates sort as their texts. A shorter text sorts before a longer one that
// begins with it.
//
// On the database side every connection (DbConnection::open) carries:
// - the collation LISTORDER, this order on two texts;
// - the function LISTTEXT(value, display kind, column kind, caption), the text a list shows for a
//   stored value: the value's text form by the kind of the column it comes from (ColumnKind), then
//   formatted by the display kind (TDataType); caption 1 for the first column, which formats an
//   empty value too where the other columns leave it empty.
// so that "ORDER BY LISTTEXT(col, 1, 3, 0) COLLATE LISTORDER DESC" sorts as the list does.

#include "DbConversions.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>
#include <QVariant>

struct sqlite3;

// Display kind of a list column.
enum TDataType : quint8 {
    dtBoolean = 0,  // "是" when the value contains "true" (any case), else "否"
    dtDate = 1,     // 2004-03-09
    dtTime = 2,     // 08:05
    dtDateTime = 3, // 2004-03-09 08:05:00
    dtSize = 4,     // value + " 字节"
    dtMoney = 5,    // to cents by the money rule (MoneyAmount), in the currency format of the user's locale; empty reads as 0
    dtString = 6,   // the value trimmed
};
// One entry per displayed column, entry 0 for the caption. A column without an entry shows its
// value as dtString.
using TDataTypes = QList<TDataType>;

namespace ListOrder {

// <0, 0, >0 in the list's order.
int compare(QStringView a, QStringView b);
// Bytes whose plain comparison (memcmp, QByteArray::compare) gives the same order as compare():
// for sorting many texts, each made once.
QByteArray sortKey(QStringView text);

// The display text of a value text. A date or amount that cannot be read is shown as read
// (trimmed), and *readable (when given) turns false. A kind outside the table gives an empty text.
QString displayText(const QString& value, int kind, bool* readable = nullptr);

// The text form of a stored value read from a column of that kind (as DbQuery::text gives it).
QString storedText(const QVariant& stored, ColumnKind columnKind);

// The text a list cell shows for a stored value: storedText trimmed, then displayText; an empty
// value shows empty, except in the caption column, which formats it as a blank.
QString cellText(const QVariant& stored, ColumnKind columnKind, int displayKind, bool caption);

// Reads "yyyy-MM-dd[ HH:mm:ss]" at once and any other form the program writes through
// DbConversions::parseDateTime; the value is trimmed first.
bool readDateTime(const QString& text, QDate* date, QTime* time);

// Registers the collation LISTORDER and the function LISTTEXT on a connection.
bool install(sqlite3* db);

} // namespace ListOrder
