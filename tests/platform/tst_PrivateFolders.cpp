#include "PrivateFolders.h"
#include "TestFiles.h"
#include "TestMain.h"
#include "TestProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cstdio>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

// The private folders of fax images and dial-up passwords, and the clean-up at start of those a
// process that no longer runs left behind: it removes only the user's own folders and never
// anything through a link, not even one swapped in after the folder was listed.
class TestPrivateFolders : public QObject {
    Q_OBJECT

    std::unique_ptr<TestProgramFolder> m_folder;


private slots:
    void init()
    {
        m_folder.reset(new TestProgramFolder);
        QVERIFY(m_folder->isValid());
    }
    void cleanup() { m_folder.reset(); }

    // In the user's runtime folder, where nobody else can make an entry, and closed to others.
    void madeInTheRuntimeFolder()
    {
        for (const QString& kind : {PrivateFolders::Fax, PrivateFolders::DialUp}) {
            const std::unique_ptr<QTemporaryDir> folder = PrivateFolders::create(kind);
            QVERIFY(folder->isValid());
            const QFileInfo info(folder->path());
            QCOMPARE(info.path(), QDir(m_folder->filePath(QStringLiteral("runtime"))).canonicalPath());
            QVERIFY2(info.fileName().startsWith(QStringLiteral("kelvray-%1-%2-").arg(kind).arg(QCoreApplication::applicationPid())),
                     qPrintable(info.fileName()));
            QCOMPARE(info.permissions() & QFile::Permissions(0x0077), QFile::Permissions());
        }
    }

    // In the runtime folder and in the temporary folder older versions used: what a process that
    // ended left goes; the folders of a live process, names without a process, files, links and
    // folders of another user stay, with what they hold and what they point at.
    void onlyOwnLeftoversOfEndedProcessesGo_data()
    {
        QTest::addColumn<QString>("where");
        for (const char* where : {"runtime", "temp"})
            QTest::addRow("%s", where) << where;
    }
    void onlyOwnLeftoversOfEndedProcessesGo()
    {
        QFETCH(QString, where);
        QTemporaryDir temp;
        QVERIFY(temp.isValid());
        const QString folder = where == QLatin1String("runtime") ? PrivateFolders::runtimeFolder() : temp.path();
        QVERIFY(!folder.isEmpty());
        const qint64 gone = TestFiles::endedProcessId();
        QVERIFY(gone > 0);
        const qint64 runs = QCoreApplication::applicationPid();
        const QDir dir(folder);

        QVERIFY(TestFiles::makeFolder(dir.filePath(QStringLiteral("kelvray-fax-%1-a1B2c3").arg(gone)), QStringLiteral("page.tif")));
        QVERIFY(TestFiles::makeFolder(dir.filePath(QStringLiteral("kelvray-dial-%1-d4E5f6/sub").arg(gone)), QStringLiteral("secrets")));
        const QStringList stay{QStringLiteral("kelvray-dial-%1-g7H8i9").arg(runs), QStringLiteral("kelvray-fax-Ab12Cd"),
                               QStringLiteral("kelvray-fax-%1-FiLe00").arg(gone), QStringLiteral("kelvray-fax-%1-LiNk00").arg(gone),
                               QStringLiteral("kelvray-dial-%1-LiNk11").arg(gone)};
        QVERIFY(TestFiles::makeFolder(dir.filePath(stay.at(0)), QStringLiteral("secrets")));
        QVERIFY(TestFiles::makeFolder(dir.filePath(stay.at(1)), QStringLiteral("page.tif")));
        {
            QFile f(dir.filePath(stay.at(2)));
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write("x") == 1);
        }
        // Links named like leftovers: to a folder of the user's own, and inside a leftover.
        const QString victim = m_folder->filePath(QStringLiteral("victim"));
        QVERIFY(TestFiles::makeFolder(victim, QStringLiteral("keep.txt")));
        QVERIFY(QFile::link(victim, dir.filePath(stay.at(3))));
        QVERIFY(QFile::link(victim, dir.filePath(QStringLiteral("kelvray-fax-%1-a1B2c3/inside").arg(gone))));
        QVERIFY(TestFiles::makeFolder(dir.filePath(stay.at(4) + QStringLiteral("-target")), QStringLiteral("keep.txt")));
        QVERIFY(QFile::link(dir.filePath(stay.at(4) + QStringLiteral("-target")), dir.filePath(stay.at(4))));

