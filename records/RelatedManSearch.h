/*
 * Declares the contact person search dialog: its criteria widgets are public fields created in the
 * constructor, and it plugs into RecordSearchDialog by overriding criteria, which builds the
 * conditions, and showEvent, which resets the fields.
 */
#pragma once

#include "RecordSearchDialog.h"

class QComboBox;
class QLineEdit;

// "查找联系人": the criteria of the contact person list's search view.
class TfrmRelatedManSearch : public RecordSearchDialog {
    Q_OBJECT
public:
    explicit TfrmRelatedManSearch(QWidget* parent = nullptr);

    QLineEdit* edtName;
    QLineEdit* edtAbbreviation;
    QLineEdit* edtRemark;
    QLineEdit* edtCustomer;
    QComboBox* cbxDepartment;
    QComboBox* cbxRank;
    QLineEdit* edtAppreciation;
    QLineEdit* edtDuty;
    QLineEdit* edtTelephone;
    QLineEdit* edtMobileTelephone;
    QLineEdit* edtEmail;
    QLineEdit* edtHomeTelephone;
    QLineEdit* edtHomeAddress;

protected:
    QList<SqlCondition> criteria(const QString& wildcard) const override;
    void showEvent(QShowEvent* event) override;
};
