/*
 * Shows Prompt's questions and messages with Qt's standard message, input and file dialogs.
 * InstallPromptDialogs registers one function-static instance with Prompt::setPresenter, so the
 * presenter lives until the program ends. Each dialog is parented to the caller's widget, or to
 * the active window when none is given. Button results are mapped onto Prompt::Answer.
 */
#include "PromptDialogs.h"

#include "Prompt.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace {
QWidget* parentOr(QWidget* p)
{
    // activeWindow may itself be null, and the dialog then opens without a parent.
    return p ? p : QApplication::activeWindow();
}

class PromptDialogs final : public Prompt::Presenter {
public:
    void information(QWidget* parent, const QString& caption, const QString& text) override
    {
        QMessageBox::information(parentOr(parent), caption, text, QMessageBox::Ok);
    }

    void beep() override { QApplication::beep(); }

    void message(QWidget* parent, const QString& caption, const QString& text) override
    {
        // Unlike information, this box shows no icon.
        QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, parentOr(parent));
        box.exec();
    }

    Prompt::Answer question(QWidget* parent, const QString& caption, const QString& text, bool withCancel) override
    {
        // Without a cancel choice, any result other than Yes counts as No, and No is the default
        // button.
        if (!withCancel)
            return QMessageBox::question(parentOr(parent), caption, text, QMessageBox::Yes | QMessageBox::No,
                                         QMessageBox::No) == QMessageBox::Yes
                       ? Prompt::Answer::Yes
                       : Prompt::Answer::No;
        // Cancel is the default, and any result other than Yes or No maps to Cancel.
        const auto b = QMessageBox::question(parentOr(parent), caption, text,
                                             QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                             QMessageBox::Cancel);
        return b == QMessageBox::Yes ? Prompt::Answer::Yes : b == QMessageBox::No ? Prompt::Answer::No : Prompt::Answer::Cancel;
    }

    bool inputText(QWidget* parent, const QString& caption, const QString& label, QString* value, bool password) override
    {
        bool ok = false;
        // *value is both the starting text and, only when the user confirms, the result, so value
        // must point to a string.
        const QString v = QInputDialog::getText(parentOr(parent), caption, label,
                                                password ? QLineEdit::Password : QLineEdit::Normal, *value, &ok);
        if (ok)
            *value = v;
        return ok;
    }

    QStringList fileDialog(QWidget* parent, Prompt::Kind kind, bool several, const QString& caption, const QString& folder,
                           const QString& filter) override
    {
        switch (kind) {
        case Prompt::Kind::OpenFile:
            if (several)
                return QFileDialog::getOpenFileNames(parentOr(parent), caption, folder, filter);
            // The single-file, save and folder cases return a one-element list; a cancel returns
            // one empty string, whereas the several-files case returns an empty list.
            return {QFileDialog::getOpenFileName(parentOr(parent), caption, folder, filter)};
        case Prompt::Kind::SaveFile:
            return {QFileDialog::getSaveFileName(parentOr(parent), caption, folder, filter)};
        case Prompt::Kind::Folder:
            // The folder dialog takes no filter, so filter is not used here.
            return {QFileDialog::getExistingDirectory(parentOr(parent), caption, folder)};
        default:
            return {};
        }
    }

};
} // namespace

void InstallPromptDialogs()
{
    // Calling this again registers the same object again.
    static PromptDialogs dialogs;
    Prompt::setPresenter(&dialogs);
}
