/*
 * Runs SmtpClient::send against a local SmtpPeer process started in one of several modes. One mode
 * is a mailbox that checks the LOGIN credentials and stores each accepted message as numbered
 * .json and .eml files. Other modes are closed, silent, refuse at the greeting, or send scripted
 * replies. Each test builds an Account and a Message, sends, and then checks the Result, the files
 * the mailbox stored, and the commands the peer logged in seen(). Static checks cover header
 * encoding and address rules; the rest cover TLS policy, rejected input, Chinese error texts
 * without library English, and the stop flag.
 */
#include "SettingsStore.h"
#include "SmtpClient.h"
#include "SmtpPeer.h"
#include "TestMain.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>

// The SMTP client against a real aiosmtpd mailbox on loopback that logs in with LOGIN and stores
// what it receives (tests/support/smtp_peer.py).
class TestSmtpClient : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Gives each test or data row its own folder under m_dir, so storedCount sees only that row's
    // messages.
    QString mailFolder(const QString& name)
    {
        const QString path = m_dir.filePath(name);
        QDir().mkpath(path);
        return path;
    }
    static QStringList mailboxOptions(const QString& folder, double delay = 0)
    {
        // The mailbox accepts only this user and password, which are the same ones account() sends
        // by default; the delay goes to the peer as text.
        return {QStringLiteral("--folder"), folder, QStringLiteral("--user"), QStringLiteral("sender@example.com"),
                QStringLiteral("--password"), QStringLiteral("s3cret密码"), QStringLiteral("--delay"), QString::number(delay)};
    }
    // The scripted peer's option that gives one of its replies, as the bytes of the text.
    static QStringList scripted(const char* option, const QByteArray& reply)
    {
        // Hex keeps control characters, escape sequences and bytes beyond ASCII intact on the
        // peer's command line; a reply starting with 550, for example, is passed as 353530 and so
        // on.
        return {QString::fromLatin1(option), QString::fromLatin1(reply.toHex())};
    }
    static SmtpClient::Account account(quint16 port, const QString& password = QStringLiteral("s3cret密码"))
    {
        return {QStringLiteral("127.0.0.1"), port, QStringLiteral("sender@example.com"), password};
    }
    static QJsonObject stored(const QString& folder, int number)
    {
        // Message numbers are padded to three digits, so message 1 is read from 001.json. A
        // missing file gives an empty object, whose values then compare as empty.
        QFile f(QDir(folder).filePath(QStringLiteral("%1.json").arg(number, 3, 10, QLatin1Char('0'))));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(f.readAll()).object();
    }
    static int storedCount(const QString& folder)
    {
        return int(QDir(folder).entryList({QStringLiteral("*.json")}, QDir::Files).size());
    }
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    static QString sha256(const QByteArray& bytes)
    {
        return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The peers below offer no STARTTLS unless told to; their loopback address is allowed a
        // login in plain text, as a user would allow a server of the local network.
        qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toUtf8());
        // This is written after XDG_CONFIG_HOME was pointed into m_dir above, so the test's
        // settings stay inside the temporary folder.
        QVERIFY(SettingsStore::setValue(QStringLiteral("MailPlainTextLogin/127.0.0.1"), QStringLiteral("1")));
    }

    // With a login, TLS is required: a server that offers no STARTTLS (or has it stripped) never
    // sees the login, unless the settings allow plain text for that very server. Without a login
    // the message goes in clear.
    void loginRequiresTls_data()
    {
        QTest::addColumn<QString>("allowed"); // the setting for 127.0.0.1
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("sent");
        QTest::newRow("login, setting off") << "0" << "sender@example.com" << false;
        QTest::newRow("login, no setting") << "" << "sender@example.com" << false;
        QTest::newRow("login, plain text allowed") << "1" << "sender@example.com" << true;
        QTest::newRow("no login") << "0" << "" << true;
    }
    void loginRequiresTls()
    {
        QFETCH(QString, allowed);
        QFETCH(QString, user);
        QFETCH(bool, sent);
        // Each row sets its own value for the loopback server; an empty value is the row without a
        // setting.
        QVERIFY(SettingsStore::setValue(QStringLiteral("MailPlainTextLogin/127.0.0.1"), allowed));
        const QString folder = mailFolder(QStringLiteral("plain-") + QString::fromLatin1(QTest::currentDataTag()));
        SmtpPeer peer(QStringLiteral("mailbox"), mailboxOptions(folder));
        QVERIFY2(peer.isRunning(), qPrintable(peer.error()));
        SmtpClient::Account a = account(peer.port());
        a.user = user;
        SmtpClient::Message m;
        m.senderAddress = QStringLiteral("sender@example.com");
        m.recipient = QStringLiteral("li@example.com");
        m.body = QStringLiteral("text");
        const SmtpClient::Result r = SmtpClient().send(a, m);
        // The allowing value is restored before any comparison, because a failed QCOMPARE returns
        // from the function and would leave the setting off for the tests after it.
        QVERIFY(SettingsStore::setValue(QStringLiteral("MailPlainTextLogin/127.0.0.1"), QStringLiteral("1")));
        QCOMPARE(r.ok, sent);
        QCOMPARE(storedCount(folder), sent ? 1 : 0);
        if (!sent) {
            QVERIFY2(r.error.startsWith(QStringLiteral("邮件服务器不提供加密连接（STARTTLS），为保护邮件账号的密码，没有登录发送。")),
                     qPrintable(r.error));
            // The refusal happens before any login, so the peer's log of commands holds no AUTH.
            QVERIFY(!peer.seen().join(QLatin1Char(' ')).contains(QStringLiteral("AUTH")));
        }
    }

    void headerTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("ASCII stays") << "Quarterly report" << QByteArray("Quarterly report");
        // Carriage return and line feed each become one blank, so \r\n leaves two blanks and no
        // header can start on a new line.
        QTest::newRow("line breaks become blanks") << "a\r\nBcc: x@y" << QByteArray("a  Bcc: x@y");
        // Two characters of three UTF-8 bytes each give six bytes, which become eight base64
        // characters inside the encoded word.
        QTest::newRow("Chinese in one word") << "报价" << QByteArray("=?UTF-8?B?5oql5Lu3?=");
        // 16 characters of 3 bytes: 15 fit in 45 bytes, the 16th opens a folded second word.
        QTest::newRow("long text folded between characters")
            << QString(16, QChar(0x4e2d))
            << QByteArray("=?UTF-8?B?" + QString(15, QChar(0x4e2d)).toUtf8().toBase64() + "?=\r\n =?UTF-8?B?"
                          + QString(1, QChar(0x4e2d)).toUtf8().toBase64() + "?=");
    }
    void headerTexts()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, expected);
        QCOMPARE(SmtpClient::encodeHeaderText(text), expected);
    }

    void mailboxes()
    {
        // A display name containing quotes is wrapped in quotes, with each inner quote escaped by
        // a backslash. A name beyond ASCII becomes one encoded word instead.
        QCOMPARE(SmtpClient::mailbox(QStringLiteral("Li \"Na\""), QStringLiteral("li@example.com")),
                 QByteArray("\"Li \\\"Na\\\"\" <li@example.com>"));
        QCOMPARE(SmtpClient::mailbox(QStringLiteral("张伟"), QStringLiteral("z@example.com")),
                 QByteArray("=?UTF-8?B?5byg5Lyf?= <z@example.com>"));
        // Each of these holds a blank, a line break, a closing bracket, a list separator, a
        // semicolon, a quoted part or a comment, or lacks a local part or a domain.
        for (const char* bad : {"a b@example.com", "a@example.com>", "a@example.com,b@example.com", "a\r\n@x", "@x", "x@",
                                "a@b;c", "\"a\"@b", "a(b)@c"})
            QVERIFY2(!SmtpClient::isSafeAddress(QString::fromUtf8(bad)), bad);
        QVERIFY(SmtpClient::isSafeAddress(QStringLiteral("first.last+tag@mail.example.com")));
    }

    // One message with two attachments, a Chinese subject long enough to fold, a Chinese sender name,
    // priority and receipt: what arrives is exactly what was given, and the login was LOGIN.
    void sendsWholeMessage()
    {
        const QString folder = mailFolder(QStringLiteral("whole"));
        SmtpPeer peer(QStringLiteral("mailbox"), mailboxOptions(folder));
        QVERIFY2(peer.isRunning(), qPrintable(peer.error()));

        QByteArray binary;
        // 3000 bytes cycling through every value from 0 to 255, so any byte lost or altered in
        // transfer changes the hash.
        for (int i = 0; i < 3000; ++i)
            binary.append(char(i % 256));
        const QString first = writeFile(QStringLiteral("data.bin"), binary);
        // In SMTP's data phase a line holding only a dot ends the message, and a line starting
        // with a dot must keep that dot; the hash below shows both arrived intact.
        const QByteArray chineseText = QStringLiteral("第二个附件\r\n.\r\n以点开头的行\n").toUtf8();
        const QString second = writeFile(QStringLiteral("报价单 2026.txt"), chineseText);

        SmtpClient::Message m;
        m.senderName = QStringLiteral("华星贸易 销售部");
        m.senderAddress = QStringLiteral("sender@example.com");
        m.recipient = QStringLiteral("zhangwei@example.com");
        m.subject = QStringLiteral("关于二〇二六年第一季度产品报价与交货安排的说明（请于三月十日前回复）");
        // Bare \n line breaks in the body arrive as \r\n, as the comparison below expects.
        m.body = QStringLiteral("张先生：\n\n.\n附件是报价单。\r\n谢谢！");
        m.attachments = {first, second};
        m.readReceipt = true;
        m.highestPriority = true;

        QList<SmtpClient::Event> events;
        SmtpClient client;
        // Only changes of event are kept, so repeated progress reports from one phase count once.
        client.setProgress([&events](SmtpClient::Event e, int) {
            if (events.isEmpty() || events.last() != e)
                events << e;
        });
        // The account's default password includes characters beyond ASCII, which the mailbox must
        // accept through LOGIN.
        const SmtpClient::Result r = client.send(account(peer.port()), m);
        QVERIFY2(r.ok, qPrintable(r.error));

        const QJsonObject mail = stored(folder, 1);
        QCOMPARE(mail.value("mechanism").toString(), QStringLiteral("LOGIN"));
        QCOMPARE(mail.value("login").toString(), QStringLiteral("sender@example.com"));
        QCOMPARE(mail.value("tls").toBool(), false); // this server offers no STARTTLS
        QCOMPARE(mail.value("mail_from").toString(), QStringLiteral("sender@example.com"));
        QCOMPARE(mail.value("rcpt_tos").toArray(), QJsonArray{QStringLiteral("zhangwei@example.com")});
        QCOMPARE(mail.value("subject").toString(), m.subject);
        QCOMPARE(mail.value("from_name").toString(), m.senderName);
        QCOMPARE(mail.value("from_address").toString(), m.senderAddress);
        QCOMPARE(mail.value("to").toString(), m.recipient);
        QCOMPARE(mail.value("x_priority").toString(), QStringLiteral("1"));
        QVERIFY(mail.value("receipt_to").toString().contains(QStringLiteral("<sender@example.com>")));
        QCOMPARE(mail.value("body").toString(), QStringLiteral("张先生：\r\n\r\n.\r\n附件是报价单。\r\n谢谢！"));
        const QJsonArray attachments = mail.value("attachments").toArray();
        QCOMPARE(attachments.size(), 2);
        QCOMPARE(attachments.at(0).toObject().value("filename").toString(), QStringLiteral("data.bin"));
        QCOMPARE(attachments.at(0).toObject().value("sha256").toString(), sha256(binary));
        QCOMPARE(attachments.at(1).toObject().value("filename").toString(), QStringLiteral("报价单 2026.txt"));
        QCOMPARE(attachments.at(1).toObject().value("sha256").toString(), sha256(chineseText));
        // Every header line is plain ASCII: the Chinese texts travel encoded.
        QFile raw(QDir(folder).filePath(QStringLiteral("001.eml")));
        QVERIFY(raw.open(QIODevice::ReadOnly));
        // The first twelve lines of the stored raw message are taken as the header block, and each
        // of its bytes must be below 0x80.
        const QByteArray head = raw.readAll().split('\n').mid(0, 12).join('\n');
        for (char c : head)
            QVERIFY2(uchar(c) < 0x80, head.constData());
        // Connected comes first and Disconnected last, with the transfer and disconnect events
        // somewhere in between.
        QCOMPARE(events.first(), SmtpClient::Event::Connected);
        QVERIFY(events.contains(SmtpClient::Event::TransferStarted));
        QVERIFY(events.contains(SmtpClient::Event::TransferEnded));
        QVERIFY(events.contains(SmtpClient::Event::Disconnecting));
        QCOMPARE(events.last(), SmtpClient::Event::Disconnected);
    }

    // STARTTLS is used when the server offers it, TLS from the first byte on port 465; a server
    // certificate that does not check out fails the message instead of falling back to plain text.
    void tlsWhenOffered_data()
    {
        QTest::addColumn<QString>("tls");
        QTest::addColumn<int>("port");
        QTest::addColumn<bool>("trusted");
        QTest::newRow("STARTTLS offered") << "starttls" << 0 << true;
        QTest::newRow("TLS from the start on port 465") << "implicit" << 465 << true;
        QTest::newRow("untrusted certificate") << "starttls" << 0 << false;
    }
    void tlsWhenOffered()
    {
        QFETCH(QString, tls);
        QFETCH(int, port);
        QFETCH(bool, trusted);
        const QString folder = mailFolder(QStringLiteral("tls-") + QString::fromLatin1(QTest::currentDataTag()));
        // The peer's --tls option picks STARTTLS or TLS from the first byte; only the 465 row
        // gives a port.
        QStringList options = mailboxOptions(folder) << QStringLiteral("--tls") << tls;
        if (port)
            options << QStringLiteral("--port") << QString::number(port);
        SmtpPeer peer(QStringLiteral("mailbox"), options);
        // Opening port 465 can be refused to an unprivileged user, so only that row is skipped
        // instead of failed.
        if (!peer.isRunning() && port)
            QSKIP(qPrintable(QStringLiteral("port %1 cannot be opened here: %2").arg(port).arg(peer.error())));
        QVERIFY2(peer.isRunning(), qPrintable(peer.error()));
        SmtpClient client;
        client.setConnectTimeout(5000);
        client.setResponseTimeout(5000);
        // Only trusted rows give the client the peer's certificate file as its CA file. Without it
        // the certificate cannot be verified, which is the untrusted case.
        if (trusted)
            client.setCaFile(QDir(folder).filePath(QStringLiteral("peer-cert.pem")));
        SmtpClient::Message m;
        m.senderAddress = QStringLiteral("sender@example.com");
        m.recipient = QStringLiteral("li@example.com");
        m.body = QStringLiteral("secret content");
        const SmtpClient::Result r = client.send(account(peer.port()), m);
        // The STARTTLS command appears in the peer's log only in the starttls mode, so the
        // implicit mode never asked for it.
        QCOMPARE(peer.seen().contains(QStringLiteral("STARTTLS")), tls == QLatin1String("starttls"));
        if (!trusted) {
            QVERIFY(!r.ok);
            QCOMPARE(r.error, QStringLiteral("无法与邮件服务器建立加密连接。服务器的证书无法验证（证书不可信、已过期，或者不是这台服务器的）。"));
            QCOMPARE(storedCount(folder), 0);
            // A failed certificate check must stop before the login, so the password is never
            // sent.
            QVERIFY(!peer.seen().join(QLatin1Char(' ')).contains(QStringLiteral("AUTH")));
            return;
        }
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(stored(folder, 1).value("tls").toBool(), true);
        // The login still used LOGIN, now inside the encrypted session.
        QCOMPARE(stored(folder, 1).value("mechanism").toString(), QStringLiteral("LOGIN"));
    }

    // Line breaks in the subject and the sender name cannot open a header line of their own.
    void lineBreaksCannotAddHeaders()
    {
        const QString folder = mailFolder(QStringLiteral("inject"));
        SmtpPeer peer(QStringLiteral("mailbox"), mailboxOptions(folder));
        QVERIFY2(peer.isRunning(), qPrintable(peer.error()));
        SmtpClient::Message m;
        m.senderName = QStringLiteral("Sales\r\nBcc: evil@example.net");
        m.senderAddress = QStringLiteral("sender@example.com");
        m.recipient = QStringLiteral("li@example.com");
        m.subject = QStringLiteral("Hello\r\nBcc: evil@example.net\nX-Evil: 1");
        m.body = QStringLiteral("text");
        const SmtpClient::Result r = SmtpClient().send(account(peer.port()), m);
        QVERIFY2(r.ok, qPrintable(r.error));
        const QJsonObject mail = stored(folder, 1);
        // raw_headers holds one name and value pair for each header the mailbox received; no pair
        // may be named Bcc or X-Evil.
        for (const QJsonValue& header : mail.value("raw_headers").toArray()) {
            const QString name = header.toArray().at(0).toString();
            QVERIFY2(name.compare(QLatin1String("Bcc"), Qt::CaseInsensitive) != 0
                         && name.compare(QLatin1String("X-Evil"), Qt::CaseInsensitive) != 0,
                     qPrintable(name));
        }
        // \r\n became two blanks and \n became one, so the injected lines stayed inside the
        // subject.
        QCOMPARE(mail.value("subject").toString(), QStringLiteral("Hello  Bcc: evil@example.net X-Evil: 1"));
        // The only envelope recipient is the given one; the Bcc text added none.
        QCOMPARE(mail.value("rcpt_tos").toArray(), QJsonArray{QStringLiteral("li@example.com")});
    }

    void refusedBeforeConnecting_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("recipient");
        QTest::addColumn<QString>("attachment");
        QTest::addColumn<QString>("error");
        // Every row must be refused before any connection: an address smuggling a second recipient
        // or a command, a host that is not a plain name, a port above 65535, or an attachment that
        // cannot be read.
        QTest::newRow("two recipients in one") << "127.0.0.1" << 0 << "a@x.com>,<b@y.com" << "" << "电子邮件地址“a@x.com>,<b@y.com”无效。";
        // The error quotes the address with its \r\n turned into two blanks, so the quoted text
        // stays on one line.
        QTest::newRow("line break in the address") << "127.0.0.1" << 0 << "a@x.com\r\nRCPT TO:<b@y.com>" << ""
                                                   << "电子邮件地址“a@x.com  RCPT TO:<b@y.com>”无效。";
        QTest::newRow("a URL in place of the host") << "evil.example/x?y" << 0 << "a@x.com" << ""
                                                   << "邮件服务器地址“evil.example/x?y”无效。";
        QTest::newRow("port out of range") << "127.0.0.1" << 70000 << "a@x.com" << "" << "邮件服务器端口 70000 无效。";
        QTest::newRow("missing attachment") << "127.0.0.1" << 0 << "a@x.com" << "/nonexistent/报价.doc"
                                            << "无法读取附件“/nonexistent/报价.doc”。";
    }
    void refusedBeforeConnecting()
    {
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, recipient);
        QFETCH(QString, attachment);
        QFETCH(QString, error);
        SmtpPeer peer(QStringLiteral("mailbox"), mailboxOptions(mailFolder(QStringLiteral("refused"))));
        QVERIFY2(peer.isRunning(), qPrintable(peer.error()));
        SmtpClient::Account a = account(peer.port());
        a.host = host;
        // A port of 0 in the data keeps the peer's own port.
        if (port)
            a.port = port;
        SmtpClient::Message m;
        m.senderAddress = QStringLiteral("sender@example.com");
        m.recipient = recipient;
        if (!attachment.isEmpty())
            m.attachments << attachment;
        const SmtpClient::Result r = SmtpClient().send(a, m);
        QVERIFY(!r.ok);
        QCOMPARE(r.error, error);
        // The peer logs CONNECT for each connection, so its absence shows the client refused
        // before opening one.
        QVERIFY(!peer.seen().contains(QStringLiteral("CONNECT")));
    }

    // Each failure in the system's words, with the server's own reply where it refused; nothing of
    // the library's English.
    void failures_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QStringList>("refusal"); // the mailbox's options that make it refuse
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("whole"); // expected is the whole text, not its beginning
        // %1 in the expected texts stands for the peer's port, which the test fills in once the
        // peer runs.
        QTest::newRow("closed port") << "closed" << "s3cret密码" << QStringList()
                                     << "无法连接到邮件服务器 127.0.0.1:%1。服务器拒绝了连接，这个端口上没有服务在运行。" << true;
        QTest::newRow("535 on a wrong password")
            << "mailbox" << "wrong-Pa55" << QStringList()
            << "邮件服务器拒绝登录，请检查邮件账号和密码。（服务器应答：535 5.7.8 Authentication credentials invalid）" << true;
        QTest::newRow("550 on the recipient")
            << "mailbox" << "s3cret密码" << QStringList{"--refuse-rcpt", "550 5.1.1 <li@example.com>: User unknown"}
            << "邮件服务器拒绝了收件人“li@example.com”。（服务器应答：550 5.1.1 <li@example.com>: User unknown）" << true;
        QTest::newRow("554 after the message")
            << "mailbox" << "s3cret密码" << QStringList{"--refuse-data", "554 5.7.1 Message rejected as spam"}
            << "邮件服务器拒绝了这封邮件。（服务器应答：554 5.7.1 Message rejected as spam）" << true;
        // The silent peer takes the connection but sends nothing, so the 2000 ms response time-out
        // ends the attempt.
        QTest::newRow("server that never speaks") << "silent" << "s3cret密码" << QStringList() << "邮件服务器没有及时响应，发送超时。" << true;
        // A refusal in place of the greeting refuses the connection; no mail was offered yet.
        QTest::newRow("554 greeting") << "greeting554" << "s3cret密码" << QStringList()
                                      << "邮件服务器 127.0.0.1:%1 拒绝了连接。（服务器应答：554 5.3.2 No service here）" << true;
        // A 4xx reply refuses for now: the same message may go later.
        QTest::newRow("421 greeting") << "scripted" << "s3cret密码" << scripted("--greeting", "421 4.3.2 Too busy, come back later")
                                      << "邮件服务器 127.0.0.1:%1 暂时不接受连接，请稍后再试。（服务器应答：421 4.3.2 Too busy, come back later）"
                                      << true;
        // The scripted peer answers with the given reply at the named step: here the login, and in
        // other rows the greeting, the recipient or the end of the message.
        QTest::newRow("454 on the login") << "scripted" << "s3cret密码" << scripted("--auth", "454 4.7.0 Temporary authentication failure")
                                          << "邮件服务器暂时无法登录，请稍后再试。（服务器应答：454 4.7.0 Temporary authentication failure）"
                                          << true;
        QTest::newRow("450 on the recipient")
            << "mailbox" << "s3cret密码" << QStringList{"--refuse-rcpt", "450 4.2.1 Mailbox busy"}
            << "邮件服务器暂时不接受收件人“li@example.com”，请稍后再试。（服务器应答：450 4.2.1 Mailbox busy）" << true;
        QTest::newRow("451 after the message")
            << "mailbox" << "s3cret密码" << QStringList{"--refuse-data", "451 4.7.1 Greylisted, try again"}
            << "邮件服务器暂时不接受这封邮件，请稍后再试。（服务器应答：451 4.7.1 Greylisted, try again）" << true;
        // What the server says is quoted without its control characters (an escape sequence that
        // would colour a terminal, a tab), and a long reply is cut where a character ends: the
        // 300th character is the first half of the emoji, which goes as a whole.
        QTest::newRow("reply with control characters")
            << "scripted" << "s3cret密码"
            << scripted("--rcpt", "550 5.1.1 \x1b[31mNo\tsuch\x07 user\x1b[0m")
            << "邮件服务器拒绝了收件人“li@example.com”。（服务器应答：550 5.1.1  [31mNo such  user [0m）" << true;
        // Nor with the characters that would reverse, reorder or break the sentence around the
        // quote: the direction marks, embeddings, overrides and isolates, the line and paragraph
        // separators.
        QTest::newRow("reply with direction controls")
            << "scripted" << "s3cret密码"
            << scripted("--rcpt", "550 5.1.1 \u202Eresu\u202C \u202Ano\u202B-such\u202D \u2066a\u2067b\u2068c\u2069 "
                                  "\u200Ex\u200Fy\u061Cz")
            << "邮件服务器拒绝了收件人“li@example.com”。（服务器应答：550 5.1.1  resu   no -such   a b c   x y z）" << true;
        // U+2028 and U+2029 each become one blank.
        QTest::newRow("reply with line and paragraph separators")
            << "scripted" << "s3cret密码" << scripted("--end", "554 5.7.1 Rejected\u2028see policy\u2029thanks")
            << "邮件服务器拒绝了这封邮件。（服务器应答：554 5.7.1 Rejected see policy thanks）" << true;
        // "554 " plus 295 x's makes 299 characters. The emoji is a surrogate pair taking the 300th
        // and 301st UTF-16 units, so a cut at 300 would split it; the emoji is dropped whole
        // instead, leaving the reply ending in the x's.
        QTest::newRow("long reply")
            << "scripted" << "s3cret密码" << scripted("--end", "554 " + QString(295, QLatin1Char('x')).toUtf8() + "\xf0\x9f\x98\x80 more")
            << "邮件服务器拒绝了这封邮件。（服务器应答：554 " + QString(295, QLatin1Char('x')) + "）" << true;
    }
    void failures()
    {
        QFETCH(QString, mode);
        QFETCH(QString, password);
        QFETCH(QStringList, refusal);
        QFETCH(QString, expected);
        QFETCH(bool, whole);
        const QString folder = mailFolder(QStringLiteral("fail-") + QString::fromLatin1(QTest::currentDataTag()));
        // Only the mailbox mode takes the mailbox options; the other modes get just their refusal
        // or scripted options.
        SmtpPeer peer(mode, mode == QLatin1String("mailbox") ? mailboxOptions(folder) + refusal : refusal);
        QVERIFY2(peer.isRunning(), qPrintable(peer.error()));
        SmtpClient client;
        // Short time-outs keep the silent peer's row quick and under the 8000 ms bound checked
        // below.
        client.setConnectTimeout(2000);
        client.setResponseTimeout(2000);
        SmtpClient::Message m;
        m.senderAddress = QStringLiteral("sender@example.com");
        m.recipient = QStringLiteral("li@example.com");
        QElapsedTimer timer;
        timer.start();
        const SmtpClient::Result r = client.send(account(peer.port(), password), m);
        QVERIFY(!r.ok);
        if (expected.contains(QLatin1String("%1")))
            expected = expected.arg(peer.port());
        if (whole)
            QCOMPARE(r.error, expected);
        else
            QVERIFY2(r.error.startsWith(expected), qPrintable(r.error));
        // The error must never echo the password, not even the wrong one the 535 row sends.
        QVERIFY2(!r.error.contains(password), qPrintable(r.error));
        // Nothing of the library's English: only the server's own reply and the recipient's
        // address may be quoted.
        QString own = r.error;
        // The quoted server reply at the end and the recipient's address are cut out first. What
        // remains may hold digits such as the host and port, but no run of two Latin letters.
        own.remove(QRegularExpression(QStringLiteral("（服务器应答：.*）$"))).remove(m.recipient);
        QVERIFY2(!own.contains(QRegularExpression(QStringLiteral("[A-Za-z]{2,}"))), qPrintable(r.error));
        QVERIFY2(timer.elapsed() < 8000, qPrintable(QString::number(timer.elapsed())));
        // A mailbox that refused must have stored nothing.
        if (mode == QLatin1String("mailbox"))
            QCOMPARE(storedCount(folder), 0);
    }

    // The stop flag ends a transfer at once while nothing can be delivered yet (the server has
    // not even greeted); once the message is handed over it is carried to the server's answer,
    // bounded by the time-out, and its outcome is the server's.
    void stopFlag_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<double>("delay"); // the mailbox's delay before it answers the message
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("maxMs");
        QTest::newRow("before the greeting: aborted") << "silent" << 0.0 << false << "发送已取消。" << 2500;
        // A 2-second delay falls inside the 4000 ms response time-out, so the stop does not cut
        // off the message already handed over, and it is sent.
        QTest::newRow("answer within the time-out: sent") << "mailbox" << 2.0 << true << "" << 5000;
        // The time-out bounds the wait for the answer and for the farewell after it.
        QTest::newRow("answer after the time-out: fails") << "mailbox" << 30.0 << false << "邮件服务器没有及时响应，发送超时。"
                                                          << 12000;
    }
    void stopFlag()
    {
        QFETCH(QString, mode);
        QFETCH(double, delay);
        QFETCH(bool, ok);
        QFETCH(QString, error);
        QFETCH(int, maxMs);
        const QString folder = mailFolder(QStringLiteral("stop-") + QString::fromLatin1(QTest::currentDataTag()));
        // Only the mailbox takes options, with the row's delay; the silent peer gets none.
        SmtpPeer peer(mode, mode == QLatin1String("mailbox") ? mailboxOptions(folder, delay) : QStringList());
        QVERIFY2(peer.isRunning(), qPrintable(peer.error()));
        // The flag is set from this thread while the worker's send watches it, so it must be
        // atomic.
        std::atomic_bool stop{false};
        SmtpClient::Result r;
        // send runs on a worker thread so that this thread can set the flag mid-transfer. r is
        // written on the worker and read here only after wait returns.
        QThread* worker = QThread::create([&] {
            SmtpClient client;
            client.setStopFlag(&stop);
            client.setResponseTimeout(4000);
            SmtpClient::Message m;
            m.senderAddress = QStringLiteral("sender@example.com");
            m.recipient = QStringLiteral("li@example.com");
            m.body = QStringLiteral("slow");
            r = client.send(account(peer.port()), m);
        });
        worker->start();
        // The flag is set only once the peer has logged the connection, or, for the mailbox, has
        // stored message 1 and is holding back its answer for the delay.
        QVERIFY(peer.waitForLine(mode == QLatin1String("mailbox") ? QStringLiteral("STORED 1") : QStringLiteral("CONNECT"), 10000));
        QElapsedTimer timer;
        // The timer starts at the stop request, so maxMs bounds how long send takes to return
        // after it.
        timer.start();
        stop = true;
        // The worker must end within 15 seconds before its result is read and the thread deleted.
        QVERIFY(worker->wait(15000));
        QVERIFY2(timer.elapsed() < maxMs, qPrintable(QString::number(timer.elapsed())));
        delete worker;
        QCOMPARE(r.ok, ok);
        if (!ok)
            QVERIFY2(r.error.startsWith(error), qPrintable(r.error));
    }
};

KELVRAY_TEST_MAIN(TestSmtpClient)
#include "tst_SmtpClient.moc"
