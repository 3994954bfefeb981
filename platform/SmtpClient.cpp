#include "SmtpClient.h"

#include "Clock.h"
#include "CurlHandles.h"
#include "NetAddress.h"
#include "SettingsStore.h"
#include "SmtpProbe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTextBoundaryFinder>

#include <curl/curl.h>

#include <memory>

namespace {

bool isPrintableAscii(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    return true;
}

// Encoded words of at most 75 characters: 45 bytes of UTF-8 give 60 characters of Base64, and a
// character is never cut between two words.
QByteArray encodedWords(const QString& text, const QByteArray& separator)
{
    QList<QByteArray> words;
    QByteArray chunk;
    const QList<uint> codePoints = text.toUcs4();
    for (const uint cp : codePoints) {
        const char32_t one = cp;
        const QByteArray bytes = QString::fromUcs4(&one, 1).toUtf8();
        if (chunk.size() + bytes.size() > 45) {
            words << chunk;
            chunk.clear();
        }
        chunk += bytes;
    }
    if (!chunk.isEmpty())
        words << chunk;
    QByteArray out;
    for (const QByteArray& w : std::as_const(words)) {
        if (!out.isEmpty())
            out += separator;
        out += "=?UTF-8?B?" + w.toBase64() + "?=";
    }
    return out;
}

QByteArray rfc2822Date()
{
    const QDateTime now = Clock::now();
    const int offset = now.offsetFromUtc() / 60;
    const QString zone = QString::asprintf("%c%02d%02d", offset < 0 ? '-' : '+', qAbs(offset) / 60, qAbs(offset) % 60);
    return QLocale::c().toString(now, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss ")).toLatin1() + zone.toLatin1();
}

// Characters that change how the text around them is laid out rather than standing for
// anything: the direction marks, embeddings, overrides and isolates, which would reverse or
// reorder the Chinese sentence a reply is quoted in, and the line and paragraph separators, which
// would break it.
bool changesTheLayout(QChar c)
{
    const char16_t u = c.unicode();
    return u == 0x061c || u == 0x200e || u == 0x200f || (u >= 0x202a && u <= 0x202e) || (u >= 0x2066 && u <= 0x2069)
        || c.category() == QChar::Separator_Line || c.category() == QChar::Separator_Paragraph;
}

// A server's reply line as a message may quote it: its control characters (an escape sequence, a
// tab, a stray carriage return) and the characters that change the layout of the text around
// them as blanks, and at most 300 characters, cut where one character ends and the next begins,
// never inside a pair of code units or before a combining mark.
QString quotableReply(const QByteArray& line)
{
    QString reply = QString::fromUtf8(line);
    for (QChar& c : reply)
        if (c.category() == QChar::Other_Control || changesTheLayout(c))
            c = QLatin1Char(' ');
    constexpr qsizetype Longest = 300;
    if (reply.size() <= Longest)
        return reply;
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, reply);
    characters.setPosition(int(Longest));
    if (!characters.isAtBoundary())
        characters.toPreviousBoundary();
    return reply.left(qMax(0, characters.position()));
}

// What the callbacks of one transfer share.
struct SmtpTransfer {
    const std::atomic_bool* stop = nullptr;
    SmtpClient::Progress progress;
    bool connected = false;
    bool dataSent = false; // DATA went out: from here on the server may come to hold the message
    bool inLogin = false;  // between AUTH and the server's last word on it our lines carry the login
    QByteArray command;    // the word of the last command we sent; empty while the server greets
    bool quitSent = false;
    bool started = false;
    bool ended = false;
    int percent = -1;
    QByteArray partialLine;
    // The server's last reply line before QUIT, never anything we sent: the reply a failure comes
    // from, not the goodbye that follows it.
    QString lastReply;
    QByteArray lastReplyTo; // the command it answered; empty for the greeting

