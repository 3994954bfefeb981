#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The program's own modal input box: a prompt, one edit line, OK and Cancel. In the edit line,
// Enter (or a line feed) closes it with OK and Esc with Cancel. ShowInputBox (Common.h) is the
// way to use it.
class TfrmMyInputBox : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMyInputBox(QWidget* parent = nullptr);

    QLabel* sttPrompt;
    QLineEdit* edtContent;
    QPushButton* btnOK;
    QPushButton* btnCancel;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
};

// The one input box of the program, made on first use.
TfrmMyInputBox* frmMyInputBox();
