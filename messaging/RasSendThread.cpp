#include "RasSendThread.h"

#include <QSemaphore>

TRasSendThread::TRasSendThread(QObject* context, int connectMs, int responseMs, QObject* parent)
    : QThread(parent),
      m_connectTimeoutMs(connectMs),
      m_responseTimeoutMs(responseMs),
      m_context(context),
      m_resume(std::make_shared<QSemaphore>())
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

bool TRasSendThread::nextTask(const std::function<Next()>& ask)
{
    for (;;) {
        Next next = Next::None;
        onUi([&] { next = ask(); });
        if (next != Next::Later)
            return next == Next::Task;
        // Looks at the stop flag several times a second meanwhile.
        while (!m_resume->tryAcquire(1, 100))
            if (m_stop)
                return false;
    }
}

std::function<void()> TRasSendThread::resumer() const
{
    std::shared_ptr<QSemaphore> resume = m_resume;
    return [resume] { resume->release(); };
}
