#include "InternetConnection.h"
#include "TestMain.h"

#include <QCoreApplication>
#include <QProcess>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
const char* ProbeArgument = "--probe-internet";

// The kernel's own answer, taken apart from the code under test: connecting a UDP socket sends
// nothing but fails when there is no route to a public address.
bool kernelHasRouteOut()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(53);
    ::inet_pton(AF_INET, "198.51.100.1", &to.sin_addr);
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0;
    ::close(fd);
    return ok;
}
} // namespace

class TestInternetConnection : public QObject {
    Q_OBJECT
private slots:
    void connectedOnThisMachinesNetwork()
    {
        if (!kernelHasRouteOut())
            QSKIP("this machine has no route out to compare with");
        QVERIFY(IsInternetConnected());
    }

    // In a network namespace of its own the program has only a loopback that is down: no way out.
    void disconnectedWithoutAnyNetwork()
    {
        const QString self = QCoreApplication::applicationFilePath();
        for (const QStringList& flags : {QStringList{"-n"}, QStringList{"-r", "-n"}}) {
            QProcess p;
            p.start(QStringLiteral("unshare"), flags + QStringList{self, QStringLiteral("tst_InternetConnection"), QLatin1String(ProbeArgument)});
            if (!p.waitForFinished(20000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() > 1)
                continue; // not permitted here: try the next way, or skip below
            QCOMPARE(p.exitCode(), 0);
            QCOMPARE(p.readAllStandardOutput().trimmed(), QByteArray("disconnected"));
            return;
        }
        QSKIP("unshare of the network is not permitted here");
    }
};

static int runInternetConnectionTest(int argc, char* argv[])
{
    // Run under unshare by the test above: tell what the check sees and leave.
    if (argc == 2 && qstrcmp(argv[1], ProbeArgument) == 0) {
        QCoreApplication app(argc, argv);
        printf("%s\n", IsInternetConnected() ? "connected" : "disconnected");
        return 0;
    }
    QCoreApplication app(argc, argv);
    TestInternetConnection t;
    return QTest::qExec(&t, argc, argv);
}

KELVRAY_TEST_CUSTOM_MAIN(runInternetConnectionTest)

#include "tst_InternetConnection.moc"
