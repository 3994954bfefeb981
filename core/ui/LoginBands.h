#pragma once

#include <QList>
#include <QString>

class QDialog;
class QLayout;
class QLineEdit;
class QPushButton;
class QWidget;

// The picture bands that frame the login dialog and the change-password dialog: a top band that
// carries the product name and a thin bottom band.
QWidget* MakeLoginTopBand(QWidget* parent);
QWidget* MakeLoginBottomBand(QWidget* parent);

// A password edit of those dialogs: what is typed shows as "*".
QLineEdit* MakeLoginPasswordEdit(const QString& objectName, QWidget* parent);
// A button of those dialogs; Enter presses the default one and no other.
QPushButton* MakeLoginButton(const QString& caption, const QString& objectName, bool isDefault, QWidget* parent);

// Lays out one of those dialogs at a fixed size: the top band, its fields, a row of buttons (the
// left ones, a stretch, the right ones) and the bottom band.
void LayOutLoginDialog(QDialog* dialog, QLayout* fields, const QList<QWidget*>& leftButtons,
                       const QList<QWidget*>& rightButtons, int minimumWidth);

// The text shown when a typed password does not match the stored one.
extern const QString WrongSystemPasswordText;

// Checks a password typed into the login dialog or the change-password dialog against the
// business database in use. True when it matches; otherwise it has shown why over `parent`
// (WrongSystemPasswordText, or the database's message).
bool CheckTypedSystemPassword(const QString& typed, QWidget* parent);
