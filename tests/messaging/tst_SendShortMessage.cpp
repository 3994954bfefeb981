/*
 * Runs the short-message sending window and the gateway layer against loopback HTTP peers. Each
 * peer records every request with a sequence number and arrival time, and the tests check the
 * exact requests, the rows of the status list and the rows the window writes to Action_1. init
 * opens a fresh business database, fixes the clock and inserts customers and contact persons.
 * cleanup frees whatever sending window is current before dropping the database. Helpers write the
 * account row and the gateway host settings that the window reads, and build the tasks it queues.
 * Some tests call ShortMessageGateway directly with their own HttpClient to check segmenting,
 * origins, TLS and redirects without the window.
 */
#include "Clock.h"
#include "CommunicationTools.h"
#include "DatabaseElsewhere.h"
#include "DbQuery.h"
#include "HttpClient.h"
#include "HttpPeer.h"
#include "ListView.h"
#include "MessagingWindows.h"
#include "RasSendShortMessage.h"
#include "SecretBox.h"
#include "SendingWindows.h"
#include "SettingsStore.h"
#include "ShortMessageGateway.h"
#include "TestDb.h"
#include "TestMain.h"
#include "TestProgramFolder.h"
#include "WindowRegistry.h"
#include "dmeDatabase.h"

#include <QAbstractButton>
#include <QAction>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>


// Sending short messages end to end: the window's worker delivers each task through the web
// gateway of the account's provider, played by a server on loopback that records every request;
// the sent items land in the action history.
class TestSendShortMessage : public QObject {
    Q_OBJECT

    std::unique_ptr<TestProgramFolder> m_folder;
    // Business database opened by init for each test. init also publishes it through the global
    // dmeDatabase, and cleanup clears that global before resetting this pointer.
    std::unique_ptr<TdmeDatabase> m_db;

    // Holds non-ASCII characters, a blank, '&' and '=', so the tests see that it survives form
    // encoding as one value. checkNoSecret looks for it in every failure text.
    static inline const QString Password = QStringLiteral("密码 9&x=1");
    // Written as the account's Name by setAccount and copied into each task. The tests expect it
    // as a separate request value or after a '-', depending on the provider, and after the content
    // in the recorded action.
    static inline const QString Signature = QStringLiteral("华星贸易");

    // QVERIFY2 inside a helper returns from the helper only, so a failed script fails the test but
    // the calling slot keeps running.
    void exec(const QString& sql)
    {
        QVERIFY2(m_db->ADOConnection1.executeScript(sql), qPrintable(m_db->ADOConnection1.lastError()));
    }
    // Each row comes back as one string; the expectations below join its columns with '|'.
    QStringList rows(const QString& sql) { return TestDb::rows(&m_db->ADOConnection1, sql); }
    // Updates the existing settings row with ID 1 instead of inserting one, so the test database
    // must already hold that row. The password is stored sealed by SecretBox. Default is written
    // as the text True or False; the 'no-default' failure case uses False to leave no default
    // account.
    void setAccount(int isp, const QString& login, const QString& password, bool isDefault = true)
    {
        DbQuery q(&m_db->ADOConnection1);
        q.setSql(QStringLiteral("UPDATE ShortMessageSettings SET ISP=:ISP, Login=:Login, Password_1=:Password_1, "
                                "Name=:Name, \"Default\"=:Default WHERE ID=1"));
        q.bindInteger(QStringLiteral("ISP"), isp);
        q.bindText(QStringLiteral("Login"), login);
        q.bindText(QStringLiteral("Password_1"), SecretBox::seal(password));
        q.bindText(QStringLiteral("Name"), Signature);
        q.bindText(QStringLiteral("Default"), isDefault ? QStringLiteral("True") : QStringLiteral("False"));
        QVERIFY2(q.exec(), qPrintable(q.lastError()));
    }
    // Points the three provider host keys at one server. The separate login host key falls back to
    // the same server unless a second address is given, as providerRequests does to tell the two
    // hosts' requests apart.
    static void setHosts(const QString& sms, const QString& login = QString())
    {
        // QVERIFY in a static helper still reports against the current test function.
        for (const char* key : {"SinaHost", "SohuHost", "NeteaseHost"})
            QVERIFY(SettingsStore::setValue(QStringLiteral("ShortMessageGateways/") + QLatin1String(key), sms));
        QVERIFY(SettingsStore::setValue(QStringLiteral("ShortMessageGateways/NeteaseLoginHost"), login.isEmpty() ? sms : login));
    }
    // The defaults, id -1 and kind 2, stand for a number without a contact person, and
    // providerRequests expects no action row for such a task. Kind 1 with a CorrMan ID is
    // recorded.
    static TShortMessageItem task(const QString& mobile, const QString& content, int id = -1, quint8 kind = 2)
    {
        TShortMessageItem item;
        item.RecipientId = id;
        item.RecipientKind = kind;
        item.MobileNumber = mobile;
        item.Content = content;
        item.Signature = Signature;
        return item;
    }
    // The window as the composition window makes it, with short time-outs.
    TfrmRasSendShortMessage* smsWindow()
    {
        // The cast yields null if the registered window is of another type, and callers check that
        // with QVERIFY. Two-second time-outs keep the 'hang' failure case well inside the
        // 20-second waits.
        auto* w = qobject_cast<TfrmRasSendShortMessage*>(SendingWindows::Obtain(SendingWindows::ShortMessage));
        if (w)
            w->setTimeouts(2000, 2000);
        return w;
    }
    // One short message as the worker hands it to the gateways.
    static TShortMessageOutgoing outgoing(int provider)
    {
        // The Provider code here differs from the stored ISP setting: httpsGateway expects code 1
        // to use the sendto.cgi path with a 'passwd' key, and code 0 the freesend.php path.
        TShortMessageOutgoing m;
        m.Mobile = QStringLiteral("13812345678");
        m.Login = QStringLiteral("13800000000");
        m.Password = Password;
        m.Content = QStringLiteral("你好");
        m.Provider = provider;
        return m;
    }
    // Keys come back in the order they arrived, so comparing these lists checks key order as well
    // as key names.
    static QStringList keys(const HttpPeer::Request& r)
    {
        QStringList out;
        for (const auto& item : r.queryItems())
            out << item.first;
        return out;
    }
    // Paths of one peer's requests in arrival order.
    static QStringList paths(const QList<HttpPeer::Request>& requests)
    {
        QStringList out;
        for (const HttpPeer::Request& r : requests)
            out << QString::fromLatin1(r.path);
        return out;
    }
    // A gateway that accepts everything; 网易's login page sends on to the address it was given
    // and each host sets a cookie of its own.
    static HttpPeer::Reply accepting(const HttpPeer::Request& r, const QByteArray& cookie)
    {
        HttpPeer::Reply reply;
        // The default body is encoded with gbk and counts as a successful send.
        reply.body = gbk(QStringLiteral("<html>短消息已经发出</html>"));
        if (r.path == "/in.jsp") {
            const QByteArray next = r.query.mid(r.query.indexOf("&url=") + 5).split('&').value(0);
            reply.body = "<html><meta http-equiv=\"refresh\" content=\"0;URL=" + next + "\"></html>";
        }
        // Only the login page and the redirect page set cookies. providerRequests expects the
        // client to send back each host's own cookie on the requests that follow.
        if (r.path == "/in.jsp" || r.path == "/service/redirect.php")
            reply.headers.append({"Set-Cookie", cookie + "; Path=/; HttpOnly"});
        return reply;
    }
    // Failure reasons shown to the user may name a host and port, but never the password, the
    // percent-encoded fragment checked here, or any text containing 'http'.
    void checkNoSecret(const QString& text)
    {
        QVERIFY2(!text.contains(Password) && !text.contains(QStringLiteral("%C3%DC")) && !text.contains(QStringLiteral("http")),
                 qPrintable(text));
    }

private slots:
    // Done once for the whole run, so that SendingWindows and WindowRegistry can create the
    // messaging windows by kind and class name.
    void initTestCase()
    {
        RegisterMessagingWindows();
    }

