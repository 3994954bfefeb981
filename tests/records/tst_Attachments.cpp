/*
 * Drives the attachment property dialog through its real widgets and checks what reaches the
 * Attachment table and the Attachment folder, along with the free routines that list, delete and
 * open stored attachments. Each test gets a new program folder, a new database module, a fixed
 * clock and four owner rows, and takes the dialog from SharedDialogs; cleanup frees the dialogs
 * before it deletes the database. Every message, file choice, question and input goes through
 * Prompt: a test queues the file name, answer or text a step will ask for, then reads back what
 * Prompt recorded as shown. Stored copies are named from the clock, so tests move the clock to get
 * distinct names.
 */
#include "AttachmentProperty.h"
#include "Attachments.h"
#include "Clock.h"
#include "DbQuery.h"
#include "ListView.h"
#include "Prompt.h"
#include "RecordsWindows.h"
#include "SettingsStore.h"
#include "SharedDialogs.h"
#include "TestMain.h"
#include "TestProgramFolder.h"
#include "dmeDatabase.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QAccessible>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The exact texts the dialog shows for each refusal; the tests compare recorded messages against
// these, so a change of wording in the dialog breaks them.
const QString SubjectMissing = QStringLiteral("附件的标题不允许为空，请重试......");
const QString FileMissing = QStringLiteral("现在还没有设置附件所对应的文件，请重试......");
const QString CopyFailed = QStringLiteral("不能保存附件文件，请重试......");
// In the shown message this is followed by two CR LF pairs and the database's own error text, as
// aFailedSaveIsReportedAndTheCopyReused checks.
const QString SaveFailed = QStringLiteral("保存附件数据时发生错误，请重试......");
} // namespace

// The attachment dialog driven through its widgets, the copies it makes in Attachment/, and the
// routines that list, delete and open attachments.
class TestAttachments : public QObject {
    Q_OBJECT

