#pragma once

#include <QPointer>
#include <QStringList>
#include <QTableView>

class TDataSetModel;
class TDBGridModel;

// A grid over a data set of the reference data module, as the information library shows them:
// its own columns (field names in order, each with a title), one line per record and at least
// MinimumRows lines so that a short or empty list still fills the grid, whole-line selection and
// no editing in place. A click on a column title sorts the data set by that column
// (DBGridSortByColumn); each time the data set opens or closes the titles are reset
// (DBGridResetTitles).
class TDBGrid : public QTableView {
    Q_OBJECT
public:
    static constexpr int MinimumRows = 24;

    explicit TDBGrid(QWidget* parent = nullptr);
    ~TDBGrid() override;

    void setDataSet(TDataSetModel* dataSet);
    TDataSetModel* dataSet() const;

    // The grid's columns by field name; empty shows every visible field of the data set.
    void setColumns(const QStringList& fieldNames);
    int gridColumnCount() const;
    QString columnField(int column) const;
    QString columnTitle(int column) const;
    void setColumnTitle(int column, const QString& title);
    // The display label of the column's field (its name when the data set has no such field).
    QString columnDisplayLabel(int column) const;

    // Lines shown, empty ones included.
    int lineCount() const;
    // The record of the current line, or -1 when it is an empty line or there is none.
    int currentRecord() const;
    void setCurrentRecord(int record);

signals:
    // A double click on a line that holds a record.
    void recordDoubleClicked(int record);

private:
    TDBGridModel* m_model;
};

// Sorts the grid's data set by the clicked column (a look-up column by its key field): descending
// unless the data set's last sort was descending, whichever column that was on. The clicked title
// gets " ▼" or " ▲", every other title shows its plain display label. Does nothing while the data
// set is closed.
void DBGridSortByColumn(TDBGrid* grid, int column);

// Shows the plain display labels when the data set carries no sort (after it was opened again).
void DBGridResetTitles(TDBGrid* grid);
