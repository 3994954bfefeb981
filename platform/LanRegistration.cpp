#include "LanRegistration.h"

#include "LanNetwork.h"
#include "TextFiles.h"

#include <QDate>
#include <QDateTime>
#include <QHostInfo>
#include <QTcpServer>
#include <QTcpSocket>

namespace LanRegistration {

const QString ReplyText = QStringLiteral("成功注册，谢谢！");

QString SharePath(const QString& hostName, const QString& shareName)
{
    return QStringLiteral("\\\\") + hostName + QLatin1Char('\\') + shareName;
}

QByteArray EncodeMessage(const QString& userName, const QString& sharePath)
{
    return TextFiles::encode(userName + QLatin1Char('\t') + sharePath, TextFiles::Encoding::Gb18030);
}

bool DecodeMessage(const QByteArray& bytes, Message* message)
{
    if (bytes.isEmpty() || bytes.size() > MaxMessageBytes || bytes.count('\t') != 1)
        return false;
    const QString text = TextFiles::decode(bytes);
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    if (tab < 0)
        return false;
    const QString name = text.left(tab);
    const QString path = text.mid(tab + 1).trimmed();
    if (name.trimmed().isEmpty() || !LanNetwork::ParseSharePath(path, nullptr, nullptr))
        return false;
    // The name becomes a line of the client list: no line breaks or other control characters.
    for (const QChar c : name)
        if (c.category() == QChar::Other_Control)
            return false;
    message->name = name;
    message->path = path;
    return true;
}

QString ShareName(const QDateTime& moment)
{
    const qint64 days = QDate(1899, 12, 30).daysTo(moment.date());
    const double fraction = moment.time().msecsSinceStartOfDay() / 86400000.0;
    const QString number = QString::number(double(days) + fraction, 'g', 15);
    return number.left(11) + QLatin1Char('$');
}

} // namespace LanRegistration

namespace {

QString socketErrorText(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return QStringLiteral("注册服务器拒绝了连接，请确认对方已经打开了客户端列表。");
    case QAbstractSocket::HostNotFoundError:
        return QStringLiteral("找不到注册服务器，请检查服务器的名称。");
    case QAbstractSocket::SocketTimeoutError:
        return QStringLiteral("连接注册服务器超时。");
    case QAbstractSocket::RemoteHostClosedError:
        return QStringLiteral("注册服务器关闭了连接。");
    case QAbstractSocket::NetworkError:
        return QStringLiteral("网络出现错误，连接已经中断。");
    case QAbstractSocket::AddressInUseError:
        return QStringLiteral("注册服务的端口已经被其他程序占用。");
    case QAbstractSocket::SocketAccessError:
        return QStringLiteral("没有使用注册服务端口的权限。");
    default:
        return QStringLiteral("网络通讯出现错误。");
    }
}

} // namespace

// ---- client ----

LanRegistrationClient::LanRegistrationClient(QObject* parent) : QObject(parent), m_socket(new QTcpSocket(this))
{
    connect(m_socket, &QTcpSocket::connected, this, [this] {
        if (m_pending.isEmpty())
            return;
        m_socket->write(m_pending);
        m_pending.clear();
    });
    connect(m_socket, &QTcpSocket::readyRead, this, [this] {
        // The reply has no terminator: it is what one read delivers.
        const QString reply = TextFiles::decode(m_socket->readAll());
        m_socket->abort();
        emit replied(reply);
    });
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        // A server that closes after its reply has said all it had to say.
        if (error == QAbstractSocket::RemoteHostClosedError && m_pending.isEmpty())
            return;
        m_pending.clear();
        emit failed(socketErrorText(error));
    });
}

LanRegistrationClient::~LanRegistrationClient() = default;

void LanRegistrationClient::start(const QString& host, quint16 port, const QByteArray& message)
{
    m_socket->abort();
    m_pending = message;
    m_socket->connectToHost(host, port);
}

