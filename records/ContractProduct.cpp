/*
 * Edits one product line of a contract in a modal dialog: the constructor builds the fields in a
 * grid and routes every text change of the agreed price, quantity and amount to link(). link()
 * asks the static LinkStep which single field, if any, to rewrite. The shared Linking flag starts
 * set, is cleared by showEvent, and is raised by each programmatic fill, so only the user's own
 * edits drive the linkage. LoadLine resets the fields and then either runs the product picker for
 * a new line or shows the stored row as view-only. ValidateAndSaveLine checks the product and the
 * amounts, writes the row and then runs OnSaved.
 */
#include "ContractProduct.h"

#include "AmountField.h"
#include "Common.h"
#include "DbConversions.h"
#include "FormNames.h"
#include "MoneyAmount.h"
#include "ProductLookForList.h"
#include "RecordValues.h"
#include "UpDown.h"
#include "ViewOnlyData.h"
#include "WindowRegistry.h"
#include "dmeDatabase.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <memory>
#include <utility>

namespace {
// Price x quantity and the amount that differ by no more than this agree.
constexpr double AgreeWithin = 0.005;
} // namespace

TfrmContractProduct::TfrmContractProduct(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmContractProduct"));
    setWindowTitle(QStringLiteral("合同产品"));

    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    edtProduct = edit("edtProduct");
    edtProduct->setReadOnly(true);
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("..."));
    edtPrice = edit("edtPrice");
    edtPrice->setEnabled(false);
    edtRealPrice = edit("edtRealPrice");
    edtCount = edit("edtCount");
    UpDown1 = new TUpDown(edtCount, 0, 10000, 1, this);
    UpDown1->setObjectName(QStringLiteral("UpDown1"));
    edtUnit = edit("edtUnit");
    edtMoney = edit("edtMoney");
    mmoRemark = new QPlainTextEdit(this);
    mmoRemark->setObjectName(QStringLiteral("mmoRemark"));
    mmoRemark->setTabChangesFocus(true);
    BitBtn1 = new QPushButton(QStringLiteral("确定(&O)"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("取消(&C)"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));

    auto* grid = new QGridLayout;
    auto row = [this, grid](int r, const QString& caption, QWidget* control, QWidget* beside = nullptr) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(control);
        // The remark box is taller than one text line, so its label is aligned to the top rather
        // than centred against it.
        grid->addWidget(label, r, 0, qobject_cast<QPlainTextEdit*>(control) ? Qt::AlignTop : Qt::Alignment());
        grid->addWidget(control, r, 1);
        if (beside)
            grid->addWidget(beside, r, 2, Qt::AlignLeft);
    };
    row(0, QStringLiteral("产    品(&N)： "), edtProduct, SpeedButton1);
    row(1, QStringLiteral("价    格(&U)： "), edtPrice);
    row(2, QStringLiteral("成交价格(&U)： "), edtRealPrice);
    row(3, QStringLiteral("销售数量(&M)： "), edtCount, UpDown1);
    row(4, QStringLiteral("单位(&I)： "), edtUnit);
    row(5, QStringLiteral("成交金额(&T)： "), edtMoney);
    row(6, QStringLiteral("销售备注(&P)："), mmoRemark);
    grid->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addLayout(buttons);
    resize(420, 360);

    connect(SpeedButton1, &QToolButton::clicked, this, &TfrmContractProduct::SpeedButton1Click);
    // Text changes of every origin (typing, pasting, the arrows); the guard keeps the dialog's own.
    connect(edtRealPrice, &QLineEdit::textChanged, this, [this] { link(LinkedField::Price); });
    connect(edtCount, &QLineEdit::textChanged, this, [this] { link(LinkedField::Quantity); });
    connect(edtMoney, &QLineEdit::textChanged, this, [this] { link(LinkedField::Money); });
    // The dialog closes only when the save succeeded; after a refusal or a failed write it stays
    // open with the values as typed.
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        if (ValidateAndSaveLine())
            accept();
    });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmContractProduct::showEvent(QShowEvent* event)
{
    // Linking stays set from construction, and through LoadLine, until the dialog is actually
    // shown, so filling the fields before exec() never recomputes anything.
    Linking = false;
    QDialog::showEvent(event);
}

// ---- the linkage ----

QString TfrmContractProduct::FormatAmount(double value)
{
    // By the money rule, so 0.125 shows "0.13" whatever its binary form.
    MoneyAmount::Units units = 0;
    MoneyAmount::fromDouble(value, &units);
    return MoneyAmount::centsText(units);
}

