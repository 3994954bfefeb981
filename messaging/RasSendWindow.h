#pragma once

#include "RasSendThread.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class TListView;
class TdmeDatabase;

// What the sending windows of e-mails and short messages share: the task list "任务", "状态",
// "结果描述" with the task in work, the prompt and the bar, the worker that works through the
// tasks, Cancel/Close (BitBtn1) and the collapse button (BitBtn2).
//
// A batch handed over while one is still being sent is appended to it; otherwise it starts a new
// list and a new worker. Cancel/Close sets the worker's stop flag, releases the window (the next
// send command of its channel makes a new one) and frees it once the worker has ended; the title
// bar's close box only hides it. The window never frees what the worker uses while it runs: on
// its destruction and at the end of the program it sets the stop flag and waits for the worker.
// A window of a channel calls StopAndWait() first in its own destructor, since the worker's
// callbacks reach its tasks.
class TRasSendWindow : public QWidget {
    Q_OBJECT
public:
    ~TRasSendWindow() override;

    bool IsSending() const;
    // How long the worker waits for connecting and for each answer of its peer.
    void setTimeouts(int connectMs, int responseMs);
    // How long the tasks wait for another program's lock on the database before they fail with
    // its reason (ReadForTask); TaskLockPatienceMs unless a test sets another.
    void setLockPatience(int ms) { m_lockPatienceMs = ms; }
    static constexpr int TaskLockPatienceMs = 60000;

    QLabel* lblPrompt;
    QLabel* lblStatus = nullptr; // only where the channel shows a status text
    QProgressBar* ProgressBar1;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    TListView* lvwStatus;

public slots:
    void BitBtn1Click(); // 取消(&C) / 关闭(&C)
    void BitBtn2Click(); // <&< / >&>

protected:
    TRasSendWindow(const QString& objectName, const QString& caption, const QString& prompt, bool withStatusLabel,
                   int connectTimeoutMs, int responseTimeoutMs, QWidget* parent);

    // ---- what each channel gives ----
    virtual int TaskCount() const = 0;
    // The row's "任务" text.
    virtual QString TaskCaption(int index) const = 0;
    // lblPrompt while the task is in work.
    virtual QString TaskPrompt(int index) const = 0;
    // A new worker with its OnGetNext bound; the base sets the other callbacks and starts it.
    virtual TRasSendThread* CreateWorker() = 0;
    // Keeps the outcome in the task (and records a success).
    virtual void StoreResult(int index, bool failed, const QString& message) = 0;

    // Takes a batch: store(true) replaces the tasks (no worker runs, the lists start empty),
    // store(false) appends them to the running batch. Shows the window.
    void QueueBatch(const std::function<void(bool fresh)>& store);
    // QueueBatch for a channel that keeps its tasks in a list.
    template <class Item>
    void QueueInto(QList<Item>& tasks, const QList<Item>& items)
    {
        if (items.isEmpty())
            return;
        QueueBatch([&](bool fresh) {
            if (fresh)
                tasks = items;
            else
                tasks += items;
        });
    }
    // For OnGetNext: the index of the task handed out now; NoTaskLeft (the worker is then
    // ending), or TaskLater while the session waits for its use lock: a task reads the database
    // (its merge fields) that another program may be replacing, so the worker waits until the
    // lock is back, after the writes kept meanwhile (SessionLock::WhenHeld). Once the session's
    // data were replaced under it (its own restore or upgrade, or another program's restore) no
    // task is handed out: the tasks left fail, saying the program must be started again.
    static constexpr int NoTaskLeft = -1;
    static constexpr int TaskLater = -2;
    int TakeNext();
    // For OnGetNext, right after TakeNext() handed out the task at index: runs read, what the task
    // needs of the database (the channel's settings, its merge fields), on this thread without
    // holding it up while another program holds the database (RunBriefly: a brief wait at most).
    // True when read ran to its end, with its failure, if any, in *failure: the task goes to the
    // worker. False when it met that lock: the task is handed back, its row says it waits and
    // why, and the worker, to be answered Later, asks for it again half a second later. A task
    // fails with the lock's reason once the window has met the lock for the lock patience without
    // a read that worked; from then on every task does, at once, until a read works again.
    bool ReadForTask(int index, const std::function<bool(QString* failure)>& read, QString* failure);
    // Within ReadForTask's read: the signature of the options for the task at index when its item
    // asks for one (UseSignature) and has none read yet. read is the data module's reader of it,
    // settings the settings it belongs to ("短消息设置"). The signature read goes into the field
    // of this task and of every later one still waiting for it, so a batch reads it once. False,
    // with the settings' reason in *failure, when it cannot be read: the task is never sent
    // without the signature the user chose.
    template <class Item>
    bool TakeSignature(QList<Item>& tasks, int index, QString Item::*signature, bool (TdmeDatabase::*read)(QString&),
                       const QString& settings, QString* failure)
    {
        if (!tasks.at(index).UseSignature || tasks.at(index).SignatureRead)
            return true;
        QString text;
        if (!ReadSignature(read, settings, &text, failure))
            return false;
        for (int i = index; i < tasks.size(); ++i) {
            if (!tasks.at(i).UseSignature || tasks.at(i).SignatureRead)
                continue;
            Item& task = tasks[i];
            task.*signature = text;
            task.SignatureRead = true;
        }
        return true;
    }
    // Shows every row's "任务" text again (TaskCaption), for a caption that names what was read since.
    void RefreshTaskCaptions();
    // OnGetNext's answer when TakeNext() handed out no task.
    static TRasSendThread::Next NoTask(int taken);
    // A task's failure when the channel's settings cannot be read (which is not their absence):
    // "无法读取“系统选项”中的邮件设置，没有发送：" and the reason in the system's words.
    static QString SettingsUnreadable(const QString& settings, const QString& reason);
    // TakeSignature's read: false, with SettingsUnreadable's text in *failure, on a failure.
    static bool ReadSignature(bool (TdmeDatabase::*read)(QString&), const QString& settings, QString* signature,
                              QString* failure);
    // Stops the worker, waits for it (its last callbacks run meanwhile) and ends its batch.
    void StopAndWait();

    TRasSendThread* m_worker = nullptr;

private:
    void AddTaskRows(int from);
    void ShowTaskInWork();
    // No message is being sent any more (the tasks ran out, or the worker was stopped).
    void ShowBatchEnded();
    void StartWorker();
    void WaitForWorker();
    void ShowStatus(int percent, const QString& text);
    void ShowResult(bool failed, const QString& message);
    // The tasks not handed out yet fail with message; none is left to hand out.
    void FailTasksLeft(const QString& message);
    // The batch in work for SessionLock: what its records could not be written is told once no
    // batch of any window is in work.
    void BeginBatch();
    void EndBatch();

    int m_next = 0;           // the next task to hand out; the one in work is before it
    bool m_inWork = false;    // a task is handed out and its result has not come yet
    bool m_exhausted = false; // the worker was told there is nothing left and is ending
    bool m_batchOpen = false; // BeginBatch() without its EndBatch() yet
    int m_connectTimeoutMs;
    int m_responseTimeoutMs;
    int m_lockPatienceMs = TaskLockPatienceMs;
    // Since when the tasks' reads have met another program's lock, none working meanwhile.
    QElapsedTimer m_lockMetSince;
};
