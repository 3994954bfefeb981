#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QSemaphore>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <memory>

// A web server on loopback that plays a gateway: each GET it receives is recorded and answered by
// the test's handler, on the peer's own thread, so it answers whatever the test's thread is doing.
// An answer can come late, never (the connection stays open and silent), not at all (the
// connection is closed at once), or be bytes of the test's own (not HTTP, cut short).
class HttpPeer : public QThread {
public:
    struct Request {
        QByteArray path;      // without the query
        QByteArray query;     // as sent, percent-encoded
        QList<QPair<QByteArray, QByteArray>> headers;
        qint64 atMs = 0;      // when it arrived, from the peer's start
        qint64 sequence = 0;  // its place among the requests of every peer of the test program

        QByteArray header(const QByteArray& name) const;
        // The query's keys in order with their values decoded from percent-encoded GBK.
        QList<QPair<QString, QString>> queryItems() const;
        QString value(const QString& key) const;
    };
    struct Reply {
        int status = 200;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;      // sent as it stands (GBK where the test means the gateway's text)
        int delayMs = 0;
        bool hang = false;    // never answers
        bool drop = false;    // closes the connection without an answer
        QByteArray raw;       // when set, sent as it stands in place of an answer (status line and
                              // headers too), and the connection is closed
    };
    using Handler = std::function<Reply(const Request&)>;

    // tls: the peer speaks https with a certificate of its own for 127.0.0.1 (caFile()).
    explicit HttpPeer(Handler handler, bool tls = false);
    ~HttpPeer() override;

    quint16 port() const { return m_port; }
    // "127.0.0.1:port", as a host setting names it.
    QString hostSetting() const;
    // The PEM file of the https peer's certificate, for the client to trust; empty for plain http
    // or when no certificate could be made (error()).
    QString caFile() const { return m_caFile; }
    QString error() const { return m_error; }
    QList<Request> requests() const;
    // A loopback port that nothing listens on.
    static quint16 closedPort();

protected:
    void run() override;

private:
    Handler m_handler;
    bool m_tls = false;
    std::unique_ptr<QTemporaryDir> m_certDir; // the https peer's certificate and key
    QString m_caFile;
    QString m_keyFile;
    QString m_error;
    QSemaphore m_started;
    quint16 m_port = 0;
    mutable QMutex m_mutex;
    QList<Request> m_requests;
};

// GBK bytes of a text, as the gateways write their pages.
QByteArray gbk(const QString& text);
