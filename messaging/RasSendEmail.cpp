#include "RasSendEmail.h"

#include "DbQuery.h"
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
    return QStringLiteral("正在发送第 %1/%2 封电子邮件给 ").arg(index + 1).arg(m_items.size()) + m_items.at(index).Address
         + QStringLiteral("，请稍候 ......");
}

TRasSendThread* TfrmRasSendEmail::CreateWorker()
{
    auto* worker = new TRasSendEmailThread(this, this);
    worker->OnGetNext = [this](TEmailOutgoing& next) { return GetNext(next); };
    return worker;
}

bool TfrmRasSendEmail::GetNext(TEmailOutgoing& next)
{
    const int index = TakeNext();
    if (index < 0)
        return false;
    const TEmailItem& task = m_items.at(index);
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
    return true;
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
    action.Content = item.Body;
    action.FinishedResult = QStringLiteral("成功发送电子邮件");
    // A row that cannot be written does not undo the message: the task stays "成功".
    RecordSentItemAction(action);
}
