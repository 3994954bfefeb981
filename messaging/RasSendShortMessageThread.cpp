/*
 * Worker loop for short messages. One HttpClient, tied to the stop flag and the timeouts, serves
 * every task. Each task is asked for from the window, checked, sent through its gateway and
 * reported as one result.
 */
#include "RasSendShortMessageThread.h"

#include "HttpClient.h"

TRasSendShortMessageThread::TRasSendShortMessageThread(QObject* context, QObject* parent)
    : TRasSendThread(context, HttpClient::DefaultConnectTimeoutMs, HttpClient::DefaultTransferTimeoutMs, parent),
      m_hosts(ShortMessageGateway::Hosts::fromSettings())
{
}

TRasSendShortMessageThread::~TRasSendShortMessageThread()
{
    Stop();
    wait();
}

void TRasSendShortMessageThread::run()
{
    // Without both callbacks the thread ends at once and sends nothing.
    if (!OnGetNext || !OnResult)
        return;
    HttpClient client;
    client.setStopFlag(&m_stop);
    client.setConnectTimeout(m_connectTimeoutMs);
    client.setTransferTimeout(m_responseTimeoutMs);

    while (!m_stop) {
        TShortMessageOutgoing m;
        if (!nextTask([&] { return OnGetNext(m); }) || m_stop)
            break;
        for (QString* text : {&m.Mobile, &m.Login, &m.Password, &m.Content, &m.Signature})
            *text = text->trimmed();

        ShortMessageGateway::Result r;
        // A prepared failure skips the check and the send. A failed check skips only the send, and
        // its text becomes the reported reason.
        r.text = m.Failure.isEmpty() ? ShortMessageGateway::CheckOutgoing(m, m_hosts) : m.Failure;
        if (r.text.isEmpty()) {
            status(20, QStringLiteral("正在发送手机短消息！"));
            r = ShortMessageGateway::Send(client, m, m_hosts, &m_stop);
            status(100, QStringLiteral("已经发送手机短消息！"));
        }
        result(!r.ok, r.text);
    }
}
