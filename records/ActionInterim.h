#pragma once

// STAND-INS, to be swapped at merge: the action windows need a few shared routines (keyword combo
// loaders and name readers of the business data module, the related-combo filling, the record
// list-view filling and sorting, the please-wait box) that are being built on other branches.
// Until main has them, these small private versions do the same job; each names the shared
// routine it stands for. Nothing outside the action windows may use them.

#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QTreeWidget;

namespace ActionInterim {

// Display kinds of list columns (stands for TDataType).
enum class DisplayKind { String, Date };

// LoadActionImportanceCombo / LoadActionMethodCombo: "SELECT ID, Name FROM " + table appended,
// the trimmed name as text and the key as the item's data. False on an error.
bool loadKeywordCombo(QComboBox* combo, const QString& table);

// IndexOfObjectId: the first item whose data is the key; -1.
int indexOfObjectId(const QComboBox* combo, int key);
// The key held by an item (NoneId when the item holds none).
int objectIdAt(const QComboBox* combo, int index);

// LoadRecordValues: lines "field=value" of the first row, values trimmed and an empty value one
// blank; empty when there is no row. False on an error.
bool loadRecordValues(QStringList* values, const QString& sql, int id);

// GetCustomerName, GetCorrManName, GetProjectSubject, GetContractSubject, GetActionTemplateName:
// the name of the row, one blank for an empty name, empty for a missing row.
QString customerName(int key);
QString corrManName(int key);
QString projectSubject(int key);
QString contractSubject(int key);
QString actionTemplateName(int key);

// FillRelatedCombos and its three wrappers (From CorrMan / Project / Contract). Any combo may be
// null.
void fillRelatedCombos(int customer, QComboBox* customers, QComboBox* corrMen, QComboBox* projects, QComboBox* contracts,
                       int selectKey);
// table is "CorrMan", "Project" or "Contract": the record's Customer decides the filling.
void fillRelatedCombosFrom(const QString& table, int key, QComboBox* customers, QComboBox* corrMen, QComboBox* projects,
                           QComboBox* contracts);

// LoadListViewBySql with a name filter: the base statement restricted by "column LIKE pattern"
// (the pattern bound), one item per row, the ID field kept as the item's key (Qt::UserRole)
// rather than shown. False on an error (items added before it stay).
bool fillListView(QTreeWidget* list, const QString& baseSql, const QString& likeColumn, const QString& pattern,
                  const QList<DisplayKind>& kinds);
// ListViewColumnClick / ListViewCompare: each click reverses the direction and sorts by the column.
void sortByColumnClick(QTreeWidget* list, int column);

// TfrmPrompt: the please-wait box shown while a long task runs.
class PleaseWait : public QDialog {
public:
    explicit PleaseWait(QWidget* owner);
    void showText(const QString& caption, const QString& text);

private:
    QLabel* m_text;
};

} // namespace ActionInterim
