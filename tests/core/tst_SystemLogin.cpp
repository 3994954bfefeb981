/*
 * Tests the system login dialog and the dialog that changes the login password, against a business
 * database opened afresh in init and released in cleanup. While a test runs, the global
 * dmeDatabase points at that database. Each test first sets up the SystemPassword row with ID 1:
 * as a clear value, as a PasswordHash::hash value, or removed altogether. It then drives the
 * dialogs with typed keys and mouse clicks and checks three things: the dialog's result, the
 * messages Prompt recorded, and the value stored afterwards. The login and change tests take their
 * cases from login_data and change_data.
 */
#include "ChangeSystemPassword.h"
#include "DbQuery.h"
#include "PasswordHash.h"
#include "Prompt.h"
#include "LoginBands.h"
#include "SystemLogin.h"
#include "TestDb.h"
#include "TestMain.h"
#include "TestProgramFolder.h"
#include "dmeDatabase.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {
// Types text as key presses, one character at a time; QTest::keyClicks takes Latin-1 only.
void typeText(QWidget* widget, const QString& text)
{
    // One key event is sent for each QChar, with Qt::Key_unknown as the key and the character as
    // its text, so the line edit receives Chinese characters as well as Latin ones.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}
} // namespace

// The login dialog and the change of the login password against a real business database.
class TestSystemLogin : public QObject {
    Q_OBJECT

    // The stored value of the password row, or "<none>" when the row is missing.
    QString stored()
    {
        return TestDb::scalar(&m_db->ADOConnection1, QStringLiteral("SELECT Password_1 FROM SystemPassword WHERE ID=1"));
    }
    // The UPDATE touches only the row with ID 1, so after deleteRow it changes nothing and the row
    // stays missing.
    void setStored(const QString& value)
    {
        DbQuery q(&m_db->ADOConnection1);
        q.setSql(QStringLiteral("UPDATE SystemPassword SET Password_1=:Password_1 WHERE ID=1"));
        q.bindText(QStringLiteral("Password_1"), value);
        QVERIFY2(q.exec(), qPrintable(q.lastError()));
    }
    // Removes every row of SystemPassword, not only the one with ID 1; tests that need "no row"
    // rely on this.
    void deleteRow() { QVERIFY(m_db->ADOConnection1.executeScript(QStringLiteral("DELETE FROM SystemPassword"))); }

    // Types into a fresh login dialog and presses 登录 (or Enter); answers whether it closed with OK.
    bool tryLogin(const QString& typed, bool byEnter = false)
    {
        // A fresh dialog for each try, so no text or result is left over from an earlier attempt.
        TfrmSystemLogin dialog;
        dialog.show();
        typeText(dialog.LabeledEdit1, typed);
        if (byEnter)
            QTest::keyClick(dialog.LabeledEdit1, Qt::Key_Return);
        else
            QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
        // Both conditions are needed: a refused login leaves the dialog shown, so an accepted
        // result alone would not prove that it closed.
        return dialog.result() == QDialog::Accepted && !dialog.isVisible();
    }

private slots:
    void init()
    {
        QString why;
        // openBusinessDatabase fills both m_folder and m_db, and on failure hands back the reason,
        // which becomes the failure text.
        QVERIFY2(TestDb::openBusinessDatabase(m_folder, m_db, &why), qPrintable(why));
        dmeDatabase = m_db.get();
    }
    void cleanup()
    {
        // The global is cleared before m_db is released, so it never points at a freed module;
        // m_db goes before m_folder, the folder it was opened from.
        dmeDatabase = nullptr;
        m_db.reset();
        m_folder.reset();
    }

