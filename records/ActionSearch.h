#pragma once

#include "SqlCondition.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

// The search of the action list ("特殊查找..."). After OK, SearchSql holds the filter statement
// "SELECT ID FROM Action_1 [WHERE ...]" with the typed texts as bound values.
class TfrmActionSearch : public QDialog {
    Q_OBJECT
public:
    explicit TfrmActionSearch(QWidget* parent = nullptr);

    SqlCondition searchSql() const { return SearchSql; }

    SqlCondition SearchSql = QStringLiteral("SELECT ID FROM Action_1");

protected:
    void showEvent(QShowEvent* event) override;

private:
    void btnSearchAdavancedClick();

    QTabWidget* PageControl1;
    QLineEdit* edtSubject;
    QLineEdit* edtContent;
    QComboBox* cbxActionMethod;
    QComboBox* cbxImportance;
    QCheckBox* cbxDoDate;
    QDateTimeEdit* dtpBeginDate;
    QDateTimeEdit* dtpEndDate;
    QCheckBox* cbxFull;
    QButtonGroup* rgpRelation;
    QRadioButton* rbnAll;
    QRadioButton* rbnAny;
    QLineEdit* edtCustomer;
    QLineEdit* edtCorrMan;
    QLineEdit* edtProject;
    QLineEdit* edtContract;
    QPushButton* btnSearchAdavanced;
    QPushButton* Button6;
};
