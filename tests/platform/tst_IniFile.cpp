/*
 * Tests the INI reader and writer, the text decoding it relies on and the per-user settings store.
 * One test round-trips a GB18030 file through load, setValue and save and checks that order,
 * comments, blank lines and encoding survive. Another checks which encoding decode reports for
 * given bytes. The settings tests check the store file's permissions, that a store which exists
 * but cannot be read is refused rather than overwritten, and that two processes writing at once
 * keep each other's keys. runIniFileTest also serves as the entry point for the child processes
 * these tests start, chosen by a flag.
 */
#include "IniFile.h"
#include "SettingsStore.h"
#include "TestMain.h"
#include "TestProgramFolder.h"
#include "TextFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

class TestIniFile : public QObject {
    Q_OBJECT
private slots:
    void keepsOrderCommentsAndGbkEncoding()
    {
        TestProgramFolder folder;
        const QString path = folder.filePath(QStringLiteral("t.ini"));
        // The text mixes a comment line, CRLF endings, a blank line between sections and a
        // non-ASCII key, so each of these must come back unchanged after save.
        const QString text = QStringLiteral("; 注释\r\n[Definition]\r\n客户名称=Customer.Name\r\nB=2\r\n\r\n[Other]\r\nA=1\r\n");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(TextFiles::encode(text, TextFiles::Encoding::Gb18030));
        f.close();

        IniFile ini;
        QVERIFY(ini.load(path));
        QCOMPARE(ini.encoding(), TextFiles::Encoding::Gb18030);
        // The section is found whatever its case: "definition" finds "[Definition]", and its keys
        // come back in file order.
        QCOMPARE(ini.keys(QStringLiteral("definition")), QStringList({"客户名称", "B"}));
        QCOMPARE(ini.value(QStringLiteral("Definition"), QStringLiteral("客户名称")), QStringLiteral("Customer.Name"));
        ini.setValue(QStringLiteral("Definition"), QStringLiteral("C"), QStringLiteral("三"));
        // "b" replaces the existing "B" in place, keeping the written case, while the new "C" goes
        // to the end of its section, before the blank line that precedes [Other].
        ini.setValue(QStringLiteral("Definition"), QStringLiteral("b"), QStringLiteral("20"));
        QVERIFY(ini.save(path));

        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        f.close();
        QCOMPARE(TextFiles::decode(bytes),
                 QStringLiteral("; 注释\r\n[Definition]\r\n客户名称=Customer.Name\r\nB=20\r\nC=三\r\n\r\n[Other]\r\nA=1\r\n"));
        QVERIFY(!bytes.contains("\xE5\xAE\xA2")); // not UTF-8: 客 in GBK is C2 BF
    }

