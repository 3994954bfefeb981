#pragma once

#include <QDialog>

#include <functional>
#include <optional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TUpDown;

// "合同产品": one product line of a contract (a ContractProduct row, identified by the contract and
// the product): the product, the catalogue price when it was chosen, the price agreed, quantity,
// unit, line amount and remark. Created by the contract editor on first use and reused.
//
// Price, quantity and amount stay consistent while the user types (the linkage): a change of the
// price or the quantity sets the amount to price x quantity, a change of the amount sets the price
// to amount / quantity, each only when the three disagree by more than half a cent, so values that
// agree to the cent stay as typed. One keystroke changes at most one other field; a quantity of 0
// or a field that is no number writes nothing. Loading a line shows it exactly as stored.
class TfrmContractProduct : public QDialog {
    Q_OBJECT
public:
    explicit TfrmContractProduct(QWidget* parent = nullptr);

    int ContractId = -1; // set by the contract editor before every use
    int ProductId = -1;  // -1: no product chosen
    bool Linking = true; // while set, the linkage does nothing
    // Runs after each successful save (the contract editor reloads).
    std::function<void()> OnSaved;

    // Prepares the dialog for this contract's line of the product; below 0 a new line, for which
    // the product picker is shown first. A product the contract has a line of already is refused
    // with a message, and the dialog is left without a product.
    void LoadLine(int productId);
    // "确定(&O)": true when the line was written.
    bool ValidateAndSaveLine();

    enum class LinkedField { Price, Quantity, Money };
    struct LinkWrite {
        LinkedField field;
        QString text;
        bool operator==(const LinkWrite&) const = default;
    };
    // One step of the linkage after `changed`: the field to rewrite and its text, or nothing.
    static std::optional<LinkWrite> LinkStep(LinkedField changed, const QString& price, const QString& quantity,
                                             const QString& money);
    // An amount as the dialog shows it: the currency value with two decimals, halves rounded away
    // from zero ("37.50", "13.33", "-0.01").
    static QString FormatAmount(double value);

    QLineEdit* edtProduct;
    QToolButton* SpeedButton1;
    QLineEdit* edtPrice;
    QLineEdit* edtRealPrice;
    QLineEdit* edtCount;
    TUpDown* UpDown1;
    QLineEdit* edtUnit;
    QLineEdit* edtMoney;
    QPlainTextEdit* mmoRemark;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Pick {
        int id = -1;
        QString name;
        QString unit;
        QString price;
    };
    // The product picker, modal; nothing unless a product was picked.
    std::optional<Pick> pickProduct();
    // A picked product the contract has a line of already: the message, true.
    bool refuseDuplicate(const Pick& pick);
    // The start values of a line and no product.
    void resetLine();
    void showPick(const Pick& pick);
    void link(LinkedField changed);
    void SpeedButton1Click();
};
