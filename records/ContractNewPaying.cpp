/*
 * The dialog only collects the amount as text. RecordContractPayment shows the shared instance and
 * reads that text with AmountField. It refuses bad amounts and checks that the new sum still fits,
 * then AddContractPayment runs ContractPaymentStatement. That statement does the addition inside
 * the database, so the stored Payed, not a copy of it, is the base.
 */
#include "ContractNewPaying.h"

#include "AmountField.h"
#include "Common.h"
#include "DbConversions.h"
#include "FormNames.h"
#include "RecordValues.h"
#include "SharedDialogs.h"
#include "SqlCondition.h"
#include "dmeDatabase.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TfrmContractNewPaying::TfrmContractNewPaying(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmContractNewPaying"));
    setWindowTitle(QStringLiteral("新增付款"));
    edtMoney = new QLineEdit(this);
    edtMoney->setObjectName(QStringLiteral("edtMoney"));
    // A negative payment takes back what was recorded too much.
    AmountField::attach(edtMoney, QStringLiteral("0.00"), AmountField::Sign::Any);
    auto* label = new QLabel(QStringLiteral("新增付款金额(元)："), this);
    label->setBuddy(edtMoney);
    BitBtn1 = new QPushButton(QStringLiteral("确定(&O)"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("取消(&C)"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QGridLayout(this);
    layout->addWidget(label, 0, 0);
    layout->addWidget(edtMoney, 0, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    layout->addLayout(buttons, 1, 0, 1, 2);
}

QString TfrmContractNewPaying::MoneyText() const
{
    return edtMoney->text();
}

void TfrmContractNewPaying::showEvent(QShowEvent* event)
{
    // Reset on each show so the last amount does not carry over. The text is selected so that
    // typing replaces it.
    edtMoney->setText(QStringLiteral("0.00"));
    edtMoney->selectAll();
    edtMoney->setFocus();
    QDialog::showEvent(event);
}

bool RecordContractPayment(int contractId)
{
    auto* dialog = qobject_cast<TfrmContractNewPaying*>(SharedDialogs::Get(FormName::ContractNewPaying));
    if (!dialog || !dmeDatabase)
        return false;
    // Cancel writes nothing.
    if (dialog->exec() != QDialog::Accepted)
        return false;
    const QString text = dialog->MoneyText().trimmed();
    double amount = 0;
    const AmountField::Reading reading = AmountField::read(text, &amount, AmountField::Sign::Any);
    // Text that is not a number gets a message naming it. Every other non-amount reading uses
    // AmountField's own refusal text.
    if (reading == AmountField::Reading::NotANumber) {
        ShowInfoMessage(QStringLiteral("“%1”不是有效的金额，请输入正确的付款金额后重试......").arg(text));
        return false;
    }
    if (reading != AmountField::Reading::Amount) {
        ShowInfoMessage(AmountField::refusalText(reading, QStringLiteral("新增付款金额"), AmountField::Sign::Any));
        return false;
    }
    // An empty field, or less than the currency's smallest step, is no payment.
    if (amount == 0)
        return false;
    // The sum is what the contract will hold.
    QStringList stored;
    // When the stored Payed cannot be read, the size check is skipped and the statement still
    // runs. For example, Payed 100 plus 50 tests whether 150 fits.
    if (dmeDatabase->LoadRecordValues(stored, QStringLiteral("SELECT IFNULL(Payed, 0) AS Payed FROM Contract WHERE ID=:ID"),
                                      contractId)) {
        double payed = 0;
        if (AmountField::read(RecordValues::value(stored, QStringLiteral("Payed")), &payed) == AmountField::Reading::Amount
            && !AmountField::fits(payed + amount)) {
            ShowInfoMessage(AmountField::tooLargeText(QStringLiteral("已收款加上新增付款金额")));
            return false;
        }
    }
    if (!AddContractPayment(contractId, amount)) {
        // Without a reason from the database, only the first sentence is shown.
        const QString reason = dmeDatabase->lastError();
        ShowInfoMessage(QStringLiteral("记录合同的付款时发生错误，付款没有被记录。")
                        + (reason.isEmpty() ? QString() : QStringLiteral("\r\n\r\n") + reason));
        return false;
    }
    return true;
}

SqlCondition ContractPaymentStatement(int contractId, double amount)
{
    // A contract whose Payed was never filled has received nothing so far.
    SqlCondition statement(QStringLiteral("UPDATE Contract SET Payed=ROUND(IFNULL(Payed, 0)+"));
    // The amount is rounded before it goes in, and the sum is rounded again in SQL. The amount and
    // the key enter through addNumber and addInteger rather than as literal text.
    statement.append(statement.addNumber(DbConversions::roundCurrency(amount))
                     + QStringLiteral(", %1) WHERE ID=").arg(DbConversions::CurrencyDecimals));
    statement.append(statement.addInteger(contractId));
    return statement;
}

bool AddContractPayment(int contractId, double amount)
{
    // Without a database, false is returned without touching anything.
    return dmeDatabase && dmeDatabase->ExecuteSql(ContractPaymentStatement(contractId, amount));
}
