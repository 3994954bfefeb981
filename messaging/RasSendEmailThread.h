#pragma once

#include "RasSendThread.h"

#include <QString>
#include <QStringList>

// What the worker asks the window for: the next message, with the account it goes out with. The
// texts are merged for the recipient already.
struct TEmailOutgoing {
    QString Host;
    QString SenderAddress;
    QString UserId;
    QString Password;
    QString Recipient;
    QString Subject;
    QString Body;
    QString SenderName;
    int Port = 0;
    QStringList Attachments;
    // Why the message cannot be made (its merge fields or the account could not be read): it is
    // reported failed with this and not sent.
    QString Failure;
};

// Sends the e-mails of the sending window one after another over SMTP (see TRasSendThread for
// how it speaks to its window).
//
// It ends when OnGetNext has no task left, or at the stop flag, which it tests after each
// OnGetNext and after each result. A message in hand is aborted by the flag only until it is
// handed to the server; after that it is finished (bounded by the time-outs) and reported, so a
// mail the server accepted is always recorded.
class TRasSendEmailThread : public TRasSendThread {
    Q_OBJECT
public:
    // context: the object in whose thread the callbacks run (the window).
    explicit TRasSendEmailThread(QObject* context, QObject* parent = nullptr);
    ~TRasSendEmailThread() override;

    // The next task, None when none is left, Later while the session waits for its lock.
    std::function<Next(TEmailOutgoing& next)> OnGetNext;

    // Why a message cannot go out with this account and recipient; empty when it can.
    static QString CheckOutgoing(const TEmailOutgoing& message);

protected:
    void run() override;
};