    void login_data()
    {
        QTest::addColumn<QString>("stored");   // "<hash:x>" stores the hash of x, "<none>" removes the row
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("byEnter");
        QTest::addColumn<bool>("accepted");
        // Together the rows fix these rules: blanks around both the typed and the stored value are
        // ignored, letter case counts, and an empty stored value or a missing row lets in only an
        // empty or blank entry.
        QTest::newRow("empty stored, empty typed") << "" << "" << false << true;
        QTest::newRow("empty stored, blanks typed") << "" << "   " << true << true;
        QTest::newRow("empty stored, text typed") << "" << "a" << false << false;
        QTest::newRow("older clear value, blanks around the typed one") << "Secret" << "  Secret " << false << true;
        QTest::newRow("older clear value stored with blanks") << " Secret " << "Secret" << true << true;
        QTest::newRow("older clear value, other letter case") << "Secret" << "secret" << false << false;
        QTest::newRow("older clear Chinese value") << "口令一" << "口令一 " << false << true;
        QTest::newRow("hash, blanks around the typed one") << "<hash:Secret>" << " Secret" << false << true;
        QTest::newRow("hash, other letter case") << "<hash:Secret>" << "SECRET" << false << false;
        QTest::newRow("hash, prefix of the password") << "<hash:Secret>" << "Secre" << false << false;
        QTest::newRow("no row, empty typed") << "<none>" << "" << false << true;
        QTest::newRow("no row, text typed") << "<none>" << "x" << false << false;
    }
    void login()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, byEnter);
        QFETCH(bool, accepted);
        // clear keeps the plain text of the stored password, so that later checks can look for it
        // inside the stored hash.
        QString clear = stored;
        if (stored == QLatin1String("<none>")) {
            deleteRow();
        } else if (stored.startsWith(QLatin1String("<hash:"))) {
            // For "<hash:Secret>", mid(6) gives "Secret>" and chopped(1) gives "Secret", which is
            // hashed and stored.
            clear = stored.mid(6).chopped(1);
            setStored(PasswordHash::hash(clear));
        } else {
            setStored(stored);
        }
        // Taken before the login so that a refused attempt can be shown to leave the stored value
        // untouched.
        const QString before = this->stored();

        QCOMPARE(tryLogin(typed, byEnter), accepted);
        if (!accepted) {
            // A refused login shows exactly one message, and it is the wrong-password text.
            QCOMPARE(Prompt::shownTexts(), QStringList{WrongSystemPasswordText});
            // The wrong-password message is a bare one, without an icon.
            QCOMPARE(Prompt::shown().first().kind, Prompt::Kind::Message);
            QCOMPARE(this->stored(), before);
            return;
        }
        // An accepted login shows no message at all.
        QVERIFY(Prompt::shownTexts().isEmpty());
        if (stored == QLatin1String("<none>")) {
            QCOMPARE(this->stored(), QStringLiteral("<none>")); // a login writes no row
            return;
        }
        // After a successful login the password is stored only as a hash, never in the clear.
        const QString after = this->stored();
        QVERIFY2(PasswordHash::isHash(after), qPrintable(after));
        // The check is skipped when the clear value is empty or blank, because every string
        // contains the empty string; for " Secret " the hash must not contain "Secret".
        if (!clear.trimmed().isEmpty())
            QVERIFY(!after.contains(clear.trimmed()));
        // Recorded messages are cleared so that the second login starts from an empty record.
        Prompt::clearShown();
        // The same typed text must still log in once an older clear value has been replaced by its
        // hash.
        QVERIFY(tryLogin(typed));
        QCOMPARE(this->stored(), after); // a current hash is not written again
    }

    void refusedLoginKeepsTheTypedText()
    {
        // The stored and typed values differ only in letter case, so the login is refused.
        setStored(QStringLiteral("Secret"));
        TfrmSystemLogin dialog;
        dialog.show();
        typeText(dialog.LabeledEdit1, QStringLiteral("secret"));
        QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.LabeledEdit1->text(), QStringLiteral("secret"));
        // The refused text stays in the field, still masked.
        QCOMPARE(dialog.LabeledEdit1->echoMode(), QLineEdit::Password);
        // Shown again, the dialog starts empty.
        dialog.hide();
        // Hiding and showing the dialog again must clear the field left from the refused try.
        dialog.show();
        QCOMPARE(dialog.LabeledEdit1->text(), QString());
    }

    void unreadablePasswordTableKeepsTheDialogOpen()
    {
        // Once the table is dropped, reading the password fails. The dialog must then stay open
        // and show one message that names the table, and BitBtn2 must still reject it.
        QVERIFY(m_db->ADOConnection1.executeScript(QStringLiteral("DROP TABLE SystemPassword")));
        m_db->ADOConnection1.forgetSchema();
        TfrmSystemLogin dialog;
        dialog.show();
        QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
        QVERIFY(dialog.isVisible());
        QCOMPARE(Prompt::shownTexts().size(), 1);
        QVERIFY2(Prompt::lastText().contains(QLatin1String("SystemPassword")), qPrintable(Prompt::lastText()));
        QTest::mouseClick(dialog.BitBtn2, Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    void change_data()
    {
        QTest::addColumn<QString>("oldTyped");
        QTest::addColumn<QString>("newTyped");
        QTest::addColumn<QString>("confirmTyped");
        QTest::addColumn<QString>("message"); // empty when the change is made
        QTest::addColumn<QString>("loginWith");
        // The cases below show how each field is compared: the confirmation must match the new
        // password exactly, the old password is trimmed but keeps its letter case, and the new
        // password is stored trimmed. loginWith is the password that must work afterwards.
        const QString differ = QStringLiteral("新口令与确认口令不相同，请重新输入新口令和确认口令！");
        // The confirmation is checked before the old password: a wrong old password is not reported yet.
        QTest::newRow("confirmation differs, old password wrong too") << "bad" << "N1" << "N2" << differ << "OldWord";
        QTest::newRow("confirmation differs in letter case") << "OldWord" << "NewWord7" << "newword7" << differ << "OldWord";
        QTest::newRow("confirmation differs by a blank") << "OldWord" << "NewWord7" << "NewWord7 " << differ << "OldWord";
        QTest::newRow("old password in other letter case") << "oldword" << "NewWord7" << "NewWord7" << WrongSystemPasswordText << "OldWord";
        QTest::newRow("old password with blanks, change made") << " OldWord " << "NewWord7" << "NewWord7" << "" << "NewWord7";
        QTest::newRow("new password stored without its blanks") << "OldWord" << " NewWord7 " << " NewWord7 " << "" << "NewWord7";
        QTest::newRow("empty new password") << "OldWord" << "" << "" << "" << "";
    }
    void change()
    {
        QFETCH(QString, oldTyped);
        QFETCH(QString, newTyped);
        QFETCH(QString, confirmTyped);
        QFETCH(QString, message);
        QFETCH(QString, loginWith);
        // A clear value is stored, so the change dialog must accept an older clear value as the
        // old password.
        setStored(QStringLiteral("OldWord")); // an older clear value
        const QString before = stored();

        TfrmChangeSystemPassword dialog;
        dialog.show();
        typeText(dialog.LabeledEdit1, oldTyped);
        typeText(dialog.LabeledEdit2, newTyped);
        typeText(dialog.LabeledEdit3, confirmTyped);
        QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);

        if (message.isEmpty()) {
            QVERIFY(Prompt::shownTexts().isEmpty());
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            const QString after = stored();
            QVERIFY2(PasswordHash::isHash(after), qPrintable(after));
            if (!loginWith.isEmpty())
                QVERIFY2(!after.contains(loginWith), qPrintable(after));
        } else {
            QCOMPARE(Prompt::shownTexts(), QStringList{message});
            QVERIFY(dialog.isVisible());
            QCOMPARE(stored(), before);
            // After a confirmation mismatch the confirmation field is emptied and the new password
            // is left selected for retyping; after a wrong old password these fields are not
            // checked.
            if (message != WrongSystemPasswordText) {
                QCOMPARE(dialog.LabeledEdit3->text(), QString());
                QCOMPARE(dialog.LabeledEdit2->selectedText(), newTyped);
            }
        }
        Prompt::clearShown();
        // This holds on both branches: a refused change keeps "OldWord" working, while a made
        // change must let in the new password and refuse "OldWord".
        QVERIFY(tryLogin(loginWith));
        if (loginWith != QLatin1String("OldWord"))
            QVERIFY(!tryLogin(QStringLiteral("OldWord")));
    }

    void changeCreatesAMissingRow()
    {
        // With no row there is no old password to check, so LabeledEdit1 stays empty and Enter in
        // the confirmation field is enough to save.
        deleteRow();
        TfrmChangeSystemPassword dialog;
        dialog.show();
        typeText(dialog.LabeledEdit2, QStringLiteral("Neu"));
        typeText(dialog.LabeledEdit3, QStringLiteral("Neu"));
        QTest::keyClick(dialog.LabeledEdit3, Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(PasswordHash::isHash(stored()));
        QVERIFY(tryLogin(QStringLiteral("Neu")));
        QVERIFY(!tryLogin(QString()));
    }

    void failedChangeIsReportedAndKeepsTheDialogOpen()
    {
        setStored(QStringLiteral("Old"));
        // The trigger aborts every UPDATE of SystemPassword with "locked row". The save then
        // fails, its message must carry the database's own text after the fixed opening, and the
        // stored "Old" must survive.
        QVERIFY(m_db->ADOConnection1.executeScript(QStringLiteral(
            "CREATE TRIGGER keep_password BEFORE UPDATE ON SystemPassword BEGIN SELECT RAISE(ABORT, 'locked row'); END")));
        TfrmChangeSystemPassword dialog;
        dialog.show();
        typeText(dialog.LabeledEdit1, QStringLiteral("Old"));
        typeText(dialog.LabeledEdit2, QStringLiteral("New"));
        typeText(dialog.LabeledEdit3, QStringLiteral("New"));
        QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
        QVERIFY(dialog.isVisible());
        QCOMPARE(Prompt::shownTexts().size(), 1);
        QVERIFY2(Prompt::lastText().startsWith(QStringLiteral("保存新的系统登录口令时发生错误")), qPrintable(Prompt::lastText()));
        QVERIFY(Prompt::lastText().contains(QLatin1String("locked row")));
        QCOMPARE(stored(), QStringLiteral("Old"));
    }

    // The whole way a user takes: 修改口令 from the login dialog, then logging in with the new password
    // in the same dialog.
    void changeFromTheLoginDialog()
    {
        setStored(PasswordHash::hash(QStringLiteral("Old")));
        TfrmSystemLogin login;
        login.show();
        bool changed = false;
        // The timer is queued before the click because the click opens the change dialog modally
        // and does not return until it closes; the lambda runs inside that dialog's event loop.
        QTimer::singleShot(0, this, [&] {
            auto* change = login.findChild<TfrmChangeSystemPassword*>();
            QVERIFY(change && change->isVisible());
            typeText(change->LabeledEdit1, QStringLiteral("Old"));
            typeText(change->LabeledEdit2, QStringLiteral("新口令"));
            typeText(change->LabeledEdit3, QStringLiteral("新口令"));
            QTest::mouseClick(change->BitBtn1, Qt::LeftButton);
            changed = change->result() == QDialog::Accepted;
        });
        QTest::mouseClick(login.BitBtn3, Qt::LeftButton);
        // changed is set inside the lambda, so it proves the change dialog was driven and accepted
        // before the click returned.
        QVERIFY(changed);
        QVERIFY(login.findChild<TfrmChangeSystemPassword*>() == nullptr); // freed after use
        QVERIFY(login.isVisible());
        // The login dialog that opened the change dialog must now accept the new password, which
        // was stored only as a hash.
        typeText(login.LabeledEdit1, QStringLiteral("新口令"));
        QTest::mouseClick(login.BitBtn1, Qt::LeftButton);
        QCOMPARE(login.result(), int(QDialog::Accepted));
        QVERIFY(!stored().contains(QStringLiteral("新口令")));
    }

private:
    std::unique_ptr<TestProgramFolder> m_folder;
    std::unique_ptr<TdmeDatabase> m_db;
};

KELVRAY_TEST_MAIN(TestSystemLogin)
#include "tst_SystemLogin.moc"