    void report(SmtpClient::Event event, int value)
    {
        if (progress)
            progress(event, value);
    }
};

int onDebug(CURL*, curl_infotype type, char* data, size_t size, void* user)
{
    auto* t = static_cast<SmtpTransfer*>(user);
    // Of our own lines only the command word is looked at, and none while the login is being
    // given (those lines carry the user and the password).
    if (type == CURLINFO_HEADER_OUT && !t->inLogin) {
        auto command = [data, size](const char* word) { return size >= 4 && qstrncmp(data, word, 4) == 0; };
        t->inLogin = command("AUTH");
        t->command = QByteArray(data, qMin(qsizetype(size), qsizetype(4))).toUpper();
        if (command("DATA"))
            t->dataSent = true;
        if (command("QUIT")) {
            t->quitSent = true;
            t->report(SmtpClient::Event::Disconnecting, 40);
        }
    }
    if (type != CURLINFO_HEADER_IN)
        return 0;
    if (!t->connected) {
        t->connected = true;
        t->report(SmtpClient::Event::Connected, 100);
    }
    if (t->quitSent)
        return 0;
    t->partialLine += QByteArray(data, qsizetype(size));
    qsizetype eol;
    while ((eol = t->partialLine.indexOf('\n')) >= 0) {
        const QByteArray line = t->partialLine.left(eol).trimmed();
        t->partialLine.remove(0, eol + 1);
        if (line.isEmpty())
            continue;
        t->lastReply = quotableReply(line);
        t->lastReplyTo = t->command;
        if (!line.startsWith("334"))
            t->inLogin = false;
    }
    return 0;
}

int onSmtpProgress(void* user, curl_off_t, curl_off_t, curl_off_t ultotal, curl_off_t ulnow)
{
    auto* t = static_cast<SmtpTransfer*>(user);
    // Until the message is handed over nothing can be delivered, and a stop ends the transfer at
    // once. Once DATA is out the server may accept the message at any moment: it is carried to its
    // end (the time-outs bound that), so a mail the server holds is never reported as not sent.
    if (t->stop && t->stop->load() && !t->dataSent)
        return 1;
    if (ultotal <= 0 || ulnow <= 0)
        return 0;
    if (!t->started) {
        t->started = true;
        t->report(SmtpClient::Event::TransferStarted, 0);
    }
    const int percent = int(qBound(curl_off_t(0), ulnow * 100 / ultotal, curl_off_t(100)));
    if (percent != t->percent && !t->ended) {
        t->percent = percent;
        t->report(SmtpClient::Event::Transferring, percent);
    }
    if (ulnow >= ultotal && !t->ended) {
        t->ended = true;
        t->report(SmtpClient::Event::TransferEnded, 0);
    }
    return 0;
}

bool isRefusal(const QString& reply)
{
    return reply.size() >= 3 && (reply.at(0) == QLatin1Char('4') || reply.at(0) == QLatin1Char('5')) && reply.at(1).isDigit()
        && reply.at(2).isDigit();
}

// Every failure in the system's words: libcurl's own texts are English and never shown. What the
// server itself answered, when it refused, is quoted as its reply.
QString describeSmtpFailure(CURLcode code, CURL* handle, const QString& host, int port, const QString& recipient,
                            const SmtpTransfer& t)
{
    QString text;
    QString hint; // what the user can do about it, after the reason and the server's reply
    // A 4xx reply refuses for now (a full mailbox, a busy server, greylisting): the same message
    // may be taken later, where a 5xx refusal stands.
    const bool temporary = isRefusal(t.lastReply) && t.lastReply.at(0) == QLatin1Char('4');
    switch (code) {
    case CURLE_ABORTED_BY_CALLBACK:
        return QStringLiteral("发送已取消。");
    case CURLE_COULDNT_RESOLVE_HOST:
        text = QStringLiteral("找不到邮件服务器“%1”，请检查服务器名称和网络连接。").arg(host);
        break;
    case CURLE_COULDNT_RESOLVE_PROXY:
        text = QStringLiteral("找不到网络代理服务器，请检查代理设置和网络连接。");
        break;
    case CURLE_COULDNT_CONNECT:
        text = QStringLiteral("无法连接到邮件服务器 %1:%2。").arg(host).arg(port) + CurlHandles::connectFailure(handle);
        break;
    case CURLE_OPERATION_TIMEDOUT:
        text = t.connected || CurlHandles::reachedServer(handle) ? QStringLiteral("邮件服务器没有及时响应，发送超时。")
                           : QStringLiteral("连接邮件服务器 %1:%2 超时，请检查服务器名称、端口和网络连接。").arg(host).arg(port);
        break;
    case CURLE_LOGIN_DENIED:
        text = temporary ? QStringLiteral("邮件服务器暂时无法登录，请稍后再试。")
                         : QStringLiteral("邮件服务器拒绝登录，请检查邮件账号和密码。");
        break;
    case CURLE_AUTH_ERROR:
        text = QStringLiteral("邮件服务器不支持本软件的登录方式（AUTH LOGIN）。");
        break;
    case CURLE_USE_SSL_FAILED:
        text = QStringLiteral("邮件服务器不提供加密连接（STARTTLS），为保护邮件账号的密码，没有登录发送。");
        hint = SmtpClient::plainTextLoginHint(host);
        break;
    case CURLE_READ_ERROR:
        text = QStringLiteral("无法读取邮件的附件。");
        break;
    case CURLE_OUT_OF_MEMORY:
        text = QStringLiteral("内存不足，无法发送电子邮件。");
        break;
    default:
        if (const QString tls = CurlHandles::tlsFailure(code); !tls.isEmpty())
            text = QStringLiteral("无法与邮件服务器建立加密连接。") + tls;
        // A refusal in place of the greeting refuses the connection, before any mail was offered.
        else if (isRefusal(t.lastReply) && t.lastReplyTo.isEmpty())
            text = temporary ? QStringLiteral("邮件服务器 %1:%2 暂时不接受连接，请稍后再试。").arg(host).arg(port)
                             : QStringLiteral("邮件服务器 %1:%2 拒绝了连接。").arg(host).arg(port);
        else if (isRefusal(t.lastReply) && t.lastReplyTo == "RCPT")
            text = temporary ? QStringLiteral("邮件服务器暂时不接受收件人“%1”，请稍后再试。").arg(recipient)
                             : QStringLiteral("邮件服务器拒绝了收件人“%1”。").arg(recipient);
        else if (isRefusal(t.lastReply))
            text = temporary ? QStringLiteral("邮件服务器暂时不接受这封邮件，请稍后再试。")
                             : QStringLiteral("邮件服务器拒绝了这封邮件。");
        else if (code == CURLE_SEND_ERROR || code == CURLE_RECV_ERROR || code == CURLE_GOT_NOTHING)
            text = QStringLiteral("与邮件服务器的连接中断。");
        else if (code == CURLE_WEIRD_SERVER_REPLY || code == CURLE_FTP_WEIRD_SERVER_REPLY)
            text = QStringLiteral("邮件服务器的应答无法识别。");
        else
            text = QStringLiteral("发送电子邮件失败（错误代码 %1）。").arg(int(code));
        break;
    }
    if (isRefusal(t.lastReply))
        return text + QStringLiteral("（服务器应答：") + t.lastReply + QStringLiteral("）") + hint;
    return text + hint;
}

} // namespace

