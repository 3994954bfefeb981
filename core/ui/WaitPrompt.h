#pragma once

#include <QDialog>

class QLabel;

// The please-wait box: shown without waiting while a long task runs, above every window and
// centred on its owner (the active window when it has none). Callers set its caption and labels,
// repaint it and hide it when the task ends.
class TfrmPrompt : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPrompt(QWidget* owner = nullptr);

    QLabel* lblCaption;
    QLabel* lblSubCaption;

protected:
    void showEvent(QShowEvent* event) override;
};

// The one please-wait box of the program, made on first use.
TfrmPrompt* frmPrompt();
