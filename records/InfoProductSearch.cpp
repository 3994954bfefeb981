/*
 * Builds the product search page and turns its fields into conditions on the list's joined query.
 * Each text field becomes a LikeCondition on its column with the given wildcard. The category adds
 * one only when an entry before the last is chosen. The price adds an exact comparison only with
 * 全字匹配 checked and a number typed.
 */
#include "InfoProductSearch.h"

#include "Common.h"
#include "dmeDatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpressionValidator>

TfrmInfoProductSearch::TfrmInfoProductSearch(QWidget* parent)
    : RecordSearchDialog(QStringLiteral("产品查询"), QStringLiteral("Product"), QStringLiteral("frmInfoProductSearch"), parent)
{
    QWidget* page = addPage(QStringLiteral("常规"));
    edtSubject = addTextField(page, QStringLiteral("edtSubject"), QStringLiteral("产品名称"));
    cbxType = addComboField(page, QStringLiteral("cbxType"), QStringLiteral("类    型"));
    LabeledEdit4 = addTextField(page, QStringLiteral("LabeledEdit4"), QStringLiteral("产品型号"));
    LabeledEdit1 = addTextField(page, QStringLiteral("LabeledEdit1"), QStringLiteral("编    码"));
    LabeledEdit2 = addTextField(page, QStringLiteral("LabeledEdit2"), QStringLiteral("单    位"));
    LabeledEdit3 = addTextField(page, QStringLiteral("LabeledEdit3"), QStringLiteral("价    格"));
    // A price is a number: the condition binds it as one.
    LabeledEdit3->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*\\.?\\d*")), this));
    setFirstField(edtSubject);
    // Created for one search: the categories are read once.
    fillCriterionCombo(cbxType, TKeywordTable::ProductType);
}

QList<SqlCondition> TfrmInfoProductSearch::criteria(const QString& wildcard) const
{
    QList<SqlCondition> parts{
        LikeCondition(edtSubject->text().trimmed(), wildcard, QStringLiteral("Product.ProductName")),
    };
    // No selection and the last entry both add no condition: with three entries, only indexes 0
    // and 1 match by name.
    if (cbxType->currentIndex() >= 0 && cbxType->currentIndex() < cbxType->count() - 1)
        parts << LikeCondition(cbxType->currentText(), wildcard, QStringLiteral("ProductType.Name"));
    parts << LikeCondition(LabeledEdit4->text().trimmed(), wildcard, QStringLiteral("Product.ProductModel"))
          << LikeCondition(LabeledEdit1->text().trimmed(), wildcard, QStringLiteral("Product.ProductCode"))
          << LikeCondition(LabeledEdit2->text().trimmed(), wildcard, QStringLiteral("Product.ProductUnit"));
    bool isNumber = false;
    const double price = LabeledEdit3->text().trimmed().toDouble(&isNumber);
    if (cbxFull->isChecked() && isNumber) {
        SqlCondition equals;
        // The price goes in through addNumber, whose returned text is placed in the comparison,
        // rather than as the typed text.
        equals.append(QStringLiteral("(Product.ProductPrice = ") + equals.addNumber(price) + QStringLiteral(")"));
        parts << equals;
    }
    return parts;
}
