#pragma once

#include <QDialog>

#include "ImportRun.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The question the import asks when a record of the same name already exists: the value being
// imported beside the existing one, and five answers. Closing the window counts as Cancel.
class TfrmImportExistingObject : public QDialog {
    Q_OBJECT
public:
    explicit TfrmImportExistingObject(QWidget* parent = nullptr);

    TImportAnswer AskImportExisting(const TImportQuestion& question, const QString& source, const QString& dest);

    QLabel* sttSource;
    QLabel* sttDest;
    QLabel* sttPrompt;
    QPlainTextEdit* mmoSource;
    QPlainTextEdit* mmoDest;
    QPushButton* btnYes;
    QPushButton* btnNo;
    QPushButton* btnYesToAll;
    QPushButton* btnNoToAll;
    QPushButton* btnCancel;

private:
    TImportAnswer m_answer = TImportAnswer::Cancel;
};
