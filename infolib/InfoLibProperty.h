#pragma once

#include <QString>

class QDialog;
class QLabel;
class QLayout;
class QLineEdit;
class QWidget;

// What the read-only property dialogs of the information library have in common.
namespace InfoLibProperty {

// A read-only field and its caption, which names it for the keyboard; the caller places both.
struct Field {
    QLabel* caption;
    QLineEdit* edit;
};
Field newReadOnlyField(const QString& caption, const QString& objectName, QWidget* dialog);

// Lays out a property dialog: its fields, and below them at the right the default button 关闭,
// which closes the dialog as accepted.
void layOutPropertyDialog(QDialog* dialog, QLayout* fields, int minimumWidth);

} // namespace InfoLibProperty
