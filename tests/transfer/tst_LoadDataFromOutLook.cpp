// The import of an address book's vCard export: cards of versions 2.1 (GBK, quoted-printable)
// and 3.0/4.0 (UTF-8, folded lines, group cards) become contact persons and customers, and a
// second import of the same file creates nothing.

#include "TestMain.h"
#include "LoadDataFromOutLook.h"
#include "Prompt.h"
#include "../records/RecordsTestKit.h"
#include "TextFiles.h"
#include "TransferWindows.h"
#include "WindowRegistry.h"
#include "dmeDatabase.h"

#include <QFile>
#include <QScopedPointer>
#include <QtTest>

namespace {

using RecordsTestKit::column;

// Each contact person as one text: name, then company, title, department and rank, where a missing
// joined row leaves the stored key in place (-1 in the expected rows), then birthday, e-mail,
// assistant and assistant's telephone, joined by '/' in ID order.
const QString Contacts = QStringLiteral(
    "SELECT m.Name || '/' || IFNULL(cu.Name, m.Customer) || '/' || IFNULL(t.Name, m.Title) || '/' || "
    "IFNULL(d.Name, m.Department) || '/' || IFNULL(r.Name, m.Rank) || '/' || IFNULL(m.Birthday, '') || '/' || "
    "IFNULL(m.Email, '') || '/' || IFNULL(m.Assistant, '') || '/' || IFNULL(m.AssistantTelephone, '') "
    "FROM CorrMan m LEFT JOIN Customer cu ON cu.ID = m.Customer LEFT JOIN Title t ON t.ID = m.Title "
    "LEFT JOIN Department d ON d.ID = m.Department LEFT JOIN Rank r ON r.ID = m.Rank ORDER BY m.ID");

// Each customer as its name, then Type, Trade, Area, Province and City run together with no
// separator, then 1 when CreatedTime is set; the expected "华联商厦/11111/1" is read that way.
const QString Customers = QStringLiteral(
    "SELECT Name || '/' || Type || Trade || Area || Province || City || '/' || (CreatedTime IS NOT NULL) FROM Customer ORDER BY ID");

// Counts of titles, departments and ranks with an empty or null name, as "t/d/r"; taken before and
// after an import, the two must match, so no card may add a blank keyword.
const QString EmptyKeywords = QStringLiteral(
    "SELECT (SELECT COUNT(*) FROM Title WHERE IFNULL(Name, '') = '') || '/' || "
    "(SELECT COUNT(*) FROM Department WHERE IFNULL(Name, '') = '') || '/' || "
    "(SELECT COUNT(*) FROM Rank WHERE IFNULL(Name, '') = '')");

// The messages the run showed (the file dialog it opened is not one).
QStringList messages()
{
    QStringList texts;
    // The tests empty Prompt::shown() with Prompt::clearShown() before a run, so the list holds
    // only what that run showed.
    for (const Prompt::Record& r : Prompt::shown())
        if (r.kind == Prompt::Kind::Information)
            texts << r.text;
    return texts;
}

} // namespace

// Each test starts from a fresh database in its own program folder (init) and drops both
// afterwards (cleanup); the import window is built from the registry, as the program builds it.
class tst_LoadDataFromOutLook : public QObject {
    Q_OBJECT

    QScopedPointer<TestProgramFolder> m_folder;

    // Runs the window on the file as the main window's command does; answers the file dialog.
    void runImport(const QString& path)
    {
        // The queued name is the answer the window's file dialog gets; pendingReplies() being 0
        // afterwards shows the window did ask for a file.
        Prompt::queueFileName(path);
        QScopedPointer<QWidget> w(WindowRegistry::create(QStringLiteral("TfrmLoadDataFromOutLook")));
        auto* dialog = qobject_cast<TfrmLoadDataFromOutLook*>(w.data());
        QVERIFY(dialog);
        dialog->exec(); // closes itself when the run ends
        QCOMPARE(Prompt::pendingReplies(), 0);
    }

private slots:
    void initTestCase()
    {
        // Puts the transfer windows, TfrmLoadDataFromOutLook among them, in the registry that
        // runImport creates them from; done once for the whole test case.
        RegisterTransferWindows();
    }

    void init()
    {
        RecordsTestKit::openFreshDatabase(m_folder);
    }

