#include "IniFile.h"
#include "SettingsStore.h"
#include "TestProgramFolder.h"
#include "TextFiles.h"

#include <QFile>
#include <QProcess>
#include <QtTest>

class TestIniFile : public QObject {
    Q_OBJECT
private slots:
    void keepsOrderCommentsAndGbkEncoding()
    {
        TestProgramFolder folder;
        const QString path = folder.filePath(QStringLiteral("t.ini"));
        const QString text = QStringLiteral("; 注释\r\n[Definition]\r\n客户名称=Customer.Name\r\nB=2\r\n\r\n[Other]\r\nA=1\r\n");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(TextFiles::encode(text, TextFiles::Encoding::Gb18030));
        f.close();

        IniFile ini;
        QVERIFY(ini.load(path));
        QCOMPARE(ini.encoding(), TextFiles::Encoding::Gb18030);
        QCOMPARE(ini.keys(QStringLiteral("definition")), QStringList({"客户名称", "B"}));
        QCOMPARE(ini.value(QStringLiteral("Definition"), QStringLiteral("客户名称")), QStringLiteral("Customer.Name"));
        ini.setValue(QStringLiteral("Definition"), QStringLiteral("C"), QStringLiteral("三"));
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
        QTest::newRow("ascii") << QByteArray("abc") << QStringLiteral("abc") << int(TextFiles::Encoding::Gb18030);
    }
    void decodingPrefersUtf8ThenGb18030()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(int, encoding);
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
        QCOMPARE(QFile::permissions(SettingsStore::filePath()) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFile::Permissions());
    }

    void settingsWritersNeverDropEachOthersKeys()
    {
        TestProgramFolder folder;
        // Two processes write their own keys into the one store at the same time.
        QList<QProcess*> writers;
        for (int w = 0; w < 2; ++w) {
            auto* p = new QProcess(this);
            p->setProgram(QCoreApplication::applicationFilePath());
            p->setArguments({QStringLiteral("--write-settings"), QString::number(w)});
            writers << p;
        }
        for (QProcess* p : writers)
            p->start();
        for (QProcess* p : writers) {
            QVERIFY(p->waitForFinished(60000));
            QCOMPARE(p->exitCode(), 0);
        }
        for (int w = 0; w < 2; ++w)
            for (int i = 0; i < 20; ++i)
                QCOMPARE(SettingsStore::value(QStringLiteral("W%1/K%2").arg(w).arg(i)), QString::number(i));
    }
};

// Run as a child process by the test above: writes 20 keys of its own into the shared store.
static int writeSettings(int writer)
{
    for (int i = 0; i < 20; ++i)
        if (!SettingsStore::setValue(QStringLiteral("W%1/K%2").arg(writer).arg(i), QString::number(i)))
            return 1;
    return 0;
}

int main(int argc, char* argv[])
{
    if (argc == 3 && qstrcmp(argv[1], "--write-settings") == 0) {
        QCoreApplication app(argc, argv);
        return writeSettings(QByteArray(argv[2]).toInt());
    }
    QCoreApplication app(argc, argv);
    TestIniFile t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_IniFile.moc"
