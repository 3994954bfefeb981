/*
 * Builds the shared parts of the login dialogs: a gradient title band showing the product name, a
 * thin bottom band in the same gradient, password edits that echo asterisks, and buttons where
 * only the one marked default takes the Enter key. LayOutLoginDialog stacks the top band, the
 * caller's field layout, a button row (left group, stretch, right group) and the bottom band, with
 * margins so the bands span the full width. CheckTypedSystemPassword checks typed text against the
 * stored system password and tells the user why a check fails.
 */
#include "LoginBands.h"

#include "AppInfo.h"
#include "Prompt.h"
#include "SystemPassword.h"
#include "dmeDatabase.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Shared by both bands so their gradients match; the top band appends its font and padding after
// it.
const char* const BandStyle =
    "background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #1f4e8c, stop:1 #8fb8e6);"
    "color: white;";
}

QWidget* MakeLoginTopBand(QWidget* parent)
{
    auto* band = new QLabel(AppInfo::ProductName, parent);
    band->setObjectName(QStringLiteral("pnlTop"));
    band->setStyleSheet(QLatin1String(BandStyle) + QStringLiteral("font-size: 26px; font-weight: bold; font-style: italic;"
                                                               "padding-left: 16px;"));
    band->setFixedHeight(64);
    return band;
}

QWidget* MakeLoginBottomBand(QWidget* parent)
{
    auto* band = new QLabel(parent);
    band->setObjectName(QStringLiteral("pnlBottom"));
    band->setStyleSheet(QLatin1String(BandStyle));
    band->setFixedHeight(12);
    return band;
}

QLineEdit* MakeLoginPasswordEdit(const QString& objectName, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    edit->setEchoMode(QLineEdit::Password);
    // 42 is the code of '*', shown in place of each typed character.
    edit->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    return edit;
}

QPushButton* MakeLoginButton(const QString& caption, const QString& objectName, bool isDefault, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(objectName);
    // Turning autoDefault off keeps a focused non-default button from taking Enter away from the
    // default one.
    if (isDefault)
        button->setDefault(true);
    else
        button->setAutoDefault(false);
    return button;
}

void LayOutLoginDialog(QDialog* dialog, QLayout* fields, const QList<QWidget*>& leftButtons,
                       const QList<QWidget*>& rightButtons, int minimumWidth)
{
    fields->setContentsMargins(16, 12, 16, 4);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(16, 4, 16, 12);
    for (QWidget* button : leftButtons)
        buttons->addWidget(button);
    buttons->addStretch(1);
    for (QWidget* button : rightButtons)
        buttons->addWidget(button);

    auto* layout = new QVBoxLayout(dialog);
    // Zero outer margins let the bands touch the dialog's edges; the fields and buttons carry
    // their own margins.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(MakeLoginTopBand(dialog));
    layout->addLayout(fields);
    layout->addLayout(buttons);
    layout->addWidget(MakeLoginBottomBand(dialog));
    // The dialog follows its layout's size hint and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    dialog->setMinimumWidth(minimumWidth);
}

const QString WrongSystemPasswordText = QStringLiteral(
    "已经输入的系统登录口令不正确。由于口令区分大小写，按下 Caps Lock 键可能会导致登录口令输入错误，请检查是否按下 Caps "
    "Lock 键后重试......");

bool CheckTypedSystemPassword(const QString& typed, QWidget* parent)
{
    QString error;
    // Without a data module no connection is passed; the result has three cases, with error filled
    // for Error.
    switch (SystemPassword::CheckSystemPassword(dmeDatabase ? &dmeDatabase->ADOConnection1 : nullptr, typed, &error)) {
    case SystemPassword::Check::Match:
        return true;
    case SystemPassword::Check::Mismatch:
        Prompt::message(WrongSystemPasswordText, parent);
        return false;
    case SystemPassword::Check::Error:
        Prompt::information(error, parent);
        return false;
    }
    // Reached only for a result outside the three cases above.
    return false;
}