    void cleanup()
    {
        // The global database is deleted and nulled before the folder goes, so the next init opens
        // a new one and no test sees another's records.
        delete dmeDatabase;
        dmeDatabase = nullptr;
        m_folder.reset();
    }

    void cardsBecomeContactsAndCustomers_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("customers");
        // In the first row the N prefix becomes the title, ORG's second unit the department and
        // TITLE the rank; of two EMAIL lines the PREF one is kept, and BDAY without dashes is read
        // as a date.
        QTest::addColumn<QStringList>("contacts");

        // Version 2.1 as a Chinese address book writes it: GBK bytes under CHARSET, and
        // quoted-printable GBK (张;三;;先生).
        QTest::newRow("2.1, GBK, quoted-printable")
            << TextFiles::encode(QStringLiteral("BEGIN:VCARD\r\nVERSION:2.1\r\n"
                                                "N;CHARSET=GBK;ENCODING=QUOTED-PRINTABLE:=D5=C5;=C8=FD;;=CF=C8=C9=FA\r\n"
                                                "ORG;CHARSET=GBK:华联商厦;销售部\r\nTITLE;CHARSET=GBK:经理\r\n"
                                                "BDAY:19800506\r\nEMAIL;PREF;INTERNET:zhang@example.com\r\n"
                                                "EMAIL;INTERNET:other@example.com\r\n"
                                                "NOTE;ENCODING=QUOTED-PRINTABLE:=D2=BB=0D=0A=\r\n=B6=FE\r\nEND:VCARD\r\n"
                                                "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=GBK:李;四\r\n"
                                                "ORG;CHARSET=GBK:华联商厦\r\nEND:VCARD\r\n"),
                                 TextFiles::Encoding::Gb18030)
            << QStringList{QStringLiteral("华联商厦/11111/1")}
            << QStringList{QStringLiteral("张三/华联商厦/先生/销售部/经理/1980-05-06 00:00:00/zhang@example.com//"),
                           QStringLiteral("李四/华联商厦/-1/-1/-1////")};

