#pragma once

#include "FaxModem.h"
#include "RasSendThread.h"

#include <QStringList>

// One fax job as the worker sends it: one call per file to the same number, the first file
// beginning with the cover page. A job that could not be prepared carries the reason and is
// reported failed without a call.
struct TFaxOutgoing {
    QString FaxNumber;
    QStringList Files;
    QString Failure;
    FaxModemSettings Settings;
};

// Sends the fax jobs of the sending window one after another through efax (see TRasSendThread
// for how it speaks to its window). A job fails at its first call that fails; the batch goes on.
class TRasSendFaxThread : public TRasSendThread {
    Q_OBJECT
public:
    explicit TRasSendFaxThread(QObject* context, QObject* parent = nullptr);
    ~TRasSendFaxThread() override;

    // The next job, None when none is left, Later while the session waits for its lock.
    std::function<Next(TFaxOutgoing& next)> OnGetNext;

protected:
    void run() override;
};
