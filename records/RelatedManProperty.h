#pragma once

#include "RecordEditor.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QToolButton;
class SubListPage;

// "联系人属性": the editor of one contact person. Its own fields fill the upper half; the page
// control pclRelated below holds the contact's action plans and history, projects, relations and
// attachments, one SubListPage each, built as the customer editor's: every load refills them (a new
// contact's stay empty), EnableEditing switches them with the fields and every add command saves
// the contact silently first.
//
// The customer is chosen through the customer picker: cbxCustomer holds at most the chosen
// customer and "-- 选择 --", and choosing the latter opens the picker. Delete leaves the contact
// without a customer. PresetCustomer (the openers that start a contact of a known customer) also
// copies the customer's telephone and fax.
class TfrmRelatedManProperty : public RecordEditor, public IRecordPreset {
    Q_OBJECT
public:
    explicit TfrmRelatedManProperty(QWidget* parent = nullptr);

    // Shows that contact person (-1: a new one), after offering to save the changes of the one shown.
    bool LoadContact(int id);
    int ContactId() const { return recordId(); }
    bool ValidateAndSaveContact() { return ValidateAndSave(); }
    void PresetCustomer(int customerId) override;

    QGroupBox* gbxGeneral;
    QGroupBox* gbxBasic;
    QLineEdit* edtName;
    QLineEdit* edtAbbreviation;
    QComboBox* cbxCustomer;
    QDateEdit* dtpBirthday;
    QPlainTextEdit* mmoRemark;
    QComboBox* cbxTitle;
    QComboBox* cbxSex;
    QLineEdit* edtAppreciation;
    QCheckBox* cbxPersonal;
    QCheckBox* cbxMain;
    QCheckBox* cbxDisabled;
    QComboBox* cbxDepartment;
    QComboBox* cbxRank;
    QLineEdit* edtDuty;
    QLineEdit* edtTelephone;
    QLineEdit* edtFax;
    QLineEdit* edtMobileTelephone;
    QLineEdit* edtEmail;
    QLineEdit* edtAssistant;
    QLineEdit* edtAssistantTelephone;
    QLineEdit* edtHomeTelephone;
    QLineEdit* edtHomeAddress;
    QTabWidget* pclRelated;

protected:
    bool validateRecord() override;

private:
    SubListPage* ActionPlanPage;
    SubListPage* ActionHistoryPage;
    SubListPage* ProjectPage;
    SubListPage* RelationPage;
    SubListPage* AttachmentPage;
    QToolButton* tbnFinishActionPlan;

    void buildSubLists();
    void cbxCustomerSelect(int index);
};
