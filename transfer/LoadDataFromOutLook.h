#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;

// Copies the contacts of an address book's vCard export into the business database: each
// contact becomes a contact person and its company a customer, unless they are already there. The
// window asks for the file when it is shown, shows its progress and closes itself at the end.
class TfrmLoadDataFromOutLook : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLoadDataFromOutLook(QWidget* parent = nullptr);

    QLabel* lblPrompt;
    QProgressBar* ProgressBar1;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ImportOutlookContacts();

    bool m_started = false;
    bool m_running = false;
};
