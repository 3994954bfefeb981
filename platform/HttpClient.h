#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <atomic>

// GET requests over HTTP with libcurl, for the web gateways the system talks to.
//
// Blocking: run it on a worker thread. Connecting and the whole request are bounded by the
// time-outs, and the stop flag, checked several times a second, aborts a request at once. Each
// request has a connection of its own, closed after the answer. Only http and https are spoken,
// and redirects are not followed: the caller sees every answer.
//
// Addresses often carry an account's password in their query: an address is never quoted in an
// error text; the texts name the server's host only.
class HttpClient {
public:
    struct Response {
        bool ok = false;        // an answer came and its status is below 400
        long status = 0;        // 0 when no answer came
        QList<QPair<QByteArray, QByteArray>> headers; // in the order received, names as sent
        QByteArray body;
        QString error;          // the system's own words; empty when ok

        // The values of every header of this name (case-insensitive), in order.
        QList<QByteArray> headerValues(const QByteArray& name) const;
    };

    static constexpr int DefaultConnectTimeoutMs = 30000;
    static constexpr int DefaultTransferTimeoutMs = 60000;

    void setConnectTimeout(int milliseconds) { m_connectTimeoutMs = milliseconds; }
    // The longest a request may take from its start to the end of the answer.
    void setTransferTimeout(int milliseconds) { m_transferTimeoutMs = milliseconds; }
    void setStopFlag(const std::atomic_bool* stop) { m_stop = stop; }
    void setUserAgent(const QByteArray& agent) { m_userAgent = agent; }
    // A PEM file of the certificates an https server's certificate must chain to, in place of the
    // system's.
    void setCaFile(const QString& path) { m_caFile = path; }

    // extraHeaders: whole header lines ("Cookie: a=1"); a line holding CR or LF is refused.
    Response get(const QByteArray& url, const QList<QByteArray>& extraHeaders = {});

    // A query value: the text in the given encoding (GB18030, which is GBK for every GBK character,
    // by default), every byte but letters, digits and "-._~" as %XX.
    static QByteArray encodeQueryValue(const QString& value, const char* encoding = "GB18030");

private:
    int m_connectTimeoutMs = DefaultConnectTimeoutMs;
    int m_transferTimeoutMs = DefaultTransferTimeoutMs;
    const std::atomic_bool* m_stop = nullptr;
    QByteArray m_userAgent;
    QString m_caFile;
};
