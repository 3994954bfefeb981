/*
 * Builds the shared parts of the read-only property dialogs. It creates captioned read-only line
 * edits, and a closing layout that stacks the caller's fields above a right-aligned default close
 * button.
 */
#include "InfoLibProperty.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace InfoLibProperty {

Field newReadOnlyField(const QString& caption, const QString& objectName, QWidget* dialog)
{
    auto* edit = new QLineEdit(dialog);
    edit->setObjectName(objectName);
    edit->setReadOnly(true);
    auto* label = new QLabel(caption, dialog);
    // The buddy ties the caption to the edit, so keyboard focus reaches the field through its
    // caption.
    label->setBuddy(edit);
    return {label, edit};
}

void layOutPropertyDialog(QDialog* dialog, QLayout* fields, int minimumWidth)
{
    auto* close = new QPushButton(QStringLiteral("关闭"), dialog);
    close->setObjectName(QStringLiteral("btnClose"));
    close->setDefault(true);
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    // The stretch takes the free width, so the close button sits at the right edge.
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(dialog);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    dialog->setMinimumWidth(minimumWidth);
}

} // namespace InfoLibProperty
