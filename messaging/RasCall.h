#pragma once

#include "DialUpConnections.h"

#include <QDialog>
#include <QList>

class QComboBox;
class QLabel;
class QLineEdit;
class QProcess;
class QPushButton;

// The dial-up dialog "拨号上网": lists the system's dial-up entries, shows the chosen entry's user
// name and password, edits the entry in the system's own editor and brings it up. The user name
// and password in the boxes serve the next dial only: the entry keeps its stored values. The
// connection outlives the dialog (the mail and short-message senders use it after it has closed).
class TfrmRasCall : public QDialog {
    Q_OBJECT
public:
    explicit TfrmRasCall(QWidget* parent = nullptr);
    ~TfrmRasCall() override;

    QComboBox* cbxEntry;
    QLineEdit* edtName;
    QLineEdit* edtPassword;
    QPushButton* btnCall;
    QPushButton* btnProperty;
    QPushButton* btnCancel;
    QLabel* lblStatus; // the dialling progress

    const QList<DialUpEntry>& Entries() const { return m_entries; }
    bool IsDialling() const;

public slots:
    void cbxEntryChange(int index);
    void btnCallClick();
    void btnPropertyClick();

private:
    void LoadEntries();
    void RefreshCredentials();
    void ShowStatus(const QString& text);
    void DialOutput();
    void DialFinished();
    const DialUpEntry* CurrentEntry() const;

    QList<DialUpEntry> m_entries;
    QProcess* m_dial = nullptr;
    QString m_secretFolder; // holds the password file while a dial runs
    QStringList m_dialSaid; // nmcli's lines during the dial
    DialUpEntry m_dialled;
    QString m_storedUserName; // put back when the dial has ended
    bool m_restoreUserName = false;
};