bool SmtpClient::plainTextLoginAllowed(const QString& host)
{
    const QString name = host.trimmed().toLower();
    return !name.isEmpty() && SettingsStore::value(PlainTextLoginSection + QLatin1Char('/') + name).trimmed() == QLatin1String("1");
}

QString SmtpClient::plainTextLoginHint(const QString& host)
{
    return QStringLiteral("如果这是您信任的服务器（例如您自己网络中的服务器），可以在设置文件“%1”的 [%2] 一节中加入一行“%3=1”，"
                          "允许以明文登录这台服务器。")
        .arg(QDir::toNativeSeparators(SettingsStore::filePath()), PlainTextLoginSection, host.trimmed().toLower());
}

QString SmtpClient::singleLine(const QString& text)
{
    QString out = text;
    out.replace(QLatin1Char('\r'), QLatin1Char(' '));
    out.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return out;
}

QByteArray SmtpClient::encodeHeaderText(const QString& text)
{
    const QString line = singleLine(text);
    if (isPrintableAscii(line))
        return line.toLatin1();
    return encodedWords(line, "\r\n ");
}

QByteArray SmtpClient::mailbox(const QString& name, const QString& address)
{
    const QString line = singleLine(name);
    QByteArray display;
    if (isPrintableAscii(line)) {
        QByteArray quoted = line.toLatin1();
        quoted.replace("\\", "\\\\").replace("\"", "\\\"");
        display = "\"" + quoted + "\"";
    } else {
        display = encodedWords(line, "\r\n ");
    }
    return display + " <" + singleLine(address).toUtf8() + ">";
}

bool SmtpClient::isSafeAddress(const QString& address)
{
    static const QString forbidden = QStringLiteral("<>,;\"()\\");
    for (QChar c : address)
        if (c.isSpace() || c.category() == QChar::Other_Control || forbidden.contains(c))
            return false;
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'));
    return at > 0 && at < address.size() - 1;
}

