#pragma once

#include "WindowInterfaces.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

// The dialog in which the user creates and edits one attachment of a customer, contact person,
// project or contract. One shared instance (SharedDialogs::Get("TfrmAttachmentProperty")).
//
// Openers set Related (1 customer, 2 contact person, 3 project, 4 contract) and RelatedId (the
// owner's key, 0 or more), call LoadRecord(key or -1 for a new one) (IRecordWindow), point
// OnSaved at their refresh (ISavedNotify), exec() and clear it again.
// OK checks the subject and the file, copies a file chosen from elsewhere into the attachment
// folder (named by the time of the copy, see CopyIntoAttachmentFolder) and saves the row; the
// dialog closes only when the row was saved.
class TfrmAttachmentProperty : public QDialog, public IRecordWindow, public ISavedNotify {
    Q_OBJECT
public:
    explicit TfrmAttachmentProperty(QWidget* parent = nullptr);

    int AttachmentId = -1; // -1 new; the key after a save
    int Related = 0;
    int RelatedId = -1;
    bool Modified = false; // the user changed something since the load

    // Prepares the dialog for the attachment of that key, or for a new one (-1). False when the
    // stored row could not be read.
    bool LoadAttachment(int key);
    bool LoadRecord(int key) override { return LoadAttachment(key); }
    // The OK button: true when the attachment was saved (or needed no save).
    bool ValidateAndSaveAttachment();
    void SetOnSaved(std::function<void()> onSaved) override
    {
        ConnectOnSaved(this, &TfrmAttachmentProperty::OnSaved, &m_onSavedConnection, std::move(onSaved));
    }

signals:
    // After every save attempt, whether it succeeded or not.
    void OnSaved();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QMetaObject::Connection m_onSavedConnection;
    void bbnChangeClick();
    void cbxTypeSelect(int index);
    void showOwner();
    bool prepareFile();

    QTabWidget* pclAll;
    QLineEdit* edtSubject;
    QLabel* sttSize;
    QComboBox* cbxType;
    QLabel* sttCreatedTime;
    QLabel* sttUpdatedTime;
    QLabel* sttRelated;
    QLabel* sttRelatedID;
    QLabel* sttPath;
    QPushButton* bbnChange;
    QPlainTextEdit* mmoRemark;
    QPushButton* bbnOk;
    QPushButton* bbnCancel;
};