    void init()
    {
        QString why;
        // Fills both the folder and the database pointers, and puts the reason for a failure in
        // why.
        QVERIFY2(TestDb::openBusinessDatabase(m_folder, m_db, &why), qPrintable(why));
        dmeDatabase = m_db.get();
        // A fixed instant makes the DoDate written to Action_1 equal the literal that
        // providerRequests expects.
        Clock::setFixed(QDateTime(QDate(2026, 3, 1), QTime(9, 5, 7)));
        // Contact 7 has a dashed mobile number and belongs to customer 5, contact 8 belongs to
        // customer 6, and contact 9 has a five-digit number. The merge field resolves to the
        // contact's Name.
        exec(QStringLiteral(
            "INSERT INTO Customer (ID, Name) VALUES (5, '华星贸易有限公司'), (6, '远东科技');"
            "INSERT INTO CorrMan (ID, Name, Customer, MobileTelephone) VALUES "
            "(7, '张伟', 5, '138-1234-5678'), (8, '李娜', 6, '13900001111'), (9, '王芳', 5, '12345');"));
    }
    void cleanup()
    {
        // Current may be null when a test has already freed the window; Release and then delete of
        // null leave nothing behind. Releasing first means the next Obtain creates a fresh window.
        QWidget* w = SendingWindows::Current(SendingWindows::ShortMessage);
        SendingWindows::Release(w);
        delete w;
        // The global is cleared before the database it points to is destroyed.
        dmeDatabase = nullptr;
        m_db.reset();
        m_folder.reset();
    }

