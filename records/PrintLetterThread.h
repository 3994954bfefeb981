#pragma once

#include "PrintLetterStyle.h"

#include <QThread>

#include <atomic>
#include <memory>

class QPagedPaintDevice;

// Draws one job's pages on its own device (a printer or a PDF file), from its own copies of the
// tasks and the settings; it touches no window. OnProgress is sent once for each envelope of a
// page before the page is drawn, OnDone once at the end, and the status window connects them so
// that they run on the user-interface thread while the worker waits. Stop() is read before each
// page: the page being drawn is finished and the document ended, so the pages drawn so far print.
class TPrintLetterThread : public QThread {
    Q_OBJECT
public:
    TPrintLetterThread(const TPrintLetterTasks& tasks, const TLetterSettings& settings,
                       std::unique_ptr<QPagedPaintDevice> device, QObject* parent = nullptr);
    ~TPrintLetterThread() override;

    void Stop() { m_stop = true; }
    bool StopRequested() const { return m_stop; }

signals:
    void OnProgress();
    // printed: envelopes on the pages drawn, -1 when the device could not start; error: why the
    // job ended early ("" when it ran to its end or was stopped).
    void OnDone(int printed, const QString& error);

protected:
    void run() override;

private:
    const TPrintLetterTasks m_tasks;
    const TLetterSettings m_settings;
    std::unique_ptr<QPagedPaintDevice> m_device;
    std::atomic<bool> m_stop{false};
};
