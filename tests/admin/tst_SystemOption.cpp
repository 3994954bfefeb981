/*
 * Tests the system options dialog, opened by name through the window registry, against a fresh
 * business database for each test. init opens that database, points the global dmeDatabase at it
 * and forces the Internet state to connected; cleanup undoes this in the reverse order, destroying
 * the dialog first. Helpers find the latest dialog's controls by object name, type into them and
 * click them. Each test then presses BitBtn2 to save, BitBtn1 to cancel or BitBtn3 to test the
 * mail server. It checks the dialog's result, the texts Prompt recorded and the rows of the
 * EmailAddress, ShortMessageSettings and FaxSettings tables, including that both passwords are
 * stored sealed by SecretBox.
 */
#include "AdminWindows.h"
#include "InternetConnection.h"
#include "Prompt.h"
#include "SecretBox.h"
#include "SettingsStore.h"
#include "SmtpPeer.h"
#include "SystemOption.h"
#include "TestDb.h"
#include "TestMain.h"
#include "TestProgramFolder.h"
#include "TestWidgets.h"
#include "WindowRegistry.h"
#include "dmeDatabase.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QtTest>

// The options dialog's mail, short-message and fax pages against a real business database.
class TestSystemOption : public QObject {
    Q_OBJECT

    void exec(const QString& sql)
    {
        // A failed script records the failure but returns only from this helper, so the calling
        // test goes on.
        QVERIFY2(m_db->ADOConnection1.executeScript(sql), qPrintable(m_db->ADOConnection1.lastError()));
    }
    QString scalar(const QString& sql) { return TestDb::scalar(&m_db->ADOConnection1, sql); }
    // Every settings row as text, to see that nothing changed.
    QStringList settingsRows()
    {
        QStringList rows;
        // The table name is prefixed to each row, so two snapshots compare equal only if every
        // table keeps the same rows.
        for (const char* table : {"EmailAddress", "ShortMessageSettings", "FaxSettings"}) {
            const QString name = QLatin1String(table);
            for (const QString& row : TestDb::rows(&m_db->ADOConnection1, QStringLiteral("SELECT * FROM ") + name))
                rows << name + QLatin1Char(':') + row;
        }
        return rows;
    }

    // The dialog as the main window opens it: through the registry, then shown.
    QDialog* openDialog(int page = -1)
    {
        // This is the same lookup by name that the main window uses, so the test covers the
        // registration too.
        auto* w = WindowRegistry::create(QStringLiteral("TfrmSystemOption"));
        auto* dialog = qobject_cast<QDialog*>(w);
        // A window that is not a QDialog gives nullptr, which the callers' QVERIFY turns into a
        // failure.
        if (!dialog)
            return nullptr;
        // With -1 the dialog keeps its own starting page; roundTrip shows that this is page 0.
        if (page >= 0)
            windowAs<IPagedDialog>(dialog)->SetActivePageIndex(page);
        dialog->show();
        // Resetting deletes any dialog opened earlier in the same test, so child() always searches
        // the newest one.
        m_dialog.reset(dialog);
        return dialog;
    }
    template <typename T> T* child(const char* name)
    {
        T* w = m_dialog ? m_dialog->findChild<T*>(QLatin1String(name)) : nullptr;
        // Logs the missing name, so the output shows which control was not found.
        if (!w)
            qWarning("no control %s", name);
        return w;
    }
    void type(const char* name, const QString& text)
    {
        QLineEdit* e = child<QLineEdit>(name);
        QVERIFY(e);
        TestWidgets::typeInto(e, text);
    }
    void click(const char* name)
    {
        auto* b = child<QAbstractButton>(name);
        QVERIFY(b);
        // A radio button or check box answers on its mark and caption, at its left (the pages
        // share one width, so a button can be far wider than its caption).
        const bool marked = qobject_cast<QRadioButton*>(b) || qobject_cast<QCheckBox*>(b);
        // A default QPoint() clicks the centre, which on a wide check box can fall beyond its
        // caption; (8, middle) lands on the mark.
        QTest::mouseClick(b, Qt::LeftButton, {}, marked ? QPoint(8, b->height() / 2) : QPoint());
    }
    int currentPage()
    {
        return child<QTabWidget>("PageControl1")->currentIndex();
    }

private slots:
    void initTestCase()
    {
        // Done once, so that WindowRegistry::create can find "TfrmSystemOption" in every test.
        RegisterAdminWindows();
    }
    void init()
    {
        QString why;
        // The database lives in m_folder, and why carries the reason it could not be opened.
        QVERIFY2(TestDb::openBusinessDatabase(m_folder, m_db, &why), qPrintable(why));
        // Set before any dialog is made, and cleared in cleanup before m_db is destroyed.
        dmeDatabase = m_db.get();
        // Connected by default; connectionTest sets its own state for each row.
        InternetConnection::setTestState(InternetConnection::TestState::Connected);
    }
    void cleanup()
    {
        // The dialog goes first, while the database it was opened on still exists.
        m_dialog.reset();
        // Restores the real Internet check so that no forced state outlives the test.
        InternetConnection::setTestState(InternetConnection::TestState::Real);
        dmeDatabase = nullptr;
        m_db.reset();
        m_folder.reset();
    }

