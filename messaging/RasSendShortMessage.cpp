/*
 * Drives the short-message sending window. The account is read from the default
 * ShortMessageSettings row when the window is made, and again before a task while it could not be
 * read. GetNext runs on the window's thread at the worker's request: it takes the next task, reads
 * its signature, merges its text for the recipient and hands over the account with it. StoreResult
 * keeps each outcome on its task and, after a successful send, records a finished action with
 * Method 6.
 */
#include "RasSendShortMessage.h"

#include "DbQuery.h"
#include "HttpClient.h"
#include "ListViewCommon.h"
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
    // Without waiting for another program's lock: an account not read now is read for each task.
    RunBriefly([this] { return ReadAccount(); }, nullptr);
}

TfrmRasSendShortMessage::~TfrmRasSendShortMessage()
{
    StopAndWait();
}

bool TfrmRasSendShortMessage::ReadAccount()
{
    // Without a default row the login stays empty and every task fails with that reason.
    m_provider = ShortMessageGateway::ProviderCode(0);
    m_login.clear();
    m_password.clear();
    m_accountUnreadable.clear();
    // Without a database there is nothing to read: the account stays empty and true is returned,
    // so m_accountUnreadable stays empty and no later re-read is tried.
    if (!dmeDatabase)
        return true;
    DbQuery q(&dmeDatabase->ADOConnection1);
    q.setSql(QStringLiteral(" SELECT * FROM ShortMessageSettings WHERE \"Default\" <> 0"));
    if (!q.open()) {
        // The kept reason makes QueueItems, TaskCaption and GetNext treat the account as unread
        // and try it again.
        m_accountUnreadable = SettingsUnreadable(QStringLiteral("短消息设置"), q.lastError());
        return false;
    }
    if (q.eof())
        return true;
    m_login = q.text(QStringLiteral("Login")).trimmed();
    m_password = SecretBox::open(q.text(QStringLiteral("Password_1"))).trimmed();
    bool ok = false;
    // ISP is accepted only as a whole number: "3" or "3.0" gives provider 3, while "3.5" or text
    // gives -1.
    const double isp = q.text(QStringLiteral("ISP")).trimmed().toDouble(&ok);
    m_provider = ShortMessageGateway::ProviderCode(ok && isp == int(isp) ? int(isp) : -1);
    return true;
}

void TfrmRasSendShortMessage::QueueItems(const QList<TShortMessageItem>& items)
{
    // The rows name the provider: an account not read yet is tried again first.
    if (!m_accountUnreadable.isEmpty())
        RunBriefly([this] { return ReadAccount(); }, nullptr);
    QueueInto(m_items, items);
}

QString TfrmRasSendShortMessage::TaskCaption(int index) const
{
    const QString caption = QStringLiteral("发送短消息给 ") + m_items.at(index).MobileNumber;
    // A provider is named only once the account was read: never one the user did not set.
    if (!m_accountUnreadable.isEmpty())
        return caption;
    return caption + QStringLiteral("（服务商：") + ShortMessageGateway::ProviderName(m_provider) + QStringLiteral("）");
}

QString TfrmRasSendShortMessage::TaskPrompt(int index) const
{
    // For index 0 of 3 tasks this reads "第 1/3 条".
    return QStringLiteral("正在发送第 %1/%2 条手机短消息给 ").arg(index + 1).arg(m_items.size())
         + m_items.at(index).MobileNumber + QStringLiteral("，请稍候 ......");
}

TRasSendThread* TfrmRasSendShortMessage::CreateWorker()
{
    auto* worker = new TRasSendShortMessageThread(this, this);
    worker->OnGetNext = [this](TShortMessageOutgoing& next) { return GetNext(next); };
    return worker;
}

TRasSendThread::Next TfrmRasSendShortMessage::GetNext(TShortMessageOutgoing& next)
{
    const int index = TakeNext();
    // NoTask turns TaskLater into Later and every other negative index into None.
    if (index < 0)
        return NoTask(index);
    // Reset so that no field of an earlier task is carried into this one.
    next = TShortMessageOutgoing();
    next.Mobile = m_items.at(index).MobileNumber;
    // ReadForTask runs the reads and may hand the task back when another program's lock stops
    // them. In that case it returns false, the worker is answered Later, and the same index is
    // taken again.
    const bool ready = ReadForTask(
        index,
        [&](QString* failure) {
            if (!m_accountUnreadable.isEmpty()) {
                if (!ReadAccount()) {
                    *failure = m_accountUnreadable;
                    return false;
                }
                // Once the account is read, every row's caption is refreshed to name the provider.
                RefreshTaskCaptions();
            }
            if (!TakeSignature(m_items, index, &TShortMessageItem::Signature, &TdmeDatabase::GetShortMessageSignature,
                               QStringLiteral("短消息设置"), failure))
                return false;
            const TShortMessageItem& task = m_items.at(index);
            next.Content = MergeTemplate(task.RecipientKind, task.RecipientId, task.Content, failure);
            // An empty failure means both the signature and the merge succeeded.
            return failure->isEmpty();
        },
        &next.Failure);
    if (!ready)
        return TRasSendThread::Next::Later;
    // A task that could not be prepared still goes out with its reason, so the worker reports it
    // failed without sending and every task gets a state.
    if (!next.Failure.isEmpty())
        return TRasSendThread::Next::Task;
    next.Login = m_login;
    next.Password = m_password;
    next.Signature = m_items.at(index).Signature;
    next.Provider = m_provider;
    return TRasSendThread::Next::Task;
}

void TfrmRasSendShortMessage::StoreResult(int index, bool failed, const QString& message)
{
    TShortMessageItem& task = m_items[index];
    // Only a failure keeps its message in ResultText.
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
    // The recorded content joins the text and the signature with CRLF, in that order.
    action.Content = task.Content + QStringLiteral("\r\n") + task.Signature;
    action.FinishedResult = QStringLiteral("成功发送手机短消息");
    action.Recipient = task.MobileNumber;
    // A row that cannot be written does not undo the message: the task stays "成功".
    RecordSentItemAction(action);
}
