#pragma once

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
// amount other than 0 adds it to the contract's Payed (an empty Payed counts as 0). An amount that
// is no number and a write that fails are reported. True only when Payed was changed.
bool RecordContractPayment(int contractId);