        // Another user's folder of a process that ended: only a process of that user may remove it.
        QString foreign;
        if (::getuid() == 0) {
            foreign = QStringLiteral("kelvray-fax-%1-OtHeR0").arg(gone);
            QVERIFY(TestFiles::makeFolder(dir.filePath(foreign), QStringLiteral("page.tif")));
            for (const QString& path : {dir.filePath(foreign), dir.filePath(foreign + QStringLiteral("/page.tif"))})
                QCOMPARE(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
        } else {
            qInfo("not run as root: no folder of another user can be made");
        }

        PrivateFolders::RemoveLeftoversIn(folder);

        QStringList expected = stay;
        expected << stay.at(4) + QStringLiteral("-target");
        if (!foreign.isEmpty())
            expected << foreign;
        if (where == QLatin1String("runtime"))
            expected += dir.entryList({QStringLiteral("*")}, QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                            .filter(QRegularExpression(QStringLiteral("^(?!kelvray-)")));
        expected.sort();
        QStringList left = dir.entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
        left.sort();
        QCOMPARE(left, expected);
        QVERIFY(QFile::exists(QDir(victim).filePath(QStringLiteral("keep.txt"))));
        QVERIFY(QFile::exists(dir.filePath(stay.at(4) + QStringLiteral("-target/keep.txt"))));
        if (!foreign.isEmpty())
            QVERIFY(QFile::exists(dir.filePath(foreign + QStringLiteral("/page.tif"))));
    }

    // Another user swaps a leftover-named folder of its own with a link to a folder of this user's,
    // over and over, while the clean-up runs: the folder behind the link keeps what it holds.
    void linkSwappedInAfterTheListingLeadsNowhere()
    {
        QTemporaryDir temp;
        QVERIFY(temp.isValid());
        const qint64 gone = TestFiles::endedProcessId();
        QVERIFY(gone > 0);
        const QString name = temp.filePath(QStringLiteral("kelvray-fax-%1-SwAp00").arg(gone));
        const QString other = temp.filePath(QStringLiteral("other"));
        const QString victim = m_folder->filePath(QStringLiteral("victim"));
        QVERIFY(TestFiles::makeFolder(victim, QStringLiteral("keep.txt")));
        QVERIFY(TestFiles::makeFolder(name, QStringLiteral("page.tif")));
        QVERIFY(QFile::link(victim, other));

        const QByteArray a = QFile::encodeName(name);
        const QByteArray b = QFile::encodeName(other);
        std::atomic<bool> stop{false};
        std::atomic<int> swaps{0};
        std::thread swapper([&] {
            while (!stop.load()) {
                if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_EXCHANGE) == 0)
                    ++swaps;
            }
        });
        // The folder went while it stood under one of the names: a new one takes the free name, made
        // aside and moved there only while the name is free (never written through the link).
        const QString fresh = temp.filePath(QStringLiteral("fresh"));
        const auto refill = [&](const QByteArray& slot) {
            if (!TestFiles::makeFolder(fresh, QStringLiteral("page.tif")))
                return false;
            if (::renameat2(AT_FDCWD, QFile::encodeName(fresh).constData(), AT_FDCWD, slot.constData(), RENAME_NOREPLACE) == 0)
                return true;
            QDir(fresh).removeRecursively();
            return false;
        };
        int removed = 0;
        for (int i = 0; i < 300; ++i) {
            PrivateFolders::RemoveLeftoversIn(temp.path());
            for (const QByteArray& slot : {a, b})
                if (refill(slot))
                    ++removed;
            if (!QFile::exists(QDir(victim).filePath(QStringLiteral("keep.txt"))))
                break;
        }
        stop = true;
        swapper.join();
        QVERIFY(swaps.load() > 0);
        QVERIFY(removed > 0); // the clean-up did run on the real folder at times
        QVERIFY(QFile::exists(QDir(victim).filePath(QStringLiteral("keep.txt"))));
        QCOMPARE(QDir(victim).entryList(QDir::Files), QStringList{QStringLiteral("keep.txt")});
    }
};

KELVRAY_TEST_GUILESS_MAIN(TestPrivateFolders)
#include "tst_PrivateFolders.moc"
