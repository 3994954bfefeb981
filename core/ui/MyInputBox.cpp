/*
 * Builds a modal dialog with a word-wrapped prompt, one edit line and an OK/Cancel row, and hands
 * out one shared instance of it. Key presses in the edit line go through the dialog's own event
 * filter, which closes the dialog on Enter or Esc.
 */
#include "MyInputBox.h"

#include "DialogButtons.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

TfrmMyInputBox::TfrmMyInputBox(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMyInputBox"));
    setModal(true);
    sttPrompt = new QLabel(this);
    sttPrompt->setObjectName(QStringLiteral("sttPrompt"));
    sttPrompt->setWordWrap(true);
    edtContent = new QLineEdit(this);
    edtContent->setObjectName(QStringLiteral("edtContent"));
    edtContent->setMinimumWidth(300);
    edtContent->installEventFilter(this);
    // NewOkCancelRow fills btnOK and btnCancel through the pointers it is given.
    QHBoxLayout* buttons = NewOkCancelRow(this, &btnOK, &btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(sttPrompt);
    layout->addWidget(edtContent);
    layout->addLayout(buttons);
}

bool TfrmMyInputBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edtContent && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Both the key code and the typed text are checked, so a bare carriage return or line feed
        // also closes with OK; the event is consumed, so the edit line never sees it.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || text == QLatin1String("\r")
            || text == QLatin1String("\n")) {
            accept();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            reject();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmMyInputBox::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The box is reused, so focus goes back to the edit line on every show.
    edtContent->setFocus();
}

TfrmMyInputBox* frmMyInputBox()
{
    static QPointer<TfrmMyInputBox> box;
    // QPointer turns null once the box is deleted, so the next call makes a new one.
    if (!box) {
        box = new TfrmMyInputBox;
        if (QCoreApplication::instance())
            QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, box, &QObject::deleteLater);
    }
    return box;
}
