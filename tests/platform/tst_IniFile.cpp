#include "IniFile.h"
#include "SettingsStore.h"
#include "TestProgramFolder.h"
#include "TextFiles.h"

#include <QFile>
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
};

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_IniFile.moc"
