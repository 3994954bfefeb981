/*
 * Runs a loopback HTTP or HTTPS server on its own QThread and answers each request through the
 * test's handler. The constructor optionally makes a certificate, starts the thread, and blocks on
 * m_started until run() is listening and has set m_port, so port() is valid once it returns. In
 * run(), each accepted socket gathers bytes in a dynamic property until the blank line ending the
 * head. The head is then parsed into a Request and recorded under m_mutex, and the handler's Reply
 * is sent after its delay. The test's thread reads the record through requests(), which copies it
 * under the same mutex.
 */
#include "HttpPeer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <atomic>
#include <memory>

namespace {
// Shared by every peer in the process, and atomic because each peer counts from its own thread.
std::atomic<qint64> g_requestCount{0};
}

QByteArray gbk(const QString& text)
{
    // GB18030 extends GBK, so text within GBK comes out as GBK bytes.
    QStringEncoder encoder("GB18030");
    return encoder.encode(text);
}

QByteArray HttpPeer::Request::header(const QByteArray& name) const
{
    // The first header with the name wins, compared without case. A missing header and an empty
    // one both give an empty array.
    for (const auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

QList<QPair<QString, QString>> HttpPeer::Request::queryItems() const
{
    QList<QPair<QString, QString>> items;
    if (query.isEmpty())
        return items;
    // Example: "a=x%20y&b" gives ("a", "x y") and ("b", ""). Keys are not percent-decoded, and '+'
    // stays a plus.
    for (const QByteArray& pair : query.split('&')) {
        const qsizetype eq = pair.indexOf('=');
        // A fresh decoder for each value, so an incomplete byte sequence in one value cannot carry
        // into the next.
        QStringDecoder decoder("GB18030");
        const QByteArray value = eq < 0 ? QByteArray() : QByteArray::fromPercentEncoding(pair.mid(eq + 1));
        items.append({QString::fromLatin1(eq < 0 ? pair : pair.left(eq)), decoder.decode(value)});
    }
    return items;
}

QString HttpPeer::Request::value(const QString& key) const
{
    for (const auto& item : queryItems())
        if (item.first == key)
            return item.second;
    return {};
}

HttpPeer::HttpPeer(Handler handler, bool tls)
    : m_handler(std::move(handler)), m_tls(tls)
{
    if (tls) {
        // A fresh self-signed certificate for the loopback address, made by the openssl tool.
        m_certDir = std::make_unique<QTemporaryDir>();
        const QString cert = m_certDir->filePath(QStringLiteral("peer-cert.pem"));
        const QString key = m_certDir->filePath(QStringLiteral("peer-key.pem"));
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                       QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                       QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                       QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"), key,
                       QStringLiteral("-out"), cert});
        // On failure the reason goes to error() and caFile() stays empty, but the server is
        // started all the same.
        if (!m_certDir->isValid() || !openssl.waitForFinished(30000) || openssl.exitCode() != 0) {
            m_error = QStringLiteral("openssl: ") + QString::fromLocal8Bit(openssl.readAllStandardError());
        } else {
            m_caFile = cert;
            m_keyFile = key;
        }
    }
    start();
    // Blocks until run() has listened and stored the port.
    m_started.acquire();
}

HttpPeer::~HttpPeer()
{
    // quit() ends exec() in run(); wait() joins the thread before the members it uses are
    // destroyed.
    quit();
    wait();
}

QString HttpPeer::hostSetting() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

QList<HttpPeer::Request> HttpPeer::requests() const
{
    QMutexLocker lock(&m_mutex);
    // Copied under the lock because the peer's thread appends as requests arrive.
    return m_requests;
}

