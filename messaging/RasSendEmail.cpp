/*
 * Supplies the e-mail sending window's tasks to its worker thread and records the results. The
 * account is read from the EmailAddress table when the window is made; if that read fails, it is
 * tried again for each task until it succeeds. GetNext takes the next task index, merges subject
 * and body for the recipient inside ReadForTask, and fills in the account. StoreResult marks the
 * task and, for each mail sent, writes a finished action.
 */
#include "RasSendEmail.h"

#include "DbQuery.h"
#include "ListViewCommon.h"
#include "RasSendEmailThread.h"
#include "SecretBox.h"
#include "SentItemAction.h"
#include "SmtpClient.h"
#include "TemplateCommon.h"
#include "dmeDatabase.h"

TfrmRasSendEmail::TfrmRasSendEmail(QWidget* parent)
    : TRasSendWindow(QStringLiteral("frmRasSendEmail"), QStringLiteral("发送电子邮件 ......"),
                     QStringLiteral("正在发送电子邮件给 "), true, SmtpClient::DefaultConnectTimeoutMs,
                     SmtpClient::DefaultResponseTimeoutMs, parent)
{
    // Without waiting for another program's lock: an account not read now is read for each task.
    RunBriefly([this] { return ReadAccount(); }, nullptr);
}

TfrmRasSendEmail::~TfrmRasSendEmail()
{
    // The worker calls GetNext and StoreResult on this window, so it is stopped and awaited before
    // m_items and m_account are destroyed.
    StopAndWait();
}

bool TfrmRasSendEmail::ReadAccount()
{
    // Reset first, so a failed or empty read keeps nothing from an earlier one. Without a database
    // the account stays empty, and CheckOutgoing then reports the missing server for each message.
    m_account = Account();
    m_accountUnreadable.clear();
    if (!dmeDatabase)
        return true;
    DbQuery q(&dmeDatabase->ADOConnection1);
    q.setSql(QStringLiteral(" SELECT * from EmailAddress"));
    if (!q.open()) {
        m_accountUnreadable = SettingsUnreadable(QStringLiteral("邮件设置"), q.lastError());
        return false;
    }
    // No row leaves an empty account; this is not an unreadable one, so it is not read again.
    if (q.eof())
        return true;
    m_account.host = q.text(QStringLiteral("SMTPServerName"));
    m_account.user = q.text(QStringLiteral("SMTPServerUser"));
    m_account.password = SecretBox::open(q.text(QStringLiteral("SMTPServerPassword")));
    m_account.senderAddress = q.text(QStringLiteral("UserEmail"));
    m_account.senderName = q.text(QStringLiteral("UserName"));
    // Text that is not a number gives 0, so " 25 " becomes 25 and "abc" becomes 0.
    m_account.port = q.text(QStringLiteral("Port")).trimmed().toInt();
    return true;
}

void TfrmRasSendEmail::QueueItems(const QList<TEmailItem>& items)
{
    QueueInto(m_items, items);
}

QString TfrmRasSendEmail::TaskCaption(int index) const
{
    const TEmailItem& item = m_items.at(index);
    return QStringLiteral("发送邮件给 ") + item.Address + QStringLiteral("（主题：") + item.Subject + QStringLiteral("）");
}

QString TfrmRasSendEmail::TaskPrompt(int index) const
{
    // The index counts from zero and is shown from one: index 0 of three tasks reads "1/3".
    return QStringLiteral("正在发送第 %1/%2 封电子邮件给 ").arg(index + 1).arg(m_items.size()) + m_items.at(index).Address
         + QStringLiteral("，请稍候 ......");
}

TRasSendThread* TfrmRasSendEmail::CreateWorker()
{
    auto* worker = new TRasSendEmailThread(this, this);
    worker->OnGetNext = [this](TEmailOutgoing& next) { return GetNext(next); };
    return worker;
}

TRasSendThread::Next TfrmRasSendEmail::GetNext(TEmailOutgoing& next)
{
    const int index = TakeNext();
    // A negative index means there is no task to hand out now; NoTask turns it into the worker's
    // answer.
    if (index < 0)
        return NoTask(index);
    const TEmailItem& task = m_items.at(index);
    // Reset so that nothing from the previous task carries over into this one.
    next = TEmailOutgoing();
    next.Recipient = task.Address;
    const bool ready = ReadForTask(
        index,
        [&](QString* failure) {
            // The account is read again only while the earlier read has failed.
            if (!m_accountUnreadable.isEmpty() && !ReadAccount()) {
                *failure = m_accountUnreadable;
                return false;
            }
            // A text whose fields cannot be read is not sent, nor is the other one read.
            next.Subject = MergeTemplate(task.RecipientKind, task.RecipientId, task.Subject, failure);
            if (failure->isEmpty())
                next.Body = MergeTemplate(task.RecipientKind, task.RecipientId, task.Body, failure);
            return failure->isEmpty();
        },
        &next.Failure);
    // Not ready: the worker is told Later and asks again.
    if (!ready)
        return TRasSendThread::Next::Later;
    // A task that could not be prepared is still handed out; the worker reports it failed with
    // this reason and sends nothing.
    if (!next.Failure.isEmpty())
        return TRasSendThread::Next::Task;
    next.Host = m_account.host;
    next.SenderAddress = m_account.senderAddress;
    next.UserId = m_account.user;
    next.Password = m_account.password;
    next.Attachments = task.Attachments;
    next.SenderName = m_account.senderName;
    next.Port = m_account.port;
    return TRasSendThread::Next::Task;
}

void TfrmRasSendEmail::StoreResult(int index, bool failed, const QString& message)
{
    TEmailItem& task = m_items[index];
    task.Sent = !failed;
    if (failed)
        task.ResultText = message;
    else
        LogSentEmailAction(task);
}

void TfrmRasSendEmail::LogSentEmailAction(const TEmailItem& item)
{
    TSentItemAction action;
    action.RecipientKind = item.RecipientKind;
    action.RecipientId = item.RecipientId;
    action.Method = 5;
    action.Subject = item.Subject;
    // The composed subject and body are recorded, not the texts merged for this recipient.
    action.Content = item.Body;
    action.FinishedResult = QStringLiteral("成功发送电子邮件");
    action.Recipient = item.Address;
    // A row that cannot be written does not undo the message: the task stays "成功".
    RecordSentItemAction(action);
}
