#pragma once

#include "RecordEditor.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QToolButton;
class SubListPage;
class TdmeDatabase;

// "项目属性": the editor of one sales project. Its own fields fill the upper half; the page control
// pclRelated below holds what belongs to the project: influential customers and contact persons,
// action plans and history, rivals, products, attachments and contracts, one SubListPage each.
//
// - The customer and the contact person are chosen through their pickers: each combo holds the
//   record chosen and "-- 选择 --", and choosing the latter opens the picker. A picked customer
//   brings its contact persons into the contact combo (the first chosen); a picked contact person
//   brings its customer. Delete leaves the choice on "-- 选择 --", which saving refuses.
// - The result memo is usable only while the process is "succeeded" (4) or "failed" (5); any
//   other process empties it.
// - The estimated amount must read as a number; saving refuses anything else with a message.
// - The four link pages (customers, contact persons, rivals, products) insert and delete the
//   project's link rows directly; a link whose record is gone still shows and can be deleted.
//   Every add saves the project silently first and does nothing for a project never saved.
// - A project marked invalid is read-only, except its contracts page.
class TfrmProjectProperty : public RecordEditor, public IRecordPreset {
    Q_OBJECT
public:
    explicit TfrmProjectProperty(QWidget* parent = nullptr);

    // Shows that project (-1: a new one), after offering to save the changes of the one shown.
    bool LoadProject(int id);
    int ProjectId() const { return recordId(); }
    bool ValidateAndSaveProject() { return ValidateAndSave(); }
    void PresetCustomer(int customerId) override;
    void PresetCorrMan(int corrManId) override;

    // The statements the pages run for a project (the ID statements, then the detail statements
    // with their ":ID"), in page order; the plans test reads them.
    static QList<SqlCondition> PageStatements(int projectId);

    QGroupBox* gbxGeneral;
    QGroupBox* gbxBasic;
    QLineEdit* edtSubject;
    QComboBox* cbxType;
    QComboBox* cbxProcess;
    QComboBox* cbxProbability;
    QLineEdit* edtPremoney;
    QCheckBox* cbxInvalid;
    QComboBox* cbxCustomer;
    QComboBox* cbxCorrMan;
    QPlainTextEdit* mmoRemark;
    QPlainTextEdit* mmoFinishedResult;
    QLabel* lblFinishResult;
    QTabWidget* pclRelated;

    SubListPage* ImportantCustomerPage;
    SubListPage* ImportantCorrManPage;
    SubListPage* ActionPlanPage;
    SubListPage* ActionHistoryPage;
    SubListPage* RivalPage;
    SubListPage* ProductPage;
    SubListPage* AttachmentPage;
    SubListPage* ContractPage;

protected:
    void EnableEditing(bool enabled) override;
    QString autoSaveFailedText() const override;

private:
    // The sub-lists; an invalid project disables all but the contracts.
    void buildSubLists();

    void setResultFieldByProcess(bool focus);
};
