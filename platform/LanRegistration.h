#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHostAddress>
#include <QMetaType>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QTcpServer;
class QTcpSocket;
class QTimer;

// The registration of a LAN client with a server copy of the program: one text from the client
// (user name, TAB, "\\host\share", in GB18030, no terminator) and one text back, over one TCP
// connection.
namespace LanRegistration {

// The reply of a server that took the registration.
extern const QString ReplyText;

// The longest registration a server reads; anything longer is not a registration.
constexpr int MaxMessageBytes = 2048;

// How many peers a server keeps connected at once, from one address and in all. A person
// registers one computer at a time, so a few connections per address are plenty; without a limit
// one computer on the LAN could hold connections (one question each) until the program has no
// file descriptors left and its saves fail. The whole stays far below a process's descriptors.
constexpr int MaxPeersPerAddress = 8;
constexpr int MaxPeers = 64;

// "\\host\share" of this computer's share.
QString SharePath(const QString& hostName, const QString& shareName);
QByteArray EncodeMessage(const QString& userName, const QString& sharePath);

struct Message {
    QString name;
    QString path;
};
// A registration holds exactly one TAB followed by a share path "\\host\share" (blanks around the
// path are dropped); anything else is not one. The name is kept as sent.
bool DecodeMessage(const QByteArray& bytes, Message* message);

// The share name of a registration made at `moment`: the moment as the old day number (days since
// 30 December 1899 and the fraction of the day, up to 15 significant digits), its first 11
// characters, then "$", which hides the share from browse lists.
QString ShareName(const QDateTime& moment);

} // namespace LanRegistration

Q_DECLARE_METATYPE(LanRegistration::Message)

// The client side: connects, sends the message once the connection stands, and reports the reply.
class LanRegistrationClient : public QObject {
    Q_OBJECT
public:
    explicit LanRegistrationClient(QObject* parent = nullptr);
    ~LanRegistrationClient() override;

    // Drops any connection in progress and starts a new one; the message goes out once it is
    // established.
    void start(const QString& host, quint16 port, const QByteArray& message);
    void abort();
    bool isActive() const;

signals:
    void replied(const QString& reply);
    void failed(const QString& error);

private:
    QTcpSocket* m_socket;
    QByteArray m_pending;
};

// The server side: listens while asked to, reports each peer and each registration it receives,
// and answers or drops a peer on the owner's decision. Peers are told apart by a number.
//
// One registration is reported at a time: the owner asks its user about it and answers with
// reply() or drop(); registrations that arrive meanwhile wait their turn in the order they came.
// A peer's state stays until its registration is answered, even when the peer hangs up before.
// What a peer sends is read into at most one registration's size and never kept beyond it, and a
// peer whose registration has not been reported within the time-out (it said nothing valid, or
// its registration waited that long for its turn) is closed. A peer beyond the limits of its
// address or of the whole is closed as it comes.
class LanRegistrationServer : public QObject {
    Q_OBJECT
public:
    explicit LanRegistrationServer(QObject* parent = nullptr);
    ~LanRegistrationServer() override;

    // Port 0 takes any free port (serverPort() tells which).
    bool listen(quint16 port, QString* error);
    // Stops listening and drops every peer, the waiting registrations with them.
    void close();
    bool isListening() const;
    quint16 serverPort() const;

    // How long a peer may take from its connection until its registration is reported, and to go
    // once answered (30 seconds unless set).
    void setRegistrationTimeout(int ms) { m_timeoutMs = ms; }
    int registrationTimeout() const { return m_timeoutMs; }
    // How many peers may be connected at once from one address and in all
    // (LanRegistration::MaxPeersPerAddress and MaxPeers unless set).
    void setPeerLimits(int perAddress, int total)
    {
        m_maxPerAddress = perAddress;
        m_maxPeers = total;
    }

    // Registrations are reported only while `mayReport` (when set) says so; the others wait, their
    // time-outs running. Once it may say so again, reportWaiting() reports the next one.
    void setReportGate(std::function<bool()> mayReport) { m_mayReport = std::move(mayReport); }
    void reportWaiting() { scheduleReport(); }
    // Registrations received and not reported yet.
    int waitingRegistrations() const { return int(m_waiting.size()); }

    // Sends the reply and closes the peer's connection once it is written (nothing is sent to a
    // peer that has gone). Either call answers the registration reported, and lets the next one
    // waiting be reported.
    void reply(int peer, const QString& text);
    // Closes the peer's connection without a word.
    void drop(int peer);

signals:
    // The peer's host name comes from a reverse look-up of its address (the address itself when
    // the look-up finds nothing).
    void peerConnected(int peer, const QString& hostName);
    // Reported from the event loop, never from inside a socket's own signal, so the owner may
    // open a question here.
    void registrationReceived(int peer, const QString& hostName, const LanRegistration::Message& message);
    void peerDisconnected(int peer, const QString& hostName);
    void peerError(const QString& error);

private:
    enum class PeerState {
        Reading,  // no registration yet
        Waiting,  // its registration waits to be reported
        Asked,    // its registration is reported and not answered yet
        Answered, // replied to or dropped; going
    };
    // Looked up by number each time, never held across a signal: a slot may add or remove peers.
    struct Peer {
        QPointer<QTcpSocket> socket;
        QPointer<QTimer> deadline;
        QHostAddress address;
        QString hostName;
        bool resolved = false;
        PeerState state = PeerState::Reading;
        QByteArray received;
        LanRegistration::Message message;
    };
    void accept();
    bool roomFor(const QHostAddress& address) const;
    void readFrom(int peer);
    void handle(int peer);
    void gone(int peer);
    void timedOut(int peer);
    void closeNow(int peer);
    void answer(int peer, const QByteArray* reply);
    void reportNext();
    void scheduleReport();
    void forget(int peer);

    QTcpServer* m_server;
    QHash<int, Peer> m_peers;
    QList<int> m_waiting; // peers whose registrations wait, in the order they came
    int m_asked = 0;      // the peer whose registration is reported and not answered; 0 for none
    bool m_reportScheduled = false;
    std::function<bool()> m_mayReport;
    int m_nextPeer = 1;
    int m_timeoutMs = 30000;
    int m_maxPerAddress = LanRegistration::MaxPeersPerAddress;
    int m_maxPeers = LanRegistration::MaxPeers;
};
