/*
 * Runs one blocking GET through libcurl for each call to get(). The request's options are set on a
 * fresh easy handle, and the transfer callbacks share one HttpTransfer that points at the Response
 * being filled and at the caller's stop flag. onBody appends the body, onHeader collects header
 * pairs, and onHttpProgress aborts when the flag is set. A libcurl failure becomes a Chinese text
 * naming only the host and port from serverName. A status of 400 or more is also an error, but the
 * headers and body already received are kept.
 */
#include "HttpClient.h"

#include "CurlHandles.h"

#include <QFile>
#include <QStringEncoder>
#include <QUrl>

#include <curl/curl.h>

#include <memory>

namespace {

// Lives on get()'s stack for the whole of curl_easy_perform, so the callbacks' pointer to it stays
// valid; stop may be null, response never is.
struct HttpTransfer {
    const std::atomic_bool* stop = nullptr;
    HttpClient::Response* response = nullptr;
};

// libcurl treats a return other than size * count as a write failure and ends the transfer, so
// every chunk is taken whole.
size_t onBody(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<HttpTransfer*>(user);
    t->response->body.append(data, qsizetype(size * count));
    return size * count;
}

size_t onHeader(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<HttpTransfer*>(user);
    // trimmed() drops the CR LF of each header line; the empty line that ends the headers has no
    // colon and is skipped, as is a line starting with ':'.
    const QByteArray line = QByteArray(data, qsizetype(size * count)).trimmed();
    // A status line starts the headers of an answer afresh (a "100 Continue" comes before the real one).
    if (line.startsWith("HTTP/")) {
        t->response->headers.clear();
    } else if (const qsizetype colon = line.indexOf(':'); colon > 0) {
        t->response->headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    return size * count;
}

// A nonzero return makes curl_easy_perform end with CURLE_ABORTED_BY_CALLBACK, which
// describeHttpFailure reports as a cancelled send; with no flag set the transfer never stops here.
int onHttpProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto* t = static_cast<HttpTransfer*>(user);
    return t->stop && t->stop->load() ? 1 : 0;
}

QString serverName(const QByteArray& url)
{
    const QUrl u = QUrl::fromEncoded(url);
    return u.port() > 0 ? QStringLiteral("%1:%2").arg(u.host()).arg(u.port()) : u.host();
}

// Every failure in the system's words: libcurl's own texts are English and never shown.
QString describeHttpFailure(CURLcode code, CURL* handle, const QString& server)
{
    switch (code) {
    case CURLE_ABORTED_BY_CALLBACK:
        return QStringLiteral("发送已取消。");
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("找不到服务器“%1”，请检查服务器名称和网络连接。").arg(server);
    case CURLE_COULDNT_RESOLVE_PROXY:
        return QStringLiteral("找不到网络代理服务器，请检查代理设置和网络连接。");
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("无法连接到服务器 %1。").arg(server) + CurlHandles::connectFailure(handle);
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("服务器 %1 没有及时响应，请求超时。").arg(server);
    case CURLE_UNSUPPORTED_PROTOCOL:
        // Spoken to at all, the server answered in something other than HTTP.
        if (CurlHandles::reachedServer(handle))
            return QStringLiteral("服务器 %1 的应答无法识别。").arg(server);
        return QStringLiteral("服务器地址无效。");
    case CURLE_URL_MALFORMAT:
        return QStringLiteral("服务器地址无效。");
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING:
        return QStringLiteral("服务器 %1 的应答无法识别。").arg(server);
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
        return QStringLiteral("与服务器 %1 的连接中断。").arg(server);
    case CURLE_PARTIAL_FILE:
        return QStringLiteral("与服务器 %1 的连接中断，应答不完整。").arg(server);
    case CURLE_OUT_OF_MEMORY:
        return QStringLiteral("内存不足，无法访问服务器 %1。").arg(server);
    default:
        if (const QString tls = CurlHandles::tlsFailure(code); !tls.isEmpty())
            return QStringLiteral("无法与服务器 %1 建立加密连接。").arg(server) + tls;
        return QStringLiteral("访问服务器 %1 失败（错误代码 %2）。").arg(server).arg(int(code));
    }
}

} // namespace

QList<QByteArray> HttpClient::Response::headerValues(const QByteArray& name) const
{
    QList<QByteArray> values;
    for (const auto& header : headers)
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            values << header.second;
    return values;
}

QByteArray HttpClient::encodeQueryValue(const QString& value, const char* encoding)
{
    QStringEncoder encoder(encoding);
    // An encoding name QStringEncoder does not know falls back to UTF-8; "a b" in the default
    // encoding becomes "a%20b".
    const QByteArray bytes = encoder.isValid() ? QByteArray(encoder.encode(value)) : value.toUtf8();
    return bytes.toPercentEncoding();
}

HttpClient::Response HttpClient::get(const QByteArray& url, const QList<QByteArray>& extraHeaders)
{
    Response response;
    const QString server = serverName(url);
    // Checked before any set-up so that a stop raised earlier gives the same text as a transfer
    // cancelled midway.
    if (m_stop && m_stop->load()) {
        response.error = QStringLiteral("发送已取消。");
        return response;
    }
    for (const QByteArray& line : extraHeaders) {
        // A CR or LF inside one line would let it add header lines of its own to the request, so
        // the whole request is refused.
        if (line.contains('\r') || line.contains('\n')) {
            response.error = QStringLiteral("请求的头部含有换行，没有发送。");
            return response;
        }
    }

    CurlHandles::initialise();
    std::unique_ptr<CURL, CurlHandles::Free> curl(curl_easy_init());
    if (!curl) {
        response.error = QStringLiteral("访问服务器 %1 失败：无法启用网络功能。").arg(server);
        return response;
    }
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    if (!m_userAgent.isEmpty())
        curl_easy_setopt(c, CURLOPT_USERAGENT, m_userAgent.constData());
    const QByteArray caFile = QFile::encodeName(m_caFile);
    if (!caFile.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, caFile.constData());
    // libcurl does not copy the header list, so headerList must outlive curl_easy_perform; string
    // options such as the CA file and user agent are copied when they are set.
    curl_slist* list = nullptr;
    for (const QByteArray& line : extraHeaders)
        list = curl_slist_append(list, line.constData());
    std::unique_ptr<curl_slist, CurlHandles::Free> headerList(list);
    if (list)
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, list);

    // qMax turns a zero or negative setting into 1 ms, because libcurl reads 0 as its default or
    // as no limit rather than as an immediate time-out.
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(qMax(1, m_connectTimeoutMs)));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(qMax(1, m_transferTimeoutMs)));
    // Keeps libcurl from using signals for its time-outs, which is required when it runs on a
    // worker thread.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);

    HttpTransfer transfer;
    transfer.stop = m_stop;
    transfer.response = &response;
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &onBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &onHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &transfer);
    // Progress reporting must be switched on, otherwise libcurl never calls onHttpProgress and the
    // stop flag is never seen.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &onHttpProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);

    const CURLcode code = curl_easy_perform(c);
    if (code != CURLE_OK) {
        response.error = describeHttpFailure(code, c, server);
        return response;
    }
    // The status is read only after a complete transfer; for a status of 400 or more, ok stays
    // false, but the headers and body remain for the caller.
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &response.status);
    if (response.status >= 400) {
        response.error = QStringLiteral("服务器 %1 返回错误（HTTP %2）。").arg(server).arg(response.status);
        return response;
    }
    response.ok = true;
    return response;
}
