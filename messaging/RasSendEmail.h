#pragma once

#include "TaskItems.h"

#include <QList>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class TListView;
class TRasSendEmailThread;
struct TEmailOutgoing;

// The e-mail sending window "发送电子邮件 ......": lists the tasks of its batch with their state and
// runs the worker that sends them over SMTP with the user's mail account. Subject and text are
// merged for each recipient when the worker asks for the next task; each message sent to a
// customer or contact person is recorded as a finished action.
//
// The composition window's e-mail command makes it (SendingWindows) and hands it each batch with
// QueueItems. A batch handed over while one is still being sent is appended to it. Cancel/Close
// (BitBtn1) sets the worker's stop flag (a transfer in hand is aborted within about a second and
// no further message goes out), releases the window and frees it once the worker has ended; the
// title bar's close box only hides it. The window never frees what the
// worker uses while it runs: on its destruction and at the end of the program it sets the stop
// flag and waits for the worker.
class TfrmRasSendEmail : public QWidget, public ITaskQueue<TEmailItem> {
    Q_OBJECT
public:
    explicit TfrmRasSendEmail(QWidget* parent = nullptr);
    ~TfrmRasSendEmail() override;

    // Takes a batch: a new one when no worker runs (the task list and the status list start
    // empty), else appended to the running one. Shows the window.
    void QueueItems(const QList<TEmailItem>& items) override;

    const QList<TEmailItem>& QueuedItems() const { return m_items; }
    bool IsSending() const;
    // How long the worker waits for connecting and for each reply of the server.
    void setTimeouts(int connectMs, int responseMs);

    QLabel* lblPrompt;
    QLabel* lblStatus;
    QProgressBar* ProgressBar1;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    TListView* lvwStatus;

public slots:
    void BitBtn1Click(); // 取消(&C) / 关闭(&C)
    void BitBtn2Click(); // <&< / >&>

private:
    struct Account {
        QString host;
        QString user;
        QString password;
        QString senderAddress;
        QString senderName;
        int port = 0;
    };
    void ReadAccount();
    void StartWorker();
    void StopAndWait();
    void AddTaskRows(const QList<TEmailItem>& items);
    void ShowTaskInWork();
    bool GetNext(TEmailOutgoing& next);
    void ShowStatus(int percent, const QString& text);
    void ShowResult(bool failed, const QString& message);
    void LogSentEmailAction(const TEmailItem& item);

    Account m_account;
    QList<TEmailItem> m_items;
    int m_next = 0;           // the next task to hand out; the one in work is before it
    bool m_inWork = false;    // a task is handed out and its result has not come yet
    bool m_exhausted = false; // the worker was told there is nothing left and is ending
    TRasSendEmailThread* m_worker = nullptr;
    int m_connectTimeoutMs;
    int m_responseTimeoutMs;
};
