/*
 * Decides whether this machine has a way to the Internet. It reads the kernel's IPv4 and IPv6
 * route tables under /proc, and if neither has a default route it looks for an interface that is
 * up and running, is not loopback, and holds an address that is neither loopback nor link-local. A
 * state set through setTestState overrides all of this until it is set back to Real. Nothing is
 * cached, so every call reads the tables again.
 */
#include "InternetConnection.h"

#include <QFile>
#include <QHostAddress>
#include <QNetworkInterface>

namespace InternetConnection {

namespace {
TestState g_testState = TestState::Real;

constexpr unsigned RouteUp = 0x0001;      // RTF_UP
constexpr unsigned RouteReject = 0x0200;  // RTF_REJECT: an "unreachable" entry, not a way out

// A file that cannot be opened gives an empty list, so the caller finds no route in it.
QList<QByteArray> routeLines(const char* path)
{
    QFile f(QString::fromLatin1(path));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll().split('\n');
}

// A default route of IPv4: destination and mask 0.0.0.0 on a route that is up.
bool hasIpv4DefaultRoute()
{
    const QList<QByteArray> lines = routeLines("/proc/net/route");
    // Starts at 1 to skip the header line. Fields by index: 1 destination, 3 flags, 7 mask, all in
    // hex.
    for (int i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> f = lines.at(i).simplified().split(' ');
        if (f.size() < 8)
            continue;
        bool ok = false;
        // A flags field that is not hex leaves ok false, and the line is skipped.
        const unsigned flags = f.at(3).toUInt(&ok, 16);
        if (ok && f.at(1) == "00000000" && f.at(7) == "00000000" && (flags & RouteUp) && !(flags & RouteReject))
            return true;
    }
    return false;
}

// A default route of IPv6 (::/0) that is up, on an interface other than the loopback.
bool hasIpv6DefaultRoute()
{
    const QList<QByteArray> lines = routeLines("/proc/net/ipv6_route");
    // This table has no header line. Fields by index: 0 destination as 32 hex digits, 1 prefix
    // length in hex, 8 flags, 9 interface name; ::/0 is 32 zeros with prefix "00".
    for (const QByteArray& line : lines) {
        const QList<QByteArray> f = line.simplified().split(' ');
        // This also drops the empty piece after the final newline.
        if (f.size() < 10)
            continue;
        bool ok = false;
        const unsigned flags = f.at(8).toUInt(&ok, 16);
        if (ok && f.at(0) == QByteArray(32, '0') && f.at(1) == "00" && f.at(9) != "lo" && (flags & RouteUp)
            && !(flags & RouteReject))
            return true;
    }
    return false;
}

bool hasRoutableInterface()
{
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& nif : interfaces) {
        const auto flags = nif.flags();
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning)
            || (flags & QNetworkInterface::IsLoopBack))
            continue;
        const auto entries = nif.addressEntries();
        for (const QNetworkAddressEntry& e : entries) {
            const QHostAddress a = e.ip();
            if (!a.isNull() && !a.isLoopback() && !a.isLinkLocal())
                return true;
        }
    }
    return false;
}
} // namespace

void setTestState(TestState state)
{
    g_testState = state;
}

} // namespace InternetConnection

bool IsInternetConnected()
{
    using namespace InternetConnection;
    switch (g_testState) {
    case TestState::Connected:
        return true;
    case TestState::Disconnected:
        return false;
    case TestState::Real:
        break;
    }
    // Short-circuits, so the interface scan runs only when neither table shows a default route.
    return hasIpv4DefaultRoute() || hasIpv6DefaultRoute() || hasRoutableInterface();
}
