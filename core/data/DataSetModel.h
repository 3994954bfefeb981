#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>

#include "DbConversions.h"
#include "DbQuery.h"
#include "LazyConnection.h"

class TDataSetModel;

// One field of a data set: a column of its statement's result, or a look-up field that shows, for
// the key in one of the data set's columns, a column of the matching row of another data set.
struct TFieldDef {
    QString name;
    QString label;      // display label; the name when empty
    bool visible = true;
    // A date-time shown to the second in every row, a midnight too (the data layer's text gives a
    // midnight as the date alone).
    bool wholeDateTime = false;
    // Look-up fields only.
    QString keyField;
    QPointer<TDataSetModel> lookupDataSet;
    QString lookupKeyField;
    QString lookupResultField;

    bool isLookup() const { return !keyField.isEmpty(); }
    QString displayLabel() const { return label.isEmpty() ? name : label; }

    static TFieldDef data(const QString& name, const QString& label = {}, bool visible = true);
    static TFieldDef dateTime(const QString& name, const QString& label = {}, bool visible = true);
    static TFieldDef lookup(const QString& name, const QString& label, const QString& keyField,
                            TDataSetModel* lookupDataSet, const QString& lookupKeyField,
                            const QString& lookupResultField, bool visible = true);
};

// A data set of the reference data module as a Qt table model: a statement on one connection whose
// rows are all read when it opens, so no read stays open to hold a lock against another
// connection's writes. Its columns are its fields: the declared fields in their order, or, when
// none are declared, every column of the result. A look-up field finds its row in the look-up
// data set like a left join: a key that matches no row shows an empty text and never hides the row.
//
// The sort text ("Field ASC", "Field DESC", several separated by commas) orders the rows read; it
// is forgotten when the data set closes, as a new statement starts unsorted.
class TDataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TDataSetModel(QObject* parent = nullptr);

    void setConnection(TLazyConnection* connection);
    TLazyConnection* connection() const { return m_connection; }

    // Replaces the statement; closes the data set and forgets the bound values.
    void setSql(const QString& sql);
    QString sql() const { return m_query.sql(); }
    void bindText(const QString& name, const QString& text) { m_query.bindText(name, text); }
    void bindPlainText(const QString& name, const QString& text) { m_query.bindPlainText(name, text); }
    void bindInteger(const QString& name, qint64 value) { m_query.bindInteger(name, value); }
    void bindNull(const QString& name) { m_query.bindNull(name); }

    // Runs on every row read (the row's values by result column, named in `columns`) before the
    // look-ups: it may rewrite values, as a calculated field would, and answers false to leave the
    // row out, as a record filter would. Takes effect at the next open; empty for none.
    using RowHook = std::function<bool(const QStringList& columns, QVector<QVariant>& row)>;
    void setRowHook(RowHook hook) { m_rowHook = std::move(hook); }

    void setFields(const QList<TFieldDef>& fields);
    const QList<TFieldDef>& fieldDefs() const { return m_defs; }

    // Opens the connection when needed, runs the statement and reads every row. Failure leaves the
    // data set closed and the reason in lastError().
    bool open();
    void close();
    // Closes and opens again with the same statement and values.
    bool requery();
    bool isOpen() const { return m_open; }
    QString lastError() const { return m_lastError; }

    int recordCount() const { return int(m_rows.size()); }
    int fieldCount() const { return int(m_fields.size()); }
    const TFieldDef& field(int index) const { return m_fields.at(index); }
    int fieldIndex(const QString& name) const; // letter case ignored; -1 when there is none

    // The text of a field of a record, also of a result column that is not a declared field (the
    // key column of a look-up, for example); empty when there is no such record or column.
    QString text(int record, int field) const;
    QString text(int record, const QString& fieldName) const;
    // The first record whose field has exactly this text, or -1.
    int locate(const QString& fieldName, const QString& text) const;

    QString sort() const { return m_sort; }
    // Orders the records; false (nothing changed) when a name is not a field or column.
    bool setSort(const QString& sort);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    int columnOf(const QString& name) const; // index in a row: a field's column or a result column
    QString cellText(int record, int column, bool wholeDateTime) const;
    bool resolveLookups(QString* error);
    void lookupDataSetChanged();
    void connectLookups();

    QPointer<TLazyConnection> m_connection;
    DbQuery m_query;
    QList<TFieldDef> m_defs;
    QList<TFieldDef> m_fields;         // fields while open (the declared ones, or the result's)
    QVector<int> m_fieldColumn;        // row column of each field
    QStringList m_columnNames;         // result columns, then one column per look-up field
    QVector<ColumnKind> m_columnKinds;
    QVector<QVector<QVariant>> m_rows; // in the order they were read
    QVector<int> m_order;              // record -> row, by the sort
    QString m_sort;
    QString m_lastError;
    bool m_open = false;
    QList<QMetaObject::Connection> m_lookupConnections;
    RowHook m_rowHook;
};
