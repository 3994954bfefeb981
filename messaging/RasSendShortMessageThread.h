#pragma once

#include "RasSendThread.h"
#include "ShortMessageGateway.h"

// Sends the short messages of the sending window one after another through the providers' web
// gateways (see TRasSendThread for how it speaks to its window). A message with no account, no
// gateway for its provider or no gateway host fails with the reason, like any other, so every
// task of a batch gets its state.
//
// It ends when OnGetNext has no task left, or at the stop flag, which also ends the request in
// hand and the wait between segments at once (that message then fails as cancelled).
class TRasSendShortMessageThread : public TRasSendThread {
    Q_OBJECT
public:
    // context: the object in whose thread the callbacks run (the window).
    explicit TRasSendShortMessageThread(QObject* context, QObject* parent = nullptr);
    ~TRasSendShortMessageThread() override;

    // The next task, None when none is left, Later while the session waits for its lock.
    std::function<Next(TShortMessageOutgoing& next)> OnGetNext;

    // The gateways' hosts; the settings' by default.
    void setHosts(const ShortMessageGateway::Hosts& hosts) { m_hosts = hosts; }

protected:
    void run() override;

private:
    ShortMessageGateway::Hosts m_hosts;
};