std::optional<TfrmContractProduct::LinkWrite> TfrmContractProduct::LinkStep(LinkedField changed, const QString& price,
                                                                             const QString& quantity, const QString& money)
{
    double p = 0, q = 0, m = 0;
    // Any of the three texts that does not parse as a number stops the step, so a half-typed field
    // rewrites nothing.
    if (!DbConversions::parseNumber(price.trimmed(), &p) || !DbConversions::parseNumber(quantity.trimmed(), &q)
        || !DbConversions::parseNumber(money.trimmed(), &m))
        return std::nullopt;
    // Example: price 12.50, quantity 3 and amount 37.50 agree, so nothing is written; an amount of
    // 37.49 differs by 0.01 and is recomputed.
    if (std::fabs(m - p * q) <= AgreeWithin)
        return std::nullopt;
    // A result the money columns cannot hold has no sound two-decimal form: nothing is written,
    // and saving refuses the amount typed.
    if (changed != LinkedField::Money)
        return AmountField::fits(p * q) ? std::optional(LinkWrite{LinkedField::Money, FormatAmount(p * q)}) : std::nullopt;
    // The amount drives the price; without a quantity there is none to derive.
    if (q == 0 || !AmountField::fits(m / q))
        return std::nullopt;
    // Example: an amount of 40 with a quantity of 3 gives 13.333…, shown as "13.33"; 13.33 × 3 is
    // 39.99, which would disagree again, but the Linking guard stops that second pass.
    return LinkWrite{LinkedField::Price, FormatAmount(m / q)};
}

void TfrmContractProduct::link(LinkedField changed)
{
    // Re-entry happens when the setText below fires textChanged on the field being rewritten;
    // returning here limits each user edit to at most one write.
    if (Linking)
        return;
    // Rolls Linking back to its previous value on every return path, including the early return
    // when LinkStep yields nothing.
    QScopedValueRollback guard(Linking, true);
    const auto write = LinkStep(changed, edtRealPrice->text(), edtCount->text(), edtMoney->text());
    if (!write)
        return;
    (write->field == LinkedField::Money ? edtMoney : edtRealPrice)->setText(write->text);
}

// ---- loading ----

void TfrmContractProduct::resetLine()
{
    // With no product id, ValidateAndSaveLine refuses to save until a product is picked.
    ProductId = -1;
    edtProduct->clear();
    edtPrice->setText(QStringLiteral("0.00"));
    edtRealPrice->setText(QStringLiteral("0.00"));
    edtCount->setText(QStringLiteral("1"));
    edtUnit->setText(QStringLiteral("台"));
    edtMoney->setText(QStringLiteral("0.00"));
    mmoRemark->clear();
}

std::optional<TfrmContractProduct::Pick> TfrmContractProduct::pickProduct()
{
    // The unique_ptr deletes the picker window on every return path; qobject_cast yields null if
    // the registry created nothing or a different form.
    std::unique_ptr<QWidget> window(WindowRegistry::create(FormName::ProductLookForList, this));
    auto* picker = qobject_cast<TfrmProductLookForList*>(window.get());
    if (!picker || picker->exec() != QDialog::Accepted || picker->SelectedId < 0)
        return std::nullopt;
    return Pick{picker->SelectedId, picker->SelectedName, picker->SelectedUnit, picker->SelectedPrice.trimmed()};
}

bool TfrmContractProduct::refuseDuplicate(const Pick& pick)
{
    // Without a database connection no check is possible, and the pick is accepted.
    if (!dmeDatabase || !dmeDatabase->ContractProductExists(ContractId, pick.id))
        return false;
    ShowInfoMessage(QStringLiteral("选定的产品 “%1” 在当前合同中已经存在，请选择其他产品！").arg(pick.name));
    return true;
}

void TfrmContractProduct::showPick(const Pick& pick)
{
    // The picked price fills the catalogue price, the agreed price and the amount, with a quantity
    // of 1, so the three linked fields start out in agreement. Both callers hold the Linking guard
    // while this runs.
    ProductId = pick.id;
    edtProduct->setText(pick.name);
    edtPrice->setText(pick.price);
    edtRealPrice->setText(pick.price);
    edtCount->setText(QStringLiteral("1"));
    edtUnit->setText(pick.unit);
    edtMoney->setText(pick.price);
    mmoRemark->clear();
}

