#pragma once

#include <QByteArray>
#include <QString>

// Server names as a URL carries them. Only a host name, an IPv4 address or an IPv6 address (bare
// or in brackets) passes, so nothing but a host can reach a URL built from a setting.
namespace NetAddress {

// The host as written into a URL (an IPv6 address in brackets); empty when it is not a host.
QByteArray urlHost(const QString& host);

// "host" or "host:port" (an IPv6 address with a port in brackets) as the authority of a URL;
// empty when the text is not one.
QByteArray urlAuthority(const QString& hostAndPort);

} // namespace NetAddress
