#include "LanRegistration.h"

#include "LanNetwork.h"
#include "TextFiles.h"

#include <QDate>
#include <QDateTime>
#include <QHostInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <utility>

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
    // The client writes GB18030 whatever its name holds.
    const QString text = TextFiles::decodeGb18030(bytes);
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
    m_waiting.clear();
    m_asked = 0;
    const auto peers = std::exchange(m_peers, {});
    for (const Peer& p : peers) {
        if (p.deadline)
            p.deadline->stop();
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

bool LanRegistrationServer::roomFor(const QHostAddress& address) const
{
    // Only peers still connected hold a place: one that hung up while asked about holds nothing.
    int all = 0;
    int fromAddress = 0;
    for (const Peer& p : m_peers) {
        if (!p.socket)
            continue;
        ++all;
        if (p.address == address)
            ++fromAddress;
    }
    return all < m_maxPeers && fromAddress < m_maxPerAddress;
}

void LanRegistrationServer::accept()
{
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        // A dual-stack server sees IPv4 peers as mapped IPv6 addresses; they are named as IPv4.
        QHostAddress address = socket->peerAddress();
        bool v4 = false;
        if (const quint32 ip4 = address.toIPv4Address(&v4); v4)
            address = QHostAddress(ip4);
        if (!roomFor(address)) {
            qInfo("registration peer %s closed: too many connections", qPrintable(address.toString()));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        const int id = m_nextPeer++;
        // The socket reads no further ahead than one registration; the rest stays with the system
        // until it is taken (and thrown away).
        socket->setReadBufferSize(LanRegistration::MaxMessageBytes + 1);
        Peer peer;
        peer.socket = socket;
        peer.address = address;
        peer.hostName = address.toString();
        auto* deadline = new QTimer(socket);
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, this, [this, id] { timedOut(id); });
        deadline->start(m_timeoutMs);
        peer.deadline = deadline;
        const QString address4 = peer.hostName;
        m_peers.insert(id, peer);
        connect(socket, &QTcpSocket::readyRead, this, [this, id] { readFrom(id); });
        connect(socket, &QTcpSocket::disconnected, this, [this, id] { gone(id); });
        connect(socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
            if (error != QAbstractSocket::RemoteHostClosedError)
                emit peerError(socketErrorText(error));
        });
        QHostInfo::lookupHost(address4, this, [this, id](const QHostInfo& info) {
            auto it = m_peers.find(id);
            if (it == m_peers.end())
                return;
            if (info.error() == QHostInfo::NoError && !info.hostName().isEmpty())
                it->hostName = info.hostName();
            it->resolved = true;
            const QString host = it->hostName;
            emit peerConnected(id, host);
            handle(id);
        });
    }
}

void LanRegistrationServer::readFrom(int id)
{
    auto it = m_peers.find(id);
    if (it == m_peers.end() || !it->socket)
        return;
    QTcpSocket* socket = it->socket;
    if (it->state != PeerState::Reading) {
        // One registration per connection: what follows it is read only to be thrown away.
        socket->skip(socket->bytesAvailable());
        return;
    }
    it->received += socket->read(LanRegistration::MaxMessageBytes + 1 - it->received.size());
    if (it->received.size() > LanRegistration::MaxMessageBytes) {
        // Longer than any registration: not a client of ours.
        closeNow(id);
        return;
    }
    handle(id);
}

void LanRegistrationServer::handle(int id)
{
    auto it = m_peers.find(id);
    if (it == m_peers.end() || !it->resolved || it->state != PeerState::Reading)
        return;
    LanRegistration::Message message;
    // A text that is not a registration yet may be one once the rest arrives; it gets no answer.
    if (!LanRegistration::DecodeMessage(it->received, &message))
        return;
    // The time-out runs on while the registration waits for its turn: a peer cannot hold its
    // place in the queue longer than it could hold a connection without a word.
    it->state = PeerState::Waiting;
    it->message = message;
    it->received = QByteArray();
    m_waiting.append(id);
    scheduleReport();
}

void LanRegistrationServer::scheduleReport()
{
    if (m_reportScheduled)
        return;
    m_reportScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_reportScheduled = false;
            reportNext();
        },
        Qt::QueuedConnection);
}

void LanRegistrationServer::reportNext()
{
    if (m_asked != 0 || m_waiting.isEmpty() || (m_mayReport && !m_mayReport()))
        return;
    while (!m_waiting.isEmpty()) {
        const int id = m_waiting.takeFirst();
        auto it = m_peers.find(id);
        if (it == m_peers.end() || it->state != PeerState::Waiting)
            continue;
        it->state = PeerState::Asked;
        m_asked = id;
        // The user may take his time over the question.
        if (it->deadline)
            it->deadline->stop();
        const QString host = it->hostName;
        const LanRegistration::Message message = it->message;
        emit registrationReceived(id, host, message);
        return;
    }
}

void LanRegistrationServer::gone(int id)
{
    auto it = m_peers.find(id);
    if (it == m_peers.end())
        return;
    const QString host = it->hostName;
    if (it->socket)
        it->socket->deleteLater();
    if (it->state == PeerState::Asked) {
        // Its question is open: the peer's state stays until the answer, which then finds no one
        // to send the reply to.
        it->socket = nullptr;
    } else {
        // A registration still waiting goes with its peer: nobody waits for its answer any more.
        forget(id);
    }
    emit peerDisconnected(id, host);
}

void LanRegistrationServer::forget(int id)
{
    m_peers.remove(id);
    m_waiting.removeOne(id);
    if (m_asked == id) {
        m_asked = 0;
        scheduleReport();
    }
}

void LanRegistrationServer::timedOut(int id)
{
    auto it = m_peers.find(id);
    if (it == m_peers.end() || !it->socket)
        return;
    if (it->state != PeerState::Asked)
        closeNow(id);
}

void LanRegistrationServer::closeNow(int id)
{
    auto it = m_peers.find(id);
    if (it == m_peers.end())
        return;
    if (QTcpSocket* socket = it->socket)
        socket->abort(); // reports the peer gone when it was connected
    if (m_peers.contains(id))
        gone(id);
}

void LanRegistrationServer::answer(int id, const QByteArray* reply)
{
    auto it = m_peers.find(id);
    if (it == m_peers.end() || it->state == PeerState::Answered)
        return;
    if (!it->socket) {
        forget(id);
        return;
    }
    QTcpSocket* socket = it->socket;
    it->state = PeerState::Answered;
    // A peer that does not go once answered is closed all the same.
    if (it->deadline)
        it->deadline->start(m_timeoutMs);
    m_waiting.removeOne(id);
    if (m_asked == id) {
        m_asked = 0;
        scheduleReport();
    }
    if (reply)
        socket->write(*reply);
    // May report the peer gone at once, which removes it.
    socket->disconnectFromHost();
}

void LanRegistrationServer::reply(int id, const QString& text)
{
    const QByteArray bytes = TextFiles::encode(text, TextFiles::Encoding::Gb18030);
    answer(id, &bytes);
}

void LanRegistrationServer::drop(int id)
{
    answer(id, nullptr);
}
