#pragma once

#include "SqlCondition.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

// "新增付款": asks for the amount of a payment received on a contract. Shared: the contract list
// and the record editors' contract pages show the one instance through RecordContractPayment.
class TfrmContractNewPaying : public QDialog {
    Q_OBJECT
public:
    explicit TfrmContractNewPaying(QWidget* parent = nullptr);

    QString MoneyText() const;

    QLineEdit* edtMoney;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;

protected:
    void showEvent(QShowEvent* event) override;
};

// Shows the payment dialog (the shared "TfrmContractNewPaying") for the contract; on OK with an
// amount other than 0 (an empty field is 0) adds it to the contract's Payed (AddContractPayment).
// An amount that is no number, one that would take Payed beyond what the money columns hold
// exactly, and a write that fails are reported. True only when Payed was changed.
bool RecordContractPayment(int contractId);

// Adds the amount to the contract's stored Payed in one statement (an empty Payed counts as 0), so
// two windows paying the same contract both count; the sum keeps the currency's four decimals.
// False when the database refused it (its reason in dmeDatabase->lastError()).
bool AddContractPayment(int contractId, double amount);

// The statement AddContractPayment runs.
SqlCondition ContractPaymentStatement(int contractId, double amount);
