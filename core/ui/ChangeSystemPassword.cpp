/*
 * Lets the user change the system login password through three password edits and two buttons
 * built with the shared login helpers. Each show the program asks for empties the edits. OK first
 * checks that the new password and its confirmation match, then checks the old one with
 * CheckTypedSystemPassword. Only then does it store the new one through SystemPassword on the
 * business connection.
 */
#include "ChangeSystemPassword.h"

#include "LoginBands.h"
#include "Prompt.h"
#include "SystemPassword.h"
#include "dmeDatabase.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

TfrmChangeSystemPassword::TfrmChangeSystemPassword(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmChangeSystemPassword"));
    setWindowTitle(QStringLiteral("修改系统登录口令"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    LabeledEdit1 = MakeLoginPasswordEdit(QStringLiteral("LabeledEdit1"), this);
    LabeledEdit2 = MakeLoginPasswordEdit(QStringLiteral("LabeledEdit2"), this);
    LabeledEdit3 = MakeLoginPasswordEdit(QStringLiteral("LabeledEdit3"), this);

    auto* grid = new QGridLayout;
    const struct {
        const char* caption;
        QLineEdit* edit;
    } rows[] = {{"旧口令(&O)：", LabeledEdit1}, {"新口令(&N)：", LabeledEdit2}, {"确认口令(&T)：", LabeledEdit3}};
    int row = 0;
    // Each caption becomes the buddy label of its edit, so its &O, &N or &T mnemonic moves the
    // focus to that edit.
    for (const auto& r : rows) {
        auto* label = new QLabel(QString::fromUtf8(r.caption), this);
        label->setBuddy(r.edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(r.edit, row, 1);
        ++row;
    }

    BitBtn1 = MakeLoginButton(QStringLiteral("确定(&O)"), QStringLiteral("BitBtn1"), true, this);
    BitBtn2 = MakeLoginButton(QStringLiteral("取消(&C)"), QStringLiteral("BitBtn2"), false, this);
    LayOutLoginDialog(this, grid, {}, {BitBtn1, BitBtn2}, 380);

    connect(BitBtn1, &QPushButton::clicked, this, &TfrmChangeSystemPassword::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmChangeSystemPassword::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Base handling runs first. Only a show the program asked for resets the fields, so a reshow
    // by the window system keeps what was typed.
    if (event->spontaneous())
        return;
    LabeledEdit1->clear();
    LabeledEdit2->clear();
    LabeledEdit3->clear();
    LabeledEdit1->setFocus();
}

void TfrmChangeSystemPassword::BitBtn1Click()
{
    // The new password and its confirmation must agree exactly before the old one is even checked.
    if (LabeledEdit2->text() != LabeledEdit3->text()) {
        Prompt::information(QStringLiteral("新口令与确认口令不相同，请重新输入新口令和确认口令！"), this);
        // The confirmation is cleared and the new password selected, so the user retypes both.
        LabeledEdit3->clear();
        LabeledEdit2->selectAll();
        LabeledEdit2->setFocus();
        return;
    }
    if (!CheckTypedSystemPassword(LabeledEdit1->text(), this))
        return;
    // dmeDatabase may not exist; then a null connection is passed instead of dereferencing it.
    DbConnection* connection = dmeDatabase ? &dmeDatabase->ADOConnection1 : nullptr;
    QString error;
    // A change that did not reach the database is reported and the dialog stays: closing it as if
    // it had worked would leave the user believing in a password that is not in force.
    if (!SystemPassword::StoreSystemPassword(connection, LabeledEdit2->text(), &error)) {
        Prompt::information(QStringLiteral("保存新的系统登录口令时发生错误，原来的口令仍然有效：\n") + error, this);
        return;
    }
    accept();
}
