/*
 * Checks and formats server names for URLs. urlHost accepts a host name or an IPv4 or IPv6
 * address, putting brackets around IPv6. urlAuthority splits off an optional port, checks it, and
 * passes the rest through urlHost.
 */
#include "NetAddress.h"

namespace NetAddress {

QByteArray urlHost(const QString& host)
{
    QString h = host;
    // Brackets are dropped first, so "[::1]" and "::1" are checked alike and bracketed once on
    // output.
    if (h.startsWith(QLatin1Char('[')) && h.endsWith(QLatin1Char(']')))
        h = h.mid(1, h.size() - 2);
    if (h.isEmpty())
        return {};
    // Any colon marks an IPv6 address: only hex digits, colons and dots (for an IPv4 tail) pass.
    if (h.contains(QLatin1Char(':'))) {
        for (QChar c : h)
            if (!(c.isDigit() || (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f'))
                  || c == QLatin1Char(':') || c == QLatin1Char('.')))
                return {};
        return "[" + h.toLatin1() + "]";
    }
    // Names may hold non-ASCII letters and digits, which are written as UTF-8 below.
    for (QChar c : h)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('.') || c == QLatin1Char('_')))
            return {};
    return h.toUtf8();
}

QByteArray urlAuthority(const QString& hostAndPort)
{
    const QString text = hostAndPort.trimmed();
    QString host = text;
    QString port;
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    // A port follows the last colon of a name or of a bracketed IPv6 address; a bare IPv6 address
    // has no port.
    if (colon > 0 && (text.startsWith(QLatin1Char('[')) ? text.at(colon - 1) == QLatin1Char(']') : text.count(QLatin1Char(':')) == 1)) {
        // In "[fe80::1]:8080" the last colon follows ']', so 8080 is the port; "fe80::1" has
        // several colons and no bracket, so the whole text is the host.
        host = text.left(colon);
        port = text.mid(colon + 1);
        bool ok = false;
        const int number = port.toInt(&ok);
        // "0080" is read as 80 and written back as "80"; "+80", "0", "70000" and an empty port
        // after a trailing colon give empty.
        if (!ok || number < 1 || number > 65535 || port.startsWith(QLatin1Char('+')))
            return {};
        port = QString::number(number);
    }
    const QByteArray h = urlHost(host);
    if (h.isEmpty())
        return {};
    return port.isEmpty() ? h : h + ":" + port.toLatin1();
}

} // namespace NetAddress
