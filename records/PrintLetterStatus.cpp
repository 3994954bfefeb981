#include "PrintLetterStatus.h"

#include "LetterPrinter.h"
#include "ListView.h"
#include "PrintLetter.h"
#include "PrintLetterThread.h"
#include "PrintPreview.h"
#include "Prompt.h"
#include "TaskStatusList.h"
#include "dmeDatabase.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace {

QPointer<TfrmPrintLetterStatus> frmPrintLetterStatus;

QString promptText(int current, int count)
{
    return QStringLiteral("正在打印第 %1/%2 个信封，请稍候 ......").arg(current).arg(count);
}

} // namespace

TfrmPrintLetterStatus::TfrmPrintLetterStatus(QWidget* owner)
    : QDialog(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmPrintLetterStatus"));
    setWindowTitle(QStringLiteral("打印信封 ......"));
    lblPrompt = new QLabel(this);
    lblPrompt->setObjectName(QStringLiteral("lblPrompt"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    bbnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    bbnCancel->setObjectName(QStringLiteral("bbnCancel"));
    BitBtn2 = new QPushButton(QStringLiteral("<&<"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    lvwStatus = CreateTaskStatusList(this);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ProgressBar1, 1);
    buttons->addWidget(bbnCancel);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblPrompt);
    layout->addLayout(buttons);
    layout->addWidget(lvwStatus, 1);
    resize(720, TaskStatusUnfoldedHeight);

    connect(bbnCancel, &QPushButton::clicked, this, &TfrmPrintLetterStatus::bbnCancelClick);
    connect(BitBtn2, &QPushButton::clicked, this, &TfrmPrintLetterStatus::BitBtn2Click);
    if (owner && owner->window())
        move(owner->window()->geometry().center() - rect().center());
    // The kept window has no owner, so the program frees it (after its worker) when it ends.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { delete this; });
}

TfrmPrintLetterStatus::~TfrmPrintLetterStatus()
{
    waitForWorker();
}

void TfrmPrintLetterStatus::waitForWorker()
{
    if (!m_worker)
        return;
    // The worker's messages run on this thread, so the wait keeps the events flowing.
    m_worker->Stop();
    if (m_worker->isRunning()) {
        QEventLoop loop;
        connect(m_worker, &QThread::finished, &loop, &QEventLoop::quit);
        if (m_worker->isRunning())
            loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    m_worker->wait();
    delete m_worker;
    m_worker = nullptr;
}

TfrmPrintLetterStatus* TfrmPrintLetterStatus::Current()
{
    return frmPrintLetterStatus;
}

bool TfrmPrintLetterStatus::IsRunning() const
{
    return m_worker && !m_worker->isFinished();
}

bool TfrmPrintLetterStatus::PrintTasks(const TPrintLetterTasks& tasks, QWidget* owner)
{
    if (tasks.isEmpty())
        return false;
    if (frmPrintLetterStatus && frmPrintLetterStatus->IsRunning()) {
        Prompt::information(QStringLiteral("正在打印上一批信封，请等它完成或者取消以后再打印。"), owner);
        return false;
    }
    if (!frmPrintLetterStatus)
        frmPrintLetterStatus = new TfrmPrintLetterStatus(owner);
    frmPrintLetterStatus->show();
    frmPrintLetterStatus->raise();
    frmPrintLetterStatus->StartJob(tasks);
    return true;
}

void TfrmPrintLetterStatus::setRowState(int row, const QString& state)
{
    if (row >= 0 && row < lvwStatus->itemCount())
        lvwStatus->setItemText(row, 1, state);
}

void TfrmPrintLetterStatus::StartJob(const TPrintLetterTasks& tasks)
{
    waitForWorker(); // the finished worker of the job before
    m_tasks = tasks;
    m_cancelled = false;
    bbnCancel->setText(QStringLiteral("取消(&C)"));
    lvwStatus->clear();
    lvwStatus->beginUpdate();
    for (const TPrintLetterTaskItem& t : m_tasks) {
        TListItem item;
        item.texts = {QStringLiteral("打印信封为 ") + t.ReceiverName + QStringLiteral("（地址：") + t.ReceiverAddress
                          + QStringLiteral("）"),
                      QString(), QString()};
        lvwStatus->addItem(std::move(item));
    }
    lvwStatus->endUpdate();
    const int count = int(m_tasks.size());
    m_currentRow = 0;
    lblPrompt->setText(promptText(1, count));
    setRowState(0, QStringLiteral("正在执行"));
    ProgressBar1->setRange(0, count);
    ProgressBar1->setValue(0);

    TLetterSettings settings;
    QString error;
    if (!LoadPrintLetterSettings(dmeDatabase ? &dmeDatabase->ADOConnection1 : nullptr, &settings, &error)) {
        lblPrompt->setText(error);
        setRowState(0, QString());
        bbnCancel->setText(QStringLiteral("关闭(&C)"));
        Prompt::information(error, this);
        return;
    }
    m_worker = new TPrintLetterThread(m_tasks, settings, LetterPrinter::CreateJobPrinter(settings));
    connect(m_worker, &TPrintLetterThread::OnProgress, this, &TfrmPrintLetterStatus::PrintLetterThreadProgress,
            Qt::BlockingQueuedConnection);
    connect(m_worker, &TPrintLetterThread::OnDone, this, &TfrmPrintLetterStatus::PrintLetterThreadDone,
            Qt::BlockingQueuedConnection);
    m_worker->start();
}

void TfrmPrintLetterStatus::PrintLetterThreadProgress()
{
    const int count = int(m_tasks.size());
    ProgressBar1->setValue(ProgressBar1->value() + 1);
    setRowState(m_currentRow, QStringLiteral("完成"));
    ++m_currentRow;
    if (m_currentRow < count) {
        lblPrompt->setText(promptText(m_currentRow + 1, count));
        setRowState(m_currentRow, QStringLiteral("正在执行"));
    }
}

void TfrmPrintLetterStatus::PrintLetterThreadDone(int printed, const QString& error)
{
    const int count = int(m_tasks.size());
    bbnCancel->setText(QStringLiteral("关闭(&C)"));
    if (printed < 0 || !error.isEmpty()) {
        // Nothing is counted that did not reach the device.
        const int reached = std::max(printed, 0);
        for (int row = reached; row < count; ++row) {
            setRowState(row, QStringLiteral("失败"));
            lvwStatus->setItemText(row, 2, error);
        }
        lblPrompt->setText(error);
        Prompt::information(error, m_cancelled ? nullptr : this);
    } else if (m_cancelled) {
        for (int row = printed; row < count; ++row)
            setRowState(row, QStringLiteral("已取消"));
        lblPrompt->setText(QStringLiteral("已取消打印，共打印了 %1/%2 个信封。").arg(printed).arg(count));
        Prompt::information(lblPrompt->text());
    } else {
        lblPrompt->setText(QStringLiteral("完成打印第 %1/%1 个信封！").arg(count));
        setRowState(count - 1, QStringLiteral("完成"));
        ProgressBar1->setValue(count);
    }
    if (m_cancelled)
        deleteLater(); // Cancel closed the window already; the next job makes a new one
}

void TfrmPrintLetterStatus::bbnCancelClick()
{
    if (frmPrintLetterStatus == this)
        frmPrintLetterStatus = nullptr;
    hide();
    if (IsRunning()) {
        m_cancelled = true;
        m_worker->Stop(); // the worker reports when it has ended
        return;
    }
    deleteLater();
}

void TfrmPrintLetterStatus::reject()
{
    // A dialog's Esc would only hide the window, and with it the one 取消 of a job that runs on.
    bbnCancelClick();
}

bool TfrmPrintLetterStatus::event(QEvent* event)
{
    if (event->type() == QEvent::WindowBlocked)
        FollowPrintingWindow();
    return QDialog::event(event);
}

// The printing window and its preview are modal, and a modal window takes the input of every
// window that is not its own; yet the job they start runs in this window, whose Cancel must answer
// while they wait for the user. So whenever one of them is open the window is theirs (its
// transient parent, the preview's when both are open), and is not blocked by them; once that
// window goes, the window is free again, or belongs to the printing window the preview was over.
// Any other modal window (a message, the wait for the session's lock) blocks it as it blocks the
// rest of the program.
void TfrmPrintLetterStatus::FollowPrintingWindow()
{
    QWindow* own = windowHandle();
    if (!own)
        return;
    QWidget* printing = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || !w->isModal() || !w->windowHandle())
            continue;
        if (qobject_cast<TfrmPrintPreview*>(w))
            printing = w;
        else if (!printing && qobject_cast<TfrmPrintLetter*>(w))
            printing = w;
    }
    if (!printing || own->transientParent() == printing->windowHandle())
        return;
    QPointer<QWindow> followed = printing->windowHandle();
    disconnect(m_followedHidden);
    m_followedHidden = connect(followed, &QWindow::visibleChanged, this, [this, followed](bool visible) {
        if (visible)
            return;
        disconnect(m_followedHidden);
        // Once the window has left the modal ones (it is still among them while it hides).
        QTimer::singleShot(0, this, [this, followed] {
            if (!windowHandle() || windowHandle()->transientParent() != followed.data())
                return; // it follows another one meanwhile
            windowHandle()->setTransientParent(nullptr);
            FollowPrintingWindow();
        });
    });
    own->setTransientParent(followed);
}

void TfrmPrintLetterStatus::closeEvent(QCloseEvent* event)
{
    // Closed by its title bar the window is only hidden; the job goes on and the window is kept.
    event->accept();
}

void TfrmPrintLetterStatus::BitBtn2Click()
{
    ToggleTaskStatusList(this, BitBtn2, lvwStatus);
}
