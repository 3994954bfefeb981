#include "SmtpPeer.h"
#include "SmtpProbe.h"
#include "TestMain.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

// The mail-server check against peers on loopback.
class TestSmtpProbe : public QObject {
    Q_OBJECT
private slots:
    void peers_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("commands");
        QTest::newRow("real server: EHLO, QUIT, no login") << "aiosmtpd" << true << QStringList{"EHLO", "QUIT"};
        QTest::newRow("EHLO refused: HELO follows") << "no-ehlo" << true << QStringList{"EHLO", "HELO", "QUIT"};
        QTest::newRow("554 greeting: nothing sent") << "greeting554" << false << QStringList{};
        QTest::newRow("closed port") << "closed" << false << QStringList{};
    }
    void peers()
    {
        QFETCH(QString, mode);
        QFETCH(bool, ok);
        QFETCH(QStringList, commands);
        SmtpPeer peer(mode);
        QVERIFY2(peer.isRunning(), qPrintable(peer.error()));

        const SmtpProbe::Result r = SmtpProbe::probe(QStringLiteral("127.0.0.1"), peer.port(), 5000);
        QVERIFY2(r.ok == ok, qPrintable(r.detail));
        QVERIFY(!r.startTlsMissing);

        // The peer's record holds whole lines and CONNECT marks; keeping only the first word turns
        // "EHLO localhost" into "EHLO", so the comparison ignores the arguments.
        QStringList seen;
        for (const QString& line : peer.seen())
            if (line != QLatin1String("CONNECT"))
                seen << line.section(QLatin1Char(' '), 0, 0);
        QCOMPARE(seen, commands);
        QVERIFY(!seen.contains(QLatin1String("AUTH")));
        // A closed port records no connection, so only live peers must show exactly one CONNECT,
        // which also rules out a second connection.
        if (mode != QLatin1String("closed"))
            QCOMPARE(peer.seen().count(QStringLiteral("CONNECT")), 1);
    }

    // With a login to come the server must offer STARTTLS: the sending never logs in in clear.
    void startTlsRequired_data()
    {
        QTest::addColumn<QString>("tls");
        QTest::addColumn<bool>("ok");
        QTest::newRow("STARTTLS offered") << "starttls" << true;
        QTest::newRow("no STARTTLS") << "" << false;
    }
    void startTlsRequired()
    {
        QFETCH(QString, tls);
        QFETCH(bool, ok);
        QTemporaryDir folder;
        QStringList options{QStringLiteral("--folder"), folder.path()};
        if (!tls.isEmpty())
            options << QStringLiteral("--tls") << tls;
        SmtpPeer peer(QStringLiteral("mailbox"), options);
        QVERIFY2(peer.isRunning(), qPrintable(peer.error()));
        // The fourth argument demands STARTTLS; a mailbox peer started without --tls then fails
        // with startTlsMissing set, while the same peer with --tls passes.
        const SmtpProbe::Result r = SmtpProbe::probe(QStringLiteral("127.0.0.1"), peer.port(), 5000, true);
        QVERIFY2(r.ok == ok, qPrintable(r.detail));
        QCOMPARE(r.startTlsMissing, !ok);
        // Without the demand the same server passes.
        QVERIFY(SmtpProbe::probe(QStringLiteral("127.0.0.1"), peer.port(), 5000).ok);
    }

    // A server that accepts and never greets ends the check after the time-out, not never.
    void silentServerTimesOut()
    {
        SmtpPeer peer(QStringLiteral("silent"));
        QVERIFY2(peer.isRunning(), qPrintable(peer.error()));
        QElapsedTimer clock;
        clock.start();
        // The bound of 5000 ms is well above the 800 ms time-out, so a probe that waits for a
        // greeting that never comes still fails here.
        const SmtpProbe::Result r = SmtpProbe::probe(QStringLiteral("127.0.0.1"), peer.port(), 800);
        QVERIFY(!r.ok);
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    }
};

KELVRAY_TEST_GUILESS_MAIN(TestSmtpProbe)
#include "tst_SmtpProbe.moc"
