#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <functional>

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
};

// Sends the e-mails of the sending window one after another. The worker only talks to the mail
// server: it asks for each message, reports its progress and its outcome through the three
// callbacks, and each of them runs on the user-interface thread (in the context object's thread)
// while the worker waits, so the window, its task list and the database are only touched there.
//
// It ends when OnGetNext has no task left, or at the stop flag, which it tests after each
// OnGetNext and after each result. A message in hand is aborted by the flag only until it is
// handed to the server; after that it is finished (bounded by the time-outs) and reported, so a
// mail the server accepted is always recorded.
class TRasSendEmailThread : public QThread {
    Q_OBJECT
public:
    // context: the object in whose thread the callbacks run (the window).
    explicit TRasSendEmailThread(QObject* context, QObject* parent = nullptr);
    ~TRasSendEmailThread() override;

    // False when no task is left.
    std::function<bool(TEmailOutgoing& next)> OnGetNext;
    std::function<void(int percent, const QString& text)> OnStatus;
    std::function<void(bool failed, const QString& message)> OnResult;

    void Stop() { m_stop = true; }
    bool StopRequested() const { return m_stop; }

    void setTimeouts(int connectMs, int responseMs)
    {
        m_connectTimeoutMs = connectMs;
        m_responseTimeoutMs = responseMs;
    }

    // Why a message cannot go out with this account and recipient; empty when it can.
    static QString CheckOutgoing(const TEmailOutgoing& message);

protected:
    void run() override;

private:
    void onUi(const std::function<void()>& call);
    void status(int percent, const QString& text);

    QPointer<QObject> m_context;
    std::atomic_bool m_stop{false};
    int m_connectTimeoutMs;
    int m_responseTimeoutMs;
};
