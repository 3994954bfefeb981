#include "RasSendShortMessage.h"

#include "DbQuery.h"
#include "HttpClient.h"
#include "RasSendShortMessageThread.h"
#include "SecretBox.h"
#include "SentItemAction.h"
#include "TemplateCommon.h"
#include "dmeDatabase.h"

TfrmRasSendShortMessage::TfrmRasSendShortMessage(QWidget* parent)
    : TRasSendWindow(QStringLiteral("frmRasSendShortMessage"), QStringLiteral("发送手机短消息 ......"),
                     QStringLiteral("正在发送手机短消息给 "), false, HttpClient::DefaultConnectTimeoutMs,
                     HttpClient::DefaultTransferTimeoutMs, parent)
{
    ReadAccount();
}

TfrmRasSendShortMessage::~TfrmRasSendShortMessage()
{
    StopAndWait();
}

void TfrmRasSendShortMessage::ReadAccount()
{
    // Without a default row the login stays empty and every task fails with that reason.
    m_provider = ShortMessageGateway::ProviderCode(0);
    if (!dmeDatabase)
        return;
    DbQuery q(&dmeDatabase->ADOConnection1);
    q.setSql(QStringLiteral(" SELECT * FROM ShortMessageSettings WHERE \"Default\" <> 0"));
    if (!q.open() || q.eof())
        return;
    m_login = q.text(QStringLiteral("Login")).trimmed();
    m_password = SecretBox::open(q.text(QStringLiteral("Password_1"))).trimmed();
    bool ok = false;
    const double isp = q.text(QStringLiteral("ISP")).trimmed().toDouble(&ok);
    m_provider = ShortMessageGateway::ProviderCode(ok && isp == int(isp) ? int(isp) : -1);
}

void TfrmRasSendShortMessage::QueueItems(const QList<TShortMessageItem>& items)
{
    QueueInto(m_items, items);
}

QString TfrmRasSendShortMessage::TaskCaption(int index) const
{
    return QStringLiteral("发送短消息给 ") + m_items.at(index).MobileNumber + QStringLiteral("（服务商：")
         + ShortMessageGateway::ProviderName(m_provider) + QStringLiteral("）");
}

QString TfrmRasSendShortMessage::TaskPrompt(int index) const
{
    return QStringLiteral("正在发送第 %1/%2 条手机短消息给 ").arg(index + 1).arg(m_items.size())
         + m_items.at(index).MobileNumber + QStringLiteral("，请稍候 ......");
}

TRasSendThread* TfrmRasSendShortMessage::CreateWorker()
{
    auto* worker = new TRasSendShortMessageThread(this, this);
    worker->OnGetNext = [this](TShortMessageOutgoing& next) { return GetNext(next); };
    return worker;
}

bool TfrmRasSendShortMessage::GetNext(TShortMessageOutgoing& next)
{
    const int index = TakeNext();
    if (index < 0)
        return false;
    const TShortMessageItem& task = m_items.at(index);
    next.Mobile = task.MobileNumber;
    next.Login = m_login;
    next.Password = m_password;
    next.Content = MergeTemplate(task.RecipientKind, task.RecipientId, task.Content);
    next.Signature = task.Signature;
    next.Provider = m_provider;
    return true;
}

void TfrmRasSendShortMessage::StoreResult(int index, bool failed, const QString& message)
{
    TShortMessageItem& task = m_items[index];
    task.Sent = !failed;
    if (failed) {
        task.ResultText = message;
        return;
    }
    TSentItemAction action;
    action.RecipientKind = task.RecipientKind;
    action.RecipientId = task.RecipientId;
    action.Method = 6;
    action.Subject = QStringLiteral("自动发送的手机短消息给 ") + task.MobileNumber;
    action.Content = task.Content + QStringLiteral("\r\n") + task.Signature;
    action.FinishedResult = QStringLiteral("成功发送手机短消息");
    // A row that cannot be written does not undo the message: the task stays "成功".
    RecordSentItemAction(action);
}