    template <typename T>
    T* child(const char* name)
    {
        // Searches the whole dialog by object name. A missing control stops the entire run through
        // qFatal rather than failing one test, because every caller dereferences the result at
        // once.
        T* w = m_form->findChild<T*>(QLatin1String(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
    // Flattens a result into one string, with fields joined by '|' and rows by ';', so one
    // QCOMPARE checks a whole table: two rows of ID and Subject read as "1|a;2|b". A query that
    // fails to open gives "<error>", which no expected value matches.
    QString rows(const QString& sql)
    {
        DbQuery q(&dmeDatabase->ADOConnection1);
        q.setSql(sql);
        if (!q.open())
            return QStringLiteral("<error>");
        QStringList out;
        for (; !q.eof(); q.next()) {
            QStringList fields;
            for (int i = 0; i < q.fieldCount(); ++i)
                fields << q.text(i);
            out << fields.join(QLatin1Char('|'));
        }
        return out.join(QLatin1Char(';'));
    }
    // QVERIFY2 in a helper returns only from the helper: a failed statement marks the test failed
    // and shows the SQL, but the calling test goes on.
    void exec(const QString& sql) { QVERIFY2(dmeDatabase->ADOConnection1.executeScript(sql), qPrintable(sql)); }
    QString attachmentFolder() const { return m_folder->filePath(QStringLiteral("Attachment")); }
    // Only names, sorted, of files and system entries in the Attachment folder, not subfolders, so
    // an empty list means nothing was copied there.
    QStringList storedFiles() const { return QDir(attachmentFolder()).entryList(QDir::Files | QDir::System, QDir::Name); }
    // A file outside the program folder with `size` bytes of a repeating pattern.
    QString makeFile(const QString& name, int size, char fill = 'a')
    {
        // The file lies in m_outside, apart from the program folder, so the dialog has to copy it.
        // The byte count makes size checks exact: 1536 gives the size label "1536 字节".
        const QString path = m_outside.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(path));
        f.write(QByteArray(size, fill));
        return path;
    }
    static QByteArray contents(const QString& path)
    {
        // An unreadable or absent file reads as "<missing>", so absence can be compared by value;
        // openingAStoredFile relies on this to tell that the opener never ran.
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    void openNew(int related = 1, int relatedId = 1)
    {
        // The owner has to be set before LoadAttachment(-1) loads an empty attachment for it. The
        // defaults 1 and 1 are the customer row that init inserts.
        m_form->Related = related;
        m_form->RelatedId = relatedId;
        QVERIFY(m_form->LoadAttachment(-1));
        m_form->show();
    }
    void typeSubject(const QString& text)
    {
        // The edit is cleared with select-all and Backspace. Each character is then sent as its
        // own key event carrying Key_unknown and the text, so characters with no key code still
        // arrive as typed input.
        auto* edit = child<QLineEdit>("edtSubject");
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    void chooseFile(const QString& path)
    {
        // The name has to be queued before the click, because the click on bbnChange opens the
        // file dialog through Prompt, which hands back the queued name.
        Prompt::queueFileName(path);
        QTest::mouseClick(child<QPushButton>("bbnChange"), Qt::LeftButton);
    }
    void clickOk() { QTest::mouseClick(child<QPushButton>("bbnOk"), Qt::LeftButton); }
    // The messages shown (the file dialogs are recorded too).
    static QStringList shownMessages()
    {
        // Only Information records are kept, so file dialogs and questions stay out of message
        // comparisons; openingAStoredFile collects the questions on its own.
        QStringList out;
        for (const Prompt::Record& r : Prompt::shown())
            if (r.kind == Prompt::Kind::Information)
                out << r.text;
        return out;
    }

private slots:
    void initTestCase() { RegisterRecordsWindows(); }
    void init()
    {
        m_folder.reset(new TestProgramFolder);
        // Each test starts from a new folder and database module; a non-empty openError fails the
        // test and shows its text.
        QVERIFY(m_folder->isValid());
        QVERIFY(m_outside.isValid());
        dmeDatabase = new TdmeDatabase;
        dmeDatabase->DataModuleCreate();
        QVERIFY2(dmeDatabase->openError().isEmpty(), qPrintable(dmeDatabase->openError()));
        // The fixed clock makes the creation time, the update time and the copy names known in
        // advance. The rows are the owners the relation labels name: customer 1, contact person
        // 11, project 21 and contract 31.
        Clock::setFixed(QDateTime(QDate(2026, 3, 2), QTime(9, 30, 0)));
        exec("INSERT INTO Customer(ID, Name) VALUES(1, '甲公司');"
             "INSERT INTO CorrMan(ID, Name, Customer) VALUES(11, '张三', 1);"
             "INSERT INTO Project(ID, Subject, Customer) VALUES(21, '新厂房', 1);"
             "INSERT INTO Contract(ID, Subject, Customer) VALUES(31, '设备合同', 1);");
        QVERIFY(storedFiles().isEmpty());
        // cleanup releases this dialog through SharedDialogs::FreeAll, and m_form is fetched again
        // in every init.
        m_form = qobject_cast<TfrmAttachmentProperty*>(SharedDialogs::Get(QStringLiteral("TfrmAttachmentProperty")));
        QVERIFY(m_form);
    }
    void cleanup()
    {
        // The order undoes init's: the dialogs first, then the database module, then the program
        // folder.
        SharedDialogs::FreeAll();
        delete dmeDatabase;
        dmeDatabase = nullptr;
        m_folder.reset();
    }

    void newAttachmentIsCopiedAndSaved()
    {
        // The spy exists before openNew, so it counts every OnSaved emitted from the load through
        // the OK.
        QSignalSpy saved(m_form, &TfrmAttachmentProperty::OnSaved);
        openNew();
        QCOMPARE(m_form->windowTitle(), QStringLiteral("新建   附件"));
        QCOMPARE(child<QTabWidget>("pclAll")->currentIndex(), 0);
        QCOMPARE(child<QLabel>("sttSize")->text(), QStringLiteral("0 字节"));
        QCOMPARE(child<QLabel>("sttCreatedTime")->text(), QStringLiteral("2026-03-02 09:30:00"));
        QCOMPARE(child<QLabel>("sttUpdatedTime")->text(), QStringLiteral("2026-03-02 09:30:00"));
        QCOMPARE(child<QLabel>("sttRelated")->text(), QStringLiteral("客户"));
        QCOMPARE(child<QLabel>("sttRelatedID")->text(), QStringLiteral("甲公司"));
        // A new attachment starts on the type whose data is 1; the 文档 item chosen below is stored
        // as Type 2.
        QCOMPARE(child<QComboBox>("cbxType")->currentData().toInt(), 1);
        QVERIFY(!m_form->Modified);

        // The spaces around the subject are dropped on save: the stored Subject is 报价单.
        typeSubject(QStringLiteral("  报价单  "));
        const QString source = makeFile(QStringLiteral("报价.doc"), 1536);
        chooseFile(source);
        QCOMPARE(child<QLabel>("sttPath")->text(), source);
        QCOMPARE(child<QLabel>("sttSize")->text(), QStringLiteral("1536 字节"));
        QVERIFY(m_form->Modified);
        auto* type = child<QComboBox>("cbxType");
        type->setCurrentIndex(type->findText(QStringLiteral("文档")));
        // setCurrentIndex does not emit activated, so the test emits it itself, as a choice made
        // from the list would.
        emit type->activated(type->currentIndex());
        clickOk();

        QVERIFY2(shownMessages().isEmpty(), qPrintable(shownMessages().join('\n')));
        QVERIFY(!m_form->isVisible());
        QCOMPARE(saved.count(), 1);
        // The copy's name is the fixed clock time as fourteen digits (year, month, day, hours,
        // minutes, seconds) followed by the source's suffix, .doc here.
        const QString copy = attachmentFolder() + QStringLiteral("/20260302093000.doc");
        QCOMPARE(storedFiles(), QStringList{QStringLiteral("20260302093000.doc")});
        QCOMPARE(contents(copy), contents(source));
        QCOMPARE(m_form->AttachmentId, 1);
        QVERIFY(!m_form->Modified);
        // Path now names the copy, not the source. Size_1 is the source's byte count, and the
        // remark is empty.
        QCOMPARE(rows("SELECT ID, Subject, Type, Size_1, Related, RelatedID, Path, Remark, CreatedTime FROM Attachment"),
                 QStringLiteral("1|报价单|2|1536|1|1|%1||2026-03-02 09:30:00").arg(copy));
        QCOMPARE(child<QLabel>("sttPath")->text(), copy);
    }

    void twoCopiesInOneSecondNeverOverwrite()
    {
        // Both saves run in the same fixed second, so the second copy would take the first one's
        // name. The dialog refuses with CopyFailed and leaves the first file untouched.
        openNew();
        typeSubject(QStringLiteral("第一份"));
        chooseFile(makeFile(QStringLiteral("a.txt"), 10, 'a'));
        clickOk();
        QVERIFY(!m_form->isVisible());
        const QString first = attachmentFolder() + QStringLiteral("/20260302093000.txt");
        QCOMPARE(contents(first), QByteArray(10, 'a'));

        QSignalSpy saved(m_form, &TfrmAttachmentProperty::OnSaved);
        openNew();
        typeSubject(QStringLiteral("第二份"));
        const QString second = makeFile(QStringLiteral("b.txt"), 20, 'b');
        chooseFile(second);
        clickOk();
        QCOMPARE(shownMessages(), QStringList{CopyFailed});
        QVERIFY(m_form->isVisible());
        QCOMPARE(saved.count(), 0);
        QCOMPARE(contents(first), QByteArray(10, 'a'));
        QCOMPARE(rows("SELECT COUNT(*) FROM Attachment"), QStringLiteral("1"));
        // The chosen file is kept, so the next OK, a second later, copies it under a new name.
        QCOMPARE(child<QLabel>("sttPath")->text(), second);

        // One second later the fourteen-digit stamp ends in 01 instead of 00, so the repeated OK
        // copies to a new name and saves row 2.
        Clock::advance(1);
        clickOk();
        QVERIFY(!m_form->isVisible());
        QCOMPARE(storedFiles(), (QStringList{QStringLiteral("20260302093000.txt"), QStringLiteral("20260302093001.txt")}));
        QCOMPARE(contents(attachmentFolder() + QStringLiteral("/20260302093001.txt")), QByteArray(20, 'b'));
        QCOMPARE(rows("SELECT Subject, Path FROM Attachment WHERE ID=2"),
                 QStringLiteral("第二份|%1/20260302093001.txt").arg(attachmentFolder()));
    }

    void fileNameSuffixes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stored");
        // Only the part after the last dot is kept: backup.tar.gz is stored with gz alone, and a
        // name without a dot gets neither a suffix nor a dot.
        QTest::newRow("last suffix only") << "backup.tar.gz" << "20260302093000.gz";
        QTest::newRow("no suffix") << "README" << "20260302093000";
    }
    void fileNameSuffixes()
    {
        QFETCH(QString, name);
        QFETCH(QString, stored);
        openNew();
        typeSubject(QStringLiteral("资料"));
        chooseFile(makeFile(name, 3));
        clickOk();
        QCOMPARE(storedFiles(), QStringList{stored});
    }

    void aFileAlreadyInTheFolderIsNotCopied()
    {
        const QString inside = attachmentFolder() + QStringLiteral("/old.txt");
        {
            QFile f(inside);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("12345");
        }
        // Owner kind 2 with ID 11 is the contact person row from init.
        openNew(2, 11);
        typeSubject(QStringLiteral("旧文件"));
        // Reached through a detour, it is still the same folder.
        chooseFile(attachmentFolder() + QStringLiteral("/../Attachment/old.txt"));
        clickOk();
        QVERIFY(!m_form->isVisible());
        // No copy is made. The row keeps the path as chosen, detour included, and Size_1 is read
        // from the file itself: 5 bytes.
        QCOMPARE(storedFiles(), QStringList{QStringLiteral("old.txt")});
        QCOMPARE(rows("SELECT Size_1, Related, RelatedID, Path FROM Attachment"),
                 QStringLiteral("5|2|11|%1/../Attachment/old.txt").arg(attachmentFolder()));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<bool>("withFile");
        QTest::addColumn<QStringList>("messages");
        // A subject of blanks counts as empty. With both missing, both messages appear in order,
        // subject first.
        QTest::newRow("no subject") << "   " << true << QStringList{SubjectMissing};
        QTest::newRow("no file") << "合同扫描件" << false << QStringList{FileMissing};
        QTest::newRow("neither") << "" << false << QStringList{SubjectMissing, FileMissing};
    }
    void refusals()
    {
        QFETCH(QString, subject);
        QFETCH(bool, withFile);
        QFETCH(QStringList, messages);
        QSignalSpy saved(m_form, &TfrmAttachmentProperty::OnSaved);
        openNew();
        typeSubject(subject);
        if (withFile)
            chooseFile(makeFile(QStringLiteral("scan.zip"), 64));
        clickOk();
        QCOMPARE(shownMessages(), messages);
        // A refusal keeps the dialog open and emits no OnSaved.
        QVERIFY(m_form->isVisible());
        QCOMPARE(saved.count(), 0);
        // Nothing copied before the subject is good, nothing saved.
        QVERIFY(storedFiles().isEmpty());
        QCOMPARE(rows("SELECT COUNT(*) FROM Attachment"), QStringLiteral("0"));
    }

    void aFailedSaveIsReportedAndTheCopyReused()
    {
        // The trigger aborts every insert into Attachment, and its text 'refused' is what follows
        // SaveFailed in the message.
        exec("CREATE TRIGGER refuse BEFORE INSERT ON Attachment BEGIN SELECT RAISE(ABORT, 'refused'); END;");
        QSignalSpy saved(m_form, &TfrmAttachmentProperty::OnSaved);
        openNew(3, 21);
        typeSubject(QStringLiteral("图纸"));
        chooseFile(makeFile(QStringLiteral("plan.pdf"), 100));
        clickOk();
        QCOMPARE(shownMessages(), QStringList{SaveFailed + QStringLiteral("\r\n\r\nrefused")});
        QVERIFY(m_form->isVisible());
        QCOMPARE(saved.count(), 1); // the owner refreshes after every attempt
        // The copy made before the failing insert stays in the folder.
        QCOMPARE(storedFiles(), QStringList{QStringLiteral("20260302093000.pdf")});

        exec("DROP TRIGGER refuse");
        // The clock moves five seconds, yet the folder still holds one file: the second OK reuses
        // the copy from the first attempt instead of copying again under a newer name.
        Clock::advance(5);
        clickOk();
        QVERIFY(!m_form->isVisible());
        QCOMPARE(saved.count(), 2);
        QCOMPARE(storedFiles(), QStringList{QStringLiteral("20260302093000.pdf")});
        QCOMPARE(rows("SELECT Related, RelatedID, Path FROM Attachment"),
                 QStringLiteral("3|21|%1/20260302093000.pdf").arg(attachmentFolder()));
    }

    void anUnchangedAttachmentWritesNothing()
    {
        const QString path = attachmentFolder() + QStringLiteral("/20200101080000.doc");
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(1536, 'x'));
        }
        // A stored attachment with contract 31 as owner, type 3 and a remark; its file already
        // lies in the Attachment folder.
        exec(QStringLiteral("INSERT INTO Attachment(ID, Subject, Type, Size_1, Related, RelatedID, Path, Remark, CreatedTime, UpdatedTime) "
                            "VALUES(4, '说明书', 3, 1536, 4, 31, '%1', '第二版', '2020-01-01 08:00:00', '2020-01-02 09:00:00')")
                 .arg(path));
        QSignalSpy saved(m_form, &TfrmAttachmentProperty::OnSaved);
        m_form->Related = 1; // the stored owner counts
        m_form->RelatedId = 1;
        QVERIFY(m_form->LoadAttachment(4));
        m_form->show();
        QCOMPARE(m_form->windowTitle(), QStringLiteral("附件  属性"));
        QCOMPARE(child<QLineEdit>("edtSubject")->text(), QStringLiteral("说明书"));
        QCOMPARE(child<QComboBox>("cbxType")->currentText(), QStringLiteral("图片"));
        QCOMPARE(child<QLabel>("sttSize")->text(), QStringLiteral("1536 字节"));
        QCOMPARE(child<QLabel>("sttCreatedTime")->text(), QStringLiteral("2020-01-01 08:00:00"));
        QCOMPARE(child<QLabel>("sttUpdatedTime")->text(), QStringLiteral("2020-01-02 09:00:00"));
        QCOMPARE(child<QLabel>("sttRelated")->text(), QStringLiteral("合同"));
        QCOMPARE(child<QLabel>("sttRelatedID")->text(), QStringLiteral("设备合同"));
        QCOMPARE(child<QLabel>("sttPath")->text(), path);
        QCOMPARE(child<QPlainTextEdit>("mmoRemark")->toPlainText(), QStringLiteral("第二版"));
        QVERIFY(!m_form->Modified);

        // OK with nothing modified closes the dialog without writing: no OnSaved, and UpdatedTime
        // keeps its stored value.
        clickOk();
        QVERIFY(!m_form->isVisible());
        QCOMPARE(saved.count(), 0);
        QCOMPARE(rows("SELECT UpdatedTime FROM Attachment"), QStringLiteral("2020-01-02 09:00:00"));

        // A changed remark is saved; the file already in the folder is not copied again.
        QVERIFY(m_form->LoadAttachment(4));
        m_form->show();
        // The '+' lands in front of the loaded remark. On save, UpdatedTime becomes the fixed
        // clock time, and the owner stays 4 and 31 although the dialog was given 1 and 1.
        QTest::keyClicks(child<QPlainTextEdit>("mmoRemark"), "+");
        QVERIFY(m_form->Modified);
        clickOk();
        QVERIFY(!m_form->isVisible());
        QCOMPARE(saved.count(), 1);
        QCOMPARE(rows("SELECT ID, Subject, Remark, UpdatedTime, Related, RelatedID FROM Attachment"),
                 QStringLiteral("4|说明书|+第二版|2026-03-02 09:30:00|4|31"));
        QCOMPARE(storedFiles(), QStringList{QStringLiteral("20200101080000.doc")});

        // A subject changed through the accessibility interface is a change like a typed one.
        QVERIFY(m_form->LoadAttachment(4));
        m_form->show();
        QAccessibleInterface* subject = QAccessible::queryAccessibleInterface(child<QLineEdit>("edtSubject"));
        QVERIFY(subject);
        subject->setText(QAccessible::Value, QStringLiteral("说明书（第三版）"));
        // Modified has to turn true here too, or the OK below would write nothing, as the first OK
        // in this test shows.
        QVERIFY(m_form->Modified);
        clickOk();
        QVERIFY(!m_form->isVisible());
        QCOMPARE(rows("SELECT Subject FROM Attachment"), QStringLiteral("说明书（第三版）"));
    }

    void owners_data()
    {
        QTest::addColumn<int>("related");
        QTest::addColumn<int>("relatedId");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("owner");
        // Related codes: 2 contact person, 3 project, 4 contract, and 1 customer as openNew's
        // default. Code 7 names no kind, so both labels stay empty.
        QTest::newRow("contact person") << 2 << 11 << "联系人" << "张三";
        QTest::newRow("project") << 3 << 21 << "项目" << "新厂房";
        QTest::newRow("contract") << 4 << 31 << "合同" << "设备合同";
        QTest::newRow("unknown kind") << 7 << 1 << "" << "";
    }
    void owners()
    {
        QFETCH(int, related);
        QFETCH(int, relatedId);
        QFETCH(QString, kind);
        QFETCH(QString, owner);
        openNew(related, relatedId);
        QCOMPARE(child<QLabel>("sttRelated")->text(), kind);
        QCOMPARE(child<QLabel>("sttRelatedID")->text(), owner);
        typeSubject(QStringLiteral("资料"));
        chooseFile(makeFile(QStringLiteral("x.txt"), 1));
        clickOk();
        // An owner kind no editor passes is refused rather than saved as an orphan.
        QCOMPARE(rows("SELECT COUNT(*) FROM Attachment").toInt(), kind.isEmpty() ? 0 : 1);
        QCOMPARE(m_form->isVisible(), kind.isEmpty());
    }

    void newAttachmentType()
    {
        openNew();
        auto* type = child<QComboBox>("cbxType");
        // The last item is the '-- 新建 --' entry. Picking it asks for a name through Prompt with
        // the text queued just before, adds that name to AttachmentType and selects it, while the
        // entry stays last.
        const int count = type->count();
        QCOMPARE(type->itemText(count - 1), QStringLiteral("-- 新建 --"));
        Prompt::queueInput(QStringLiteral("报价"));
        type->setCurrentIndex(count - 1);
        emit type->activated(count - 1);
        QCOMPARE(Prompt::shown().size(), 1);
        QCOMPARE(Prompt::shown().first().caption, QStringLiteral("新建"));
        QCOMPARE(Prompt::shown().first().text, QStringLiteral("请输入新的“新建附件分类”值，然后单击“确定”..."));
        QCOMPARE(type->currentText(), QStringLiteral("报价"));
        QCOMPARE(type->itemText(type->count() - 1), QStringLiteral("-- 新建 --"));
        // The new item's data is the ID of the AttachmentType row just added.
        QCOMPARE(type->currentData().toInt(), rows("SELECT ID FROM AttachmentType WHERE Name='报价'").toInt());
        QVERIFY(m_form->Modified);
    }

    void listAndDelete()
    {
        // Three rows share one file. Rows 1 and 2 belong to customer 1 and row 3 to contact person
        // 1, so the list for kind 1, ID 1 holds two items.
        const QString path = attachmentFolder() + QStringLiteral("/a.doc");
        QFile(path).open(QIODevice::WriteOnly);
        exec(QStringLiteral("INSERT INTO Attachment(ID, Subject, Type, Size_1, Related, RelatedID, Path, Remark, UpdatedTime) VALUES"
                            "(1, '报价单', 2, 1536, 1, 1, '%1', '第一版', '2026-03-01 10:20:30'),"
                            "(2, '照片', 3, 20, 1, 1, '%1', NULL, '2026-03-02 08:00:00'),"
                            "(3, '名片', 3, 5, 2, 1, '%1', NULL, '2026-03-02 08:00:00')")
                 .arg(path));
        TListView list;
        QVERIFY(LoadAttachmentList(&list, 1, 1));
        QCOMPARE(list.itemCount(), 2);
        // The first item shows type 2 as 文档, the update time, the size with its unit, and the
        // remark.
        QCOMPARE(list.item(0).texts, (QStringList{"报价单", "文档", "2026-03-01 10:20:30", "1536 字节", "第一版"}));
        QCOMPARE(list.itemId(1), 2);
        QVERIFY(DeleteAttachments({1, 2}));
        QCOMPARE(rows("SELECT ID FROM Attachment"), QStringLiteral("3"));
        QVERIFY(QFile::exists(path)); // the files stay
    }

    void openingAStoredFile_data()
    {
        QTest::addColumn<QString>("stored"); // "@" = the attachment folder, "~" = outside it
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("answer"); // to the question before a type that is no document: "", "Yes", "No"
        // '@' and '~' are replaced by the real attachment folder and temporary folder in both the
        // stored path and the message before use.
        QTest::newRow("regular file in the folder") << "@/20260302093000.doc" << true << "" << "";
        QTest::newRow("outside the folder") << "~/secret.doc" << false << "附件文件“~/secret.doc”不存在，或者不在附件文件夹中，不能打开。" << "";
        QTest::newRow("missing") << "@/gone.doc" << false << "附件文件“@/gone.doc”不存在，或者不在附件文件夹中，不能打开。" << "";
        // link.doc is a symbolic link inside the folder pointing at a file outside it, and it is
        // refused like a path outside the folder.
        QTest::newRow("link leading out") << "@/link.doc" << false << "附件文件“@/link.doc”不存在，或者不在附件文件夹中，不能打开。" << "";
        QTest::newRow("the folder itself") << "@" << false << "附件文件“@”不存在，或者不在附件文件夹中，不能打开。" << "";
        // run.sh carries the owner's execute bit and start.desktop is a desktop launcher; both are
        // refused as programs without any question.
        QTest::newRow("executable") << "@/run.sh" << false << "附件文件“@/run.sh”是一个程序，不能打开。" << "";
        QTest::newRow("desktop launcher") << "@/start.desktop" << false << "附件文件“@/start.desktop”是一个程序，不能打开。" << "";
        // A path of one blank counts as no file.
        QTest::newRow("no path") << " " << false << "这个附件没有对应的文件。" << "";
        // Documents open at once: text, office documents, PDF, pictures, sound, video, archives.
        for (const char* name : {"a.txt", "b.docx", "c.xlsx", "d.pdf", "e.jpg", "f.png", "g.mp3", "h.mp4", "i.zip", "j.rar", "k.7z", "l.odt"})
            QTest::newRow(name) << QStringLiteral("@/") + QLatin1String(name) << true << "" << "";
        // Anything else is opened only when the user says yes to a question naming the file.
        QTest::newRow("Windows program, answered No") << "@/setup.exe" << false << "" << "No";
        QTest::newRow("installer, answered No") << "@/setup.msi" << false << "" << "No";
        QTest::newRow("Java archive, answered Yes") << "@/tool.jar" << true << "" << "Yes";
        // Without an extension the file is not a known document type, so it too opens only after a
        // yes.
        QTest::newRow("no extension, answered Yes") << "@/20260302093000" << true << "" << "Yes";
    }
    void openingAStoredFile()
    {
        QFETCH(QString, stored);
        QFETCH(bool, opens);
        QFETCH(QString, message);
        QFETCH(QString, answer);
        // The opener records what it was asked to open.
        const QString record = m_outside.filePath(QStringLiteral("opened.txt"));
        // The record is removed first, so a missing record proves that nothing was opened.
        QFile::remove(record);
        // The opener is a shell script that writes its arguments to the record. Setting
        // Programs/Opener makes OpenAttachmentFile run it, so the test can see the path that was
        // passed.
        const QString opener = m_outside.filePath(QStringLiteral("opener.sh"));
        {
            QFile f(opener);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$*\" > '%1'\n").arg(record).toUtf8());
        }
        QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        SettingsStore::setValue(QStringLiteral("Programs/Opener"), opener);