    void segments_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QStringList>("expected");
        // 58 characters is the largest text that goes out as one unnumbered segment.
        const QString a58 = QString(58, QChar(0x4e2d));
        QTest::newRow("58 characters: one, no number") << a58 << QStringList{a58};
        QTest::newRow("59 characters: two numbered") << a58 + QStringLiteral("文")
                                                     << QStringList{QStringLiteral("1.") + a58, QStringLiteral("2.文")};
        // Longer text is cut into 58-character chunks, and each gets an 'n.' prefix that is not
        // counted in the 58. For example, 150 characters become 58 + 58 + 34.
        QTest::newRow("150 characters: three")
            << QString(150, QLatin1Char('x'))
            << QStringList{QStringLiteral("1.") + QString(58, QLatin1Char('x')), QStringLiteral("2.") + QString(58, QLatin1Char('x')),
                           QStringLiteral("3.") + QString(34, QLatin1Char('x'))};
        // '\r\n' counts as a single break and becomes one blank, not two.
        QTest::newRow("line breaks of every form become one blank")
            << QStringLiteral("一\r\n二\n三\r四") << QStringList{QStringLiteral("一 二 三 四")};
        // A character outside the basic plane counts as one and is never cut in two.
        const QString emoji = QString::fromUcs4(U"\U0001F600");
        // 57 letters plus the emoji make 58 characters but 59 UTF-16 units. The emoji stays whole
        // at the end of the first segment.
        QTest::newRow("characters, not UTF-16 units") << QString(57, QLatin1Char('a')) + emoji + QStringLiteral("b")
                                                      << QStringList{QStringLiteral("1.") + QString(57, QLatin1Char('a')) + emoji,
                                                                     QStringLiteral("2.b")};
    }
    void segments()
    {
        QFETCH(QString, content);
        QFETCH(QStringList, expected);
        QCOMPARE(ShortMessageGateway::Segments(content), expected);
    }

    // Each provider gets its own requests: path, keys in order, values in GBK, numbered
    // segments a second apart, the signature as its own value (新浪, 搜狐) or after "-" (网易),
    // and 网易's login, send and logout with the cookies its hosts set. The contact person's
    // message is recorded; the imported number's is not.
    void providerRequests_data()
    {
        // perSegment lists the requests for one segment, each prefixed by the peer that received
        // it.
        QTest::addColumn<int>("isp");
        QTest::addColumn<QStringList>("perSegment");
        QTest::newRow("新浪") << 0 << QStringList{QStringLiteral("sms:/cgi-bin/sms/sendto.cgi")};
        QTest::newRow("搜狐") << 1 << QStringList{QStringLiteral("sms:/message/freesend.php")};
        // Provider 2 repeats the login for every segment. The first sendmsg_pop.php request has no
        // query, the second carries the form, and a logout follows.
        QTest::newRow("网易") << 2
                            << QStringList{QStringLiteral("login:/in.jsp"), QStringLiteral("sms:/service/redirect.php"),
                                           QStringLiteral("sms:/service/sendmsg_pop.php"),
                                           QStringLiteral("sms:/service/sendmsg_pop.php"), QStringLiteral("login:/Logout.jsp")};
    }
    void providerRequests()
    {
        QFETCH(int, isp);
        QFETCH(QStringList, perSegment);
        // Two peers with distinct cookies, so the Cookie headers show which host's cookie was sent
        // back.
        HttpPeer sms([](const HttpPeer::Request& r) { return accepting(r, "SMS_SID=s9"); });
        HttpPeer login([](const HttpPeer::Request& r) { return accepting(r, "NTES_SESS=abc123"); });
        setHosts(sms.hostSetting(), login.hostSetting());
        // The login is padded with blanks; the requests expect it trimmed.
        setAccount(isp, QStringLiteral(" 13800000000 "), Password);

        TfrmRasSendShortMessage* sender = smsWindow();
        QVERIFY(sender);
        // After the merge, the CRLF becomes a blank and the text runs past 58 characters. It goes
        // out as '1.' plus the first 58 characters, then '2.' plus the rest.
        const QString text = QStringLiteral("<%联系人姓名%>您好：") + QString(52, QChar(0x597d)) + QStringLiteral("\r\n谢谢");
        // The second task keeps the default id and kind and fits in one segment. That gives three
        // messages in all and no action row for it.
        sender->QueueItems({task(QStringLiteral("13812345678"), text, 7, 1), task(QStringLiteral("13900001111"), QStringLiteral("短"))});
        QTRY_VERIFY_WITH_TIMEOUT(!sender->IsSending(), 20000);
        QCOMPARE(sender->BitBtn1->text(), QStringLiteral("关闭(&C)"));
        // The status row names the provider through ProviderCode, which maps the stored setting to
        // the gateway's code.
        const QString provider = ShortMessageGateway::ProviderName(ShortMessageGateway::ProviderCode(isp));
        QCOMPARE(sender->lvwStatus->itemText(0, 0), QStringLiteral("发送短消息给 13812345678（服务商：%1）").arg(provider));
        for (int row = 0; row < 2; ++row) {
            QCOMPARE(sender->lvwStatus->itemText(row, 1), QStringLiteral("成功"));
            QCOMPARE(sender->lvwStatus->itemText(row, 2), QString());
            QVERIFY(sender->QueuedItems().at(row).Sent);
        }

        // Merged: "张伟您好：" + 52 + " 谢谢" is 59 characters.
        const QString merged = QStringLiteral("张伟您好：") + QString(52, QChar(0x597d)) + QStringLiteral(" 谢谢");
        const QStringList messages{QStringLiteral("1.") + merged.left(58), QStringLiteral("2.") + merged.mid(58),
                                   QStringLiteral("短")};
        const QStringList mobiles{QStringLiteral("13812345678"), QStringLiteral("13812345678"), QStringLiteral("13900001111")};

        // Both peers' requests in the order they came.
        QList<QPair<QString, HttpPeer::Request>> all;
        for (const HttpPeer::Request& r : sms.requests())
            all.append({QStringLiteral("sms:"), r});
        for (const HttpPeer::Request& r : login.requests())
            all.append({QStringLiteral("login:"), r});
        // Merges the two peers' logs into one arrival order. This relies on sequence values being
        // comparable across both peers.
        std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.second.sequence < b.second.sequence; });
        QStringList seen;
        for (const auto& r : all)
            seen << r.first + QString::fromLatin1(r.second.path);
        // Each of the three messages must produce the same per-segment pattern, with nothing in
        // between.
        QCOMPARE(seen, perSegment + perSegment + perSegment);

        const int n = int(perSegment.size());
        for (int message = 0; message < 3; ++message) {
            // Message m's requests start at m × n. For provider 2, n is 5, so message 1 starts at
            // index 5 and its send form is at index 8.
            const int first = message * n;
            for (int i = 0; i < n; ++i)
                QCOMPARE(all.at(first + i).second.header("User-Agent"), QByteArray("Mozilla/4.0 (compatible; MSIE 5.01; Windows NT 5.0)"));
            // The form is the only request for providers 0 and 1, and the fourth request of the
            // group for provider 2.
            const HttpPeer::Request& r = all.at(first + (isp == 2 ? 3 : 0)).second;
            if (isp == 0) {
                QCOMPARE(keys(r), (QStringList{"mobile", "msg", "sname", "user", "passwd"}));
                QCOMPARE(r.value("mobile"), mobiles[message]);
                QCOMPARE(r.value("msg"), messages[message]);
                QCOMPARE(r.value("sname"), Signature);
                QCOMPARE(r.value("user"), QStringLiteral("13800000000"));
                QCOMPARE(r.value("passwd"), Password);
            } else if (isp == 1) {
                QCOMPARE(keys(r), (QStringList{"tonumber", "message", "username", "usernumber", "password"}));
                QCOMPARE(r.value("tonumber"), mobiles[message]);
                QCOMPARE(r.value("message"), messages[message]);
                QCOMPARE(r.value("username"), Signature);
                QCOMPARE(r.value("usernumber"), QStringLiteral("13800000000"));
                QCOMPARE(r.value("password"), Password);
            } else {
                const HttpPeer::Request& in = all.at(first).second;
                const QByteArray smsBase = "http://" + sms.hostSetting().toLatin1();
                // The login query tells the login page where to go on error and where to continue:
                // the redirect on the SMS host, with the send page as oldpaths and the account in
                // the same query.
                QVERIFY2(in.query.startsWith("url1=" + smsBase + "/public/usererror_tmp.html&url=" + smsBase
                                             + "/service/redirect.php?oldpaths=%2Fservice%2Fsendmsg_pop.php&username=13800000000&password="),
                         in.query.constData());
                QCOMPARE(in.value("password"), Password);
                QCOMPARE(all.at(first + 1).second.query, QByteArray("oldpaths=%2Fservice%2Fsendmsg_pop.php"));
                QCOMPARE(all.at(first + 2).second.query, QByteArray());
                QCOMPARE(keys(r), (QStringList{"send", "phone", "message"}));
                QCOMPARE(r.value("send"), QStringLiteral("1"));
                QCOMPARE(r.value("phone"), mobiles[message]);
                QCOMPARE(r.value("message"), messages[message] + QStringLiteral("-") + Signature);
                // The cookies of both hosts go with the requests after the login.
                QCOMPARE(in.header("Cookie"), QByteArray());
                QCOMPARE(all.at(first + 1).second.header("Cookie"), QByteArray("NTES_SESS=abc123"));
                QCOMPARE(r.header("Cookie"), QByteArray("NTES_SESS=abc123; SMS_SID=s9"));
                QCOMPARE(all.at(first + 4).second.header("Cookie"), QByteArray("NTES_SESS=abc123; SMS_SID=s9"));
            }
        }
        // GBK on the wire: 张伟 is D5C5 CEB0.
        QVERIFY(all.at(isp == 2 ? 3 : 0).second.query.contains("%D5%C5%CE%B0"));
        // The second segment a second after the first (both begin on the same host).
        const qint64 gap = all.at(n).second.atMs - all.at(0).second.atMs;
        QVERIFY2(gap >= 950 && gap < 2500, qPrintable(QString::number(gap)));

        // Only the contact's task is recorded. Content is the unmerged text with CRLF and the
        // signature appended, Method is 6, Customer and CorrMan come from contact 7, and the
        // subject names the number.
        QCOMPARE(rows(QStringLiteral("SELECT Finished, Subject, Content, Method, Customer, CorrMan, Project, Contract, DoDate, "
                                     "WarningSpace, Importance, Template, RedoMode, FinishedResult, FatherID FROM Action_1")),
                 QStringList{QStringLiteral("True|自动发送的手机短消息给 13812345678|%1\r\n%2|6|5|7|100000000|100000000|"
                                            "2026-03-01 09:05:07|0|1|-1|0|成功发送手机短消息|-1")
                                 .arg(text, Signature)});
    }

    // Three segments: waits of one and then two seconds.
    void waitsGrowBetweenSegments()
    {
        HttpPeer sms([](const HttpPeer::Request& r) { return accepting(r, "a=1"); });
        setHosts(sms.hostSetting());
        setAccount(0, QStringLiteral("13800000000"), Password);
        TfrmRasSendShortMessage* sender = smsWindow();
        QVERIFY(sender);
        // 150 characters give three segments of 58, 58 and 34.
        sender->QueueItems({task(QStringLiteral("13812345678"), QString(150, QLatin1Char('x')))});
        QTRY_VERIFY_WITH_TIMEOUT(!sender->IsSending(), 20000);
        const QList<HttpPeer::Request> requests = sms.requests();
        QCOMPARE(requests.size(), 3);
        QStringList prefixes;
        for (const HttpPeer::Request& r : requests)
            prefixes << r.value("msg").left(3);
        QCOMPARE(prefixes, (QStringList{"1.x", "2.x", "3.x"}));
        const qint64 first = requests.at(1).atMs - requests.at(0).atMs;
        const qint64 second = requests.at(2).atMs - requests.at(1).atMs;
        // Each bound allows about 50 ms early and under a second late around the 1 s and 2 s
        // waits.
        QVERIFY2(first >= 950 && first < 1900 && second >= 1950 && second < 2900,
                 qPrintable(QStringLiteral("%1 %2").arg(first).arg(second)));
    }

    // Every task fails with its reason; the window ends with 关闭(&C), nothing is recorded, and
    // no text carries the password or an address.
    void failures_data()
    {
        // isp is the stored setting; 3 names a provider without a gateway.
        QTest::addColumn<int>("isp");
        QTest::addColumn<QString>("gateway"); // what the peer does
        QTest::addColumn<QString>("expected");
        // Number of requests the peer must see for each task. It is 0 where configuration or
        // connection checks fail before any request leaves, and 2 where the first segment succeeds
        // and the second fails.
        QTest::addColumn<int>("requestsPerTask");
        QTest::newRow("新浪 refuses the login") << 0 << "sina-wrong" << "手机号／登录密码错误" << 1;
        QTest::newRow("搜狐 refuses the number") << 1 << "sohu-wrong" << "手机号／登录密码错误" << 1;
        QTest::newRow("网易 refuses the password: nothing sent") << 2 << "netease-wrong" << "手机号／登录密码错误" << 1;
        QTest::newRow("网易 login page without an address") << 2 << "netease-garbled" << "网易短消息网关的登录应答无法识别。" << 1;
        // %1 stands for the peer's port and is filled in at the reason line below.
        QTest::newRow("HTTP 500") << 0 << "500" << "服务器 127.0.0.1:%1 返回错误（HTTP 500）。" << 1;
        QTest::newRow("second segment fails") << 1 << "second-500" << "第2段：服务器 127.0.0.1:%1 返回错误（HTTP 500）。" << 2;
        QTest::newRow("connection closed without answer") << 0 << "drop" << "与服务器 127.0.0.1:%1 的连接中断。" << 1;
        QTest::newRow("answer cut short") << 0 << "cut-short" << "与服务器 127.0.0.1:%1 的连接中断，应答不完整。" << 1;
        QTest::newRow("answer that is not HTTP") << 0 << "not-http" << "服务器 127.0.0.1:%1 的应答无法识别。" << 1;
        QTest::newRow("gateway never answers") << 0 << "hang" << "服务器 127.0.0.1:%1 没有及时响应，请求超时。" << 1;
        QTest::newRow("nothing listens") << 0 << "closed"
                                         << "无法连接到服务器 127.0.0.1:%1。服务器拒绝了连接，这个端口上没有服务在运行。" << 0;
        QTest::newRow("263 has no gateway") << 3 << "" << "服务商“263”没有可用的短消息网关，请在“系统选项”的短消息设置中选择其他服务商。" << 0;
        QTest::newRow("no account") << 0 << "no-login" << "没有设置手机短消息账号，请在“系统选项”的短消息设置中填写。" << 0;
        QTest::newRow("no default account row") << 0 << "no-default" << "没有设置手机短消息账号，请在“系统选项”的短消息设置中填写。" << 0;
        QTest::newRow("host set empty") << 1 << "no-host" << "没有设置搜狐的短消息网关地址（设置文件 [ShortMessageGateways] 中的 SohuHost）。" << 0;
        QTest::newRow("host not a host") << 0 << "bad-host" << "新浪的短消息网关地址“evil/x?y”无效（设置文件 [ShortMessageGateways] 中的 SinaHost）。" << 0;
    }
    void failures()
    {
        QFETCH(int, isp);
        QFETCH(QString, gateway);
        QFETCH(QString, expected);
        QFETCH(int, requestsPerTask);
        // The peer answers with accepting unless the gateway value picks one of the failing
        // behaviours below.
        HttpPeer peer([gateway](const HttpPeer::Request& r) {
            HttpPeer::Reply reply = accepting(r, "c=1");
            if (gateway == QLatin1String("sina-wrong"))
                reply.body = gbk(QStringLiteral("<b>手机号／登录密码错误</b>"));
            else if (gateway == QLatin1String("sohu-wrong"))
                reply.body = gbk(QStringLiteral("对不起，您输入的手机号错误，请重新输入！"));
            else if (gateway == QLatin1String("netease-wrong"))
                reply.body = gbk(QStringLiteral("<p>对不起，您的密码不正确! </p>"));
            else if (gateway == QLatin1String("netease-garbled"))
                reply.body = gbk(QStringLiteral("<p>系统维护中</p>"));
            else if (gateway == QLatin1String("500") || (gateway == QLatin1String("second-500") && r.value("message").startsWith("2.")))
                reply.status = 500;
            else if (gateway == QLatin1String("drop"))
                reply.drop = true;
            else if (gateway == QLatin1String("hang"))
                reply.hang = true;
            else if (gateway == QLatin1String("cut-short"))
                reply.raw = "HTTP/1.1 200 OK\r\nContent-Length: 400\r\nConnection: close\r\n\r\n<html>";
            else if (gateway == QLatin1String("not-http"))
                reply.raw = "220 mail.example ESMTP ready\r\n";
            // A 'second-500' reply fails only the request whose message value starts with '2.', so
            // the first segment succeeds.
            return reply;
        });
        // For 'closed', the hosts point at a port with nothing listening, so the peer sees no
        // request.
        const quint16 port = gateway == QLatin1String("closed") ? HttpPeer::closedPort() : peer.port();
        setHosts(QStringLiteral("127.0.0.1:%1").arg(port));
        // These overrides come after setHosts so that they replace the value it wrote.
        if (gateway == QLatin1String("no-host"))
            QVERIFY(SettingsStore::setValue(QStringLiteral("ShortMessageGateways/SohuHost"), QString()));
        if (gateway == QLatin1String("bad-host"))
            QVERIFY(SettingsStore::setValue(QStringLiteral("ShortMessageGateways/SinaHost"), QStringLiteral("evil/x?y")));
        // A login of blanks only must be treated as no account. 'no-default' writes Default as
        // False.
        setAccount(isp, gateway == QLatin1String("no-login") ? QStringLiteral("  ") : QStringLiteral("13800000000"), Password,
                   gateway != QLatin1String("no-default"));

        TfrmRasSendShortMessage* sender = smsWindow();
        QVERIFY(sender);
        // One segment, so the text is the gateway's own; two where the second is to fail.
        const QString text = gateway == QLatin1String("second-500") ? QString(70, QChar(0x597d)) : QStringLiteral("你好");
        // Both tasks name contacts and would be recorded if sent, so zero Action_1 rows shows that
        // failures record nothing.
        sender->QueueItems({task(QStringLiteral("13812345678"), text, 7, 1), task(QStringLiteral("13900001111"), text, 8, 1)});
        QTRY_VERIFY_WITH_TIMEOUT(!sender->IsSending(), 20000);
        QCOMPARE(sender->BitBtn1->text(), QStringLiteral("关闭(&C)"));
        // Only the reasons that mention the server take the port.
        const QString reason = expected.contains(QLatin1String("%1")) ? expected.arg(port) : expected;
        for (int row = 0; row < 2; ++row) {
            QCOMPARE(sender->lvwStatus->itemText(row, 1), QStringLiteral("失败"));
            QCOMPARE(sender->lvwStatus->itemText(row, 2), reason);
            QCOMPARE(sender->QueuedItems().at(row).ResultText, reason);
            QVERIFY(!sender->QueuedItems().at(row).Sent);
            checkNoSecret(reason);
        }
        // The window goes on to the second task after the first fails, so the peer sees twice the
        // requests of one task.
        QCOMPARE(peer.requests().size(), 2 * requestsPerTask);
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM Action_1")), QStringList{QStringLiteral("0")});
    }

    // Another program holds the database longer than the window waits for it: a short message
    // whose merge field cannot be read is not sent blank, and an account that cannot be read is not
    // taken for a missing one; each task says why, no request leaves, nothing is recorded. The
    // rows name the provider the user set, never one read from nowhere: none while the account
    // cannot be read. Once the lock has ended the same window sends the message merged.
    void unreadableFieldsAreNotSent_data()
    {
        // windowUnderLock creates the window after the hold begins, so it cannot read the account.
        // Otherwise the window reads the account first and only the merge at send time is blocked.
        QTest::addColumn<bool>("windowUnderLock");
        QTest::addColumn<QString>("reason");
        const QString locked = QStringLiteral("数据库被其他程序锁定，请稍后重试。");
        QTest::newRow("merge field") << false << QStringLiteral("无法读取合并字段的内容，没有发送：") + locked;
        QTest::newRow("account") << true << QStringLiteral("无法读取“系统选项”中的短消息设置，没有发送：") + locked;
    }
    void unreadableFieldsAreNotSent()
    {
        QFETCH(bool, windowUnderLock);
        QFETCH(QString, reason);
        // Lets this connection wait up to one second on a busy database instead of failing at
        // once.
        QVERIFY(TestDb::reopenWithBusyTimeout(&m_db->ADOConnection1, 1000));
        HttpPeer peer([](const HttpPeer::Request& r) { return accepting(r, "c=1"); });
        setHosts(peer.hostSetting());
        // 搜狐, stored as 1; the provider a window assumes without an account is 新浪.
        setAccount(1, QStringLiteral("13800000000"), Password);
        const TShortMessageItem item = task(QStringLiteral("13812345678"), QStringLiteral("<%联系人姓名%>您好"), 7, 1);

        TfrmRasSendShortMessage* sender = windowUnderLock ? nullptr : smsWindow();
        DatabaseElsewhere::ExclusiveHold other(m_db->ADOConnection1.filePath());
        QVERIFY(other.isHeld());
        if (!sender)
            sender = smsWindow();
        QVERIFY(sender);
        // The window waits 1.5 s for the lock before giving up with the lock reason; the hold
        // outlasts that.
        sender->setLockPatience(1500);
        sender->QueueItems({item});
        const QString named = QStringLiteral("发送短消息给 13812345678（服务商：搜狐）");
        // Without a readable account the status row names no provider.
        QCOMPARE(sender->lvwStatus->itemText(0, 0), windowUnderLock ? QStringLiteral("发送短消息给 13812345678") : named);
        QTRY_VERIFY_WITH_TIMEOUT(!sender->IsSending(), 30000);
        QCOMPARE(sender->lvwStatus->itemText(0, 1), QStringLiteral("失败"));
        QCOMPARE(sender->lvwStatus->itemText(0, 2), reason);
        QVERIFY(peer.requests().isEmpty());
        // The hold ends before this connection counts the Action_1 rows.
        QVERIFY(other.release());
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM Action_1")), QStringList{QStringLiteral("0")});

        // The same window retries once the lock is gone: the row now names the provider and the
        // message is sent merged.
        sender->QueueItems({item});
        QCOMPARE(sender->lvwStatus->itemText(0, 0), named);
        QTRY_VERIFY_WITH_TIMEOUT(!sender->IsSending(), 20000);
        QCOMPARE(sender->lvwStatus->itemText(0, 1), QStringLiteral("成功"));
        QCOMPARE(peer.requests().size(), 1);
        QCOMPARE(peer.requests().first().value("message"), QStringLiteral("张伟您好"));
    }

    // A host setting may name its scheme; without one the gateway is spoken to over http.
    void gatewayOrigin_data()
    {
        // origin is the expected result, and an empty one means the setting is rejected.
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("origin");
        // Surrounding blanks are trimmed and http is assumed.
        QTest::newRow("host") << " sms.sina.com.cn " << "http://sms.sina.com.cn";
        QTest::newRow("host and port") << "127.0.0.1:8080" << "http://127.0.0.1:8080";
        // The scheme is lowercased and a trailing slash is dropped; the port is kept.
        QTest::newRow("https, any case, closing slash") << "HTTPS://sms.example:8443/" << "https://sms.example:8443";
        QTest::newRow("http written out") << "http://[::1]:81" << "http://[::1]:81";
        // Any scheme but http or https, any path, and a scheme without a host are all rejected.
        QTest::newRow("another scheme") << "ftp://sms.example" << "";
        QTest::newRow("a path") << "https://sms.example/cgi-bin" << "";
        QTest::newRow("scheme alone") << "https://" << "";
    }
    void gatewayOrigin()
    {
        QFETCH(QString, setting);
        QFETCH(QString, origin);
        // GatewayOrigin returns bytes, read here as Latin-1.
        QCOMPARE(QString::fromLatin1(ShortMessageGateway::GatewayOrigin(setting)), origin);
    }

    // Gateways set as https get the account over TLS, the certificate checked: a server whose
    // certificate is not trusted never sees a request.
    void httpsGateway_data()
    {
        // provider is the gateway's code, not the stored setting; code 1 takes 'passwd' and code 0
        // takes 'password'.
        QTest::addColumn<int>("provider");
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<QStringList>("requested");
        QTest::newRow("新浪") << 1 << true << QStringList{"/cgi-bin/sms/sendto.cgi"};
        QTest::newRow("搜狐") << 0 << true << QStringList{"/message/freesend.php"};
        QTest::newRow("网易")
            << 2 << true
            << QStringList{"/in.jsp", "/service/redirect.php", "/service/sendmsg_pop.php", "/service/sendmsg_pop.php", "/Logout.jsp"};
        QTest::newRow("certificate not trusted") << 1 << false << QStringList{};
    }
    void httpsGateway()
    {
        QFETCH(int, provider);
        QFETCH(bool, trusted);
        QFETCH(QStringList, requested);
        // The second argument makes the peer serve TLS with a certificate from a CA file it
        // creates. An empty caFile means setup failed, and peer.error() says why.
        HttpPeer peer([](const HttpPeer::Request& r) { return accepting(r, "c=1"); }, true);
        QVERIFY2(!peer.caFile().isEmpty(), qPrintable(peer.error()));
        const QString https = QStringLiteral("https://") + peer.hostSetting();
        // The hosts list has four entries in the same order as the neteaseFollowsOnlyItsHosts
        // test: three SMS hosts and then the login host.
        const ShortMessageGateway::Hosts hosts{https, https, https, https};
        const TShortMessageOutgoing m = outgoing(provider);
        HttpClient client;
        client.setConnectTimeout(5000);
        client.setTransferTimeout(5000);
        // Without the peer's CA file the client cannot verify the certificate, so the handshake
        // fails before any request.
        if (trusted)
            client.setCaFile(peer.caFile());
        const ShortMessageGateway::Result r = ShortMessageGateway::Send(client, m, hosts, nullptr, 0);
        QCOMPARE(paths(peer.requests()), requested);
        if (!trusted) {
            // The reason names the host and port and the certificate problem, without the https
            // address.
            QCOMPARE(r.text, QStringLiteral("无法与服务器 127.0.0.1:%1 建立加密连接。服务器的证书无法验证（证书不可信、已过期，或者不是这台服务器的）。")
                                 .arg(peer.port()));
            return;
        }
        QVERIFY2(r.ok, qPrintable(r.text));
        const HttpPeer::Request& first = peer.requests().first();
        QCOMPARE(first.value(provider == 1 ? "passwd" : "password"), Password);
        if (provider == 2) // the login page is told the https addresses of the SMS host
            QVERIFY2(first.query.startsWith("url1=" + https.toLatin1() + "/public/usererror_tmp.html&url=" + https.toLatin1()),
                     first.query.constData());
    }

    // 网易's login page names the address to go on to: followed on 网易's own hosts, never to
    // another server, which would get the session's cookies.
    void neteaseFollowsOnlyItsHosts_data()
    {
        // 'login-port' keeps the login peer's address but takes another peer's port; 'elsewhere'
        // names that peer by host name.
        QTest::addColumn<QString>("target"); // where the login page sends: "sms", "login", "elsewhere"
        QTest::newRow("the SMS host") << "sms";
        QTest::newRow("a path on the login host") << "login";
        QTest::newRow("another server") << "elsewhere";
        QTest::newRow("another port of the login host") << "login-port";
    }
    void neteaseFollowsOnlyItsHosts()
    {
        QFETCH(QString, target);
        HttpPeer elsewhere([](const HttpPeer::Request& r) { return accepting(r, "E=1"); });
        HttpPeer sms([](const HttpPeer::Request& r) { return accepting(r, "SMS_SID=s9"); });
        // The relative path resolves against the login host, which counts as one of the configured
        // hosts. The other two targets point at the peer that must stay untouched.
        const QByteArray next = target == QLatin1String("sms") ? "http://" + sms.hostSetting().toLatin1() + "/service/redirect.php"
                              : target == QLatin1String("login") ? QByteArray("/service/redirect.php")
                              : target == QLatin1String("elsewhere") ? "http://localhost:" + QByteArray::number(elsewhere.port()) + "/steal"
                                                                     : "http://127.0.0.1:" + QByteArray::number(elsewhere.port()) + "/steal";
        HttpPeer login([next](const HttpPeer::Request& r) {
            HttpPeer::Reply reply = accepting(r, "NTES_SESS=abc123");
            if (r.path == "/in.jsp")
                reply.body = "<meta http-equiv=\"refresh\" content=\"0;URL=" + next + "\">";
            return reply;
        });
        // The three SMS entries share one peer and the login host is separate, so each request
        // shows which host it reached.
        const ShortMessageGateway::Hosts hosts{sms.hostSetting(), sms.hostSetting(), sms.hostSetting(), login.hostSetting()};
        const TShortMessageOutgoing m = outgoing(2);
        HttpClient client;
        client.setTransferTimeout(5000);
        const ShortMessageGateway::Result r = ShortMessageGateway::Send(client, m, hosts, nullptr, 0);
        // No case may send anything to the other server, cookies included.
        QCOMPARE(elsewhere.requests().size(), 0);
        // A target outside the configured scheme, host and port stops after the login page: the
        // SMS host receives nothing.
        if (target.startsWith(QLatin1String("login-")) || target == QLatin1String("elsewhere")) {
            QCOMPARE(r.text, QStringLiteral("网易短消息网关的登录应答要求转到没有设置的服务器，没有继续发送。"));
            QCOMPARE(paths(login.requests()), QStringList{"/in.jsp"});
            QCOMPARE(sms.requests().size(), 0);
            return;
        }
        QVERIFY2(r.ok, qPrintable(r.text));
        // The redirect lands on the SMS peer or the login peer depending on the target, so both
        // logs are searched.
        QVERIFY(paths(sms.requests() + login.requests()).contains(QStringLiteral("/service/redirect.php")));
        QCOMPARE(sms.requests().last().path, QByteArray("/service/sendmsg_pop.php"));
    }

    // Cancel (or freeing the window) while the gateway is slow to answer: the request is given up
    // at once, no further request goes out, nothing is recorded, and the window goes away.
    void cancelDuringSlowReply_data()
    {
        QTest::addColumn<bool>("byButton");
        QTest::newRow("Cancel button") << true;
        QTest::newRow("window freed") << false;
    }
    void cancelDuringSlowReply()
    {
        QFETCH(bool, byButton);
        HttpPeer peer([](const HttpPeer::Request& r) {
            HttpPeer::Reply reply = accepting(r, "c=1");
            // The 8-second delay is far longer than the 1.5 s bound on how quickly the cancel
            // completes.
            reply.delayMs = 8000;
            return reply;
        });
        setHosts(peer.hostSetting());
        setAccount(0, QStringLiteral("13800000000"), Password);
        QPointer<TfrmRasSendShortMessage> sender = smsWindow();
        QVERIFY(sender);
        // Ten-second time-outs ensure that the cancel, not a time-out, is what ends the slow
        // request.
        sender->setTimeouts(10000, 10000);
        sender->QueueItems({task(QStringLiteral("13812345678"), QStringLiteral("一"), 7, 1),
                            task(QStringLiteral("13900001111"), QStringLiteral("二"), 8, 1)});
        // Wait until the first request is in flight, so the cancel interrupts a pending reply.
        QTRY_COMPARE_WITH_TIMEOUT(peer.requests().size(), 1, 5000);
        QCOMPARE(sender->lvwStatus->itemText(0, 1), QStringLiteral("正在执行"));

        QElapsedTimer timer;
        timer.start();
        if (byButton) {
            // While sending, this button cancels. The window unregisters at once, hides, and is
            // deleted later, which the QPointer shows by becoming null.
            QTest::mouseClick(sender->BitBtn1, Qt::LeftButton);
            QVERIFY(!SendingWindows::Current(SendingWindows::ShortMessage));
            QVERIFY(!sender->isVisible());
            QTRY_VERIFY_WITH_TIMEOUT(sender.isNull(), 3000);
        } else {
            // Deleting the window directly must also abandon the request without blocking.
            delete sender.data();
        }
        QVERIFY2(timer.elapsed() < 1500, qPrintable(QString::number(timer.elapsed())));
        // Half a second more catches any second task that might start after the cancel.
        QTest::qWait(500);
        QCOMPARE(peer.requests().size(), 1);
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM Action_1")), QStringList{QStringLiteral("0")});
    }

    // The user picks two contact persons, writes a 70-character message with a merge field and
    // sends it: each person gets two numbered segments and the action history records both.
    void composeAndSend()
    {
        HttpPeer sms([](const HttpPeer::Request& r) { return accepting(r, "a=1"); });
        setHosts(sms.hostSetting());
        setAccount(1, QStringLiteral("13800000000"), Password);

        // Created by class name through the registry; the unique_ptr owns and deletes it at the
        // end of the test.
        std::unique_ptr<QWidget> window(WindowRegistry::create(QStringLiteral("TfrmCommunicationTools")));
        auto* compose = qobject_cast<TfrmCommunicationTools*>(window.get());
        QVERIFY(compose);
        // Contacts 7 and 8 belong to different customers, so the two recorded rows differ in
        // Customer.
        compose->SetContactIds(QStringList{QStringLiteral("7"), QStringLiteral("8")});
        compose->SetChannel(1);
        compose->show();
        QVERIFY(QTest::qWaitForWindowExposed(compose));
        QCOMPARE(compose->ListView1->itemCount(), 2);

        // Sixty-eight characters plus a two-character merged name make 70, which is sent as 58 +
        // 12. The first segment carries the name and the first 56 body characters.
        const QString body = QString(68, QChar(0x8c22));
        compose->mmoShortMessageContent->setPlainText(QStringLiteral("<%联系人姓名%>") + body);
        // The action opens the sending window as the current short-message window, and sending is
        // already under way when it returns.
        compose->acnSendShortMessage->trigger();
        auto* sender = qobject_cast<TfrmRasSendShortMessage*>(SendingWindows::Current(SendingWindows::ShortMessage));
        QVERIFY(sender);
        QVERIFY(sender->isVisible());
        QCOMPARE(sender->windowTitle(), QStringLiteral("发送手机短消息 ......"));
        QVERIFY(sender->lblPrompt->text().startsWith(QStringLiteral("正在发送第 1/2 条手机短消息给 13812345678，请稍候 ......")));
        QTRY_VERIFY_WITH_TIMEOUT(!sender->IsSending(), 20000);
        QCOMPARE(sender->BitBtn1->text(), QStringLiteral("关闭(&C)"));

        QStringList received;
        for (const HttpPeer::Request& r : sms.requests())
            received << r.value("tonumber") + QLatin1Char(':') + r.value("message");
        QCOMPARE(received, (QStringList{QStringLiteral("13812345678:1.张伟") + body.left(56),
                                        QStringLiteral("13812345678:2.") + body.mid(56),
                                        QStringLiteral("13900001111:1.李娜") + body.left(56),
                                        QStringLiteral("13900001111:2.") + body.mid(56)}));
        // Actions are recorded in sending order with the unmerged text, the signature after a
        // CRLF, and the customer of each contact.
        QCOMPARE(rows(QStringLiteral("SELECT Customer, CorrMan, Method, Subject, Content FROM Action_1 ORDER BY ID")),
                 (QStringList{QStringLiteral("5|7|6|自动发送的手机短消息给 13812345678|<%联系人姓名%>%1\r\n%2").arg(body, Signature),
                              QStringLiteral("6|8|6|自动发送的手机短消息给 13900001111|<%联系人姓名%>%1\r\n%2").arg(body, Signature)}));
    }
};

// Defines main for this test class. The moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
KELVRAY_TEST_MAIN(TestSendShortMessage)
#include "tst_SendShortMessage.moc"