SmtpClient::Result SmtpClient::send(const Account& account, const Message& message)
{
    Result result;
    if (m_stop && m_stop->load()) {
        result.error = QStringLiteral("发送已取消。");
        return result;
    }
    const QByteArray host = NetAddress::urlHost(account.host.trimmed());
    if (host.isEmpty()) {
        result.error = QStringLiteral("邮件服务器地址“%1”无效。").arg(singleLine(account.host));
        return result;
    }
    if (account.port < 1 || account.port > 65535) {
        result.error = QStringLiteral("邮件服务器端口 %1 无效。").arg(account.port);
        return result;
    }
    for (const QString& address : {message.senderAddress, message.recipient}) {
        if (!isSafeAddress(address)) {
            result.error = QStringLiteral("电子邮件地址“%1”无效。").arg(singleLine(address));
            return result;
        }
    }
    for (const QString& path : message.attachments) {
        const QFileInfo info(path);
        if (!info.isFile() || !info.isReadable()) {
            result.error = QStringLiteral("无法读取附件“%1”。").arg(singleLine(path));
            return result;
        }
    }

    CurlHandles::initialise();
    std::unique_ptr<CURL, CurlHandles::Free> curl(curl_easy_init());
    if (!curl) {
        result.error = QStringLiteral("发送电子邮件失败：无法启用网络功能。");
        return result;
    }
    CURL* c = curl.get();
    const bool implicitTls = account.port == 465;
    const QByteArray url = (implicitTls ? "smtps://" : "smtp://") + host + ":" + QByteArray::number(account.port) + "/"
                         + SmtpProbe::heloName();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    // With a login the password must never cross the network in clear: TLS is required, unless
    // the settings allow plain text for this very server. Without a login STARTTLS is used when
    // offered.
    if (!implicitTls) {
        const bool requireTls = !account.user.isEmpty() && !plainTextLoginAllowed(account.host);
        curl_easy_setopt(c, CURLOPT_USE_SSL, long(requireTls ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    }
    const QByteArray caFile = QFile::encodeName(m_caFile);
    if (!caFile.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, caFile.constData());
    const QByteArray user = account.user.toUtf8();
    const QByteArray password = account.password.toUtf8();
    if (!user.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
        curl_easy_setopt(c, CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN");
    }

    const QByteArray from = "<" + message.senderAddress.toUtf8() + ">";
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.constData());
    std::unique_ptr<curl_slist, CurlHandles::Free> recipients(
        curl_slist_append(nullptr, QByteArray("<" + message.recipient.toUtf8() + ">").constData()));
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients.get());

    // The mail's own header lines; libcurl adds the MIME version and the multipart type.
    QList<QByteArray> headerLines{
        "Date: " + rfc2822Date(),
        "From: " + mailbox(message.senderName, message.senderAddress),
        "To: " + message.recipient.toUtf8(),
        "Subject: " + encodeHeaderText(message.subject),
    };
    if (message.highestPriority) {
        headerLines << "X-Priority: 1" << "Importance: high";
    }
    if (message.readReceipt)
        headerLines << "Disposition-Notification-To: " + mailbox(message.senderName, message.senderAddress);
    curl_slist* headers = nullptr;
    for (const QByteArray& line : std::as_const(headerLines))
        headers = curl_slist_append(headers, line.constData());
    std::unique_ptr<curl_slist, CurlHandles::Free> headerList(headers);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);

    std::unique_ptr<curl_mime, CurlHandles::Free> mime(curl_mime_init(c));
    QString body = message.body;
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    body.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    const QByteArray bodyBytes = body.toUtf8();
    curl_mimepart* text = curl_mime_addpart(mime.get());
    curl_mime_data(text, bodyBytes.constData(), size_t(bodyBytes.size()));
    curl_mime_type(text, "text/plain; charset=UTF-8");
    curl_mime_encoder(text, "base64");
    for (const QString& path : message.attachments) {
        curl_mimepart* part = curl_mime_addpart(mime.get());
        if (curl_mime_filedata(part, QFile::encodeName(path).constData()) != CURLE_OK) {
            result.error = QStringLiteral("无法读取附件“%1”。").arg(singleLine(path));
            return result;
        }
        const QString name = singleLine(QFileInfo(path).fileName());
        const QByteArray shown = isPrintableAscii(name) ? name.toLatin1() : encodedWords(name, " ");
        curl_mime_filename(part, shown.constData());
        curl_mime_encoder(part, "base64");
    }
    curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());

    const long responseSeconds = qMax(1, (m_responseTimeoutMs + 999) / 1000);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(qMax(1, m_connectTimeoutMs)));
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, responseSeconds);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, responseSeconds);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // The connection is closed (QUIT) inside the transfer, where the stop flag still reaches it; a
    // connection left for later would be closed by a handle that no stop flag can interrupt.
    curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);

    SmtpTransfer transfer;
    transfer.stop = m_stop;
    transfer.progress = m_progress;
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &onSmtpProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
    // The debug hook is how the server's replies are seen; it keeps them and writes nothing.
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, &onDebug);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, &transfer);
    const CURLcode code = curl_easy_perform(c);
    if (code != CURLE_OK)
        result.error = describeSmtpFailure(code, c, account.host.trimmed(), account.port, message.recipient, transfer);
    curl.reset();
    if (transfer.connected)
        transfer.report(Event::Disconnected, 100);
    result.ok = code == CURLE_OK;
    return result;
}