        const QString folder = attachmentFolder();
        // A regular .doc always exists. The row's own file is made only when it should open or a
        // question is expected, so missing-file rows find nothing there.
        QFile(folder + QStringLiteral("/20260302093000.doc")).open(QIODevice::WriteOnly);
        if (!answer.isEmpty() || opens)
            QFile(QString(stored).replace(QLatin1Char('@'), folder)).open(QIODevice::WriteOnly);
        if (!answer.isEmpty())
            Prompt::queueAnswer(answer == QLatin1String("Yes") ? Prompt::Answer::Yes : Prompt::Answer::No);
        // makeFile writes secret.doc in the temporary folder, and the link to it is made inside
        // the attachment folder.
        QFile(makeFile(QStringLiteral("secret.doc"), 3)).link(folder + QStringLiteral("/link.doc"));
        {
            QFile script(folder + QStringLiteral("/run.sh"));
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write("#!/bin/sh\n");
        }
        // run.sh gets read and execute for its owner only.
        QFile::setPermissions(folder + QStringLiteral("/run.sh"), QFile::ReadOwner | QFile::ExeOwner);
        {
            QFile launcher(folder + QStringLiteral("/start.desktop"));
            QVERIFY(launcher.open(QIODevice::WriteOnly));
            launcher.write("[Desktop Entry]\nType=Application\nExec=xterm\n");
        }
        QString path = stored;
        path.replace(QLatin1Char('@'), folder).replace(QLatin1Char('~'), m_outside.path());
        // Only ID, Subject and Path are given; for the no-path row Path is a single blank.
        exec(QStringLiteral("INSERT INTO Attachment(ID, Subject, Path) VALUES(8, '文件', '%1')").arg(path));

