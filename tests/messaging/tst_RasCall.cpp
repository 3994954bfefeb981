#include "MessagingWindows.h"
#include "Prompt.h"
#include "RasCall.h"
#include "SettingsStore.h"
#include "TestMain.h"
#include "TestProgramFolder.h"
#include "WaitPrompt.h"
#include "WindowRegistry.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

// The dial-up dialog against a stand-in nmcli (tests/support/fake_nmcli.py) that keeps its
// connections in a file and logs every call.
class TestRasCall : public QObject {
    Q_OBJECT

    std::unique_ptr<TestProgramFolder> m_folder;

    void setConnections(const QString& lines)
    {
        QFile file(m_folder->filePath(QStringLiteral("connections")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(lines.toUtf8());
    }
    QStringList calls() const
    {
        QFile file(m_folder->filePath(QStringLiteral("calls.log")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    std::unique_ptr<TfrmRasCall> open()
    {
        return std::unique_ptr<TfrmRasCall>(qobject_cast<TfrmRasCall*>(WindowRegistry::create(QStringLiteral("TfrmRasCall"))));
    }

private slots:
    void initTestCase()
    {
        RegisterMessagingWindows();
    }
    void init()
    {
        m_folder.reset(new TestProgramFolder);
        QVERIFY(m_folder->isValid());
        qputenv("FAKE_NMCLI_DIR", m_folder->path().toLocal8Bit());
        QVERIFY(SettingsStore::setValue(QStringLiteral("DialUp/Nmcli"), QStringLiteral(KELVRAY_SOURCE_DIR "/tests/support/fake_nmcli.py")));
        setConnections(QStringLiteral("有线连接 1|u-eth|802-3-ethernet|x|y\n"
                                      "电信:宽带|u-dsl|pppoe|dsl-user|dsl 密码\n"
                                      "家里 Wi-Fi|u-wifi|802-11-wireless||\n"
                                      "移动 3G|u-gsm|gsm||\n"));
    }
    void cleanup()
    {
        m_folder.reset();
    }

    // Only dial-up kinds are listed, names as the system gives them; the first entry's stored user
    // name and password fill the boxes, another entry's when it is chosen.
    void entriesAndCredentials()
    {
        auto w = open();
        QVERIFY(w);
        QCOMPARE(w->cbxEntry->count(), 2);
        QCOMPARE(w->cbxEntry->itemText(0), QStringLiteral("电信:宽带"));
        QCOMPARE(w->cbxEntry->itemText(1), QStringLiteral("移动 3G"));
        QCOMPARE(w->edtName->text(), QStringLiteral("dsl-user"));
        QCOMPARE(w->edtPassword->text(), QStringLiteral("dsl 密码"));
        QCOMPARE(w->edtPassword->echoMode(), QLineEdit::Password);

        w->cbxEntry->setCurrentIndex(1);
        emit w->cbxEntry->activated(1);
        QCOMPARE(w->edtName->text(), QString());
        QCOMPARE(w->edtPassword->text(), QString());
    }

    // A dial uses the boxes: the password travels in a file only its owner can read, removed after
    // the dial, never as an argument; a changed user name serves this dial and the entry gets its
    // own back. The status tells the outcome in Chinese; nmcli's own words go to the log only.
    void dial_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("upFails");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("logged");
        QTest::newRow("stored values") << "dsl-user" << "dsl 密码" << ""
            << "已经接通拨号连接“电信:宽带”。" << "Connection successfully activated";
        QTest::newRow("another user name, wrong password") << "guest" << "bad" << ""
            << "没有接通拨号连接“电信:宽带”，请检查用户名、登录口令和线路后重试。"
            << "Error: Connection activation failed: Secrets were required, but not provided.";
        QTest::newRow("no answer in time") << "dsl-user" << "dsl 密码" << "3 Error: Timeout expired (90 seconds)."
            << "拨号连接“电信:宽带”没有在规定的时间内接通，请检查线路后重试。" << "Error: Timeout expired (90 seconds).";
        QTest::newRow("NetworkManager stopped meanwhile") << "dsl-user" << "dsl 密码" << "8 Error: NetworkManager is not running."
            << "网络连接管理服务 NetworkManager 没有运行，无法使用拨号连接。请先启动该服务后重试。"
            << "Error: NetworkManager is not running.";
        QTest::newRow("another failure") << "dsl-user" << "dsl 密码" << "1 Error: something else."
            << "网络连接管理程序报告错误，没有接通拨号连接“电信:宽带”。" << "Error: something else.";
    }
    void dial()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, upFails);
        QFETCH(QString, status);
        QFETCH(QString, logged);
        if (!upFails.isEmpty()) {
            QFile file(m_folder->filePath(QStringLiteral("up-fails")));
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(upFails.toUtf8()) > 0);
        }
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QRegularExpression::escape(logged)));
        auto w = open();
        QVERIFY(w);
        w->edtName->setText(user);
        w->edtPassword->setText(password);
        QTest::mouseClick(w->btnCall, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!w->IsDialling(), 10000);
        QCOMPARE(w->lblStatus->text(), status);
        QCOMPARE(frmPrompt()->lblCaption->text(), status);

