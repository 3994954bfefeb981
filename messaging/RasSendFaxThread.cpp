/*
 * Runs the fax jobs that the window hands out. Each job is asked for on the window's thread, each
 * of its files goes out in its own call through FaxModem, and the job gets one reported result.
 */
#include "RasSendFaxThread.h"

TRasSendFaxThread::TRasSendFaxThread(QObject* context, QObject* parent)
    : TRasSendThread(context, 0, 0, parent)
{
}

TRasSendFaxThread::~TRasSendFaxThread()
{
    // The flag is set before waiting, so the loop and any call in progress, which watches m_stop,
    // end instead of blocking the destructor.
    m_stop = true;
    wait();
}

void TRasSendFaxThread::run()
{
    if (!OnGetNext || !OnResult)
        return;
    while (!m_stop) {
        TFaxOutgoing job;
        if (!nextTask([&] { return OnGetNext(job); }) || m_stop)
            break;
        // A job that failed in preparation starts with its reason, so the loop makes no call and
        // the failure is reported as is.
        QString failure = job.Failure;
        for (int i = 0; failure.isEmpty() && i < job.Files.size(); ++i) {
            // Progress counts files: with 3 files it shows 0, 33 and 66 before each call, then 100
            // once all are sent.
            status(100 * i / int(job.Files.size()), QString());
            const FaxModem::CallResult call = FaxModem::sendFile(job.Settings, job.FaxNumber, job.Files.at(i), m_stop);
            if (!call.Sent)
                failure = call.Reason.isEmpty() ? QStringLiteral("未知错误") : call.Reason;
        }
        if (failure.isEmpty())
            status(100, QString());
        result(!failure.isEmpty(), failure);
    }
}
