#pragma once

#include "RecordEditor.h"

#include <QPointer>
#include <QTime>

class QComboBox;
class TDateField;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class SubListPage;
class TfrmContractProduct;

// "合同属性": the editor of one contract. Its own fields fill the upper half; the page control
// pclRelated below holds the contract's action plans and history, its product lines and its
// attachments, one SubListPage each.
//
// - The customer and the project are chosen through their pickers: each combo holds the record
//   chosen and "-- 选择 --". A picked customer brings its projects into the project combo; a
//   picked project brings its customer. A contract needs a customer; without a project it stores
//   NoneId as its project.
// - 已付金额 shows what the contract has received; 新增付款 is a payment to add on saving. The
//   save adds it to the amount the database holds in the same transaction as the contract's
//   fields, so a payment another window recorded meanwhile is kept; afterwards 已付金额 shows the
//   new total and 新增付款 "0.00", so saving again adds nothing.
// - 签单日期: a new contract is signed now; one stored without a sign date keeps none until the
//   user picks one.
// - 产品: the product lines (TfrmContractProduct); a line whose product has left the catalogue
//   shows the name stored with it.
class TfrmContractProperty : public RecordEditor, public IRecordPreset {
    Q_OBJECT
public:
    explicit TfrmContractProperty(QWidget* parent = nullptr);

    // Shows that contract (-1: a new one), after offering to save the changes of the one shown.
    bool LoadContract(int id);
    int ContractId() const { return recordId(); }
    bool ValidateAndSaveContract() { return ValidateAndSave(); }
    void PresetCustomer(int customerId) override;
    void PresetProject(int projectId) override;

    // The statements of the product page for a contract: its product IDs, then one line (":ID").
    static QList<SqlCondition> ProductPageStatements(int contractId);

    QGroupBox* gbxGeneral;
    QGroupBox* gbxBasic;
    QGroupBox* gbxRemark;
    QLineEdit* edtSubject;
    QLineEdit* edtCode;
    TDateField* dtpSignDate;
    QComboBox* cbxType;
    QLineEdit* edtMoney;
    QLineEdit* edtPayed;
    QLineEdit* edtNewPaying;
    QComboBox* cbxPayMethod;
    QComboBox* cbxProject;
    QComboBox* cbxCustomer;
    QPlainTextEdit* mmoRemark;
    QTabWidget* pclRelated;

    SubListPage* ActionPlanPage;
    SubListPage* ActionHistoryPage;
    SubListPage* ProductPage;
    SubListPage* AttachmentPage;
    // The product line dialog, once the product page has used it.
    QPointer<TfrmContractProduct> frmContractProduct;

protected:
    bool validateRecord() override;
    bool saveRecord(int& key, QStringList& values) override;

private:
    void buildSubLists();
    // The product line dialog on this contract's line of the product (-1: a new line), modal.
    void openProductLine(int productId);

    // False while the picker shows no date (a contract stored without one).
    bool hasSignDate() const;
    // The stored sign date, or none (and a message for a value that is no date).
    void showSignDate(const QString& stored);

    // The time of day of the sign date, which the date picker does not show: kept as loaded.
    QTime m_signTime;
};
