#pragma once

#include <QList>
#include <QString>

class TListView;

// Relations between two customers (kind 0, table CustomerRelation, keywords CustomerRelationDef)
// or two contact persons (kind 1, CorrManRelation, CorrManRelationDef). A relation is a directed
// pair: ID1 stands in the relation to ID2. The tables have no key of their own; at most one row is
// kept per ordered pair, so (5, 9) and (9, 5) are two relations.
//
// The relation dialog TfrmRelationDef writes them; an editor's relation page lists, opens and
// deletes them with the routines below:
//     lvwRelation->clear();
//     LoadCustomerRelations(lvwRelation, CustomerId);        // columns 客户, 关系, 描述
//     LoadCorrManRelations(lvwRelation, ContactId);          // columns 联系人 (250), 关系, 描述
//     ReadRelation(0, CustomerId, lvwRelation->itemId(row), &row)   // then preset the dialog:
//         RelationKind, Object1Id = row.id1, Object2Ids = {row.id2}, RelationId, RemarkText
//     DeleteRelations(0, CustomerId, lvwRelation->selectedIds())    // after the delete question
// Every item of a relation list keeps the other record's key (TListView::itemId).

enum RelationKinds { CustomerRelations = 0, CorrManRelations = 1 };

// "CustomerRelation" for kind 0, "CorrManRelation" for any other kind.
QString RelationTable(int kind);

// Writes the relation of object1 to each of objects2 (in list order; a key listed twice is written
// once): each pair's old row is deleted and the new one inserted, all in one transaction, so a
// failure leaves every old relation as it was. The remark is stored as given followed by one
// blank. False (with the reason in *error when given) when anything failed.
bool ReplaceRelations(int kind, int object1, const QList<int>& objects2, int relation, const QString& remark,
                      QString* error = nullptr);

// Appends the relations of the record to the list: first those it points at (ID1 = the record),
// then those pointing at it; a pair stored in both directions shows twice. Columns: the other
// record's name, the relation's name, the remark. False on a database error (the items added so
// far stay).
bool LoadCustomerRelations(TListView* listView, int customerId);
bool LoadCorrManRelations(TListView* listView, int contactId);

// Deletes both directions of each pair (own, other) in one statement. False on a database error.
bool DeleteRelations(int kind, int ownId, const QList<int>& otherIds);

// The stored row of the pair in either direction: its ID1, ID2, relation keyword and the remark
// (trimmed). False when there is no such row or it cannot be read.
struct RelationRow {
    int id1 = -1;
    int id2 = -1;
    int relation = -1;
    QString remark;
};
bool ReadRelation(int kind, int ownId, int otherId, RelationRow* row);