void TfrmContractProduct::LoadLine(int productId)
{
    // Held through the picker and the load, so neither resetLine nor the stored values trigger the
    // linkage; a stored line shows exactly its columns even when they disagree.
    QScopedValueRollback guard(Linking, true);
    resetLine();
    if (productId < 0) {
        const auto pick = pickProduct();
        // A refused product leaves the dialog as for a cancelled pick: no product, which saving
        // refuses until another one is chosen.
        if (pick && !refuseDuplicate(*pick))
            showPick(*pick);
        return;
    }
    QStringList values;
    // The contract id is spliced into the statement text, while the product id is bound as :ID. If
    // there is no database or no row is loaded, the dialog keeps the reset values with no product,
    // and saving is refused.
    if (!dmeDatabase
        || !dmeDatabase->LoadRecordValues(
            values, QStringLiteral("SELECT * FROM ContractProduct WHERE (Contract=%1) AND (Product=:ID)").arg(ContractId),
            productId))
        return;
    auto value = [&values](const char* name) { return RecordValues::value(values, QString::fromLatin1(name)).trimmed(); };
    ProductId = productId;
    edtProduct->setText(value("ProductName"));
    edtPrice->setText(value("OldPrice"));
    edtRealPrice->setText(value("Price"));
    edtCount->setText(value("Quantity"));
    edtUnit->setText(value("Unit"));
    edtMoney->setText(value("TotalMoney"));
    mmoRemark->setPlainText(value("Remark"));
    // Data that may only be viewed: the line is shown, and only 取消 closes the dialog.
    ViewOnlyData::ShowOnly(this, {BitBtn2});
}

void TfrmContractProduct::SpeedButton1Click()
{
    // Unlike LoadLine, a cancelled or refused pick here leaves the line already shown untouched.
    const auto pick = pickProduct();
    if (!pick || refuseDuplicate(*pick))
        return;
    // Taken only after the modal picker closes, and only around the writes of showPick.
    QScopedValueRollback guard(Linking, true);
    showPick(*pick);
}

// ---- saving ----

bool TfrmContractProduct::ValidateAndSaveLine()
{
    // Both conditions are checked, because the product text and the id are filled separately.
    if (edtProduct->text().isEmpty() || ProductId < 0) {
        ShowInfoMessage(QStringLiteral("还没有选择产品，请首先选择产品，然后重试......"));
        return false;
    }
    // An amount the money columns cannot hold exactly would be stored rounded.
    for (const auto& [edit, label] : {std::pair{edtPrice, "价格"}, {edtRealPrice, "成交价格"}, {edtMoney, "成交金额"}}) {
        // Only the three money fields are checked, each in the order shown. The catalogue price is
        // disabled, so for it only the message appears and focus does not move.
        if (AmountField::read(edit->text()) == AmountField::Reading::TooLarge) {
            ShowInfoMessage(AmountField::tooLargeText(QString::fromUtf8(label)));
            if (edit->isEnabled())
                edit->setFocus();
            return false;
        }
    }
    auto text = [](const QString& t) {
        const QString v = t.trimmed();
        // A blank or whitespace-only field is stored as RecordValues::NullValue rather than as an
        // empty string.
        return v.isEmpty() ? RecordValues::NullValue : v;
    };
    QStringList values;
    auto set = [&values](const char* field, const QString& value) { RecordValues::setValue(values, QString::fromLatin1(field), value); };
    set("Contract", QString::number(ContractId));
    set("Product", QString::number(ProductId));
    set("ProductName", text(edtProduct->text()));
    set("OldPrice", text(edtPrice->text()));
    set("Price", text(edtRealPrice->text()));
    set("Quantity", text(edtCount->text()));
    set("Unit", text(edtUnit->text()));
    set("TotalMoney", text(edtMoney->text()));
    set("Remark", text(mmoRemark->toPlainText()));
    // On failure the method returns false, so the click handler leaves the dialog open for a
    // correction.
    if (!dmeDatabase || !dmeDatabase->SaveContractProduct(values)) {
        ShowInfoMessage(QStringLiteral("保存合同的产品数据出现错误，这很可能是由于当前合同已经存在相同的产品或者产品其他数据不正确导致的，"
                                       "请检查后重试......"));
        return false;
    }
    // Runs before the dialog is accepted; the contract editor uses it to refresh its product page.
    if (OnSaved)
        OnSaved();
    return true;
}