        const QStringList log = calls();
        int up = -1;
        for (int i = 0; i < log.size() && up < 0; ++i)
            if (log.at(i).startsWith(QLatin1String("connection up uuid u-dsl passwd-file ")))
                up = i;
        QVERIFY2(up > 0, qPrintable(log.join('\n')));
        const QString secretFile = log.at(up).section(QLatin1Char(' '), 5);
        QCOMPARE(log.at(up + 1), QStringLiteral("file 600 pppoe.password:%1 user=%2").arg(password, user));
        // In a private folder of this process, which goes with the file.
        const QString secretFolder = QFileInfo(secretFile).path();
        QVERIFY2(QFileInfo(secretFolder).fileName().startsWith(QStringLiteral("kelvray-dial-%1-").arg(QCoreApplication::applicationPid())),
                 qPrintable(secretFolder));
        QVERIFY(!QFileInfo::exists(secretFolder));
        for (const QString& call : log)
            if (!call.startsWith(QLatin1String("file ")))
                QVERIFY2(!call.contains(password), qPrintable(call));
        const bool changed = user != QLatin1String("dsl-user");
        QCOMPARE(log.contains(QStringLiteral("connection modify uuid u-dsl pppoe.username ") + user), changed);
        QCOMPARE(log.last(), changed ? QStringLiteral("connection modify uuid u-dsl pppoe.username dsl-user") : log.at(up + 1));
    }

    // Without a running NetworkManager nmcli fails in English: the user reads why in Chinese only,
    // and nmcli's own words go to the log.
    void networkManagerNotRunning_data()
    {
        QTest::addColumn<QString>("down");
        QTest::newRow("no system bus") << "1 Error: Could not create NMClient object: Could not connect: No such file or directory.";
        QTest::newRow("service stopped") << "8 Error: NetworkManager is not running.";
    }
    void networkManagerNotRunning()
    {
        QFETCH(QString, down);
        QFile file(m_folder->filePath(QStringLiteral("down")));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(down.toUtf8()) > 0);
        file.close();
        Prompt::clearShown();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(down.section(QLatin1Char(' '), 1))));
        auto w = open();
        QVERIFY(w);
        QCOMPARE(w->cbxEntry->count(), 0);
        QCOMPARE(Prompt::shownTexts(),
                 QStringList{QStringLiteral("网络连接管理服务 NetworkManager 没有运行，无法使用拨号连接。请先启动该服务后重试。")});
    }

    // The entry editor of the system is installed with the program's packages; a missing one is
    // named with the package that brings it.
    void propertiesOpenTheSystemEditor()
    {
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("nm-connection-editor")).isEmpty(),
                 "nm-connection-editor (network-manager-gnome) is not installed");
        const QString missing = m_folder->filePath(QStringLiteral("none/nm-connection-editor"));
        QVERIFY(SettingsStore::setValue(QStringLiteral("DialUp/Editor"), missing));
        auto w = open();
        QVERIFY(w);
        Prompt::clearShown();
        QTest::mouseClick(w->btnProperty, Qt::LeftButton);
        QCOMPARE(Prompt::shownTexts(),
                 QStringList{QStringLiteral("无法启动连接属性程序“%1”，可能因为您还没有安装 network-manager-gnome。").arg(missing)});
    }

    // No entries: empty list and boxes, and dialling does nothing; no nmcli: the user is told.
    void noEntriesOrNoNmcli()
    {
        setConnections(QStringLiteral("有线连接 1|u-eth|802-3-ethernet||\n"));
        auto w = open();
        QVERIFY(w);
        QCOMPARE(w->cbxEntry->count(), 0);
        QVERIFY(w->edtName->text().isEmpty() && w->edtPassword->text().isEmpty());
        QTest::mouseClick(w->btnCall, Qt::LeftButton);
        QVERIFY(!w->IsDialling());
        QVERIFY(!calls().join(' ').contains(QLatin1String(" up ")));

        const QString missing = m_folder->filePath(QStringLiteral("none/nmcli"));
        QVERIFY(SettingsStore::setValue(QStringLiteral("DialUp/Nmcli"), missing));
        Prompt::clearShown();
        auto again = open();
        QCOMPARE(Prompt::shownTexts(),
                 QStringList{QStringLiteral("无法启动网络连接管理程序“%1”，可能因为您还没有安装 NetworkManager。").arg(missing)});
    }
};

KELVRAY_TEST_MAIN(TestRasCall)
#include "tst_RasCall.moc"
