/*
 * Builds the read-only dialog for one postal code row: four captioned read-only edits in a form,
 * laid out by the shared property helper. setRecord copies a row's four texts into them.
 */
#include "InfoPostalCodeProperty.h"

#include "InfoLibProperty.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

TfrmInfoPostalCodeProperty::TfrmInfoPostalCodeProperty(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmInfoPostalCodeProperty"));
    setWindowTitle(QStringLiteral("邮编/区号信息"));
    auto* form = new QFormLayout;
    // The helper returns each field as a caption label and a read-only edit; the lambda adds both
    // as a form row and returns the edit for the member.
    auto field = [&](const QString& caption, const QString& objectName) {
        const InfoLibProperty::Field f = InfoLibProperty::newReadOnlyField(caption, objectName, this);
        form->addRow(f.caption, f.edit);
        return f.edit;
    };
    edtProvince = field(QStringLiteral("省份(&P)："), QStringLiteral("edtProvince"));
    edtCity = field(QStringLiteral("城市(&C)："), QStringLiteral("edtCity"));
    edtPostalCode = field(QStringLiteral("邮编/区号(&O)："), QStringLiteral("edtPostalCode"));
    edtAreaCode = field(QStringLiteral("区号(&A)："), QStringLiteral("edtAreaCode"));
    InfoLibProperty::layOutPropertyDialog(this, form, 320);
}

void TfrmInfoPostalCodeProperty::setRecord(const QString& province, const QString& city, const QString& postalCode,
                                           const QString& areaCode)
{
    edtProvince->setText(province);
    edtCity->setText(city);
    edtPostalCode->setText(postalCode);
    edtAreaCode->setText(areaCode);
}
