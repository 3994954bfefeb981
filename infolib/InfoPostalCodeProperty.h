/*
 * Declares the read-only dialog for one postal code row; callers fill its four edits with
 * setRecord before running it.
 */
#pragma once

#include <QDialog>

class QLineEdit;

// One postal and area code row, read only.
class TfrmInfoPostalCodeProperty : public QDialog {
    Q_OBJECT
public:
    explicit TfrmInfoPostalCodeProperty(QWidget* parent = nullptr);
    void setRecord(const QString& province, const QString& city, const QString& postalCode, const QString& areaCode);

    QLineEdit* edtProvince;
    QLineEdit* edtCity;
    QLineEdit* edtPostalCode;
    QLineEdit* edtAreaCode;
};