        // A byte-order mark leads the text. The folded ORG line joins "西湖茶" and "社" into one
        // company that 孙七's card names too, giving one customer. The assistant and the assistant's
        // telephone come from the X-EVOLUTION fields; the list card (X-EVOLUTION-LIST) and the
        // KIND:group card give no contact; 孙七's card has only FN, which gives the name.
        QTest::newRow("3.0 and 4.0, UTF-8, folded, groups skipped")
            << QStringLiteral("\xFEFF"
                              "BEGIN:VCARD\r\nVERSION:3.0\r\nN:王;五;;;\r\nFN:王五\r\nORG:西湖茶\r\n 社;\r\n"
                              "X-EVOLUTION-ASSISTANT:小赵\r\nTEL;TYPE=X-EVOLUTION-ASSISTANT:0571-8888\r\n"
                              "BDAY:1990-01-02\r\nEND:VCARD\r\n\r\n"
                              "BEGIN:VCARD\r\nVERSION:3.0\r\nN:赵;六;;;\r\nEMAIL;TYPE=INTERNET:zhao@example.com\r\n"
                              "END:VCARD\r\n"
                              "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:同事\r\nN:同事;;;;\r\nX-EVOLUTION-LIST:TRUE\r\nEND:VCARD\r\n"
                              "BEGIN:VCARD\r\nVERSION:4.0\r\nKIND:group\r\nFN:家人\r\nEND:VCARD\r\n"
                              "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:孙七\r\nORG:西湖茶社\r\nEND:VCARD\r\n")
                   .toUtf8()
            << QStringList{QStringLiteral("西湖茶社/11111/1")}
            << QStringList{QStringLiteral("王五/西湖茶社/-1/-1/-1/1990-01-02 00:00:00//小赵/0571-8888"),
                           QStringLiteral("赵六/-1/-1/-1/-1//zhao@example.com//"),
                           QStringLiteral("孙七/西湖茶社/-1/-1/-1////")};
        // Damaged files: each card is read in its own code page, a value ends at its line, and a
        // card that names no one makes no contact person.
        QTest::newRow("one card in GB18030 among UTF-8 ones")
            << QByteArray(QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nN:无结尾;;;;\r\nORG:丁公司\r\nEND:VCARD\r\n").toUtf8()
                          + TextFiles::encode(QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nN:李;四;;;\r\nEND:VCARD\r\n"),
                                              TextFiles::Encoding::Gb18030)
                          + QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:王五\r\nEND:VCARD\r\n").toUtf8())
            << QStringList{QStringLiteral("丁公司/11111/1")}
            << QStringList{QStringLiteral("无结尾/丁公司/-1/-1/-1////"), QStringLiteral("李四/-1/-1/-1/-1////"),
                           QStringLiteral("王五/-1/-1/-1/-1////")};
        // The first name runs over two soft line breaks yet ends before EMAIL, and the
        // 100000-character NOTE line is taken whole; "=ZZ" is no escape and stays as written;
        // "Xiao=" and "ming" join over the soft break. Family and given name are put together with
        // nothing between, as "LiLei" shows. No card has ORG, so no customer.
        QTest::newRow("quoted-printable: soft breaks, then bad escapes end the value at their line")
            << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E5=BC=A0=\r\n=\r\n"
                          "EMAIL;INTERNET:zhang@example.com\r\nNOTE:" + QByteArray(100000, 'x') + "\r\nEND:VCARD\r\n"
                          "BEGIN:VCARD\r\nVERSION:2.1\r\nN;ENCODING=QUOTED-PRINTABLE:Li;Lei=ZZ=\r\n"
                          "TITLE:Boss\r\nEND:VCARD\r\n"
                          "BEGIN:VCARD\r\nVERSION:2.1\r\nN;ENCODING=QUOTED-PRINTABLE:Wang;Xiao=\r\nming\r\n"
                          "EMAIL;INTERNET:wang@example.com\r\nEND:VCARD\r\n")
            << QStringList()
            << QStringList{QStringLiteral("张/-1/-1/-1/-1//zhang@example.com//"), QStringLiteral("LiLei=ZZ/-1/-1/-1/Boss////"),
                           QStringLiteral("WangXiaoming/-1/-1/-1/-1//wang@example.com//")};
        // A card with no properties, one without VERSION, and one whose N and FN are empty add no
        // contact person, yet the last one's ORG still makes a customer.
        QTest::newRow("empty cards")
            << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nEND:VCARD\r\nBEGIN:VCARD\r\nEND:VCARD\r\n"
                          "BEGIN:VCARD\r\nVERSION:3.0\r\nN:;;;;\r\nFN:\r\nORG:Acme\r\nEND:VCARD\r\n")
            << QStringList{QStringLiteral("Acme/11111/1")} << QStringList();
    }

    void cardsBecomeContactsAndCustomers()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, customers);
        QFETCH(QStringList, contacts);
        const QString path = m_folder->filePath(QStringLiteral("contacts.vcf"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file);
        f.close();
        // Taken before the import, so the check compares with what the fresh database already
        // holds rather than with zero.
        const QStringList emptyKeywords = column(EmptyKeywords);

        Prompt::clearShown();
        runImport(path);
        // No information message: a run that imports, damaged rows included, reports nothing.
        QCOMPARE(messages(), QStringList());
        QCOMPARE(column(Customers), customers);
        QCOMPARE(column(Contacts), contacts);
        QCOMPARE(column(EmptyKeywords), emptyKeywords);

        // The same file again: every contact and company is found, nothing is added.
        runImport(path);
        QCOMPARE(column(Customers), customers);
        QCOMPARE(column(Contacts), contacts);
    }

    // A file without a card, or one that cannot be read, is told and changes nothing; the window
    // closes all the same.
    void badFileIsTold()
    {
        const QString path = m_folder->filePath(QStringLiteral("notes.vcf"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("just some notes\r\n");
        f.close();
        Prompt::clearShown();
        runImport(path);
        // The one message says the file holds no contact card (vCard).
        QCOMPARE(messages(), QStringList{QStringLiteral("文件中没有联系人名片（vCard）。")});
        // No file by this name exists, so opening fails; runImport still checks that the queued
        // name was taken.
        runImport(m_folder->filePath(QStringLiteral("missing.vcf")));
        QVERIFY(Prompt::lastText().startsWith(QStringLiteral("不能打开文件")));
        // Neither run added a contact person.
        QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM CorrMan")), QStringList{QStringLiteral("0")});
    }
};

KELVRAY_TEST_MAIN(tst_LoadDataFromOutLook)
#include "tst_LoadDataFromOutLook.moc"
