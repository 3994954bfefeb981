/*
 * Builds the customer search dialog with a general page and an advanced page of fields. Each
 * showing reloads the keyword combos and clears the advanced text fields and the city. Choosing a
 * province fills the city combo with that province's cities plus a no-limit entry. criteria
 * returns one condition per field: LIKE conditions for text and equality for combos.
 */
#include "CustomerSearch.h"

#include "Common.h"
#include "dmeDatabase.h"
#include "KeywordCombos.h"

#include <QComboBox>
#include <QLineEdit>

TfrmCustomerSearch::TfrmCustomerSearch(QWidget* parent)
    : RecordSearchDialog(QStringLiteral("查找客户"), QStringLiteral("Customer"), QStringLiteral("frmCustomerSearch"), parent)
{
    // Name, type, trade and area go on the first page; the rest go on the advanced page.
    QWidget* general = addPage(QStringLiteral("常规"));
    QWidget* advanced = addPage(QStringLiteral("高级"));
    edtName = addTextField(general, QStringLiteral("edtName"), QStringLiteral("名    称(&N)： "));
    cbxType = addComboField(general, QStringLiteral("cbxType"), QStringLiteral("类    型(&T)："));
    cbxTrade = addComboField(general, QStringLiteral("cbxTrade"), QStringLiteral("行    业(&P)："));
    cbxArea = addComboField(general, QStringLiteral("cbxArea"), QStringLiteral("区    域(&A)："));
    edtAbbreviation = addTextField(advanced, QStringLiteral("edtAbbreviation"), QStringLiteral("助 记 码(&T)： "));
    edtTelephone = addTextField(advanced, QStringLiteral("edtTelephone"), QStringLiteral("电    话(&T)： "));
    edtWebURL = addTextField(advanced, QStringLiteral("edtWebURL"), QStringLiteral("网    址(&R)： "));
    cbxProvince = addComboField(advanced, QStringLiteral("cbxProvince"), QStringLiteral("省    份(&D)："));
    cbxCity = addComboField(advanced, QStringLiteral("cbxCity"), QStringLiteral("城市(&D)："));
    edtAddress = addTextField(advanced, QStringLiteral("edtAddress"), QStringLiteral("地    址(&R)： "));
    edtRemark = addTextField(advanced, QStringLiteral("edtRemark"), QStringLiteral("备    注(&N)： "));
    setFirstField(edtName);
    // activated fires only on the user's choice, so the refills in showEvent do not trigger a city
    // reload.
    connect(cbxProvince, &QComboBox::activated, this, &TfrmCustomerSearch::cbxProvinceSelect);
}

void TfrmCustomerSearch::showEvent(QShowEvent* event)
{
    // The four keyword combos are refilled on every show. edtName is not in the clear list below,
    // so the name typed last time stays.
    fillCriterionCombo(cbxType, TKeywordTable::CustomerType);
    fillCriterionCombo(cbxTrade, TKeywordTable::Trade);
    fillCriterionCombo(cbxArea, TKeywordTable::Area);
    fillCriterionCombo(cbxProvince, TKeywordTable::Province);
    // The city stays empty until a province is chosen in this opening.
    cbxCity->clear();
    for (QLineEdit* e : {edtTelephone, edtWebURL, edtAddress, edtAbbreviation, edtRemark})
        e->clear();
    RecordSearchDialog::showEvent(event);
}

void TfrmCustomerSearch::cbxProvinceSelect()
{
    // "-- 不限制 --" leaves the city as it was.
    if (cbxProvince->currentIndex() == cbxProvince->count() - 1)
        return;
    // The city list is rebuilt only for a real province, with its cities first and the no-limit
    // entry appended last. The no-limit entry ends the city list just as it ends the province
    // list, where the check above relies on its being the final entry.
    cbxCity->clear();
    if (dmeDatabase)
        LoadCityCombo(cbxCity, cbxProvince->currentData().toInt());
    appendNoLimit(cbxCity);
}

QList<SqlCondition> TfrmCustomerSearch::criteria(const QString& wildcard) const
{
    // Text fields are trimmed before matching. Province and city are compared by the key of the
    // chosen combo entry against Customer.Province and Customer.City.
    return {
        LikeCondition(edtName->text().trimmed(), wildcard, QStringLiteral("Customer.Name")),
        LikeCondition(edtAbbreviation->text().trimmed(), wildcard, QStringLiteral("Customer.Abbreviation")),
        ComboEqualsCondition(cbxType, QStringLiteral("Customer.Type")),
        ComboEqualsCondition(cbxTrade, QStringLiteral("Customer.Trade")),
        ComboEqualsCondition(cbxArea, QStringLiteral("Customer.Area")),
        LikeCondition(edtTelephone->text().trimmed(), wildcard, QStringLiteral("Customer.Telephone")),
        LikeCondition(edtWebURL->text().trimmed(), wildcard, QStringLiteral("Customer.WebURL")),
        ComboEqualsCondition(cbxProvince, QStringLiteral("Customer.Province")),
        ComboEqualsCondition(cbxCity, QStringLiteral("Customer.City")),
        LikeCondition(edtAddress->text().trimmed(), wildcard, QStringLiteral("Customer.Address")),
        LikeCondition(edtRemark->text().trimmed(), wildcard, QStringLiteral("Customer.Remark")),
    };
}
