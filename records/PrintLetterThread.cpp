/*
 * Runs one job's drawing off the user-interface thread. run hands the owned device, the copied
 * tasks and settings, and the stop flag to PrintLetterPages. Each progress report becomes one
 * OnProgress per envelope it counts. Then the device is freed and OnDone is sent.
 */
#include "PrintLetterThread.h"

#include "LetterRenderer.h"

#include <QPagedPaintDevice>

TPrintLetterThread::TPrintLetterThread(const TPrintLetterTasks& tasks, const TLetterSettings& settings,
                                       std::unique_ptr<QPagedPaintDevice> device, QObject* parent)
    : QThread(parent), m_tasks(tasks), m_settings(settings), m_device(std::move(device))
{
}

TPrintLetterThread::~TPrintLetterThread() = default;

void TPrintLetterThread::run()
{
    // An empty job or a missing device returns without sending OnDone.
    if (m_tasks.isEmpty() || !m_device)
        return;
    QString error;
    const int printed = PrintLetterPages(m_device.get(), m_tasks, m_settings, &m_stop,
                                         [this](int, int count) {
                                             for (int i = 0; i < count; ++i)
                                                 emit OnProgress();
                                         },
                                         &error);
    // The document is complete (or the file closed) before anyone is told the job ended.
    m_device.reset();
    emit OnDone(printed, error);
}
