#pragma once

#include "RecordSearchDialog.h"

class QComboBox;
class QLineEdit;

// "查找项目": the criteria of the project list's search view. What the user types is a bound LIKE
// pattern: a quote in it is a character to find, a "%" or "_" a wildcard, as in every search.
class TfrmProjectSearch : public RecordSearchDialog {
    Q_OBJECT
public:
    explicit TfrmProjectSearch(QWidget* parent = nullptr);

    QLineEdit* edtSubject;
    QComboBox* cbxType;
    QComboBox* cbxProcess;
    QComboBox* cbxProbability;
    QLineEdit* edtCustomer;
    QLineEdit* edtCorrMan;
    QLineEdit* edtRemark;

protected:
    QList<SqlCondition> criteria(const QString& wildcard) const override;
    void showEvent(QShowEvent* event) override;
};
