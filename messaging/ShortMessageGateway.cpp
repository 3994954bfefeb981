/*
 * Sends one short message through a provider's web gateway using plain HTTP GET requests. Send
 * checks the message and the hosts (CheckOutgoing), derives each configured host's origin and cuts
 * the content into numbered segments. It sends those segments one at a time, pausing longer before
 * each later one and watching the stop flag. 新浪 and 搜狐 take one request per segment; 网易 takes a
 * login, redirect, send and logout sequence that shares a CookieJar. The first failed segment
 * decides the result text.
 */
#include "ShortMessageGateway.h"

#include "HttpClient.h"
#include "NetAddress.h"
#include "SettingsStore.h"

#include <QElapsedTimer>
#include <QStringDecoder>
#include <QThread>
#include <QUrl>

#include <initializer_list>
#include <utility>

namespace ShortMessageGateway {

namespace {

const QString WrongLogin = QStringLiteral("手机号／登录密码错误");
const QString Delivered = QStringLiteral("短消息发送成功");
const QString Cancelled = QStringLiteral("发送已取消。");
const QByteArray UserAgent = "Mozilla/4.0 (compatible; MSIE 5.01; Windows NT 5.0)";
// Counted in characters before the "n." prefix is added, so a numbered segment is a few characters
// longer.
const int SegmentLength = 58;

enum Provider { Sohu = 0, Sina = 1, Netease = 2 };

struct HostSetting {
    const char* key;
    const char* defaultValue;
};
const HostSetting SinaHost{"ShortMessageGateways/SinaHost", "sms.sina.com.cn"};
const HostSetting SohuHost{"ShortMessageGateways/SohuHost", "sms.sohu.com"};
const HostSetting NeteaseHost{"ShortMessageGateways/NeteaseHost", "sms.163.com"};
const HostSetting NeteaseLoginHost{"ShortMessageGateways/NeteaseLoginHost", "reg.163.com"};

QString setting(const HostSetting& s)
{
    // Trimmed, so a host written with surrounding spaces still parses; the default applies when
    // the key is absent.
    return SettingsStore::value(QString::fromLatin1(s.key), QString::fromLatin1(s.defaultValue)).trimmed();
}

// The query of a request: the keys in the order given, the values percent-encoded in GBK.
QByteArray query(std::initializer_list<std::pair<const char*, QString>> items)
{
    QByteArray out;
    for (const auto& [key, value] : items) {
        if (!out.isEmpty())
            out += '&';
        out += key;
        out += '=';
        out += HttpClient::encodeQueryValue(value);
    }
    return out;
}

QString decodeGbk(const QByteArray& body)
{
    // GB18030 is a superset of GBK, so GBK answers decode; a fresh decoder per body carries no
    // state between answers.
    QStringDecoder decoder("GB18030");
    return decoder.decode(body);
}

// Waits, in slices short enough for Cancel to take effect at once; false when stopped.
bool pause(int milliseconds, const std::atomic_bool* stop)
{
    QElapsedTimer timer;
    timer.start();
    // The stop flag is read before the first sleep, so a flag already set ends even a zero-length
    // pause at once; sleeping at most 50 ms at a time keeps Cancel responsive.
    while (!(stop && stop->load())) {
        const qint64 left = milliseconds - timer.elapsed();
        if (left <= 0)
            return true;
        QThread::msleep(ulong(qMin<qint64>(left, 50)));
    }
    return false;
}

struct SegmentResult {
    bool ok = false;
    QString text;
    bool endsMessage = false; // no further segment of this message is tried
};

SegmentResult failure(const QString& text, bool endsMessage = false)
{
    return {false, text, endsMessage};
}

// 新浪 and 搜狐: one request per segment; the answer tells a rejected login or number by its text.
SegmentResult sendSingle(HttpClient& client, const QByteArray& url, const QString& rejection)
{
    // A transport failure keeps the client's error text and, like a rejection, still lets later
    // segments of the message be tried.
    const HttpClient::Response r = client.get(url);
    if (!r.ok)
        return failure(r.error);
    if (decodeGbk(r.body).contains(rejection))
        return failure(WrongLogin);
    return {true, Delivered, false};
}

// The cookies the gateway sets during a message, sent back with each later request of it.
class CookieJar {
public:
    // Only the name=value part before the first ';' counts, so attributes such as Path are
    // dropped. A value without '=' or with an empty name is skipped, and a name already held has
    // its value replaced in place, keeping the order in which cookies first arrived.
    void take(const HttpClient::Response& r)
    {
        for (const QByteArray& value : r.headerValues("Set-Cookie")) {
            const QByteArray pair = value.left(value.indexOf(';')).trimmed();
            const qsizetype eq = pair.indexOf('=');
            if (eq <= 0)
                continue;
            const QByteArray name = pair.left(eq).trimmed();
            bool replaced = false;
            for (auto& cookie : m_cookies)
                if (cookie.first == name) {
                    cookie.second = pair.mid(eq + 1).trimmed();
                    replaced = true;
                }
            if (!replaced)
                m_cookies.append({name, pair.mid(eq + 1).trimmed()});
        }
    }
    // One Cookie header line joining every pair with "; ", e.g. Cookie: a=1; b=2, or no header at
    // all before any cookie arrived.
    QList<QByteArray> headers() const
    {
        if (m_cookies.isEmpty())
            return {};
        QByteArray line = "Cookie: ";
        for (qsizetype i = 0; i < m_cookies.size(); ++i) {
            if (i > 0)
                line += "; ";
            line += m_cookies.at(i).first + "=" + m_cookies.at(i).second;
        }
        return {line};
    }

private:
    QList<QPair<QByteArray, QByteArray>> m_cookies;
};

bool loginRejected(const QString& text)
{
    return text.contains(QStringLiteral("对不起，您的密码不正确!")) || text.contains(QStringLiteral("用户名不正确!"));
}

int defaultPort(const QUrl& url)
{
    return url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
}

// Same scheme, host and port: the session's cookies and the account go nowhere else.
bool sameOrigin(const QUrl& a, const QUrl& b)
{
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
        && defaultPort(a) == defaultPort(b);
}

// 网易: log in (the login page, the address it sends on to, the sending page), send, log out.
// sms and login are the origins of the two configured hosts ("http://host:port").
SegmentResult sendNetease(HttpClient& client, const TShortMessageOutgoing& m, const QString& segment,
                          const QByteArray& sms, const QByteArray& login)
{
    // Every failure here sets endsMessage, so Send tries no later segment of the message after a
    // failed login or request.
    CookieJar cookies;

    // The two addresses go into the query as they are written: the login page reads them so.
    const QByteArray loginUrl = login + "/in.jsp?url1=" + sms + "/public/usererror_tmp.html&url=" + sms
                              + "/service/redirect.php?oldpaths=%2Fservice%2Fsendmsg_pop.php&"
                              + query({{"username", m.Login}, {"password", m.Password}});
    HttpClient::Response r = client.get(loginUrl);
    if (!r.ok)
        return failure(r.error, true);
    cookies.take(r);
    QString page = decodeGbk(r.body);
    if (loginRejected(page))
        return failure(WrongLogin, true);

    // The redirect target is the text after URL= up to the next double quote, or to the end of the
    // page when no quote follows. It is resolved against the login origin with user info and
    // fragment stripped, and must use http or https.
    const qsizetype at = page.indexOf(QStringLiteral("URL="));
    const qsizetype end = at < 0 ? -1 : page.indexOf(QLatin1Char('"'), at + 4);
    const QString redirect = at < 0 ? QString() : page.mid(at + 4, end < 0 ? -1 : end - at - 4).trimmed();
    const QUrl next = QUrl(QString::fromLatin1(login + "/"))
                          .resolved(QUrl(redirect))
                          .adjusted(QUrl::RemoveUserInfo | QUrl::RemoveFragment);
    if (redirect.isEmpty() || !next.isValid()
        || (next.scheme() != QLatin1String("http") && next.scheme() != QLatin1String("https")))
        return failure(QStringLiteral("网易短消息网关的登录应答无法识别。"), true);
    // The address comes from the page: a page that sends the session elsewhere is not followed.
    if (!sameOrigin(next, QUrl(QString::fromLatin1(sms))) && !sameOrigin(next, QUrl(QString::fromLatin1(login))))
        return failure(QStringLiteral("网易短消息网关的登录应答要求转到没有设置的服务器，没有继续发送。"), true);

    // Only the cookies collected so far go with each request; the jar is new for each segment, so
    // every segment logs in anew.
    r = client.get(next.toEncoded(), cookies.headers());
    if (!r.ok)
        return failure(r.error, true);
    cookies.take(r);
    if (loginRejected(decodeGbk(r.body)))
        return failure(WrongLogin, true);

    const QUrl sendPage =
        next.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
            .resolved(QUrl(QStringLiteral("/service/sendmsg_pop.php")));
    r = client.get(sendPage.toEncoded(), cookies.headers());
    if (!r.ok)
        return failure(r.error, true);
    cookies.take(r);
    if (loginRejected(decodeGbk(r.body)))
        return failure(WrongLogin, true);

    // The signature follows the segment after a hyphen, so it is part of the text the gateway
    // receives for every segment.
    const QString text = m.Signature.isEmpty() ? segment : segment + QLatin1Char('-') + m.Signature;
    r = client.get(sms + "/service/sendmsg_pop.php?" + query({{"send", QStringLiteral("1")}, {"phone", m.Mobile}, {"message", text}}),
                   cookies.headers());
    if (!r.ok)
        return failure(r.error, true);
    cookies.take(r);

    // The segment is delivered once the gateway took it: a failed logout does not undo that.
    client.get(login + "/Logout.jsp", cookies.headers());
    return {true, Delivered, false};
}

QString providerHostKey(const HostSetting& s)
{
    return QString::fromLatin1(s.key).section(QLatin1Char('/'), 1);
}

// The origin ("http://host:port") of one of the provider's hosts, or why there is none.
QByteArray origin(const QString& host, const HostSetting& s, int provider, QString* error)
{
    // error is written only on a failure, so an earlier error held by the caller stays when a
    // later host is fine.
    if (host.isEmpty()) {
        *error = QStringLiteral("没有设置%1的短消息网关地址（设置文件 [ShortMessageGateways] 中的 %2）。")
                     .arg(ProviderName(provider), providerHostKey(s));
        return {};
    }
    const QByteArray o = GatewayOrigin(host);
    if (o.isEmpty())
        *error = QStringLiteral("%1的短消息网关地址“%2”无效（设置文件 [ShortMessageGateways] 中的 %3）。")
                     .arg(ProviderName(provider), host, providerHostKey(s));
    return o;
}

} // namespace

Hosts Hosts::fromSettings()
{
    return {setting(SinaHost), setting(SohuHost), setting(NeteaseHost), setting(NeteaseLoginHost)};
}

int ProviderCode(int storedIsp)
{
    // Maps the stored setting onto the provider codes: 0 gives 新浪 (1), 2 gives 网易 (2), and 3 stays
    // 3, which ProviderName calls 263 and CheckOutgoing rejects. Any other value, 1 included,
    // gives 搜狐 (0).
    switch (storedIsp) {
    case 0:
        return Sina;
    case 2:
        return Netease;
    case 3:
        return 3;
    default:
        return Sohu;
    }
}

QString ProviderName(int code)
{
    switch (code) {
    case Sohu:
        return QStringLiteral("搜狐");
    case Sina:
        return QStringLiteral("新浪");
    case Netease:
        return QStringLiteral("网易");
    default:
        return QStringLiteral("263");
    }
}

QByteArray GatewayOrigin(const QString& setting)
{
    QString rest = setting.trimmed();
    QByteArray scheme = "http";
    for (const char* s : {"http", "https"}) {
        const QString prefix = QLatin1String(s) + QStringLiteral("://");
        if (rest.startsWith(prefix, Qt::CaseInsensitive)) {
            scheme = s;
            rest = rest.mid(prefix.size());
            break;
        }
    }
    if (rest.endsWith(QLatin1Char('/')))
        rest.chop(1);
    const QByteArray authority = NetAddress::urlAuthority(rest);
    // An empty authority from NetAddress::urlAuthority makes the whole origin empty, which
    // origin() reports as an invalid address.
    return authority.isEmpty() ? QByteArray() : scheme + "://" + authority;
}

QStringList Segments(const QString& content)
{
    QString text = content;
    // Line breaks become single spaces, with CR LF counting as one, so a segment never carries a
    // line break.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Characters, not UTF-16 units: a character outside the basic plane is never cut in two.
    const QList<uint> chars = text.toUcs4();
    QStringList pieces;
    // The pieces.isEmpty() test yields one empty segment for empty content. With several pieces
    // each gets its number: 130 characters give 58, 58 and 14, sent as "1.…", "2.…" and "3.…"; a
    // single piece stays unnumbered.
    for (qsizetype from = 0; from < chars.size() || pieces.isEmpty(); from += SegmentLength) {
        const QList<uint> piece = chars.mid(from, SegmentLength);
        pieces << QString::fromUcs4(reinterpret_cast<const char32_t*>(piece.constData()), piece.size());
    }
    if (pieces.size() > 1)
        for (qsizetype i = 0; i < pieces.size(); ++i)
            pieces[i].prepend(QStringLiteral("%1.").arg(i + 1));
    return pieces;
}

QString CheckOutgoing(const TShortMessageOutgoing& m, const Hosts& hosts)
{
    // The range check comes first, so provider 3 (263) fails by its name before any other field is
    // examined.
    if (m.Provider < Sohu || m.Provider > Netease)
        return QStringLiteral("服务商“%1”没有可用的短消息网关，请在“系统选项”的短消息设置中选择其他服务商。")
            .arg(ProviderName(m.Provider));
    if (m.Login.isEmpty())
        return QStringLiteral("没有设置手机短消息账号，请在“系统选项”的短消息设置中填写。");
    if (m.Mobile.isEmpty())
        return QStringLiteral("没有手机号码。");
    if (m.Content.isEmpty())
        return QStringLiteral("短消息内容为空。");
    QString error;
    switch (m.Provider) {
    case Sina:
        origin(hosts.sina, SinaHost, Sina, &error);
        break;
    case Sohu:
        origin(hosts.sohu, SohuHost, Sohu, &error);
        break;
    default:
        // For 网易 the login host is checked only when the sms host is fine, so only the first
        // problem is reported.
        if (!origin(hosts.netease, NeteaseHost, Netease, &error).isEmpty())
            origin(hosts.neteaseLogin, NeteaseLoginHost, Netease, &error);
        break;
    }
    return error;
}

Result Send(HttpClient& client, const TShortMessageOutgoing& m, const Hosts& hosts, const std::atomic_bool* stop,
            int pauseMs)
{
    const QString problem = CheckOutgoing(m, hosts);
    if (!problem.isEmpty())
        return {false, problem};
    // CheckOutgoing has already proved the chosen provider's origins; the errors for other
    // providers' hosts are discarded here.
    QString unused;
    const QByteArray sina = origin(hosts.sina, SinaHost, Sina, &unused);
    const QByteArray sohu = origin(hosts.sohu, SohuHost, Sohu, &unused);
    const QByteArray netease = origin(hosts.netease, NeteaseHost, Netease, &unused);
    const QByteArray neteaseLogin = origin(hosts.neteaseLogin, NeteaseLoginHost, Netease, &unused);
    client.setUserAgent(UserAgent);

    const QStringList segments = Segments(m.Content);
    Result result{true, Delivered};
    for (qsizetype i = 0; i < segments.size(); ++i) {
        // Segment i first waits i times pauseMs: nothing before the first, pauseMs before the
        // second and twice that before the third. A stop during any wait cancels the whole
        // message.
        if (!pause(int(i) * pauseMs, stop))
            return {false, Cancelled};
        const QString& segment = segments.at(i);
        SegmentResult s;
        switch (m.Provider) {
        case Sina:
            s = sendSingle(client,
                           sina + "/cgi-bin/sms/sendto.cgi?"
                               + query({{"mobile", m.Mobile}, {"msg", segment}, {"sname", m.Signature},
                                        {"user", m.Login}, {"passwd", m.Password}}),
                           WrongLogin);
            break;
        case Sohu:
            s = sendSingle(client,
                           sohu + "/message/freesend.php?"
                               + query({{"tonumber", m.Mobile}, {"message", segment}, {"username", m.Signature},
                                        {"usernumber", m.Login}, {"password", m.Password}}),
                           QStringLiteral("对不起，您输入的手机号错误，请重新输入！"));
            break;
        default:
            s = sendNetease(client, m, segment, netease, neteaseLogin);
            break;
        }
        // A segment that failed while the stop flag is set reports the cancel instead of its own
        // error; a segment that succeeded still counts, and the next pause then cancels.
        if (stop && stop->load() && !s.ok)
            return {false, Cancelled};
        // A message is delivered only whole: the first failed segment decides its text.
        if (!s.ok && result.ok) {
            result.ok = false;
            // With several segments the failing one is named, e.g. 第2段： followed by its error, and
            // later failures keep this text.
            result.text = segments.size() > 1 ? QStringLiteral("第%1段：").arg(i + 1) + s.text : s.text;
        }
        // Only 网易 failures end the message early; a 新浪 or 搜狐 failure still lets the remaining
        // segments be sent.
        if (s.endsMessage)
            break;
    }
    return result;
}

} // namespace ShortMessageGateway
