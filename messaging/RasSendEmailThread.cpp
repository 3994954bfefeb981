/*
 * Runs the e-mail worker. A single SmtpClient, watching the stop flag and the window's time-outs,
 * serves every message of the run. Each pass asks the window for a message, trims its texts, and
 * checks it with CheckOutgoing unless the window has already set a failure. It then sends the
 * message and reports exactly one result for it. The client's SMTP events become progress status
 * lines.
 */
#include "RasSendEmailThread.h"

#include "Common.h"
#include "SmtpClient.h"

TRasSendEmailThread::TRasSendEmailThread(QObject* context, QObject* parent)
    : TRasSendThread(context, SmtpClient::DefaultConnectTimeoutMs, SmtpClient::DefaultResponseTimeoutMs, parent)
{
}

TRasSendEmailThread::~TRasSendEmailThread()
{
    // The thread must have ended before m_stop and OnGetNext, which run() uses, are destroyed.
    Stop();
    wait();
}

QString TRasSendEmailThread::CheckOutgoing(const TEmailOutgoing& m)
{
    // The checks run in order and the first one that fails gives the message, so an empty host is
    // reported before an empty user.
    if (m.Host.isEmpty())
        return QStringLiteral("没有设置发送邮件服务器，请在“系统选项”的邮件设置中填写。");
    if (m.UserId.isEmpty())
        return QStringLiteral("没有设置发送邮件的账号，请在“系统选项”的邮件设置中填写。");
    // An address must pass both IsValidEmail and isSafeAddress; singleLine is used when it is
    // quoted in the message.
    if (!IsValidEmail(m.SenderAddress) || !SmtpClient::isSafeAddress(m.SenderAddress))
        return QStringLiteral("发件人的电子邮件地址“%1”无效，请在“系统选项”的邮件设置中修改。")
            .arg(SmtpClient::singleLine(m.SenderAddress));
    if (!IsValidEmail(m.Recipient) || !SmtpClient::isSafeAddress(m.Recipient))
        return QStringLiteral("收件人的电子邮件地址“%1”无效。").arg(SmtpClient::singleLine(m.Recipient));
    return {};
}

void TRasSendEmailThread::run()
{
    // Without both callbacks the thread ends at once and sends nothing.
    if (!OnGetNext || !OnResult)
        return;
    SmtpClient client;
    client.setStopFlag(&m_stop);
    client.setConnectTimeout(m_connectTimeoutMs);
    client.setResponseTimeout(m_responseTimeoutMs);
    client.setProgress([this](SmtpClient::Event event, int percent) {
        switch (event) {
        case SmtpClient::Event::Connected:
            status(100, QStringLiteral("已经连接上服务器！"));
            break;
        case SmtpClient::Event::TransferStarted:
            status(0, QStringLiteral("开始发送电子邮件！"));
            break;
        case SmtpClient::Event::Transferring:
            status(percent, QStringLiteral("正在发送电子邮件正文 ......"));
            break;
        case SmtpClient::Event::TransferEnded:
            status(0, QStringLiteral("成功发送电子邮件正文！"));
            break;
        case SmtpClient::Event::Disconnecting:
            status(40, QStringLiteral("正在断开与服务器的连接 ......"));
            break;
        case SmtpClient::Event::Disconnected:
            status(100, QStringLiteral("与服务器断开连接！"));
            break;
        }
    });

    while (!m_stop) {
        TEmailOutgoing m;
        // The stop flag is tested again after OnGetNext, so a task taken after Cancel is neither
        // sent nor reported.
        if (!nextTask([&] { return OnGetNext(m); }) || m_stop)
            break;
        // Blanks and line breaks around the texts go; the sender name stays as it was given.
        for (QString* text : {&m.Host, &m.SenderAddress, &m.UserId, &m.Password, &m.Recipient, &m.Subject, &m.Body})
            *text = text->trimmed();

        bool failed = true;
        // A failure set by the window comes first; CheckOutgoing runs only when there is none.
        QString message = m.Failure.isEmpty() ? CheckOutgoing(m) : m.Failure;
        if (message.isEmpty()) {
            status(20, QStringLiteral("正在发送电子邮件 ......"));
            status(40, QStringLiteral("正在连接服务器 ......"));
            SmtpClient::Message mail;
            mail.senderName = m.SenderName;
            mail.senderAddress = m.SenderAddress;
            mail.recipient = m.Recipient;
            mail.subject = m.Subject;
            mail.body = m.Body;
            mail.attachments = m.Attachments;
            mail.readReceipt = true;
            mail.highestPriority = true;
            const SmtpClient::Result r = client.send({m.Host, m.Port, m.UserId, m.Password}, mail);
            // Shown whether or not the send succeeded; the outcome is carried by the result.
            status(100, QStringLiteral("发送电子邮件完成！"));
            failed = !r.ok;
            message = r.ok ? QStringLiteral("成功发送电子邮件") : r.error;
        }
        result(failed, message);
    }
}
