#pragma once

#include "RasSendWindow.h"
#include "ShortMessageGateway.h"
#include "TaskItems.h"

#include <QList>

// The short-message sending window "发送手机短消息 ......": lists the tasks of its batch and runs the
// worker that delivers them through the web gateway of the user's provider, with the account of
// the options (the ShortMessageSettings row marked default). The text is merged for each
// recipient when the worker asks for the next task, and the signature the user chose to sign with
// is read then; each message sent to a customer or contact person is recorded as a finished action.
//
// Batches, Cancel/Close and the worker's life are those of every sending window (RasSendWindow.h).
class TfrmRasSendShortMessage : public TRasSendWindow, public ITaskQueue<TShortMessageItem> {
    Q_OBJECT
public:
    explicit TfrmRasSendShortMessage(QWidget* parent = nullptr);
    ~TfrmRasSendShortMessage() override;

    void QueueItems(const QList<TShortMessageItem>& items) override;

    const QList<TShortMessageItem>& QueuedItems() const { return m_items; }
    // The provider code the tasks go out with (ShortMessageGateway::ProviderCode).
    int Provider() const { return m_provider; }

protected:
    int TaskCount() const override { return int(m_items.size()); }
    QString TaskCaption(int index) const override;
    QString TaskPrompt(int index) const override;
    TRasSendThread* CreateWorker() override;
    void StoreResult(int index, bool failed, const QString& message) override;

private:
    // Reads the account; false, with the reason kept, when it cannot be read (not when there is
    // none, which the sending tells as such).
    bool ReadAccount();
    TRasSendThread::Next GetNext(TShortMessageOutgoing& next);

    // Why the account could not be read when the window was made; it is read again for the next
    // task until it can be.
    QString m_accountUnreadable;
    QString m_login;
    QString m_password;
    int m_provider = 0;
    QList<TShortMessageItem> m_items;
};
