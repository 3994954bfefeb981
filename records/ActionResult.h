#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

// Asks for the result of an action being finished. The action list, the calendar and the record
// editors' action sub-lists show it and read ResultText after OK.
class TfrmActionResult : public QDialog {
    Q_OBJECT
public:
    explicit TfrmActionResult(QWidget* parent = nullptr);

    QString ResultText() const;

    QPlainTextEdit* Memo1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPushButton* bbnOk;
    QPushButton* bbnCancel;
};
