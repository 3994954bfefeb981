/*
 * Shows the system login dialog, which checks the typed password with CheckTypedSystemPassword and
 * accepts only on a match. Cancel rejects it, and the third button opens the password-change
 * dialog modally. Each time the program itself shows it, the edit is emptied and focused, and the
 * change button follows the view-only state, so a reused dialog starts fresh. The destructor
 * clears frmSystemLogin only while that global still points at this instance.
 */
#include "SystemLogin.h"

#include "ChangeSystemPassword.h"
#include "LoginBands.h"
#include "ViewOnlyData.h"

#include <QShowEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TfrmSystemLogin* frmSystemLogin = nullptr;

TfrmSystemLogin::TfrmSystemLogin(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSystemLogin"));
    setWindowTitle(QStringLiteral("登录系统......"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    LabeledEdit1 = MakeLoginPasswordEdit(QStringLiteral("LabeledEdit1"), this);
    auto* label = new QLabel(QStringLiteral("登录口令(&P)："), this);
    label->setBuddy(LabeledEdit1);

    BitBtn1 = MakeLoginButton(QStringLiteral("登录(&L)"), QStringLiteral("BitBtn1"), true, this);
    BitBtn2 = MakeLoginButton(QStringLiteral("取消(&C)"), QStringLiteral("BitBtn2"), false, this);
    BitBtn3 = MakeLoginButton(QStringLiteral("修改口令(&M)"), QStringLiteral("BitBtn3"), false, this);

    auto* fields = new QVBoxLayout;
    fields->addWidget(label);
    fields->addWidget(LabeledEdit1);
    LayOutLoginDialog(this, fields, {BitBtn3}, {BitBtn1, BitBtn2}, 360);

    connect(BitBtn1, &QPushButton::clicked, this, &TfrmSystemLogin::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn3, &QPushButton::clicked, this, &TfrmSystemLogin::BitBtn3Click);
}

TfrmSystemLogin::~TfrmSystemLogin()
{
    // Cleared only when the global still names this dialog, so another instance stored there stays
    // reachable.
    if (frmSystemLogin == this)
        frmSystemLogin = nullptr;
}

void TfrmSystemLogin::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for example restoring a minimised window,
    // and not from the program's show(); the typed text is kept then.
    if (event->spontaneous())
        return;
    LabeledEdit1->clear();
    LabeledEdit1->setFocus();
    LabeledEdit1->selectAll();
    // A password kept in data that may only be viewed (a LAN client's) cannot be changed here.
    BitBtn3->setEnabled(!ViewOnlyData::Active());
    // Only a dialog without a parent is centred on its own screen here; with a parent, the
    // placement is left to QDialog.
    if (!parentWidget()) {
        if (const QScreen* screen = this->screen())
            move(screen->availableGeometry().center() - rect().center());
    }
}

void TfrmSystemLogin::BitBtn1Click()
{
    if (CheckTypedSystemPassword(LabeledEdit1->text(), this)) {
        accept();
        return;
    }
    // On a wrong password the dialog stays open and the edit takes the focus back for another try.
    LabeledEdit1->setFocus();
}

void TfrmSystemLogin::BitBtn3Click()
{
    // Run modally and deleted once it closes; the login dialog stays open underneath with its text
    // unchanged.
    auto* dialog = new TfrmChangeSystemPassword(this);
    dialog->exec();
    delete dialog;
}
