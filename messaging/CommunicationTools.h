#pragma once

#include "WindowInterfaces.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class QAction;
class QListWidget;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QToolButton;
class TListView;

// The composition window "发送电子邮件、短消息、传真": collects recipients (contact persons, customers
// and addresses read from text files) and writes one e-mail, one short message or one fax for all
// of them. Its send commands turn every recipient with a usable address into a task item
// (TaskItems.h) and hand the batch to the sending window of the channel (SendingWindows.h); merge
// fields stay in the texts, the sending side merges them per recipient.
//
// Openers create it through the window registry ("TfrmCommunicationTools"), set ContactIds or
// CustomerIds (decimal keys, in list order; IIdReceiver), call SetChannel (0 e-mail, 1 short
// message, 2 fax; IChannelWindow), show it modally and free it afterwards. It is modal to its
// parent only, so that the sending windows it starts stay usable while it is open.
//
// Windows it opens through the registry; a command whose window is not registered stays disabled:
// - "TfrmRelatedManLookForList", "TfrmCustomerLookForList" (shared pickers, IRecordPicker):
//   multi-select, the keys picked after OK;
// - "TfrmTemplateOpen" (ITemplatePicker of TemplateCommon.h): save mode, the allowed types
//   (bit 1 e-mail, 2 short message, 4 fax), after OK the chosen template, whose Path names the
//   file inside the folder "Template";
// - "TfrmSystemOption" (IPagedDialog): the page it opens on (0 mail, 1 short messages, 2 fax);
// - the sending windows of SendingWindows.h (ITaskQueue of TaskItems.h).
class TfrmCommunicationTools : public QDialog, public IIdReceiver, public IChannelWindow {
    Q_OBJECT

public:
    explicit TfrmCommunicationTools(QWidget* parent = nullptr);

    // Keys waiting to become recipient rows; loading empties them.
    QStringList ContactIds;
    QStringList CustomerIds;

    void SetContactIds(const QStringList& ids) override { ContactIds = ids; }
    void SetCustomerIds(const QStringList& ids) override { CustomerIds = ids; }

    int Channel() const { return m_channel; }
    // 0, 1 or 2 selects the channel and shows its page; another value changes neither. The
    // commands are updated in every case.
    void SetChannel(int kind) override;
    // Turns the waiting keys into rows: a recipient listed already moves to the end with fresh
    // values.
    void LoadRecipients();
    void UpdateCommands();

    // The recipient list: 姓名, 电子邮件, 手机号码, 传真, 客户 and a hidden column with the recipient
    // kind (0 customer, 1 contact person, 2 imported address); each row keeps its record key (-1
    // for an imported address).
    TListView* ListView1;
    QTabWidget* PageControl1;

    QLineEdit* edtEmailSubject;
    QListWidget* lvwEmailAttachment;
    QPlainTextEdit* retEmailContent;
    QPlainTextEdit* mmoShortMessageContent;
    QLineEdit* edtFaxSubject;
    QListWidget* lvwFaxAttachment;
    QPlainTextEdit* retFaxCover;

    QAction* acnAdd;
    QAction* acnAddCustomer;
    QAction* acnImport;
    QAction* acnImportEmail;
    QAction* acnImportMobile;
    QAction* acnImportFax;
    QAction* acnDelete;
    QAction* acnClose;
    QAction* acnSendEmail;
    QAction* acnSendShortMessage;
    QAction* acnSendFax;
    QAction* acnUseShortMessageSignature;
    QAction* acnUseFaxSignature;
    QAction* acnUseTemplate[3];
    QAction* acnSaveTemplate[3];
    QAction* acnOptions[3];

    // The full path of "FaxCover.txt" in the program folder.
    static QString FaxCoverFile();
    // The statements that turn a contact person's and a customer's key (:ID) into a recipient row.
    static QStringList RecipientStatements();
    // What the fax sender reads as the cover: the subject as typed and an empty line before the
    // cover text, every line indented by 8 blanks.
    static QString FaxCoverText(const QString& subject, const QString& cover);

public slots:
    void acnAddExecute();
    void acnAddCustomerExecute();
    void ImportFromFile(int column); // 1 e-mail, 2 mobile number, 3 fax number
    void acnDeleteExecute();
    void SendEmail();
    void SendShortMessage();
    void SendFax();
    void UseTemplate(int tag);       // 0 e-mail, 1 short message, 2 fax
    void SaveAsTemplate(int tag);
    void ShowOptions(int page);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* CreateEmailPage();
    QWidget* CreateShortMessagePage();
    QWidget* CreateFaxPage();
    QWidget* AttachmentBox(QListWidget* list, const QString& addName, const QString& deleteName);
    QToolButton* CommandButton(QAction* action, QWidget* parent);
    void PickRecipients(const QString& pickerForm, QStringList& ids);
    void LoadRecipientsOfKind(QStringList& ids, const QString& kind, const QString& sql);
    QPlainTextEdit* TemplateText(int tag) const;
    QString ChooseTemplateFile(int tag, bool saveMode);
    // Hands a batch to the channel's sending window (made when there is none) with invoke, which
    // calls its QueueItems; a window made for nothing is freed again.
    void QueueBatch(int channel, const std::function<bool(QWidget*)>& invoke);
    int RecipientKindAt(int row) const;

    int m_channel = 0;
};
