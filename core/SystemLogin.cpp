/*
 * Asks for the system password and accepts only when the check on the main database connection
 * reports a match. A mismatch or a failed check shows a message and puts focus back in the edit,
 * leaving the dialog open. A show requested by the program clears the edit and centres a
 * parentless dialog on its screen. The change-password button runs its own modal dialog inside the
 * click. The global frmSystemLogin is cleared when the dialog it points to is destroyed.
 */
#include "SystemLogin.h"

#include "ChangeSystemPassword.h"
#include "LoginBands.h"
#include "Prompt.h"
#include "SystemPassword.h"
#include "dmeDatabase.h"

#include <QShowEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TfrmSystemLogin* frmSystemLogin = nullptr;

// Shown on a mismatch only. When the check itself fails, its own reason is shown instead.
const QString WrongSystemPasswordText = QStringLiteral(
    "已经输入的系统登录口令不正确。由于口令区分大小写，按下 Caps Lock 键可能会导致登录口令输入错误，请检查是否按下 Caps "
    "Lock 键后重试......");

namespace {
QLineEdit* makePasswordEdit(const QString& objectName, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    edit->setEchoMode(QLineEdit::Password);
    edit->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    return edit;
}
} // namespace

TfrmSystemLogin::TfrmSystemLogin(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSystemLogin"));
    setWindowTitle(QStringLiteral("登录系统......"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    LabeledEdit1 = makePasswordEdit(QStringLiteral("LabeledEdit1"), this);
    auto* label = new QLabel(QStringLiteral("登录口令(&P)："), this);
    label->setBuddy(LabeledEdit1);

    BitBtn1 = new QPushButton(QStringLiteral("登录(&L)"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    // Login is the default button, so Enter in the password edit runs the check. The other two
    // turn auto-default off, so taking focus never makes them take Enter.
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("取消(&C)"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setAutoDefault(false);
    BitBtn3 = new QPushButton(QStringLiteral("修改口令(&M)"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    BitBtn3->setAutoDefault(false);

    auto* fields = new QVBoxLayout;
    fields->setContentsMargins(16, 12, 16, 4);
    fields->addWidget(label);
    fields->addWidget(LabeledEdit1);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(16, 4, 16, 12);
    buttons->addWidget(BitBtn3);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(MakeLoginTopBand(this));
    layout->addLayout(fields);
    layout->addLayout(buttons);
    layout->addWidget(MakeLoginBottomBand(this));
    // SetFixedSize sizes the dialog from its layout's size hint and stops the user from resizing
    // it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(360);

    connect(BitBtn1, &QPushButton::clicked, this, &TfrmSystemLogin::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn3, &QPushButton::clicked, this, &TfrmSystemLogin::BitBtn3Click);
}

TfrmSystemLogin::~TfrmSystemLogin()
{
    if (frmSystemLogin == this)
        frmSystemLogin = nullptr;
}

void TfrmSystemLogin::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring a minimized window.
    // Returning here means a restore keeps what was typed.
    if (event->spontaneous())
        return;
    LabeledEdit1->clear();
    LabeledEdit1->setFocus();
    LabeledEdit1->selectAll();
    // With no parent there is nothing to centre over, so the dialog moves its centre to the centre
    // of its screen's available area.
    if (!parentWidget()) {
        if (const QScreen* screen = this->screen())
            move(screen->availableGeometry().center() - rect().center());
    }
}

void TfrmSystemLogin::BitBtn1Click()
{
    QString error;
    // When no database module exists, the check is given a null connection.
    const auto result = SystemPassword::CheckSystemPassword(dmeDatabase ? &dmeDatabase->ADOConnection1 : nullptr,
                                                           LabeledEdit1->text(), &error);
    switch (result) {
    case SystemPassword::Check::Match:
        accept();
        return;
    case SystemPassword::Check::Mismatch:
        Prompt::information(WrongSystemPasswordText, this);
        break;
    case SystemPassword::Check::Error:
        Prompt::information(error, this);
        break;
    }
    // Only the two failure cases reach here; Match returned after accepting.
    LabeledEdit1->setFocus();
}

void TfrmSystemLogin::BitBtn3Click()
{
    auto* dialog = new TfrmChangeSystemPassword(this);
    dialog->exec();
    delete dialog;
}
