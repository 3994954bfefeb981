#pragma once

#include "RasSendWindow.h"
#include "TaskItems.h"

#include <QList>

struct TEmailOutgoing;

// The e-mail sending window "发送电子邮件 ......": lists the tasks of its batch with their state and
// runs the worker that sends them over SMTP with the user's mail account. Subject and text are
// merged for each recipient when the worker asks for the next task; each message sent to a
// customer or contact person is recorded as a finished action.
//
// The composition window's e-mail command makes it (SendingWindows) and hands it each batch with
// QueueItems. Batches, Cancel/Close and the worker's life are those of every sending window
// (RasSendWindow.h); Cancel aborts a transfer in hand within about a second until the message is
// handed to the server.
class TfrmRasSendEmail : public TRasSendWindow, public ITaskQueue<TEmailItem> {
    Q_OBJECT
public:
    explicit TfrmRasSendEmail(QWidget* parent = nullptr);
    ~TfrmRasSendEmail() override;

    // Takes a batch: a new one when no worker runs (the task list and the status list start
    // empty), else appended to the running one. Shows the window.
    void QueueItems(const QList<TEmailItem>& items) override;

    const QList<TEmailItem>& QueuedItems() const { return m_items; }

protected:
    int TaskCount() const override { return int(m_items.size()); }
    QString TaskCaption(int index) const override;
    QString TaskPrompt(int index) const override;
    TRasSendThread* CreateWorker() override;
    void StoreResult(int index, bool failed, const QString& message) override;

private:
    struct Account {
        QString host;
        QString user;
        QString password;
        QString senderAddress;
        QString senderName;
        int port = 0;
    };
    // Reads the account; false, with the reason kept, when it cannot be read (not when it is
    // missing, which the sending tells as such).
    bool ReadAccount();
    TRasSendThread::Next GetNext(TEmailOutgoing& next);
    void LogSentEmailAction(const TEmailItem& item);

    Account m_account;
    // Why the account could not be read when the window was made; it is read again for the next
    // task until it can be.
    QString m_accountUnreadable;
    QList<TEmailItem> m_items;
};
