#pragma once

#include "KeywordCombos.h"
#include "SqlCondition.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TdmeDatabase;

// The search dialog of a record list window: criteria on pages of PageControl1, "全字匹配"
// (cbxFull), "多个条件" (rgpRelation: "同时满足" joins the criteria with AND, "满足其中之一" with OR),
// "查找(&F)" and "关闭(&C)". A shared dialog: it keeps its criteria and its last result between uses.
//
// The result is SearchFilter, a statement "SELECT ID FROM <table>" followed by " WHERE " and the
// criteria's conditions, each in parentheses, joined; without any criterion there is no WHERE
// part. User text reaches it only as bound values (LikeCondition, NameLikeSubqueryCondition of
// Common.h), where a "%" or "_" typed is a wildcard in every search. The list window's search view grafts its condition onto the window's own base query.
//
// Extension points for a search built on it (TfrmCustomerSearch is the worked example): the
// constructor's caption, table and form name; addPage, then addTextField / addComboField for the
// criteria; criteria(wildcard), the conditions in their order (an empty one adds nothing); the
// showEvent of the derived dialog refills its combos (fillCriterionCombo) and empties what each
// opening empties, then calls the base, which shows page 0 with the first field selected.
class RecordSearchDialog : public QDialog {
    Q_OBJECT
public:
    SqlCondition SearchFilter;
    SqlCondition searchFilter() const { return SearchFilter; }
    void setSearchFilter(const SqlCondition& filter) { SearchFilter = filter; }

    // "%" for a partial match, "" when 全字匹配 is ticked.
    QString Wildcard() const;
    // " AND " or " OR ".
    QString Joiner() const;

    QTabWidget* PageControl1;
    QCheckBox* cbxFull;
    QGroupBox* rgpRelation;
    QRadioButton* rbnRelationAll; // "同时满足"
    QRadioButton* rbnRelationAny; // "满足其中之一"
    QPushButton* btnSearchAdavanced;
    QPushButton* Button6;

protected:
    RecordSearchDialog(const QString& caption, const QString& table, const QString& formName, QWidget* parent);

    QWidget* addPage(const QString& caption);
    QLineEdit* addTextField(QWidget* page, const QString& objectName, const QString& label);
    QComboBox* addComboField(QWidget* page, const QString& objectName, const QString& label);
    // Empties the combo, appends the keyword rows and "-- 不限制 --" (NoneId), and selects that.
    static void fillCriterionCombo(QComboBox* combo, TKeywordTable table);
    static void appendNoLimit(QComboBox* combo);

    virtual QList<SqlCondition> criteria(const QString& wildcard) const = 0;
    // The field selected and focused on every opening.
    void setFirstField(QLineEdit* field) { m_firstField = field; }

    void showEvent(QShowEvent* event) override;

private:
    void search();

    QString m_table;
    QLineEdit* m_firstField = nullptr;
};
