#pragma once

#include "PrintLetterStyle.h"
#include "WindowInterfaces.h"

#include <QDialog>

class QAction;
class TListView;

// "打印信封": the contact persons to print envelopes or labels for, with the commands to add and
// remove them, preview, print, printer setup and the envelope settings. The opener hands in the
// contact persons' keys (SetContactIds) before showing it.
class TfrmPrintLetter : public QDialog, public IIdReceiver {
    Q_OBJECT
public:
    explicit TfrmPrintLetter(QWidget* parent = nullptr);

    void SetContactIds(const QStringList& ids) override;
    // The statement that reads one recipient row (":ID" the contact person's key).
    static QString RecipientStatement();
    // One task per row, in the list's current order.
    TPrintLetterTasks BuildTasks() const;

    QAction* acnAdd = nullptr;
    QAction* acnDelete = nullptr;
    QAction* acnFilePrint = nullptr;
    QAction* acnFilePrintPreview = nullptr;
    QAction* acnFilePrintSetup = nullptr;
    QAction* acnFilePrintOptions = nullptr;
    QAction* acnFileClose = nullptr;
    QAction* acnHelpOnlineHelp = nullptr;
    QAction* acnHelpSupport = nullptr;
    QAction* acnHelpAbout = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void AddContacts();
    void acnAddExecute();
    void acnDeleteExecute();
    void acnFilePrintPreviewExecute();
    void acnFilePrintOptionsExecute();
    void UpdateCommands();

    QStringList ContactIds;
    TListView* ListView1 = nullptr;
};
