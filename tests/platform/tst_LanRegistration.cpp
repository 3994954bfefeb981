/*
 * Tests the LAN registration pieces: the share name built from a moment, the encoding and decoding
 * of a registration message, and parsing of the network browser's output. It also covers the
 * look-up of a mounted share folder, and a LanRegistrationServer and LanRegistrationClient talking
 * over loopback. Each test gets a fresh TestProgramFolder from init, released in cleanup, and the
 * settings it writes through SettingsStore, such as tool paths and the mount root, go there. The
 * server tests drive its limits: a time-out for peers that send no valid registration, caps on
 * connections per address and in all, and one question at a time, with later registrations waiting
 * behind it.
 */
#include "LanNetwork.h"
#include "LanRegistration.h"
#include "SettingsStore.h"
#include "TestMain.h"
#include "TestProgramFolder.h"
#include "TextFiles.h"

#include <QDir>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

// What this process holds in memory, from the kernel's count of its resident pages.
qint64 residentBytes()
{
    // The second field of statm is the resident page count; multiplied by the page size it gives
    // bytes, and 0 is returned when the file cannot be opened.
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

} // namespace

// The registration's text, the share name, the network tree and the mount look-up, and the
// registration client and server talking over loopback.
class TestLanRegistration : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // A fresh folder per test keeps the settings one test writes, such as Programs/SmbTree,
        // out of the next.
        m_folder.reset(new TestProgramFolder);
        QVERIFY(m_folder->isValid());
    }
    void cleanup() { m_folder.reset(); }

    void shareName_data()
    {
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QString>("name");
        // 15:15:39 is 54939 of the day's 86400 seconds, 0.635868...; with the day count 46370 in
        // front, the text is cut to 11 characters, giving 46370.63586 (cut, not rounded), and then
        // "$" is added.
        QTest::newRow("afternoon: cut to 11 characters")
            << QDateTime(QDate(2026, 12, 14), QTime(15, 15, 39)) << "46370.63586$";
        QTest::newRow("noon: as few digits as the number needs") << QDateTime(QDate(2026, 12, 14), QTime(12, 0)) << "46370.5$";
        // With no part of the day there is no dot at all.
        QTest::newRow("midnight: the day alone") << QDateTime(QDate(2026, 12, 14), QTime(0, 0)) << "46370$";
        // One second is 1/86400 of a day, about 0.0000116, so the cut to 11 characters keeps
        // 46371.00001, and the day count is one higher.
        QTest::newRow("a second after midnight")
            << QDateTime(QDate(2026, 12, 15), QTime(0, 0, 1)) << "46371.00001$";
    }
    void shareName()
    {
        QFETCH(QDateTime, moment);
        QFETCH(QString, name);
        QCOMPARE(LanRegistration::ShareName(moment), name);
    }

    // EncodeMessage writes the name in GB18030 with its leading blanks as typed, then a TAB, then
    // the path SharePath builds from two backslashes, the host, a backslash and the share name.
    void messageBytes()
    {
        // GB18030 name as typed, TAB, the share path; nothing before or after.
        QCOMPARE(LanRegistration::EncodeMessage(QStringLiteral("  张三"),
                                                LanRegistration::SharePath(QStringLiteral("HOST"),
                                                                           QStringLiteral("46370.63586$"))),
                 QByteArray("  \xd5\xc5\xc8\xfd\t\\\\HOST\\46370.63586$"));
    }

    void decode_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");
        // Blanks before the name are kept, unlike blanks around the path in the next row.
        QTest::newRow("GB18030 name, blanks kept")
            << QByteArray(" \xd5\xc5\xc8\xfd\t\\\\pc1\\46370.5$") << true << QStringLiteral(" 张三")
            << QStringLiteral("\\\\pc1\\46370.5$");
        // Spaces before the path, and the trailing space and CRLF, are trimmed.
        QTest::newRow("blanks around the path dropped")
            << QByteArray("li\t  \\\\pc-2.lan\\data$ \r\n") << true << "li" << "\\\\pc-2.lan\\data$";
        // The client writes GB18030 only: bytes that would also read as UTF-8 ("ͬʱ0") are still
        // its GB18030.
        QTest::newRow("GB18030 name that is also valid UTF-8")
            << QByteArray("\xcd\xac\xca\xb1\x30\t\\\\pc\\s$") << true << QStringLiteral("同时0") << "\\\\pc\\s$";
        // Each rejected row breaks one rule: exactly one TAB; a name that is not all blanks and
        // has no line break; and a path of the form \\host\share, with no further level, no ".."
        // as host or share, and no slash.
        QTest::newRow("no TAB") << QByteArray("li \\\\pc\\s$") << false << "" << "";
        QTest::newRow("two TABs") << QByteArray("li\t\\\\pc\\s$\tx") << false << "" << "";
        QTest::newRow("blank name") << QByteArray(" \t\\\\pc\\s$") << false << "" << "";
        QTest::newRow("line break in the name") << QByteArray("li\r\n[ClientList]\t\\\\pc\\s$") << false << "" << "";
        QTest::newRow("not a share path") << QByteArray("li\tpc\\s$") << false << "" << "";
        QTest::newRow("deeper path") << QByteArray("li\t\\\\pc\\s$\\sub") << false << "" << "";
        QTest::newRow("host going up") << QByteArray("li\t\\\\..\\s$") << false << "" << "";
        QTest::newRow("share going up") << QByteArray("li\t\\\\pc\\..") << false << "" << "";
        QTest::newRow("slash in the share") << QByteArray("li\t\\\\pc\\a/b") << false << "" << "";
        // The part after the path's last backslash alone is MaxMessageBytes long, so the message
        // is beyond the limit.
        QTest::newRow("too long") << QByteArray("li\t\\\\pc\\") + QByteArray(LanRegistration::MaxMessageBytes, 'a')
                                  << false << "" << "";
    }
    void decode()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, accepted);
        LanRegistration::Message m;
        // Acceptance is the return value, and m is checked only for accepted rows.
        QCOMPARE(LanRegistration::DecodeMessage(bytes, &m), accepted);
        if (accepted) {
            QFETCH(QString, name);
            QFETCH(QString, path);
            QCOMPARE(m.name, name);
            QCOMPARE(m.path, path);
        }
    }

    void smbTreeOutput()
    {
        // The sample mixes a server comment after a name, a share line indented one level deeper,
        // a CRLF ending and a blank line; only computers at one TAB are to be listed, under the
        // workgroup line above them.
        const QString output = QStringLiteral("WORKGROUP\n"
                                              "\t\\\\PC-ONE         \t\tSamba 4.17\n"
                                              "\t\t\\\\PC-ONE\\IPC$   \tIPC Service\n"
                                              "\t\\\\PC-TWO\r\n"
                                              "\n"
                                              "OFFICE\n"
                                              "\t\\\\ACCOUNTS\t\tfirst floor\n");
        const QList<LanWorkgroup> groups = LanNetwork::ParseSmbTree(output);
        QCOMPARE(groups.size(), 2);
        QCOMPARE(groups.at(0).name, QStringLiteral("WORKGROUP"));
        QCOMPARE(groups.at(0).computers, (QStringList{"PC-ONE", "PC-TWO"}));
        QCOMPARE(groups.at(1).name, QStringLiteral("OFFICE"));
        QCOMPARE(groups.at(1).computers, QStringList{"ACCOUNTS"});
    }

    void missingToolIsNamed()
    {
        // The net tool setting names a program that does not exist, so addShare must fail and its
        // message must name both that program and samba.
        QVERIFY(SettingsStore::setValue(QStringLiteral("Programs/Net"), QStringLiteral("no-such-net-tool")));
        QString error;
        QVERIFY(!LanNetwork::shareService()->addShare(QStringLiteral("x$"), m_folder->path(), &error));
        QVERIFY2(error.contains(QStringLiteral("no-such-net-tool")) && error.contains(QStringLiteral("samba")),
                 qPrintable(error));
    }

    // smbtree ends with an error where there is no network to browse (no name service, no
    // interface up): the neighbourhood is empty and nothing is said; a missing smbtree is named.
    void neighbourhoodWithoutNetwork_data()
    {
        QTest::addColumn<QString>("script");
        QTest::newRow("no name resolution") << "echo \"main: This is utility doesn't work if netbios name resolution is not configured.\" >&2; exit 1";
        QTest::newRow("killed") << "kill -9 $$";
    }
    void neighbourhoodWithoutNetwork()
    {
        QFETCH(QString, script);
        // A shell script in the test folder takes smbtree's place through Programs/SmbTree; one
        // row prints an error and exits with 1, the other kills itself.
        const QString tool = m_folder->filePath(QStringLiteral("smbtree"));
        QFile file(tool);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(("#!/bin/sh\n" + script + "\n").toUtf8()) > 0);
        file.close();
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(SettingsStore::setValue(QStringLiteral("Programs/SmbTree"), tool));
        // The list starts non-empty, so the check below shows that it is cleared and old entries
        // are not kept.
        QList<LanWorkgroup> groups{{QStringLiteral("OLD"), {QStringLiteral("PC")}}};
        QString error;
        // An smbtree that ran but ended in an error still counts as success, with an empty list
        // and no message.
        QVERIFY(LanNetwork::browser()->listWorkgroups(&groups, &error));
        QVERIFY(groups.isEmpty());
        QVERIFY2(error.isEmpty(), qPrintable(error));

        // A path with no program behind it fails instead, and the message names smbclient.
        QVERIFY(SettingsStore::setValue(QStringLiteral("Programs/SmbTree"), m_folder->filePath(QStringLiteral("none/smbtree"))));
        QVERIFY(!LanNetwork::browser()->listWorkgroups(&groups, &error));
        QVERIFY2(error.contains(QStringLiteral("smbclient")), qPrintable(error));
    }

    void mountedFolder()
    {
        QTemporaryDir root;
        // Two layouts of mount folder: one named by server and share keys in lower case, one as
        // host/share folders in mixed case; the look-up below must match either, whatever the
        // case.
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("smb-share:server=pc1,share=46370.5$")));
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("PC2/Data$")));
        QVERIFY(SettingsStore::setValue(QStringLiteral("Lan/MountRoot"), root.path()));
        QCOMPARE(LanNetwork::MountedShareFolder(QStringLiteral("\\\\PC1\\46370.5$")),
                 root.filePath(QStringLiteral("smb-share:server=pc1,share=46370.5$")));
        QCOMPARE(LanNetwork::MountedShareFolder(QStringLiteral("\\\\pc2\\data$")), root.filePath(QStringLiteral("PC2/Data$")));
        // An unknown host, or ".." as the share, gives an empty string rather than a path.
        QCOMPARE(LanNetwork::MountedShareFolder(QStringLiteral("\\\\pc3\\data$")), QString());
        QCOMPARE(LanNetwork::MountedShareFolder(QStringLiteral("\\\\PC2\\..")), QString());
    }

    void clientAndServerOnLoopback()
    {
        LanRegistrationServer server;
        QString error;
        // Port 0 lets the system pick a free port, which serverPort then gives to the client.
        QVERIFY2(server.listen(0, &error), qPrintable(error));
        QSignalSpy received(&server, &LanRegistrationServer::registrationReceived);
        // The reply is sent from inside the signal, as an answer from the user would be; the
        // client's replied signal fires only when it arrives.
        connect(&server, &LanRegistrationServer::registrationReceived, &server,
                [&server](int peer, const QString&, const LanRegistration::Message&) {
                    server.reply(peer, LanRegistration::ReplyText);
                });
        LanRegistrationClient client;
        QSignalSpy replied(&client, &LanRegistrationClient::replied);
        client.start(QStringLiteral("127.0.0.1"), server.serverPort(),
                     LanRegistration::EncodeMessage(QStringLiteral("李四"), QStringLiteral("\\\\pc1\\s$")));
        QVERIFY(replied.wait(5000));
        // The client's replied signal carries the reply decoded back to text.
        QCOMPARE(replied.at(0).at(0).toString(), QStringLiteral("成功注册，谢谢！"));
        QCOMPARE(received.size(), 1);
        // The peer is named by its reverse look-up, or as the IPv4 address it is.
        QVERIFY2(QStringList({"localhost", "127.0.0.1"}).contains(received.at(0).at(1).toString()),
                 qPrintable(received.at(0).at(1).toString()));
        // The third signal argument is the decoded Message, taken back out of the spy's stored
        // value.
        const auto m = received.at(0).at(2).value<LanRegistration::Message>();
        QCOMPARE(m.name, QStringLiteral("李四"));
        QCOMPARE(m.path, QStringLiteral("\\\\pc1\\s$"));
    }

    // A peer that has said nothing valid by the time-out is closed: it cannot hold a connection
    // (and the memory behind it) forever. Text beyond a registration's size is closed at once.
    void peerWithoutRegistrationIsClosed_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("timeoutMs");
        // None of these rows forms a complete valid registration; with a 300 ms time-out the
        // server must close the peer well within the 5 s bound checked below.
        QTest::newRow("silent") << QByteArray() << 300;
        QTest::newRow("text without TAB") << QByteArray("li \\\\pc\\s$") << 300;
        QTest::newRow("half a registration") << QByteArray("li\t\\") << 300;
        // The time-out is a minute away here, so a close within 5 s can only come from the size
        // check: after the TAB come MaxMessageBytes plus one bytes.
        QTest::newRow("more than a registration holds, time-out far")
            << QByteArray("li\t") + QByteArray(LanRegistration::MaxMessageBytes + 1, 'a') << 60000;
    }
    void peerWithoutRegistrationIsClosed()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, timeoutMs);
        LanRegistrationServer server;
        server.setRegistrationTimeout(timeoutMs);
        QVERIFY(server.listen(0, nullptr));
        QSignalSpy received(&server, &LanRegistrationServer::registrationReceived);
        QTcpSocket peer;
        peer.connectToHost(QHostAddress::LocalHost, server.serverPort());
        QVERIFY(peer.waitForConnected(5000));
        peer.write(bytes);
        // Timing starts after the write, so it measures how fast the server drops the peer.
        QElapsedTimer clock;
        clock.start();
        QTRY_COMPARE_WITH_TIMEOUT(peer.state(), QAbstractSocket::UnconnectedState, 10000);
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(received.size(), 0);
        // Nothing may be written back to a peer closed this way.
        QCOMPARE(peer.readAll(), QByteArray());
    }

    // While the user is asked about a registration its peer may send anything: nothing of it is
    // kept, the time-out does not end a peer that is waiting for its answer, and the reply still
    // reaches it.
    void peerFloodingWhileAskedIsNotKept()
    {
        LanRegistrationServer server;
        // 200 ms is far shorter than the flood below, so a peer being asked about must be spared
        // the time-out.
        server.setRegistrationTimeout(200);
        QVERIFY(server.listen(0, nullptr));
        QTcpSocket peer;
        qint64 sent = 0;
        qint64 grown = 0;
        bool answered = false;
        bool drained = false;
        connect(&server, &LanRegistrationServer::registrationReceived, &server,
                [&](int id, const QString&, const LanRegistration::Message&) {
                    // All of this runs inside the signal handler, standing for the time the user
                    // takes to answer; qWait keeps events flowing, so the server keeps reading the
                    // flood.
                    const qint64 before = residentBytes();
                    // 64 MB, never more than a chunk waiting in this end's own buffer.
                    const QByteArray chunk(256 * 1024, 'x');
                    QElapsedTimer clock;
                    clock.start();
                    while (sent < 64 * 1024 * 1024 && clock.elapsed() < 20000) {
                        // Writing only when less than a chunk is queued keeps this end's buffer
                        // small, so the growth measured below is on the server's side.
                        if (peer.bytesToWrite() < chunk.size()) {
                            peer.write(chunk);
                            sent += chunk.size();
                        } else {
                            QTest::qWait(1);
                        }
                    }
                    // Waits until all 64 MB have left this end.
                    drained = QTest::qWaitFor([&peer] { return peer.bytesToWrite() == 0; }, 5000);
                    QTest::qWait(500); // past the time-out, and the last bytes read
                    // Growth of 16 MB or more after 64 MB sent would mean the server kept what it
                    // read.
                    grown = residentBytes() - before;
                    server.reply(id, LanRegistration::ReplyText);
                    answered = true;
                });
        peer.connectToHost(QHostAddress::LocalHost, server.serverPort());
        QVERIFY(peer.waitForConnected(5000));
        peer.write("li\t\\\\pc\\s$");
        QTRY_VERIFY_WITH_TIMEOUT(answered, 40000);
        // Reaching the full 64 MB within the 20 s clock shows the server kept reading instead of
        // stalling the flood.
        QCOMPARE(sent, qint64(64 * 1024 * 1024));
        QVERIFY(drained);
        QVERIFY2(grown < 16 * 1024 * 1024, qPrintable(QString::number(grown)));
        const QByteArray reply = TextFiles::encode(LanRegistration::ReplyText, TextFiles::Encoding::Gb18030);
        // bytesAvailable must equal the encoded reply's size exactly, so nothing else was sent to
        // the peer.
        QTRY_COMPARE(peer.bytesAvailable(), qint64(reply.size()));
        QCOMPARE(peer.readAll(), reply);
    }

    // A computer cannot hold the server's connections (and, one question each, its user) without
    // end: a peer over the limit of its address, or over the limit in all, is closed at once and
    // never asked about; a peer that goes frees its place.
    void peersAreLimited_data()
    {
        QTest::addColumn<int>("perAddress");
        QTest::addColumn<int>("total");
        QTest::newRow("per address") << 2 << 10;
        QTest::newRow("in all") << 5 << 3;
    }
    void peersAreLimited()
    {
        QFETCH(int, perAddress);
        QFETCH(int, total);
        // Loopback peers all share one address, so the lower limit is the one reached: 2 in the
        // first row, 3 in the second.
        const int allowed = std::min(perAddress, total);
        LanRegistrationServer server;
        // A long time-out keeps the silent allowed peers open for the whole test.
        server.setRegistrationTimeout(60000);
        server.setPeerLimits(perAddress, total);
        QVERIFY(server.listen(0, nullptr));
        QSignalSpy connected(&server, &LanRegistrationServer::peerConnected);
        QSignalSpy disconnected(&server, &LanRegistrationServer::peerDisconnected);
        QSignalSpy received(&server, &LanRegistrationServer::registrationReceived);
        auto connectPeer = [&server] {
            auto peer = std::make_unique<QTcpSocket>();
            peer->connectToHost(QHostAddress::LocalHost, server.serverPort());
            return peer;
        };
        std::vector<std::unique_ptr<QTcpSocket>> peers;
        for (int i = 0; i < allowed; ++i) {
            peers.push_back(connectPeer());
            // Each peer is waited for in turn, so the server has counted them all before the one
            // over the limit comes.
            QTRY_COMPARE_WITH_TIMEOUT(connected.size(), i + 1, 10000);
        }

        auto over = connectPeer();
        QVERIFY(over->waitForConnected(5000));
        // The peer over the limit sends a full registration, yet it must be closed with no reply
        // and never counted as connected.
        over->write("over\t\\\\pc\\s$");
        QTRY_COMPARE_WITH_TIMEOUT(over->state(), QAbstractSocket::UnconnectedState, 10000);
        QCOMPARE(over->readAll(), QByteArray());
        QCOMPARE(connected.size(), allowed);
        for (const auto& p : peers)
            QCOMPARE(p->state(), QAbstractSocket::ConnectedState);

        // One goes; a newcomer takes its place and is heard.
        peers.front()->abort();
        // Waiting until the server sees the disconnect frees the place before the newcomer
        // arrives.
        QTRY_COMPARE_WITH_TIMEOUT(disconnected.size(), 1, 10000);
        auto next = connectPeer();
        QTRY_COMPARE_WITH_TIMEOUT(connected.size(), allowed + 1, 10000);
        next->write("next\t\\\\pc\\s$");
        // The newcomer's registration is the first one asked about, so none came through from the
        // refused peer.
        QTRY_COMPARE_WITH_TIMEOUT(received.size(), 1, 10000);
        QCOMPARE(received.at(0).at(2).value<LanRegistration::Message>().name, QStringLiteral("next"));
        QCOMPARE(next->state(), QAbstractSocket::ConnectedState);
    }

    // A registration waiting behind another's question keeps the peer's time-out: once it has
    // passed, the peer is closed and its registration is never asked about. The peer being asked
    // about is not closed.
    void waitingRegistrationTimesOut()
    {
        LanRegistrationServer server;
        // 1.5 s gives the first peer time to be asked about, and the second time to expire within
        // the 15 s wait below.
        server.setRegistrationTimeout(1500);
        QVERIFY(server.listen(0, nullptr));
        QList<int> asked;
        QStringList names;
        connect(&server, &LanRegistrationServer::registrationReceived, &server,
                [&](int id, const QString&, const LanRegistration::Message& m) {
                    asked << id;
                    names << m.name;
                });
        QTcpSocket first;
        first.connectToHost(QHostAddress::LocalHost, server.serverPort());
        QVERIFY(first.waitForConnected(5000));
        first.write("first\t\\\\pc1\\s$");
        // The first registration is now being asked about and stays unanswered until the reply
        // below.
        QTRY_COMPARE_WITH_TIMEOUT(asked.size(), 1, 10000);

        QTcpSocket second;
        second.connectToHost(QHostAddress::LocalHost, server.serverPort());
        QVERIFY(second.waitForConnected(5000));
        second.write("second\t\\\\pc2\\s$");
        // The second peer's registration is valid but waits behind the first question, so the
        // server closes it when its time-out passes.
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QAbstractSocket::UnconnectedState, 15000);
        // The first peer, still being asked about, has outlived the same time-out.
        QCOMPARE(first.state(), QAbstractSocket::ConnectedState);

        server.reply(asked.at(0), LanRegistration::ReplyText);
        const QByteArray reply = TextFiles::encode(LanRegistration::ReplyText, TextFiles::Encoding::Gb18030);
        // After the reply the server closes the first peer; the bytes already received remain
        // readable.
        QTRY_COMPARE_WITH_TIMEOUT(first.state(), QAbstractSocket::UnconnectedState, 10000);
        QCOMPARE(first.readAll(), reply);
        QCOMPARE(names, QStringList{QStringLiteral("first")});
    }

    void refusedConnectionIsReported()
    {
        LanRegistrationServer server;
        QVERIFY(server.listen(0, nullptr));
        const quint16 port = server.serverPort();
        // Closing at once leaves a port with nothing listening, so the client's connection is
        // refused.
        server.close();
        LanRegistrationClient client;
        QSignalSpy failed(&client, &LanRegistrationClient::failed);
        client.start(QStringLiteral("127.0.0.1"), port, "x\t\\\\a\\b");
        QVERIFY(failed.wait(5000));
        // The failure text must say that the connection was refused.
        QVERIFY(failed.at(0).at(0).toString().contains(QStringLiteral("拒绝")));
    }

private:
    // Created in init and destroyed in cleanup, so each test has its own folder.
    std::unique_ptr<TestProgramFolder> m_folder;
};

KELVRAY_TEST_GUILESS_MAIN(TestLanRegistration)
#include "tst_LanRegistration.moc"
