#include "RasSendThread.h"

TRasSendThread::TRasSendThread(QObject* context, int connectMs, int responseMs, QObject* parent)
    : QThread(parent),
      m_connectTimeoutMs(connectMs),
      m_responseTimeoutMs(responseMs),
      m_context(context)
{
}

TRasSendThread::~TRasSendThread()
{
    // The owner waits for the end before it frees the worker; this only makes sure of it.
    m_stop = true;
    wait();
}

void TRasSendThread::onUi(const std::function<void()>& call)
{
    QObject* context = m_context.data();
    if (!context || !call)
        return;
    QMetaObject::invokeMethod(context, call, Qt::BlockingQueuedConnection);
}

void TRasSendThread::status(int percent, const QString& text)
{
    if (OnStatus)
        onUi([&] { OnStatus(percent, text); });
}

void TRasSendThread::result(bool failed, const QString& message)
{
    if (OnResult)
        onUi([&] { OnResult(failed, message); });
}
