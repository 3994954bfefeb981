#pragma once

#include <QByteArray>
#include <QString>

// Checks that a mail server answers as one: connect, read the greeting (220), introduce ourselves
// with EHLO and, when the server refuses it, with HELO; then QUIT. No login is tried.
//
// Blocking: run it on a worker thread. Every step waits at most timeoutMs, so a server that never
// answers ends the check instead of hanging it.
namespace SmtpProbe {

struct Result {
    bool ok = false;
    // What went wrong, for diagnostics only (the user sees the system's own message).
    QString detail;
    // The server answered as one but offers no STARTTLS where it was required.
    bool startTlsMissing = false;
};

constexpr int DefaultTimeoutMs = 20000;

// requireStartTls: the server must also offer STARTTLS in its EHLO reply, as the sending requires
// when it logs in.
Result probe(const QString& host, quint16 port, int timeoutMs = DefaultTimeoutMs, bool requireStartTls = false);

// The name we greet a mail server with: this host's name, reduced to what an SMTP domain may hold.
QByteArray heloName();

} // namespace SmtpProbe