quint16 HttpPeer::closedPort()
{
    QTcpServer server;
    // The port is picked by the system, then freed when the server is destroyed on return.
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

void HttpPeer::run()
{
    // Created and destroyed on the peer's thread. Sockets are parented to it, so they go with it
    // when run() returns.
    std::unique_ptr<QTcpServer> owner;
    if (m_tls) {
        auto tls = std::make_unique<QSslServer>();
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        QFile cert(m_caFile);
        QFile key(m_keyFile);
        // If either file cannot be read, the server is left without a certificate.
        if (cert.open(QIODevice::ReadOnly) && key.open(QIODevice::ReadOnly)) {
            config.setLocalCertificate(QSslCertificate(&cert, QSsl::Pem));
            config.setPrivateKey(QSslKey(&key, QSsl::Ec, QSsl::Pem));
        }
        tls->setSslConfiguration(config);
        owner = std::move(tls);
    } else {
        owner = std::make_unique<QTcpServer>();
    }
    QTcpServer& server = *owner;
    server.listen(QHostAddress::LocalHost);
    // Set before the release, so the constructor reads it only after it is written.
    m_port = server.serverPort();
    QElapsedTimer clock;
    clock.start();
    m_started.release();

    // A connection is taken once it is pending: at once in the clear, after the handshake in TLS.
    const auto take = [&] {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            socket->setParent(&server);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, &clock] {
                // Once answered, later bytes such as a body or a second request are ignored.
                if (socket->property("answered").toBool())
                    return;
                // Heads can arrive in pieces over several readyRead signals, so they accumulate in
                // a property of the socket.
                QByteArray head = socket->property("head").toByteArray() + socket->readAll();
                socket->setProperty("head", head);
                if (!head.contains("\r\n\r\n"))
                    return;
                socket->setProperty("answered", true);
                // Splitting on '\n' leaves a '\r' on each line, which trimmed() removes below.
                const QList<QByteArray> lines = head.left(head.indexOf("\r\n\r\n")).split('\n');
                Request request;
                request.atMs = clock.elapsed();
                request.sequence = ++g_requestCount;
                // Example: "GET /a?b=1 HTTP/1.1" gives the target "/a?b=1", path "/a" and query
                // "b=1"; the method is not checked.
                const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
                const QByteArray target = first.value(1);
                const qsizetype mark = target.indexOf('?');
                request.path = mark < 0 ? target : target.left(mark);
                request.query = mark < 0 ? QByteArray() : target.mid(mark + 1);
                for (qsizetype i = 1; i < lines.size(); ++i) {
                    const QByteArray line = lines.at(i).trimmed();
                    const qsizetype colon = line.indexOf(':');
                    // Lines with no name before the colon are skipped.
                    if (colon > 0)
                        request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
                }
                {
                    QMutexLocker lock(&m_mutex);
                    m_requests << request;
                }
                // With no handler the default Reply is sent: status 200 with an empty body.
                const Reply reply = m_handler ? m_handler(request) : Reply();
                // The socket stays open, silent, until the server is destroyed.
                if (reply.hang)
                    return;
                if (reply.drop) {
                    socket->abort();
                    return;
                }
                QByteArray out = reply.raw;
                if (out.isEmpty()) {
                    // Content-Type, Content-Length and Connection are always appended after the
                    // test's headers, so a test header with one of these names is sent twice.
                    out = "HTTP/1.1 " + QByteArray::number(reply.status) + " Peer\r\n";
                    for (const auto& h : reply.headers)
                        out += h.first + ": " + h.second + "\r\n";
                    out += "Content-Type: text/html; charset=GBK\r\nContent-Length: " + QByteArray::number(reply.body.size())
                         + "\r\nConnection: close\r\n\r\n" + reply.body;
                }
                // Parented to the socket, so the send is dropped if the socket goes first. With a
                // delay of 0 it runs on the next pass of the event loop.
                QTimer::singleShot(reply.delayMs, socket, [socket, out] {
                    socket->write(out);
                    socket->disconnectFromHost();
                });
            });
        }
    };
    // Connected to both signals; take() drains until nextPendingConnection() returns null, so an
    // extra call finds nothing to take.
    QObject::connect(&server, &QTcpServer::newConnection, &server, take);
    QObject::connect(&server, &QTcpServer::pendingConnectionAvailable, &server, take);
    exec();
}
