/*
 * A small dialog for entering one new action method: a name, a remark and two flags that cannot be
 * changed here. OK checks the name, hands the values to the data module's SaveActionMethod and
 * keeps the new key in MethodId. The caller reads MethodName and MethodId after an accepted exec.
 * The constructor already prepares the dialog through LoadMethod(-1).
 */
#include "ActionMethod.h"

#include "Prompt.h"
#include "RecordValues.h"
#include "dmeDatabase.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The widgets are built in code and keep object names of their own.
TfrmActionMethod::TfrmActionMethod(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmActionMethod"));
    lblPrompt = new QLabel(this);
    lblPrompt->setObjectName(QStringLiteral("lblPrompt"));
    lblPrompt->setWordWrap(true);
    edtMethodName = new QLineEdit(this);
    edtMethodName->setObjectName(QStringLiteral("edtMethodName"));
    mmoRemark = new QPlainTextEdit(this);
    mmoRemark->setObjectName(QStringLiteral("mmoRemark"));
    // Both flags are shown but disabled.
    cbxCanUseTemplate = new QCheckBox(QStringLiteral("需要使用模板"), this);
    cbxCanUseTemplate->setObjectName(QStringLiteral("cbxCanUseTemplate"));
    cbxCanAutoexecute = new QCheckBox(QStringLiteral("允许系统自动执行"), this);
    cbxCanAutoexecute->setObjectName(QStringLiteral("cbxCanAutoexecute"));
    // Whether a method can use templates or run by itself is decided by the program's own
    // methods; a method entered here does neither.
    cbxCanUseTemplate->setEnabled(false);
    cbxCanAutoexecute->setEnabled(false);
    // The default button, so Enter in the name field triggers OK's check.
    bbnOk = new QPushButton(QStringLiteral("确定(&O)"), this);
    bbnOk->setObjectName(QStringLiteral("bbnOk"));
    bbnOk->setDefault(true);
    bbnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    bbnCancel->setObjectName(QStringLiteral("bbnCancel"));

    auto* nameLabel = new QLabel(QStringLiteral("活动方式(&R)： "), this);
    nameLabel->setBuddy(edtMethodName);
    auto* remarkLabel = new QLabel(QStringLiteral("简单描述(&N)："), this);
    remarkLabel->setBuddy(mmoRemark);
    auto* form = new QFormLayout;
    form->addRow(nameLabel, edtMethodName);
    form->addRow(remarkLabel, mmoRemark);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(bbnOk, QDialogButtonBox::AcceptRole);
    buttons->addButton(bbnCancel, QDialogButtonBox::RejectRole);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblPrompt);
    layout->addLayout(form);
    layout->addWidget(cbxCanUseTemplate);
    layout->addWidget(cbxCanAutoexecute);
    layout->addWidget(buttons);

    connect(bbnOk, &QPushButton::clicked, this, &TfrmActionMethod::bbnOkClick);
    // Cancel rejects without saving.
    connect(bbnCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(420, 300);
    // Called here so the dialog is ready for a new method without any further call.
    LoadMethod(-1);
}

void TfrmActionMethod::LoadMethod(int key)
{
    Q_UNUSED(key); // only new methods are entered here
    // Always -1 before the save, so SaveActionMethod is given a new record.
    MethodId = -1;
    setWindowTitle(QStringLiteral("新建  活动方式"));
    lblPrompt->setText(QStringLiteral("请输入新的活动方式的名称，并确定该活动方式是否需要使用模板，然后单击“确定”按钮..."));
    edtMethodName->clear();
    mmoRemark->clear();
    cbxCanUseTemplate->setChecked(false);
    cbxCanAutoexecute->setChecked(false);
    // Disabled again on every load.
    cbxCanAutoexecute->setEnabled(false);
    edtMethodName->setFocus();
}

QString TfrmActionMethod::MethodName() const
{
    return edtMethodName->text().trimmed();
}

void TfrmActionMethod::bbnOkClick()
{
    // Leading and trailing blanks are ignored, so a name of only blanks is refused and the dialog
    // stays open.
    if (MethodName().isEmpty()) {
        Prompt::information(QStringLiteral("活动方式名称不允许为空，请输入正确的活动方法名称在单击“确定”按钮..."), this);
        return;
    }
    const QString remark = mmoRemark->toPlainText().trimmed();
    // Lines "field=value" as the data module takes them. An empty remark is written as
    // RecordValues::NullValue, and each flag as 1 or 0.
    QStringList values{QStringLiteral("Name=") + MethodName(),
                       QStringLiteral("Remark=") + (remark.isEmpty() ? RecordValues::NullValue : remark),
                       QStringLiteral("CanUseTemplate=") + (cbxCanUseTemplate->isChecked() ? QStringLiteral("1") : QStringLiteral("0")),
                       QStringLiteral("CanAutoexecute=") + (cbxCanAutoexecute->isChecked() ? QStringLiteral("1") : QStringLiteral("0"))};
    // Passed by name so that SaveActionMethod can return the new key through it.
    int key = MethodId;
    if (!dmeDatabase || !dmeDatabase->SaveActionMethod(key, values))
        return; // the input stays for another try
    // Set only after a successful save, so a caller that sees Accepted always finds the stored
    // key.
    MethodId = key;
    accept();
}
