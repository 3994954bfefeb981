/*
 * Holds libcurl's one-time global set-up and turns failed transfers into texts for the user. It
 * reports the system error number of the last connect attempt, gives one sentence for each TLS
 * error code, and tells whether a connection was made at all.
 */
#include "CurlHandles.h"

#include "ErrorReasons.h"

#include <mutex>

namespace CurlHandles {

void initialise()
{
    static std::once_flag once;
    // call_once makes concurrent first callers wait until curl_global_init has finished, and every
    // later call does nothing.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

QString connectFailure(CURL* handle)
{
    long number = 0;
    // A null handle or a failed query gives the number 0, which is still handed to
    // ErrorReasons::Connection for its text.
    if (!handle || curl_easy_getinfo(handle, CURLINFO_OS_ERRNO, &number) != CURLE_OK)
        number = 0;
    return ErrorReasons::Connection(int(number));
}

QString tlsFailure(CURLcode code)
{
    switch (code) {
    case CURLE_PEER_FAILED_VERIFICATION:
        return QStringLiteral("服务器的证书无法验证（证书不可信、已过期，或者不是这台服务器的）。");
    case CURLE_SSL_CACERT_BADFILE:
        return QStringLiteral("无法读取验证服务器证书所用的证书文件。");
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
        return QStringLiteral("本机的加密设置无法使用。");
    case CURLE_SSL_CONNECT_ERROR:
        return QStringLiteral("加密连接的握手失败，服务器可能不支持加密连接，或者双方没有共同的加密方式。");
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CLIENTCERT:
        return QStringLiteral("加密连接无法建立。");
    default:
        return {};
    }
}

bool reachedServer(CURL* handle)
{
    // The time until the connection was made stays 0 when none was.
    curl_off_t connected = 0;
    return handle && curl_easy_getinfo(handle, CURLINFO_CONNECT_TIME_T, &connected) == CURLE_OK && connected > 0;
}

} // namespace CurlHandles
