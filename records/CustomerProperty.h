#pragma once

#include "RecordEditor.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QToolButton;
class SubListPage;

// "客户属性": the editor of one customer. Its own fields fill the upper half; the page control
// pclRelated below holds the customer's action plans and history, contact persons, projects,
// contracts, relations and attachments. The seven pages (tshActionPlan ... tshAttachment) are laid
// SubListPage each: every load refills them (a new customer's stay empty) and shows page 0;
// EnableEditing switches them with the fields; every add command first saves the customer silently
// (SaveBeforeAdding); what the opened editors and dialogs save reloads this editor (RefreshData).
class TfrmCustomerProperty : public RecordEditor {
    Q_OBJECT
public:
    explicit TfrmCustomerProperty(QWidget* parent = nullptr);

    // Shows that customer (-1: a new one), after offering to save the changes of the one shown.
    bool LoadCustomer(int id);
    int CustomerId() const { return recordId(); }
    bool ValidateAndSaveCustomer() { return ValidateAndSave(); }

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
    SubListPage* ActionPlanPage;
    SubListPage* ActionHistoryPage;
    SubListPage* CorrManPage;
    SubListPage* ProjectPage;
    SubListPage* ContractPage;
    SubListPage* RelationPage;
    SubListPage* AttachmentPage;
    QToolButton* tbnFinishActionPlan;

protected:
    bool validateRecord() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildSubLists();
    int provinceKey() const;
    void edtWebURLDblClick();
};
