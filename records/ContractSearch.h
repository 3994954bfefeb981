#pragma once

#include "RecordSearchDialog.h"

class QComboBox;
class QLineEdit;

// "查找合同": the criteria of the contract list's search view: subject, remark, type, and parts of
// the names of the customer and the project. What the user types is a bound LIKE pattern ("%" and
// "_" are wildcards, as in every search).
class TfrmContractSearch : public RecordSearchDialog {
    Q_OBJECT
public:
    explicit TfrmContractSearch(QWidget* parent = nullptr);

    QLineEdit* edtSubject;
    QComboBox* cbxType;
    QLineEdit* edtCustomer;
    QLineEdit* edtProject;
    QLineEdit* edtRemark;

protected:
    QList<SqlCondition> criteria(const QString& wildcard) const override;
    void showEvent(QShowEvent* event) override;
};