    void pagesAndRegistration()
    {
        QCOMPARE(WindowRegistry::kindOf(QStringLiteral("TfrmSystemOption")), WindowRegistry::Kind::Dialog);
        // Opened on page 2, which the check on currentPage confirms.
        QDialog* d = openDialog(2);
        QVERIFY(d);
        QCOMPARE(d->windowTitle(), QStringLiteral("系统选项"));
        auto* pages = child<QTabWidget>("PageControl1");
        QStringList titles;
        for (int i = 0; i < pages->count(); ++i)
            titles << pages->tabText(i);
        // The pages must appear in this order; the page indexes used in the other tests rely on
        // it.
        QCOMPARE(titles, QStringList({"发件服务器设置", "手机短消息设置", "传真设置", "信封打印", "信封落款", "分类关键词", "地区设置"}));
        QCOMPARE(currentPage(), 2);
    }

    void roundTrip()
    {
        // An older database keeps the mail password in the clear.
        exec(QStringLiteral(
            "UPDATE EmailAddress SET SMTPServerName='mail.old.cn', SMTPServerUser='old', SMTPServerPassword='oldpass', "
            "UserName='   ', UserEmail='old@old.cn', Port=2525;"
            "UPDATE ShortMessageSettings SET ISP=2, Login='13800000000', Password_1='', Name='小王' WHERE ID=1;"
            "UPDATE FaxSettings SET StationID=' 8765 ', Name='', DialPrefix='0,', DialAttempts=5, RetryWait=30, "
            "ModemInit='ATZ', FaxClass=2, FaxVelocity=3 WHERE ID=1;"));
        QVERIFY(openDialog());
        // Without a page argument the dialog starts on the mail page.
        QCOMPARE(currentPage(), 0);
        QCOMPARE(child<QLineEdit>("edtEmailServer")->text(), QStringLiteral("mail.old.cn"));
        QCOMPARE(child<QLineEdit>("edtEmailPassword")->text(), QStringLiteral("oldpass"));
        // UserName holds three spaces, yet the field shows empty.
        QCOMPARE(child<QLineEdit>("edtEmailName")->text(), QString()); // a blank name is not shown
        QCOMPARE(child<QLineEdit>("edtEmailPort")->text(), QStringLiteral("2525"));
        QVERIFY(!child<QCheckBox>("cbxEmailUserDefaultPort")->isChecked());
        // The combo index equals the stored ISP: ISP=2 selects index 2.
        QCOMPARE(child<QComboBox>("cbxShortMessageServer")->currentIndex(), 2);
        QVERIFY(child<QComboBox>("cbxShortMessageServer")->currentText().startsWith(QStringLiteral("163 短消息服务")));
        // The stored ' 8765 ' is shown trimmed.
        QCOMPARE(child<QLineEdit>("edtStationID")->text(), QStringLiteral("8765"));
        QCOMPARE(child<QLineEdit>("edtDialAttempts")->text(), QStringLiteral("5"));
        // FaxClass=2 marks cbxFaxClass2 and FaxVelocity=3 marks cbxFaxV3.
        QVERIFY(child<QRadioButton>("cbxFaxClass2")->isChecked());
        QVERIFY(child<QRadioButton>("cbxFaxV3")->isChecked());

        type("edtEmailName", QStringLiteral("王五"));
        type("edtEmailAddress", QStringLiteral("wangwu@example.com"));
        type("edtEmailLogin", QStringLiteral("wangwu"));
        type("edtEmailPassword", QStringLiteral("新密码x1"));
        type("edtEmailServer", QStringLiteral("smtp.example.com"));
        // The port was 2525, so the box was unchecked; clicking it sets the port back to 25, which
        // the stored row shows.
        click("cbxEmailUserDefaultPort");
        child<QTabWidget>("PageControl1")->setCurrentIndex(1);
        auto* isp = child<QComboBox>("cbxShortMessageServer");
        isp->setFocus();
        // Key_Up moves the provider from index 2 to 1, so ISP is stored as 1.
        QTest::keyClick(isp, Qt::Key_Up);
        type("edtShortMessagePassword", QStringLiteral("smspw"));
        child<QTabWidget>("PageControl1")->setCurrentIndex(2);
        type("edtFaxName", QStringLiteral("华星贸易"));
        type("edtDialAttempts", QStringLiteral("7x"));  // the letter is dropped
        type("edtRetryWait", QStringLiteral("90"));
        click("cbxFaxClass1");
        click("cbxFaxV5");
        // BitBtn2 saves and accepts; the empty Prompt list shows that no message appeared.
        click("BitBtn2");
        QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
        QVERIFY(Prompt::shownTexts().isEmpty());

        // The columns are joined with '|' so that one comparison checks them all: the typed
        // values, plus port 25 from the box.
        QCOMPARE(scalar(QStringLiteral("SELECT SMTPServerName || '|' || SMTPServerUser || '|' || UserName || '|' || "
                                       "UserEmail || '|' || Port FROM EmailAddress")),
                 QStringLiteral("smtp.example.com|wangwu|王五|wangwu@example.com|25"));
        // The stored password must be sealed, must not contain the typed text, and must open back
        // to it.
        const QString storedMail = scalar(QStringLiteral("SELECT SMTPServerPassword FROM EmailAddress"));
        QVERIFY(SecretBox::isSealed(storedMail));
        QVERIFY(!storedMail.contains(QStringLiteral("新密码")));
        QCOMPARE(SecretBox::open(storedMail), QStringLiteral("新密码x1"));
        // Login and Name were not touched and keep their old values; only ISP changes.
        QCOMPARE(scalar(QStringLiteral("SELECT ISP || '|' || Login || '|' || Name FROM ShortMessageSettings WHERE ID=1")),
                 QStringLiteral("1|13800000000|小王"));
        const QString storedSms = scalar(QStringLiteral("SELECT Password_1 FROM ShortMessageSettings WHERE ID=1"));
        QVERIFY(SecretBox::isSealed(storedSms) && !storedSms.contains(QStringLiteral("smspw")));
        // StationID is stored trimmed, DialPrefix and ModemInit are kept, "7x" becomes 7, and the
        // class and velocity clicks give 1 and 5.
        QCOMPARE(scalar(QStringLiteral("SELECT StationID || '|' || Name || '|' || DialPrefix || '|' || DialAttempts || "
                                       "'|' || RetryWait || '|' || ModemInit || '|' || FaxClass || '|' || FaxVelocity "
                                       "FROM FaxSettings WHERE ID=1")),
                 QStringLiteral("8765|华星贸易|0,|7|90|ATZ|1|5"));

        // Opened again: the passwords come back, masked.
        QVERIFY(openDialog());
        // Reopening deletes the first dialog; the stored sealed password is shown opened, in a
        // masked field.
        auto* password = child<QLineEdit>("edtEmailPassword");
        QCOMPARE(password->text(), QStringLiteral("新密码x1"));
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        QCOMPARE(child<QLineEdit>("edtShortMessagePassword")->text(), QStringLiteral("smspw"));
        QCOMPARE(child<QLineEdit>("edtShortMessagePassword")->echoMode(), QLineEdit::Password);
        // The stored port 25 checks the default-port box.
        QVERIFY(child<QCheckBox>("cbxEmailUserDefaultPort")->isChecked());
        QCOMPARE(child<QComboBox>("cbxShortMessageServer")->currentIndex(), 1);
    }

