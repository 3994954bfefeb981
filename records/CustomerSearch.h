/*
 * Declares a RecordSearchDialog subclass whose public edit and combo fields hold the customer
 * criteria. It overrides criteria(wildcard) to return a list of SqlCondition and overrides
 * showEvent. It also has a private handler for the province combo.
 */
#pragma once

#include "RecordSearchDialog.h"

class QComboBox;
class QLineEdit;

// "查找客户": the criteria of the customer list's search view.
class TfrmCustomerSearch : public RecordSearchDialog {
    Q_OBJECT
public:
    explicit TfrmCustomerSearch(QWidget* parent = nullptr);

    QLineEdit* edtName;
    QLineEdit* edtAbbreviation;
    QComboBox* cbxType;
    QComboBox* cbxTrade;
    QComboBox* cbxArea;
    QLineEdit* edtTelephone;
    QLineEdit* edtWebURL;
    QComboBox* cbxProvince;
    QComboBox* cbxCity;
    QLineEdit* edtAddress;
    QLineEdit* edtRemark;

protected:
    QList<SqlCondition> criteria(const QString& wildcard) const override;
    void showEvent(QShowEvent* event) override;

private:
    void cbxProvinceSelect();
};
