#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

class HttpClient;

// One short message as the worker hands it to a gateway: merged for its recipient and trimmed.
struct TShortMessageOutgoing {
    QString Mobile;
    QString Login;
    QString Password;
    QString Content;
    QString Signature;
    int Provider = 0; // 0 搜狐, 1 新浪, 2 网易, 3 263 (no gateway)
    // Why the message cannot be made (its merge fields or the account could not be read): the
    // worker reports it failed with this and sends nothing.
    QString Failure;
};

// Delivery of short messages through the web gateways of the providers. Every request is a GET
// with the values percent-encoded in GBK, the code page the gateways read; answers are GBK too.
//
// The gateways' hosts are settings of the settings store ("host", "host:port", or either after
// "https://" or "http://"; http when no scheme is written, as the gateways always spoke it):
//   [ShortMessageGateways] SinaHost          新浪's SMS host,  default sms.sina.com.cn
//   [ShortMessageGateways] SohuHost          搜狐's SMS host,  default sms.sohu.com
//   [ShortMessageGateways] NeteaseHost       网易's SMS host,  default sms.163.com
//   [ShortMessageGateways] NeteaseLoginHost  网易's login host, default reg.163.com
// A host set empty fails every message to that provider with the reason. 网易's login page names
// the address to go on to; it is followed only to one of 网易's two hosts.
namespace ShortMessageGateway {

struct Hosts {
    QString sina;
    QString sohu;
    QString netease;
    QString neteaseLogin;

    static Hosts fromSettings();
};

// The origin a host setting names ("http://host:port", "https://host"); empty when it is not a
// host with an optional port and an optional http or https scheme.
QByteArray GatewayOrigin(const QString& setting);

// The worker's provider code for the ISP stored in the account (the options dialog's list order).
int ProviderCode(int storedIsp);
// "新浪", "搜狐", "网易", "263".
QString ProviderName(int code);

// The segments a text goes out in: each line break (CR LF, LF or CR) becomes one blank, then the
// text is cut into pieces of 58 characters from the front; when there is more than one, each
// starts with its number and a full stop ("1.", "2.", ...).
QStringList Segments(const QString& content);

struct Result {
    bool ok = false;
    QString text; // "短消息发送成功", or why the message failed
};

// Why the message cannot be sent with this account; empty when it can.
QString CheckOutgoing(const TShortMessageOutgoing& message, const Hosts& hosts);

// Sends one message segment by segment with the provider's procedure, waiting n x pauseMs before
// segment n (counted from 0). The message succeeds only when every segment does; the text of a
// failure is that of the first segment that failed. The stop flag ends the waits and the requests
// at once (the message then fails as cancelled).
Result Send(HttpClient& client, const TShortMessageOutgoing& message, const Hosts& hosts,
            const std::atomic_bool* stop, int pauseMs = 1000);

} // namespace ShortMessageGateway
