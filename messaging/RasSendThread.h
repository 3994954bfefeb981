#pragma once

#include <QPointer>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

class QSemaphore;

// What the sending workers (e-mail, short messages) share. A worker only talks to its peer: it
// asks its window for each task through a callback of its own (OnGetNext), reports progress and
// outcome through OnStatus and OnResult, and each callback runs on the user-interface thread (in
// the context object's thread) while the worker waits, so the window, its task list and the
// database are only touched there. It ends when no task is left or at the stop flag.
//
// While the session waits for its use lock (another program has the database alone and may be
// replacing the file), or while what the task needs cannot be read for another program's lock
// (its write), the window hands out no task: it answers Later, and the worker waits until the
// window calls the resumer (once the lock is back, or a moment later to try again), or until its
// stop flag is set.
class TRasSendThread : public QThread {
    Q_OBJECT
public:
    ~TRasSendThread() override;

    // The window's answer when the worker asks for its next task.
    enum class Next { Task, None, Later };

    std::function<void(int percent, const QString& text)> OnStatus;
    std::function<void(bool failed, const QString& message)> OnResult;

    void Stop() { m_stop = true; }
    bool StopRequested() const { return m_stop; }

    // Lets a worker that was answered Later ask again; safe to call from any thread, also once
    // the worker has gone.
    std::function<void()> resumer() const;

    // How long the worker waits for connecting and for the peer's answers.
    void setTimeouts(int connectMs, int responseMs)
    {
        m_connectTimeoutMs = connectMs;
        m_responseTimeoutMs = responseMs;
    }

protected:
    // context: the object in whose thread the callbacks run (the window).
    TRasSendThread(QObject* context, int connectMs, int responseMs, QObject* parent);

    // Runs call on the context's thread and waits for it; nothing when the context is gone.
    void onUi(const std::function<void()>& call);
    void status(int percent, const QString& text);
    void result(bool failed, const QString& message);

    // Asks through ask, run on the context's thread, until it answers Task (true) or None;
    // after Later it waits for the resumer or the stop flag first.
    bool nextTask(const std::function<Next()>& ask);

    std::atomic_bool m_stop{false};
    int m_connectTimeoutMs;
    int m_responseTimeoutMs;

private:
    QPointer<QObject> m_context;
    std::shared_ptr<QSemaphore> m_resume;
};
