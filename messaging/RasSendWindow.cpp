#include "RasSendWindow.h"

#include "DatabaseBackup.h"
#include "DbConnection.h"
#include "ErrorReasons.h"
#include "ListView.h"
#include "ListViewCommon.h"
#include "RasSendThread.h"
#include "SendingWindows.h"
#include "SessionLock.h"
#include "TaskStatusList.h"
#include "dmeDatabase.h"

#include <QApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QString CancelText = QStringLiteral("取消(&C)");
const QString CloseText = QStringLiteral("关闭(&C)");
// How soon a task that met another program's lock is asked for again.
constexpr int TaskLockRetryMs = 500;
} // namespace

TRasSendWindow::TRasSendWindow(const QString& objectName, const QString& caption, const QString& prompt,
                               bool withStatusLabel, int connectTimeoutMs, int responseTimeoutMs, QWidget* parent)
    : QWidget(parent),
      m_connectTimeoutMs(connectTimeoutMs),
      m_responseTimeoutMs(responseTimeoutMs)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    setWindowFlag(Qt::Window);

    lblPrompt = new QLabel(prompt, this);
    lblPrompt->setObjectName(QStringLiteral("lblPrompt"));
    if (withStatusLabel) {
        lblStatus = new QLabel(this);
        lblStatus->setObjectName(QStringLiteral("lblStatus"));
        lblStatus->setAlignment(Qt::AlignCenter);
    }
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    BitBtn1 = new QPushButton(CancelText, this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("<&<"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    lvwStatus = CreateTaskStatusList(this);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblPrompt);
    if (lblStatus)
        layout->addWidget(lblStatus);
    layout->addWidget(ProgressBar1);
    layout->addLayout(buttons);
    layout->addWidget(lvwStatus, 1);
    resize(730, TaskStatusUnfoldedHeight);

    connect(BitBtn1, &QPushButton::clicked, this, &TRasSendWindow::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TRasSendWindow::BitBtn2Click);
    // At the end of the program the worker is stopped and waited for while the event loop can
    // still carry out its last callbacks. A message it finished then while another program had
    // the database alone has a record that can never be written: the user is told.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        WaitForWorker();
        SessionLock::DropKeptWrites();
        // The last window to end its batch tells what every one of them could not record.
        EndBatch();
    });
}

TRasSendWindow::~TRasSendWindow()
{
    StopAndWait();
    delete m_worker;
}

void TRasSendWindow::setTimeouts(int connectMs, int responseMs)
{
    m_connectTimeoutMs = connectMs;
    m_responseTimeoutMs = responseMs;
}

bool TRasSendWindow::IsSending() const
{
    return m_worker && m_worker->isRunning();
}

void TRasSendWindow::QueueBatch(const std::function<void(bool fresh)>& store)
{
    if (IsSending() && !m_exhausted && !m_worker->StopRequested()) {
        // The worker goes on with these after the tasks it has; nothing it uses is touched.
        const int before = TaskCount();
        const bool allReported = !m_inWork && m_next == before;
        store(false);
        AddTaskRows(before);
        if (allReported)
            ShowTaskInWork();
    } else {
        StopAndWait();
        delete m_worker;
        m_worker = nullptr;
        store(true);
        lvwStatus->clear();
        AddTaskRows(0);
        m_next = 0;
        m_inWork = false;
        m_exhausted = false;
        // A lock an earlier batch met may be long gone: the new batch waits its own patience.
        m_lockMetSince.invalidate();
        ShowTaskInWork();
        StartWorker();
    }

    if (!isVisible()) {
        QWidget* owner = QApplication::activeWindow();
        const QRect area = owner && owner != this ? owner->frameGeometry()
                                                  : (screen() ? screen()->availableGeometry() : QRect());
        if (area.isValid())
            move(area.center() - rect().center());
    }
    show();
    raise();
    activateWindow();
}

void TRasSendWindow::AddTaskRows(int from)
{
    lvwStatus->beginUpdate();
    for (int i = from; i < TaskCount(); ++i) {
        TListItem row;
        row.texts = {TaskCaption(i), QString(), QString()};
        lvwStatus->addItem(row);
    }
    lvwStatus->endUpdate();
}

void TRasSendWindow::ShowTaskInWork()
{
    if (m_next >= TaskCount()) {
        ShowBatchEnded();
        return;
    }
    BitBtn1->setText(CancelText);
    lblPrompt->setText(TaskPrompt(m_next));
    lvwStatus->setItemText(m_next, 1, QStringLiteral("正在执行"));
    if (lblStatus)
        lblStatus->clear();
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
}

void TRasSendWindow::StartWorker()
{
    BeginBatch();
    m_worker = CreateWorker();
    m_worker->setTimeouts(m_connectTimeoutMs, m_responseTimeoutMs);
    m_worker->OnStatus = [this](int percent, const QString& text) { ShowStatus(percent, text); };
    m_worker->OnResult = [this](bool failed, const QString& message) { ShowResult(failed, message); };
    m_worker->start();
}

void TRasSendWindow::StopAndWait()
{
    WaitForWorker();
    EndBatch();
}

void TRasSendWindow::BeginBatch()
{
    if (m_batchOpen)
        return;
    m_batchOpen = true;
    SessionLock::BatchBegins();
}

