#pragma once

#include "RecordEditor.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;

// "客户属性": the editor of one customer. Its own fields fill the upper half; the page control
// pclRelated below holds the customer's action plans and history, contact persons, projects,
// contracts, relations and attachments. The seven pages (tshActionPlan ... tshAttachment) are laid
// out and empty: their lists and buttons are filled in clearFields/afterLoad (empty, refill, page
// 0, buttons as for no selection), switched in an EnableEditing override, reset in cbxValidClick,
// and their add commands start with SaveBeforeAdding().
class TfrmCustomerProperty : public RecordEditor {
    Q_OBJECT
    Q_PROPERTY(int CustomerId READ recordId)
public:
    explicit TfrmCustomerProperty(QWidget* parent = nullptr);

    // Shows that customer (-1: a new one), after offering to save the changes of the one shown.
    Q_INVOKABLE bool LoadCustomer(int id);
    Q_INVOKABLE bool ValidateAndSaveCustomer() { return ValidateAndSave(); }

    QGroupBox* gbxGeneral;
    QGroupBox* gbxBasic;
    QLineEdit* edtName;
    QLineEdit* edtAbbreviation;
    QComboBox* cbxType;
    QComboBox* cbxTrade;
    QComboBox* cbxArea;
    QPlainTextEdit* mmoNote;
    QCheckBox* cbxValid;
    QLineEdit* edtTelephone;
    QLineEdit* edtFax;
    QLineEdit* edtAddress;
    QLineEdit* edtPostalCode;
    QComboBox* cbxProvince;
    QComboBox* cbxCity;
    QLineEdit* edtBank;
    QLineEdit* edtAccount;
    QLineEdit* edtTaxation;
    QLineEdit* edtWebURL;
    QTabWidget* pclRelated;

protected:
    QString nameAsTyped() const override;
    void clearFields() override;
    void showRecord(int id) override;
    void afterLoad() override;
    bool validateRecord() override;
    QStringList recordValues() const override;
    bool saveRecord(int& key, QStringList& values) override;
    bool isRecordInvalid() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int provinceKey() const;
    void cbxValidClick();
    void edtWebURLDblClick();
};
