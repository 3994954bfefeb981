#include "InfoPostalCodeProperty.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QLineEdit* readOnlyField(QFormLayout* form, const QString& label, const QString& objectName)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(objectName);
    edit->setReadOnly(true);
    auto* caption = new QLabel(label);
    caption->setBuddy(edit);
    form->addRow(caption, edit);
    return edit;
}
} // namespace

TfrmInfoPostalCodeProperty::TfrmInfoPostalCodeProperty(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmInfoPostalCodeProperty"));
    setWindowTitle(QStringLiteral("邮编/区号信息"));
    auto* form = new QFormLayout;
    edtProvince = readOnlyField(form, QStringLiteral("省份(&P)："), QStringLiteral("edtProvince"));
    edtCity = readOnlyField(form, QStringLiteral("城市(&C)："), QStringLiteral("edtCity"));
    edtPostalCode = readOnlyField(form, QStringLiteral("邮编/区号(&O)："), QStringLiteral("edtPostalCode"));
    edtAreaCode = readOnlyField(form, QStringLiteral("区号(&A)："), QStringLiteral("edtAreaCode"));
    auto* close = new QPushButton(QStringLiteral("关闭"));
    close->setObjectName(QStringLiteral("btnClose"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setMinimumWidth(320);
}

void TfrmInfoPostalCodeProperty::setRecord(const QString& province, const QString& city, const QString& postalCode,
                                           const QString& areaCode)
{
    edtProvince->setText(province);
    edtCity->setText(city);
    edtPostalCode->setText(postalCode);
    edtAreaCode->setText(areaCode);
}