    void defaultPortBox()
    {
        QVERIFY(openDialog());
        auto* box = child<QCheckBox>("cbxEmailUserDefaultPort");
        // With no port changed, the field shows 25 and the box is checked.
        QCOMPARE(child<QLineEdit>("edtEmailPort")->text(), QStringLiteral("25"));
        QVERIFY(box->isChecked());
        type("edtEmailPort", QStringLiteral("2525"));
        // Typing any other port unchecks the box.
        QVERIFY(!box->isChecked());
        click("cbxEmailUserDefaultPort");
        // Checking the box puts 25 back.
        QCOMPARE(child<QLineEdit>("edtEmailPort")->text(), QStringLiteral("25"));
        QVERIFY(box->isChecked());
        click("cbxEmailUserDefaultPort"); // clicking never leaves it unchecked
        QVERIFY(box->isChecked());
    }

    void cancelWritesNothing()
    {
        // Snapshot of every settings row, compared after the cancel.
        const QStringList before = settingsRows();
        QVERIFY(openDialog());
        type("edtEmailServer", QStringLiteral("smtp.changed.cn"));
        type("edtEmailPassword", QStringLiteral("secret"));
        type("edtFaxName", QStringLiteral("改了"));
        // BitBtn1 rejects the dialog; none of the three edits may reach the database.
        click("BitBtn1");
        QCOMPARE(m_dialog->result(), int(QDialog::Rejected));
        QCOMPARE(settingsRows(), before);
    }

