#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

// Sends one e-mail over SMTP with libcurl: a plain-text UTF-8 body and file attachments as a MIME
// message, LOGIN authentication, a read receipt and the highest priority when asked. TLS from the
// first byte on port 465; elsewhere STARTTLS, which is required whenever a login is set (unless
// the settings allow plain text for that server) and used when offered otherwise.
//
// Blocking: run it on a worker thread. Connecting and every wait for the server are bounded by the
// time-outs. The stop flag, checked at least once a second, aborts the transfer until the message
// is handed over (DATA); after that the message is carried to its end.
//
// Nothing the caller gives can add a header line: line breaks in names and the subject become
// blanks, texts outside ASCII travel as RFC 2047 encoded words, and an address that could carry
// more than one address (blanks, control characters, <>,;"()\) is refused before anything is sent.
// The password goes to the server only; it never appears in an error text.
class SmtpClient {
public:
    struct Account {
        QString host;
        int port = 25;
        QString user;     // empty: no login
        QString password;
    };

    struct Message {
        QString senderName;
        QString senderAddress;
        QString recipient;
        QString subject;
        QString body;
        QStringList attachments; // full paths, sent in this order
        bool readReceipt = false;
        bool highestPriority = false;
    };

    // What the transfer has reached; percent is meaningful for Transferring.
    enum class Event { Connected, TransferStarted, Transferring, TransferEnded, Disconnecting, Disconnected };
    using Progress = std::function<void(Event event, int percent)>;

    struct Result {
        bool ok = false;
        QString error; // the system's own words, with the server's reply where it refused
    };

    static constexpr int DefaultConnectTimeoutMs = 30000;
    static constexpr int DefaultResponseTimeoutMs = 60000;

    void setConnectTimeout(int milliseconds) { m_connectTimeoutMs = milliseconds; }
    // How long the server may stay silent (or the upload stall) before the message fails.
    void setResponseTimeout(int milliseconds) { m_responseTimeoutMs = milliseconds; }
    void setStopFlag(const std::atomic_bool* stop) { m_stop = stop; }
    // The certificates that server certificates are checked against; the system's by default.
    void setCaFile(const QString& path) { m_caFile = path; }
    // Called on the sending thread, only when the event or the percentage changes.
    void setProgress(Progress progress) { m_progress = std::move(progress); }

    Result send(const Account& account, const Message& message);

    // The settings section whose keys, the server names in lower case, allow a login in plain
    // text with the value 1 ("[MailPlainTextLogin] mail.example.com=1"). Off unless set.
    static inline const QString PlainTextLoginSection = QStringLiteral("MailPlainTextLogin");
    static bool plainTextLoginAllowed(const QString& host);
    // How a trusted server that offers no STARTTLS is allowed a login in plain text: the line of
    // the settings file to add, in the user's words. Told wherever such a server is refused (the
    // sending, the connection test of the options).
    static QString plainTextLoginHint(const QString& host);

    // ---- header texts (public for the tests) ----
    // CR and LF become blanks.
    static QString singleLine(const QString& text);
    // Printable ASCII as it stands; anything else as UTF-8 "B" encoded words of at most 75
    // characters each, folded onto continuation lines.
    static QByteArray encodeHeaderText(const QString& text);
    // "name" <address>, the name quoted or encoded.
    static QByteArray mailbox(const QString& name, const QString& address);
    // One address that a header and the SMTP envelope can carry as it stands.
    static bool isSafeAddress(const QString& address);

private:
    int m_connectTimeoutMs = DefaultConnectTimeoutMs;
    int m_responseTimeoutMs = DefaultResponseTimeoutMs;
    const std::atomic_bool* m_stop = nullptr;
    QString m_caFile;
    Progress m_progress;
};
