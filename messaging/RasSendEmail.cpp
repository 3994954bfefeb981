#include "RasSendEmail.h"

#include "DbQuery.h"
#include "ListView.h"
#include "RasSendEmailThread.h"
#include "SecretBox.h"
#include "SendingWindows.h"
#include "SentItemAction.h"
#include "TaskStatusList.h"
#include "TemplateCommon.h"
#include "dmeDatabase.h"

#include <QApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {
const QString CancelText = QStringLiteral("取消(&C)");
const QString CloseText = QStringLiteral("关闭(&C)");
} // namespace

TfrmRasSendEmail::TfrmRasSendEmail(QWidget* parent)
    : QWidget(parent),
      m_connectTimeoutMs(30000),
      m_responseTimeoutMs(60000)
{
    setObjectName(QStringLiteral("frmRasSendEmail"));
    setWindowTitle(QStringLiteral("发送电子邮件 ......"));
    setWindowFlag(Qt::Window);

    lblPrompt = new QLabel(QStringLiteral("正在发送电子邮件给 "), this);
    lblPrompt->setObjectName(QStringLiteral("lblPrompt"));
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setAlignment(Qt::AlignCenter);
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
    layout->addWidget(lblStatus);
    layout->addWidget(ProgressBar1);
    layout->addLayout(buttons);
    layout->addWidget(lvwStatus, 1);
    resize(730, TaskStatusUnfoldedHeight);

    connect(BitBtn1, &QPushButton::clicked, this, &TfrmRasSendEmail::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TfrmRasSendEmail::BitBtn2Click);
    // At the end of the program the worker is stopped and waited for while the event loop can
    // still carry out its last callbacks.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &TfrmRasSendEmail::StopAndWait);

    ReadAccount();
}

TfrmRasSendEmail::~TfrmRasSendEmail()
{
    StopAndWait();
}

void TfrmRasSendEmail::ReadAccount()
{
    if (!dmeDatabase)
        return;
    DbQuery q(&dmeDatabase->ADOConnection1);
    q.setSql(QStringLiteral(" SELECT * from EmailAddress"));
    if (!q.open() || q.eof())
        return;
    m_account.host = q.text(QStringLiteral("SMTPServerName"));
    m_account.user = q.text(QStringLiteral("SMTPServerUser"));
    m_account.password = SecretBox::open(q.text(QStringLiteral("SMTPServerPassword")));
    m_account.senderAddress = q.text(QStringLiteral("UserEmail"));
    m_account.senderName = q.text(QStringLiteral("UserName"));
    m_account.port = q.text(QStringLiteral("Port")).trimmed().toInt();
}

void TfrmRasSendEmail::setTimeouts(int connectMs, int responseMs)
{
    m_connectTimeoutMs = connectMs;
    m_responseTimeoutMs = responseMs;
}

bool TfrmRasSendEmail::IsSending() const
{
    return m_worker && m_worker->isRunning();
}

void TfrmRasSendEmail::QueueItems(const QList<TEmailItem>& items)
{
    if (items.isEmpty())
        return;
    if (IsSending() && !m_exhausted && !m_worker->StopRequested()) {
        // The worker goes on with these after the tasks it has; nothing it uses is touched.
        const bool allReported = !m_inWork && m_next == m_items.size();
        m_items += items;
        AddTaskRows(items);
        if (allReported)
            ShowTaskInWork();
    } else {
        StopAndWait();
        delete m_worker;
        m_worker = nullptr;
        m_items = items;
        lvwStatus->clear();
        AddTaskRows(items);
        m_next = 0;
        m_inWork = false;
        m_exhausted = false;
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

void TfrmRasSendEmail::AddTaskRows(const QList<TEmailItem>& items)
{
    lvwStatus->beginUpdate();
    for (const TEmailItem& item : items) {
        TListItem row;
        row.texts = {QStringLiteral("发送邮件给 ") + item.Address + QStringLiteral("（主题：") + item.Subject + QStringLiteral("）"),
                     QString(), QString()};
        lvwStatus->addItem(row);
    }
    lvwStatus->endUpdate();
}

void TfrmRasSendEmail::ShowTaskInWork()
{
    if (m_next >= m_items.size()) {
        BitBtn1->setText(CloseText);
        return;
    }
    BitBtn1->setText(CancelText);
    lblPrompt->setText(QStringLiteral("正在发送第 %1/%2 封电子邮件给 ").arg(m_next + 1).arg(m_items.size())
                       + m_items.at(m_next).Address + QStringLiteral("，请稍候 ......"));
    lvwStatus->setItemText(m_next, 1, QStringLiteral("正在执行"));
    lblStatus->clear();
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
}

void TfrmRasSendEmail::StartWorker()
{
    m_worker = new TRasSendEmailThread(this, this);
    m_worker->setTimeouts(m_connectTimeoutMs, m_responseTimeoutMs);
    m_worker->OnGetNext = [this](TEmailOutgoing& next) { return GetNext(next); };
    m_worker->OnStatus = [this](int percent, const QString& text) { ShowStatus(percent, text); };
    m_worker->OnResult = [this](bool failed, const QString& message) { ShowResult(failed, message); };
    m_worker->start();
}

void TfrmRasSendEmail::StopAndWait()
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

bool TfrmRasSendEmail::GetNext(TEmailOutgoing& next)
{
    if (m_next >= m_items.size() || m_worker->StopRequested()) {
        m_exhausted = true;
        return false;
    }
    const TEmailItem& task = m_items.at(m_next);
    next.Host = m_account.host;
    next.SenderAddress = m_account.senderAddress;
    next.UserId = m_account.user;
    next.Password = m_account.password;
    next.Recipient = task.Address;
    next.Subject = MergeTemplate(task.RecipientKind, task.RecipientId, task.Subject);
    next.Body = MergeTemplate(task.RecipientKind, task.RecipientId, task.Body);
    next.Attachments = task.Attachments;
    next.SenderName = m_account.senderName;
    next.Port = m_account.port;
    ++m_next;
    m_inWork = true;
    return true;
}

void TfrmRasSendEmail::ShowStatus(int percent, const QString& text)
{
    ProgressBar1->setValue(qBound(0, percent, 100));
    lblStatus->setText(text);
}

void TfrmRasSendEmail::ShowResult(bool failed, const QString& message)
{
    const int row = m_next - 1;
    if (row < 0 || row >= m_items.size())
        return;
    m_inWork = false;
    TEmailItem& task = m_items[row];
    if (failed) {
        task.Sent = false;
        task.ResultText = message;
        lvwStatus->setItemText(row, 1, QStringLiteral("失败"));
        lvwStatus->setItemText(row, 2, message);
    } else {
        task.Sent = true;
        LogSentEmailAction(task);
        lvwStatus->setItemText(row, 1, QStringLiteral("成功"));
    }
    // After Cancel the remaining tasks keep their empty state.
    if (!m_worker || !m_worker->StopRequested())
        ShowTaskInWork();
}

void TfrmRasSendEmail::LogSentEmailAction(const TEmailItem& item)
{
    TSentItemAction action;
    action.RecipientKind = item.RecipientKind;
    action.RecipientId = item.RecipientId;
    action.Method = 5;
    action.Subject = item.Subject;
    action.Content = item.Body;
    action.FinishedResult = QStringLiteral("成功发送电子邮件");
    // A row that cannot be written does not undo the message: the task stays "成功".
    WriteSentItemAction(action);
}

void TfrmRasSendEmail::BitBtn1Click()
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

void TfrmRasSendEmail::BitBtn2Click()
{
    ToggleTaskStatusList(this, BitBtn2, lvwStatus);
}