    void badNumberWritesNothing_data()
    {
        QTest::addColumn<QByteArray>("edit");
        QTest::addColumn<QString>("value");
        // The page the dialog must show after refusing the value.
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("message");
        const QString port = QStringLiteral("端口必须是 1 到 65535 之间的整数！");
        QTest::newRow("port not a number") << QByteArray("edtEmailPort") << "2a5" << 0 << port;
        QTest::newRow("port empty") << QByteArray("edtEmailPort") << "" << 0 << port;
        QTest::newRow("port too large") << QByteArray("edtEmailPort") << "70000" << 0 << port;
        QTest::newRow("dial attempts empty") << QByteArray("edtDialAttempts") << "" << 2
                                             << "重试拨号次数必须是整数！";
        QTest::newRow("retry wait empty") << QByteArray("edtRetryWait") << "" << 2 << "重复间隔必须是整数！";
    }
    // Each row leaves one number field invalid while other fields hold valid edits, so a partial
    // save would show in the rows.
    void badNumberWritesNothing()
    {
        QFETCH(QByteArray, edit);
        QFETCH(QString, value);
        QFETCH(int, page);
        QFETCH(QString, message);
        const QStringList before = settingsRows();
        QVERIFY(openDialog());
        type("edtEmailServer", QStringLiteral("smtp.changed.cn"));
        type("edtFaxName", QStringLiteral("改了"));
        type(edit.constData(), value);
        // Leaves the dialog on page 1, so the page check proves that the dialog turns to the page
        // of the bad number.
        child<QTabWidget>("PageControl1")->setCurrentIndex(1);
        click("BitBtn2");
        // None of these messages contains %settings, so the replace leaves them as they are.
        message.replace(QStringLiteral("%settings"), QDir::toNativeSeparators(SettingsStore::filePath()));
        // Exactly one message, with the expected text.
        QCOMPARE(Prompt::shownTexts(), QStringList{message});
        // The dialog stays open so the number can be corrected.
        QVERIFY(m_dialog->isVisible());
        QCOMPARE(currentPage(), page); // the page with the bad number is shown
        QCOMPARE(settingsRows(), before);
    }

