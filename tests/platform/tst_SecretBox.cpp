/*
 * Tests SecretBox, which seals text into a base64 value prefixed with sbx1: and opens it again. It
 * seals either under a secret kept in the installation's settings or under a key the caller gives.
 * Each TestProgramFolder gives a fresh installation, so a value sealed in one does not open in
 * another. Unreadable or tampered values open as an empty string, while an older unsealed value
 * comes back unchanged.
 */
#include "SecretBox.h"
#include "SettingsStore.h"
#include "TestMain.h"
#include "TestProgramFolder.h"

#include <QFile>
#include <QtTest>

// Account passwords sealed under the installation's key.
class TestSecretBox : public QObject {
    Q_OBJECT
private slots:
    void sealsAndOpensUnderTheInstallationSecret()
    {
        TestProgramFolder folder;
        QVERIFY(!SettingsStore::contains(QStringLiteral("Security/InstallationSecret")));
        const QString clear = QStringLiteral("p@ss 密码");
        bool ok = false;
        // The secret is created by this first seal, since the check above found none stored.
        const QString a = SecretBox::seal(clear, &ok);
        QVERIFY(ok);
        const QString b = SecretBox::seal(clear);
        QVERIFY(SecretBox::isSealed(a));
        QVERIFY(!a.contains(clear));
        QVERIFY(a != b); // a fresh nonce every time
        QCOMPARE(SecretBox::open(a), clear);
        QCOMPARE(SecretBox::open(b), clear);

        // The secret was made once, kept private, and is not the password's key in plain sight.
        const QString secret = SettingsStore::value(QStringLiteral("Security/InstallationSecret"));
        QVERIFY(!secret.isEmpty());
        // The settings file holding the secret must have no group or other permission bits.
        QCOMPARE(QFile::permissions(SettingsStore::filePath()) & 0x0077, QFileDevice::Permissions{});
        SecretBox::seal(QStringLiteral("x"));
        QCOMPARE(SettingsStore::value(QStringLiteral("Security/InstallationSecret")), secret);
        QCOMPARE(SecretBox::seal(QString()), QString());
    }

    void unreadableValuesReadAsEmpty_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        QTest::newRow("older clear value") << "secret1" << "secret1";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("not base64") << "sbx1:%%%" << "";
        QTest::newRow("too short") << "sbx1:AAAA" << "";
        QTest::newRow("another installation's box")
            << "sbx1:2n0Bd8Gf7rPZg1xtvIgSz8xtSyc3o3pk4e3Zq7PO7yzKBIEdq8mXzJjG5sKHqYdC" << "";
    }
    void unreadableValuesReadAsEmpty()
    {
        TestProgramFolder folder;
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        QCOMPARE(SecretBox::open(stored), expected);
    }

    void tamperedOrMovedBoxDoesNotOpen()
    {
        QString sealed;
        {
            TestProgramFolder folder;
            sealed = SecretBox::seal(QStringLiteral("hunter2"));
            QVERIFY(SecretBox::isSealed(sealed));
            QByteArray raw = QByteArray::fromBase64(sealed.mid(5).toLatin1());
            // mid(5) strips the five-character prefix. Flipping the lowest bit of the last byte
            // must make opening fail.
            raw[raw.size() - 1] = char(raw.at(raw.size() - 1) ^ 1);
            QCOMPARE(SecretBox::open(QStringLiteral("sbx1:") + QString::fromLatin1(raw.toBase64())), QString());
        }
        // The same database value on an installation with another secret.
        TestProgramFolder other;
        QCOMPARE(SecretBox::open(sealed), QString());
    }

    void ownKey()
    {
        // The key is KeyBytes bytes, all 'k'. A key of the same length filled with 'j' is the
        // wrong key, and it must report failure through ok.
        const QByteArray key(SecretBox::KeyBytes, 'k');
        const QString sealed = SecretBox::sealWithKey(QStringLiteral("entry"), key);
        bool ok = false;
        QCOMPARE(SecretBox::openWithKey(sealed, key, &ok), QStringLiteral("entry"));
        QVERIFY(ok);
        QCOMPARE(SecretBox::openWithKey(sealed, QByteArray(SecretBox::KeyBytes, 'j'), &ok), QString());
        QVERIFY(!ok);
    }
};

KELVRAY_TEST_GUILESS_MAIN(TestSecretBox)
#include "tst_SecretBox.moc"