void LanRegistrationClient::abort()
{
    m_pending.clear();
    m_socket->abort();
}

bool LanRegistrationClient::isActive() const
{
    return m_socket->state() != QAbstractSocket::UnconnectedState;
}

// ---- server ----

LanRegistrationServer::LanRegistrationServer(QObject* parent) : QObject(parent), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &LanRegistrationServer::accept);
}

LanRegistrationServer::~LanRegistrationServer()
{
    close();
}

bool LanRegistrationServer::listen(quint16 port, QString* error)
{
    if (m_server->isListening())
        return true;
    if (m_server->listen(QHostAddress::Any, port))
        return true;
    if (error)
        *error = QStringLiteral("不能在端口 %1 上等待客户端注册：%2").arg(port).arg(socketErrorText(m_server->serverError()));
    return false;
}

void LanRegistrationServer::close()
{
    m_server->close();
    const auto peers = m_peers;
    m_peers.clear();
    for (const Peer& p : peers) {
        if (p.socket) {
            p.socket->disconnect(this);
            p.socket->abort();
            p.socket->deleteLater();
        }
    }
}

bool LanRegistrationServer::isListening() const
{
    return m_server->isListening();
}

quint16 LanRegistrationServer::serverPort() const
{
    return m_server->serverPort();
}

void LanRegistrationServer::accept()
{
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        const int id = m_nextPeer++;
        Peer& peer = m_peers[id];
        peer.socket = socket;
        // A dual-stack server sees IPv4 peers as mapped IPv6 addresses; they are named as IPv4.
        QHostAddress address = socket->peerAddress();
        bool v4 = false;
        if (const quint32 ip4 = address.toIPv4Address(&v4); v4)
            address = QHostAddress(ip4);
        peer.hostName = address.toString();
        connect(socket, &QTcpSocket::readyRead, this, [this, id] { readFrom(id); });
        connect(socket, &QTcpSocket::disconnected, this, [this, id] {
            const Peer peer = m_peers.take(id);
            if (peer.socket)
                peer.socket->deleteLater();
            emit peerDisconnected(id, peer.hostName);
        });
        connect(socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
            if (error != QAbstractSocket::RemoteHostClosedError)
                emit peerError(socketErrorText(error));
        });
        QHostInfo::lookupHost(peer.hostName, this, [this, id](const QHostInfo& info) {
            auto it = m_peers.find(id);
            if (it == m_peers.end())
                return;
            if (info.error() == QHostInfo::NoError && !info.hostName().isEmpty())
                it->hostName = info.hostName();
            it->resolved = true;
            emit peerConnected(id, it->hostName);
            handle(id);
        });
    }
}

void LanRegistrationServer::readFrom(int id)
{
    auto it = m_peers.find(id);
    if (it == m_peers.end() || !it->socket)
        return;
    it->received += it->socket->readAll();
    if (it->handled)
        return;
    if (it->received.size() > LanRegistration::MaxMessageBytes) {
        drop(id);
        return;
    }
    handle(id);
}

void LanRegistrationServer::handle(int id)
{
    auto it = m_peers.find(id);
    if (it == m_peers.end() || !it->resolved || it->handled)
        return;
    LanRegistration::Message message;
    // A text that is not a registration yet may be one once the rest arrives; it gets no answer.
    if (!LanRegistration::DecodeMessage(it->received, &message))
        return;
    it->handled = true;
    const QString host = it->hostName;
    emit registrationReceived(id, host, message);
}

void LanRegistrationServer::reply(int id, const QString& text)
{
    auto it = m_peers.find(id);
    if (it == m_peers.end() || !it->socket)
        return;
    it->socket->write(TextFiles::encode(text, TextFiles::Encoding::Gb18030));
    it->socket->disconnectFromHost();
}

void LanRegistrationServer::drop(int id)
{
    auto it = m_peers.find(id);
    if (it == m_peers.end() || !it->socket)
        return;
    it->socket->disconnectFromHost();
}