void TRasSendWindow::EndBatch()
{
    if (!m_batchOpen)
        return;
    m_batchOpen = false;
    // Stopped (Cancel, the end of the program) after the message in hand, or done: the window
    // says so before the messages left unrecorded are told.
    ShowBatchEnded();
    SessionLock::BatchEnds();
}

void TRasSendWindow::ShowBatchEnded()
{
    // The prompt named the message in work; with none left it would claim one is still being sent.
    lblPrompt->clear();
    BitBtn1->setText(CloseText);
}

void TRasSendWindow::WaitForWorker()
{
    if (!m_worker)
        return;
    m_worker->Stop();
    // The worker's last callbacks run on this thread, so the wait keeps the event loop turning.
    QEventLoop loop;
    connect(m_worker, &QThread::finished, &loop, &QEventLoop::quit);
    if (m_worker->isRunning())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    m_worker->wait();
}

int TRasSendWindow::TakeNext()
{
    if (!m_worker || m_worker->StopRequested()) {
        // Whoever stopped the worker ends the batch once it has ended.
        m_exhausted = true;
        return NoTaskLeft;
    }
    // A task would read the replaced data, or none at all, and its record could not be written:
    // nothing more goes out.
    if (m_next < TaskCount() && dmeDatabase && dmeDatabase->DataReplaced())
        FailTasksLeft(QStringLiteral("没有发送：") + ErrorReasons::ReasonSentence(DbConnection::replacedFileText()));
    if (m_next >= TaskCount()) {
        m_exhausted = true;
        // Every result of the batch is in.
        EndBatch();
        return NoTaskLeft;
    }
    if (DatabaseBackup::SessionLockMissing()) {
        SessionLock::WhenHeld(m_worker->resumer());
        return TaskLater;
    }
    m_inWork = true;
    return m_next++;
}

bool TRasSendWindow::ReadForTask(int index, const std::function<bool(QString*)>& read, QString* failure)
{
    failure->clear();
    bool lockedOut = false;
    if (RunBriefly([&] { return read(failure); }, &lockedOut) || !lockedOut) {
        m_lockMetSince.invalidate();
        lvwStatus->setItemText(index, 2, QString());
        return true;
    }
    if (!m_lockMetSince.isValid())
        m_lockMetSince.start();
    if (m_lockMetSince.elapsed() >= m_lockPatienceMs)
        return true;
    // Handed back: the worker waits, the window answers the user, and the same task is asked for
    // again a moment later.
    m_next = index;
    m_inWork = false;
    const QString reason = dmeDatabase ? dmeDatabase->ADOConnection1.lastError() : QString();
    lvwStatus->setItemText(index, 2, QStringLiteral("等待发送：") + ErrorReasons::ReasonAlone(reason));
    QTimer::singleShot(TaskLockRetryMs, this, [resume = m_worker->resumer()] { resume(); });
    return false;
}

void TRasSendWindow::RefreshTaskCaptions()
{
    for (int i = 0; i < TaskCount() && i < lvwStatus->itemCount(); ++i)
        lvwStatus->setItemText(i, 0, TaskCaption(i));
}

void TRasSendWindow::FailTasksLeft(const QString& message)
{
    for (int i = m_next; i < TaskCount(); ++i) {
        StoreResult(i, true, message);
        lvwStatus->setItemText(i, 1, QStringLiteral("失败"));
        lvwStatus->setItemText(i, 2, message);
    }
    m_next = TaskCount();
    m_inWork = false;
    ShowTaskInWork();
}

TRasSendThread::Next TRasSendWindow::NoTask(int taken)
{
    return taken == TaskLater ? TRasSendThread::Next::Later : TRasSendThread::Next::None;
}

QString TRasSendWindow::SettingsUnreadable(const QString& settings, const QString& reason)
{
    return QStringLiteral("无法读取“系统选项”中的%1，没有发送：").arg(settings) + ErrorReasons::ReasonSentence(reason);
}

bool TRasSendWindow::ReadSignature(bool (TdmeDatabase::*read)(QString&), const QString& settings, QString* signature,
                                   QString* failure)
{
    if (!dmeDatabase) {
        *failure = SettingsUnreadable(settings, QStringLiteral("数据库没有打开。"));
        return false;
    }
    if ((dmeDatabase->*read)(*signature))
        return true;
    *failure = SettingsUnreadable(settings, dmeDatabase->lastError());
    return false;
}

void TRasSendWindow::ShowStatus(int percent, const QString& text)
{
    ProgressBar1->setValue(qBound(0, percent, 100));
    if (lblStatus)
        lblStatus->setText(text);
}

void TRasSendWindow::ShowResult(bool failed, const QString& message)
{
    const int row = m_next - 1;
    if (row < 0 || row >= TaskCount())
        return;
    m_inWork = false;
    StoreResult(row, failed, message);
    lvwStatus->setItemText(row, 1, failed ? QStringLiteral("失败") : QStringLiteral("成功"));
    if (failed)
        lvwStatus->setItemText(row, 2, message);
    // After Cancel the remaining tasks keep their empty state.
    if (!m_worker || !m_worker->StopRequested())
        ShowTaskInWork();
}

void TRasSendWindow::BitBtn1Click()
{
    SendingWindows::Release(this);
    hide();
    if (m_worker) {
        m_worker->Stop();
        connect(m_worker, &QThread::finished, this, &QObject::deleteLater);
    }
    if (!IsSending())
        deleteLater();
}

void TRasSendWindow::BitBtn2Click()
{
    ToggleTaskStatusList(this, BitBtn2, lvwStatus);
}