    void decodingPrefersUtf8ThenGb18030_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("encoding");
        QTest::newRow("utf-8 bom") << QByteArray("\xEF\xBB\xBF\xE5\xAE\xA2") << QStringLiteral("客") << int(TextFiles::Encoding::Utf8Bom);
        QTest::newRow("valid utf-8") << QByteArray("\xE5\xAE\xA2") << QStringLiteral("客") << int(TextFiles::Encoding::Utf8);
        QTest::newRow("gbk") << QByteArray("\xBF\xCD") << QStringLiteral("客") << int(TextFiles::Encoding::Gb18030);
        // Plain ASCII is also valid UTF-8, yet Gb18030 is the expected report for it, so Utf8 is
        // not chosen for such bytes.
        QTest::newRow("ascii") << QByteArray("abc") << QStringLiteral("abc") << int(TextFiles::Encoding::Gb18030);
    }
    void decodingPrefersUtf8ThenGb18030()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(int, encoding);
        // decode is to fill this through the pointer; the comparison below reads it.
        TextFiles::Encoding found;
        QCOMPARE(TextFiles::decode(bytes, &found), text);
        QCOMPARE(int(found), encoding);
    }

    void settingsStoreIsPrivate()
    {
        TestProgramFolder folder;
        QVERIFY(SettingsStore::setValue(QStringLiteral("Flags/NeedNotprompt"), QStringLiteral("1")));
        QCOMPARE(SettingsStore::value(QStringLiteral("Flags/NeedNotprompt")), QStringLiteral("1"));
        QVERIFY(SettingsStore::filePath().startsWith(folder.configFolder()));
        // Neither group nor others may read or write the store file; only the owner's bits may
        // remain.
        QCOMPARE(QFile::permissions(SettingsStore::filePath()) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFile::Permissions());
    }

    // A store that is there but cannot be read is not written over with the one new key: the
    // keys in it (the installation secret) stay, and the write reports why it was refused.
    void unreadableStoreIsNotOverwritten_data()
    {
        QTest::addColumn<bool>("byPermissions");
        QTest::newRow("no read permission") << true;
        QTest::newRow("not a readable file") << false;
    }
    void unreadableStoreIsNotOverwritten()
    {
        QFETCH(bool, byPermissions);
        TestProgramFolder folder;
        // A key is written first so the store file exists and holds content that must survive the
        // refused write.
        QVERIFY(SettingsStore::setValue(QStringLiteral("Security/InstallationSecret"), QStringLiteral("c2VjcmV0")));
        const QString path = SettingsStore::filePath();
        QByteArray before;
        if (byPermissions) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            before = f.readAll();
            // Only the owner's write right is left, so the file is there but cannot be read.
            QVERIFY(QFile::setPermissions(path, QFile::WriteOwner));
        } else {
            // A folder in the file's place: it exists, and reading it fails.
            QVERIFY(QFile::rename(path, path + QStringLiteral(".kept")));
            QVERIFY(QDir().mkpath(path));
        }
        QString error;
        // Removing read rights does not stop the superuser, so in that case the refused write must
        // come from a child running as the unprivileged id.
        if (byPermissions && geteuid() == 0) {
            // The superuser reads any file: the write is made by a process of another user.
            const uid_t nobody = 65534;
            // The folders on the way to the file are opened up so the child, as another user, can
            // reach the file at all.
            for (const QString& dir : {folder.path(), folder.configFolder(), QFileInfo(path).absolutePath()})
                QVERIFY(QFile::setPermissions(dir, QFile::Permissions(0x7777)));
            // The file becomes the child's own, still lacking its read right, so the refusal comes
            // from permissions and not from ownership.
            QVERIFY(chown(qPrintable(path), nobody, nobody) == 0);
            // A copy of this program in the test's own folder: the build folder may be closed to
            // other users.
            const QString program = folder.path() + QStringLiteral("/writer");
            QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), program));
            QVERIFY(QFile::setPermissions(program, QFile::Permissions(0x7555)));
            QProcess writer;
            writer.setProgram(program);
            writer.setArguments({QStringLiteral("tst_IniFile"), QStringLiteral("--set-setting"), QStringLiteral("Flags/NeedNotprompt"), QStringLiteral("1")});
            // Runs in the child before the program starts: if dropping group or user fails, it
            // exits with 3, which fails the check for 2 below.
            writer.setChildProcessModifier([] {
                if (setgid(65534) != 0 || setuid(65534) != 0)
                    _exit(3);
            });
            writer.start();
            QVERIFY(writer.waitForFinished(30000));
            QCOMPARE(writer.exitCode(), 2);
            // setSetting prints the refusal reason as its only output line.
            error = QString::fromUtf8(writer.readAllStandardOutput()).trimmed();
        } else {
            QVERIFY(!SettingsStore::setValue(QStringLiteral("Flags/NeedNotprompt"), QStringLiteral("1"), &error));
        }
        // The message must carry the store's save-failure prefix and the phrase saying nothing was
        // written.
        QVERIFY2(error.startsWith(QStringLiteral("不能保存系统设置文件")) && error.contains(QStringLiteral("没有写入")),
                 qPrintable(error));
        if (byPermissions) {
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            // With read rights restored, the bytes equal those read before: the secret key is
            // still there.
            QCOMPARE(f.readAll(), before);
        } else {
            QVERIFY(QFileInfo(path).isDir());
            // Nothing was created inside the folder that sits in the store's place.
            QVERIFY(QDir(path).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
        }
    }

    void settingsWritersNeverDropEachOthersKeys()
    {
        TestProgramFolder folder;
        // Two processes write their own keys into the one store at the same time.
        QList<QProcess*> writers;
        // Each child is this program started with --write-settings and its index, which
        // runIniFileTest passes to writeSettings.
        for (int w = 0; w < 2; ++w) {
            auto* p = new QProcess(this);
            p->setProgram(QCoreApplication::applicationFilePath());
            p->setArguments({QStringLiteral("tst_IniFile"), QStringLiteral("--write-settings"), QString::number(w)});
            writers << p;
        }
        // All children start before any is waited on, so their writes overlap.
        for (QProcess* p : writers)
            p->start();
        for (QProcess* p : writers) {
            QVERIFY(p->waitForFinished(60000));
            QCOMPARE(p->exitCode(), 0);
        }
        // Every key of both writers must be there at the end: 2 writers times 20 keys, each key
        // holding its own index i.
        for (int w = 0; w < 2; ++w)
            for (int i = 0; i < 20; ++i)
                QCOMPARE(SettingsStore::value(QStringLiteral("W%1/K%2").arg(w).arg(i)), QString::number(i));
    }
};

// Run as a child process by the test above: writes 20 keys of its own into the shared store.
static int writeSettings(int writer)
{
    // Stops at the first refused write and exits with 1, which the parent's exit-code check
    // reports as a failure.
    for (int i = 0; i < 20; ++i)
        if (!SettingsStore::setValue(QStringLiteral("W%1/K%2").arg(writer).arg(i), QString::number(i)))
            return 1;
    return 0;
}

// Run as a child process by the test of an unreadable store: one write; exit code 2 and the
// reason on the output when it is refused.
static int setSetting(const QString& key, const QString& value)
{
    QString error;
    if (SettingsStore::setValue(key, value, &error))
        return 0;
    QTextStream(stdout) << error << Qt::endl;
    return 2;
}

static int runIniFileTest(int argc, char* argv[])
{
    // The set-setting child needs exactly a key and a value after its flag; anything else falls
    // through to the next check.
    if (argc == 4 && qstrcmp(argv[1], "--set-setting") == 0) {
        QCoreApplication app(argc, argv);
        return setSetting(QString::fromUtf8(argv[2]), QString::fromUtf8(argv[3]));
    }
    if (argc == 3 && qstrcmp(argv[1], "--write-settings") == 0) {
        QCoreApplication app(argc, argv);
        return writeSettings(QByteArray(argv[2]).toInt());
    }
    // With no child flag, the test class runs under QTest with the given arguments.
    QCoreApplication app(argc, argv);
    TestIniFile t;
    return QTest::qExec(&t, argc, argv);
}

KELVRAY_TEST_CUSTOM_MAIN(runIniFileTest)

#include "tst_IniFile.moc"
