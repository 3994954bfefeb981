/*
 * A fixed-size dialog that changes the system login password: three masked edits for the old, new
 * and confirming password, an OK button that checks and stores, and a cancel button that rejects.
 * BitBtn1Click first compares the new password with its confirmation, then asks SystemPassword
 * whether the old one matches on the main database connection. Only on a match does it store the
 * new one and accept. showEvent empties all three edits whenever the program itself shows the
 * dialog, so a reopened dialog starts blank.
 */
#include "ChangeSystemPassword.h"

#include "LoginBands.h"
#include "Prompt.h"
#include "SystemLogin.h"
#include "SystemPassword.h"
#include "dmeDatabase.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {
// Each password edit masks its text; the style sheet picks the echo character by its code point.
QLineEdit* makePasswordEdit(const QString& objectName, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    edit->setEchoMode(QLineEdit::Password);
    edit->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    return edit;
}
} // namespace

TfrmChangeSystemPassword::TfrmChangeSystemPassword(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmChangeSystemPassword"));
    setWindowTitle(QStringLiteral("修改系统登录口令"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    LabeledEdit1 = makePasswordEdit(QStringLiteral("LabeledEdit1"), this);
    LabeledEdit2 = makePasswordEdit(QStringLiteral("LabeledEdit2"), this);
    LabeledEdit3 = makePasswordEdit(QStringLiteral("LabeledEdit3"), this);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(16, 12, 16, 4);
    const struct {
        const char* caption;
        QLineEdit* edit;
    } rows[] = {{"旧口令(&O)：", LabeledEdit1}, {"新口令(&N)：", LabeledEdit2}, {"确认口令(&T)：", LabeledEdit3}};
    int row = 0;
    for (const auto& r : rows) {
        auto* label = new QLabel(QString::fromUtf8(r.caption), this);
        label->setBuddy(r.edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(r.edit, row, 1);
        ++row;
    }

    BitBtn1 = new QPushButton(QStringLiteral("确定(&O)"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    // OK is the default button, so Enter in any edit runs BitBtn1Click; Cancel never takes over as
    // default when it gets focus.
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("取消(&C)"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(16, 4, 16, 12);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(MakeLoginTopBand(this));
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->addWidget(MakeLoginBottomBand(this));
    // The dialog takes its layout's size hint and cannot be resized, while staying at least 380
    // pixels wide.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(380);

    connect(BitBtn1, &QPushButton::clicked, this, &TfrmChangeSystemPassword::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmChangeSystemPassword::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example on restore after
    // minimizing; returning there keeps what the user had typed.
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
        LabeledEdit3->clear();
        LabeledEdit2->selectAll();
        LabeledEdit2->setFocus();
        return;
    }
    // When the database module does not exist yet, a null connection goes to CheckSystemPassword.
    DbConnection* connection = dmeDatabase ? &dmeDatabase->ADOConnection1 : nullptr;
    QString error;
    switch (SystemPassword::CheckSystemPassword(connection, LabeledEdit1->text(), &error)) {
    case SystemPassword::Check::Match:
        break;
    case SystemPassword::Check::Mismatch:
        Prompt::information(WrongSystemPasswordText, this);
        return;
    // Error means the check itself failed; the text CheckSystemPassword put in error is shown as
    // it is.
    case SystemPassword::Check::Error:
        Prompt::information(error, this);
        return;
    }
    // A change that did not reach the database is reported and the dialog stays: closing it as if
    // it had worked would leave the user believing in a password that is not in force.
    if (!SystemPassword::StoreSystemPassword(connection, LabeledEdit2->text(), &error)) {
        Prompt::information(QStringLiteral("保存新的系统登录口令时发生错误，原来的口令仍然有效：\n") + error, this);
        return;
    }
    // Reached only after the new password was stored.
    accept();
}