    // A row that fails to write takes the rows written before it back with it.
    void failedWriteRollsBackEveryRow()
    {
        // The trigger aborts every update of FaxSettings, so saving fails after the mail and
        // short-message rows were written.
        exec(QStringLiteral("CREATE TRIGGER FaxFails BEFORE UPDATE ON FaxSettings "
                            "BEGIN SELECT RAISE(ABORT, 'fax row refused'); END;"));
        const QStringList before = settingsRows();
        QVERIFY(openDialog());
        type("edtEmailServer", QStringLiteral("smtp.changed.cn"));
        type("edtShortMessageLogin", QStringLiteral("13700000000"));
        type("edtFaxName", QStringLiteral("改了"));
        click("BitBtn2");
        QCOMPARE(Prompt::shownTexts().size(), 1);
        // The failure is reported with the database's own error text after the fixed prefix.
        QVERIFY2(Prompt::lastText().startsWith(QStringLiteral("保存系统选项失败：")), qPrintable(Prompt::lastText()));
        QVERIFY(Prompt::lastText().contains(QStringLiteral("fax row refused")));
        QVERIFY(m_dialog->isVisible());
        // The mail and short-message edits were rolled back too.
        QCOMPARE(settingsRows(), before);
    }

    void missingRowsAreCreated()
    {
        // With all three tables empty, the dialog must show defaults and insert rows when it
        // saves.
        exec(QStringLiteral("DELETE FROM EmailAddress; DELETE FROM ShortMessageSettings; DELETE FROM FaxSettings;"));
        QVERIFY(openDialog());
        QCOMPARE(child<QLineEdit>("edtEmailServer")->text(), QString());
        QCOMPARE(child<QComboBox>("cbxShortMessageServer")->currentIndex(), 0);
        QVERIFY(child<QRadioButton>("cbxFaxClass0")->isChecked());
        // The defaults: an empty server, provider index 0, fax class 0 and a retry wait of 60.
        QCOMPARE(child<QLineEdit>("edtRetryWait")->text(), QStringLiteral("60"));
        type("edtEmailServer", QStringLiteral("smtp.new.cn"));
        type("edtEmailPort", QStringLiteral("465"));
        type("edtShortMessageLogin", QStringLiteral("13900000000"));
        click("BitBtn2");
        QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
        // A count of 1 shows that exactly one mail row was created.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) || ':' || SMTPServerName || ':' || Port FROM EmailAddress")),
                 QStringLiteral("1:smtp.new.cn:465"));
        // The sender reads the default row.
        QCOMPARE(scalar(QStringLiteral("SELECT ID || ':' || Login || ':' || ISP FROM ShortMessageSettings WHERE \"Default\" <> 0")),
                 QStringLiteral("1:13900000000:0"));
        // The fax row is created as ID 1 with the defaults 3 attempts, a 60 s wait and velocity 0.
        QCOMPARE(scalar(QStringLiteral("SELECT ID || ':' || DialAttempts || ':' || RetryWait || ':' || FaxVelocity FROM FaxSettings")),
                 QStringLiteral("1:3:60:0"));
    }

    void providerOutsideTheListIsKept()
    {
        // 7 is beyond the combo's entries, so no entry is selected (-1).
        exec(QStringLiteral("UPDATE ShortMessageSettings SET ISP=7 WHERE ID=1"));
        QVERIFY(openDialog());
        QCOMPARE(child<QComboBox>("cbxShortMessageServer")->currentIndex(), -1);
        click("BitBtn2");
        QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
        // Saving without touching the combo writes the 7 back unchanged.
        QCOMPARE(scalar(QStringLiteral("SELECT ISP FROM ShortMessageSettings WHERE ID=1")), QStringLiteral("7"));
    }

    void connectionTest_data()
    {
        // peer names the scenario SmtpPeer plays; contacted says whether it must log a CONNECT.
        QTest::addColumn<QString>("peer");
        QTest::addColumn<QString>("tls");
        QTest::addColumn<QString>("login");
        QTest::addColumn<bool>("plainAllowed");
        QTest::addColumn<bool>("internet");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("contacted");
        QTest::newRow("real server, no login") << "aiosmtpd" << "" << "" << false << true << "测试链接成功！" << true;
        QTest::newRow("server refusing EHLO") << "no-ehlo" << "" << "" << false << true << "测试链接成功！" << true;
        // A login would cross the network in clear: the sending refuses it, and so does the test.
        // The user is told why, and how a trusted server may be allowed a plain login.
        QTest::newRow("login, no STARTTLS offered")
            << "aiosmtpd" << "" << "wangwu" << false << true
            << "测试链接失败！\r\n\r\n邮件服务器“127.0.0.1”不提供加密连接（STARTTLS），而设置了登录帐号的信箱只通过加密连接登录，"
               "以免信箱密码以明文在网络上传送。如果这是您信任的服务器（例如您自己网络中的服务器），可以在设置文件“%settings”的 "
               "[MailPlainTextLogin] 一节中加入一行“127.0.0.1=1”，允许以明文登录这台服务器。"
            << true;
        QTest::newRow("login, plain text allowed for the server") << "aiosmtpd" << "" << "wangwu" << true << true << "测试链接成功！" << true;
        QTest::newRow("login, STARTTLS offered") << "mailbox" << "starttls" << "wangwu" << false << true << "测试链接成功！" << true;
        QTest::newRow("554 greeting") << "greeting554" << "" << "" << false << true << "测试链接失败！" << true;
        // Nothing listens, so the peer records no connection.
        QTest::newRow("closed port") << "closed" << "" << "" << false << true << "测试链接失败！" << false;
        QTest::newRow("server that never answers") << "silent" << "" << "" << false << true << "测试链接失败！" << true;
        // While disconnected, the dialog reports this and makes no connection at all.
        QTest::newRow("no Internet: nothing tried") << "aiosmtpd" << "" << "" << false << false << "您没有链接到 Internet！" << false;
    }
    void connectionTest()
    {
        QFETCH(QString, peer);
        QFETCH(QString, tls);
        QFETCH(QString, login);
        QFETCH(bool, plainAllowed);
        QFETCH(bool, internet);
        QFETCH(QString, message);
        QFETCH(bool, contacted);
        QStringList peerOptions;
        // Only the TLS scenarios get the test folder and a TLS mode.
        if (!tls.isEmpty())
            peerOptions << QStringLiteral("--folder") << m_folder->path() << QStringLiteral("--tls") << tls;
        SmtpPeer server(peer, peerOptions);
        QVERIFY2(server.isRunning(), qPrintable(server.error()));
        if (plainAllowed)
            QVERIFY(SettingsStore::setValue(QStringLiteral("MailPlainTextLogin/127.0.0.1"), QStringLiteral("1")));
        InternetConnection::setTestState(internet ? InternetConnection::TestState::Connected
                                                  : InternetConnection::TestState::Disconnected);
        QDialog* d = openDialog();
        QVERIFY(d);
        auto* options = qobject_cast<TfrmSystemOption*>(d);
        QVERIFY(options);
        // 1500 ms, so the silent server fails the row quickly.
        options->setConnectionTimeout(1500); // the silent server is given up on soon
        type("edtEmailServer", QStringLiteral("127.0.0.1"));
        type("edtEmailPort", QString::number(server.port()));
        type("edtEmailLogin", login);
        // A password is always typed; it must never reach the server, which the AUTH check proves.
        type("edtEmailPassword", QStringLiteral("never-sent"));
        click("BitBtn3");
        // The message names the settings file by its native path, as the user sees it.
        message.replace(QStringLiteral("%settings"), QDir::toNativeSeparators(SettingsStore::filePath()));
        QCOMPARE(Prompt::shownTexts(), QStringList{message});
        QCOMPARE(Prompt::shown().first().caption, Prompt::caption());
        // Once the test returns, the dialog is enabled.
        QVERIFY(d->isEnabled());

        const QStringList seen = server.seen();
        // CONNECT is in the peer's log exactly when the row expects contact.
        QCOMPARE(seen.contains(QStringLiteral("CONNECT")), contacted);
        // No row may send AUTH, not even one that reports success with a login.
        for (const QString& line : seen)
            QVERIFY2(!line.startsWith(QLatin1String("AUTH")), qPrintable(line));
    }

private:
    std::unique_ptr<TestProgramFolder> m_folder;
    std::unique_ptr<TdmeDatabase> m_db;
    // Owns the newest dialog from openDialog.
    std::unique_ptr<QDialog> m_dialog;
};

KELVRAY_TEST_MAIN(TestSystemOption)
#include "tst_SystemOption.moc"