        QCOMPARE(OpenAttachmentFile(8), opens);
        message.replace(QLatin1Char('@'), folder).replace(QLatin1Char('~'), m_outside.path());
        QCOMPARE(shownMessages(), message.isEmpty() ? QStringList() : QStringList{message});
        QStringList questions;
        for (const Prompt::Record& r : Prompt::shown())
            if (r.kind == Prompt::Kind::Question)
                questions << r.text;
        // A question appears only on rows with an answer. It names the full path and asks whether
        // to open the file anyway.
        QCOMPARE(questions, answer.isEmpty() ? QStringList()
                                             : QStringList{QStringLiteral("附件文件“") + path
                                                           + QStringLiteral("”不是常见的文档类型，打开它可能会运行其中的程序。\r\n\r\n"
                                                                            "确实要打开这个文件吗？")});
        // The opener runs as a separate process, so QTRY_COMPARE polls until the record appears.
        // The record holds exactly the path, because printf '%s' adds no newline.
        if (opens)
            QTRY_COMPARE(contents(record), path.toUtf8());
        else
            QCOMPARE(contents(record), QByteArray("<missing>"));
    }

private:
    std::unique_ptr<TestProgramFolder> m_folder;
    // Created once with the test object, so it lasts across all tests; later tests overwrite files
    // of the same name.
    QTemporaryDir m_outside;
    // Set again by every init from SharedDialogs, which owns it.
    TfrmAttachmentProperty* m_form = nullptr;
};

KELVRAY_TEST_MAIN(TestAttachments)
#include "tst_Attachments.moc"
