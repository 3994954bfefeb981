/*
 * Tests the message composition window TfrmCommunicationTools against a business database created
 * in init and seeded with two customers and two contact persons. Every window it opens through
 * WindowRegistry is registered per test as a stub class that records what it receives in the
 * global seen: the sending windows of each channel, the contact picker, the template picker and
 * the options dialog. open() creates the window through the registry, passes contact and customer
 * keys and the channel through the window's interfaces, then shows it. Files to import or attach
 * are written into the test folder and handed over by queuing their names with Prompt, so a name
 * must be queued before the action that asks for a file. cleanup unregisters every stub form and
 * frees the sending windows and shared dialogs, so the next test starts without them.
 */
#include "Clock.h"
#include "CommunicationTools.h"
#include "ListView.h"
#include "MessagingWindows.h"
#include "Prompt.h"
#include "SendingWindows.h"
#include "SendingWindowsFreed.h"
#include "SharedDialogs.h"
#include "TaskItems.h"
#include "TemplateCommon.h"
#include "TestMain.h"
#include "TestProgramFolder.h"
#include "TestWidgets.h"
#include "TextFiles.h"
#include "WindowRegistry.h"
#include "dmeDatabase.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

// What the stand-ins of the windows opened through the registry saw.
struct Seen {
    // One entry per QueueItems call, so the size counts the sends that reached the window.
    QList<QList<TShortMessageItem>> shortMessageBatches;
    QList<QList<TFaxItem>> faxBatches;
    // Each argument of SetMultiSelect, in call order.
    QList<bool> multiSelectCalls;
    // Keys the contact picker answers with when executed.
    QStringList pickedIds;
    // Save mode as it stood when the template picker was executed.
    bool templateSaveMode = false;
    // Last value passed to SetAllowedTypes.
    int templateKinds = 0;
    // Path the template picker answers with.
    QString templatePath;
    // Page the options dialog was executed on; -1 while it has not been.
    int optionsPage = -1;
};
// Global because the factories given to registerForm capture nothing; init resets it before every
// test.
static Seen seen;

// Sending windows of the channels whose own windows are not built yet.
class StubShortMessageWindow : public QWidget, public ITaskQueue<TShortMessageItem> {
    Q_OBJECT
public:
    // Keeps the whole batch and sends nothing.
    void QueueItems(const QList<TShortMessageItem>& items) override { seen.shortMessageBatches << items; }
};
class StubFaxWindow : public QWidget, public ITaskQueue<TFaxItem> {
    Q_OBJECT
public:
    // Keeps the whole batch and sends nothing.
    void QueueItems(const QList<TFaxItem>& items) override { seen.faxBatches << items; }
};

// The contact person picker: answers OK with the keys the test prepared.
class StubPicker : public QDialog, public IRecordPicker {
    Q_OBJECT
public:
    using QDialog::QDialog;
    QStringList SelectedIds;
    // Single-selection answers are empty; the tests read only selectedIds.
    int selectedId() const override { return -1; }
    QString selectedName() const override { return {}; }
    QStringList selectedIds() const override { return SelectedIds; }
    // Records the call instead of changing any selection mode.
    void SetMultiSelect(bool on) override { seen.multiSelectCalls << on; }
    int exec() override
    {
        // Shows nothing: it copies the prepared keys and returns Accepted at once, so the caller
        // goes on without a modal loop.
        SelectedIds = seen.pickedIds;
        return Accepted;
    }
};

// The template picker: answers OK with a template whose file the test prepared.
class StubTemplatePicker : public QDialog, public ITemplatePicker {
    Q_OBJECT
public:
    using QDialog::QDialog;
    bool SaveMode = false;
    TActionTemplate ChosenTemplate;
    void SetSaveMode(bool saveMode) override { SaveMode = saveMode; }
    TActionTemplate chosenTemplate() const override { return ChosenTemplate; }
    void SetAllowedTypes(int kinds) override { seen.templateKinds = kinds; }
    // Records the mode set before execution and answers with the prepared path, again without
    // showing a dialog.
    int exec() override
    {
        seen.templateSaveMode = SaveMode;
        ChosenTemplate.Path = seen.templatePath;
        return Accepted;
    }
};

// The options dialog: records the page it was told to show.
class StubOptions : public QDialog, public IPagedDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;
    int ActivePageIndex = -1;
    void SetActivePageIndex(int page) override { ActivePageIndex = page; }
    // Records the requested page and accepts at once.
    int exec() override
    {
        seen.optionsPage = ActivePageIndex;
        return Accepted;
    }
};

// The composition window against a real business database: recipients, import, commands, and
// the task items it hands to each channel's sending window.
class TestCommunicationTools : public QObject {
    Q_OBJECT

    std::unique_ptr<TestProgramFolder> m_folder;
    // Owned here and published through the global dmeDatabase for each test.
    std::unique_ptr<TdmeDatabase> m_db;
    // Reset first in cleanup, before the database it reads is freed.
    std::unique_ptr<TfrmCommunicationTools> m_window;

    void exec(const QString& sql)
    {
        // A failing script records a failure carrying the connection's last error.
        QVERIFY2(m_db->ADOConnection1.executeScript(sql), qPrintable(m_db->ADOConnection1.lastError()));
    }
    // The window as an opener shows it.
    TfrmCommunicationTools* open(const QStringList& contacts, const QStringList& customers, int channel)
    {
        // create makes the window without showing it, so keys and channel can be set before it
        // appears; the cast yields null for any other type.
        m_window.reset(qobject_cast<TfrmCommunicationTools*>(WindowRegistry::create(QStringLiteral("TfrmCommunicationTools"))));
        if (!m_window)
            return nullptr;
        // Keys and channel go through the interfaces an opener uses, not through the window's
        // fields.
        IIdReceiver* receiver = m_window.get();
        receiver->SetContactIds(contacts);
        receiver->SetCustomerIds(customers);
        IChannelWindow* compose = m_window.get();
        compose->SetChannel(channel);
        m_window->show();
        return m_window.get();
    }
    static bool click(QAction* action) { return TestWidgets::clickAction(action); }
    // Six visible cells, where column 5 is the recipient kind (1 contact, 0 customer, 2 imported
    // line), followed by the row's id, which is -1 for imported rows.
    static QStringList row(const TListView* list, int r)
    {
        QStringList cells;
        for (int c = 0; c < 6; ++c)
            cells << list->itemText(r, c);
        return cells << QString::number(list->itemId(r));
    }
    QString writeText(const QString& name, const QString& text)
    {
        // Returns the path, or an empty string when writing fails.
        const QString path = m_folder->filePath(name);
        return TextFiles::writeText(path, text) ? path : QString();
    }
    void importRows(QAction* kind, const QString& lines)
    {
        // The file name is queued before the action fires, so the window's file prompt takes it
        // instead of asking.
        Prompt::queueFileName(writeText(QStringLiteral("import.txt"), lines));
        kind->trigger(); // a menu entry of the drop-down button
    }

private slots:
    void initTestCase()
    {
        // Registered once for all tests; the stub forms of single tests are added on top and
        // removed in cleanup.
        RegisterMessagingWindows();
    }

    void init()
    {
        seen = Seen();
        m_folder.reset(new TestProgramFolder);
        QVERIFY(m_folder->isValid());
        m_db.reset(new TdmeDatabase);
        // DataModuleCreate opens the database, and an empty openError means it succeeded.
        m_db->DataModuleCreate();
        QVERIFY2(m_db->openError().isEmpty(), qPrintable(m_db->openError()));
        // The window finds the database through this global, so it is set before any window opens.
        dmeDatabase = m_db.get();
        // Customer 7 and contact 7 share a key; contact 8 belongs to customer 999, which does not
        // exist, and has no fax and a short mobile number; the fax numbers use different
        // separators.
        exec(QStringLiteral(
            "INSERT INTO Customer (ID, Name, Fax) VALUES (5, '华星贸易有限公司', '010 6234 5679'), (7, '七号客户', '0755-1234567');"
            "INSERT INTO CorrMan (ID, Name, Customer, Email, MobileTelephone, Fax) VALUES "
            "(7, '张伟', 5, 'zhangwei@example.com', '138-1234-5678', '010-62345678'),"
            "(8, '李娜', 999, 'lina@example.com', '1390000', '');"
            "UPDATE ShortMessageSettings SET Name = '华星贸易';"
            "UPDATE FaxSettings SET Name = '销售部';"));
    }
    void cleanup()
    {
        m_window.reset();
        // The five forms any test may register are removed, so a form a test unregistered or
        // replaced cannot leak into the next test.
        for (const char* form : {"TfrmRasSendShortMessage", "TfrmRasSendFax", "TfrmRelatedManLookForList",
                                 "TfrmTemplateOpen", "TfrmSystemOption"})
            WindowRegistry::unregisterForm(QString::fromLatin1(form));
        // Frees the sending windows, so SendingWindows::Current starts empty for the next test.
        FreeSendingWindows();
        SharedDialogs::FreeAll();
        // The global pointer is cleared before the database it points to is freed.
        dmeDatabase = nullptr;
        m_db.reset();
        m_folder.reset();
    }

    // Contact persons and customers become rows with their addresses; picking one that is listed
    // moves its row to the end with fresh values; a customer and a contact person with the same
    // key are two recipients.
    void recipientsLoadAndMove()
    {
        // Contact keys 7 and 8 and customer keys 5 and 7, on the e-mail page.
        TfrmCommunicationTools* w = open({QStringLiteral("7"), QStringLiteral("8")}, {QStringLiteral("5"), QStringLiteral("7")}, 0);
        QVERIFY(w);
        // Contacts come first in the given order, then customers; customer and contact 7 are both
        // listed.
        QCOMPARE(w->ListView1->itemCount(), 4);
        QCOMPARE(row(w->ListView1, 0), (QStringList{"张伟", "zhangwei@example.com", "138-1234-5678", "010-62345678", "华星贸易有限公司", "1", "7"}));
        // Contact 8 refers to a missing customer, so its company cell is empty.
        QCOMPARE(row(w->ListView1, 1), (QStringList{"李娜", "lina@example.com", "1390000", "", "", "1", "8"}));
        // Customer rows have only fax and name in the company column, and kind 0.
        QCOMPARE(row(w->ListView1, 2), (QStringList{"", "", "", "010 6234 5679", "华星贸易有限公司", "0", "5"}));
        QCOMPARE(row(w->ListView1, 3), (QStringList{"", "", "", "0755-1234567", "七号客户", "0", "7"}));
        // Loading empties both key lists, so a later LoadRecipients adds only the keys set again.
        QVERIFY(w->ContactIds.isEmpty() && w->CustomerIds.isEmpty());
        QVERIFY(w->ListView1->isColumnHidden(5));

        // The address is changed in the database to show that a repeated key is reloaded, not
        // copied from the list.
        exec(QStringLiteral("UPDATE CorrMan SET Email = 'zw@example.com' WHERE ID = 7"));
        w->ContactIds = QStringList{QStringLiteral("7")};
        w->LoadRecipients();
        // The count stays 4: contact 7 is removed from row 0 and added again at the end, so the
        // rows after it move up by one.
        QCOMPARE(w->ListView1->itemCount(), 4);
        QCOMPARE(row(w->ListView1, 3).mid(0, 2), (QStringList{"张伟", "zw@example.com"}));
        QCOMPARE(row(w->ListView1, 2).mid(4), (QStringList{"七号客户", "0", "7"}));
    }

    // Each non-blank line of the file becomes a row of kind 2 with the line, trimmed, in the
    // column of the chosen kind.
    void importFromFile_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("column");
        QTest::newRow("e-mail") << "acnImportEmail" << 1;
        QTest::newRow("mobile numbers") << "acnImportMobile" << 2;
        QTest::newRow("fax numbers") << "acnImportFax" << 3;
    }
    void importFromFile()
    {
        QFETCH(QString, action);
        QFETCH(int, column);
        // One contact row comes first, so imported lines start at row 1.
        TfrmCommunicationTools* w = open({QStringLiteral("8")}, {}, 0);
        QVERIFY(w);
        // Blank and whitespace-only lines are dropped and the rest trimmed, leaving three rows.
        importRows(w->findChild<QAction*>(action), QStringLiteral("\n  第一行 \n\n\t第二行\n   \n第三行"));
        QCOMPARE(w->ListView1->itemCount(), 4);
        const QStringList lines{QStringLiteral("第一行"), QStringLiteral("第二行"), QStringLiteral("第三行")};
        for (int r = 1; r < 4; ++r) {
            QStringList expected(6, QString());
            // Only the column of the chosen kind holds the line; kind 2 goes in column 5 and the
            // id is -1.
            expected[column] = lines[r - 1];
            expected[5] = QStringLiteral("2");
            QCOMPARE(row(w->ListView1, r), expected << QStringLiteral("-1"));
        }
    }

    void importErrorKeepsRows()
    {
        TfrmCommunicationTools* w = open({QStringLiteral("7")}, {}, 0);
        QVERIFY(w);
        // A path inside the folder that was never written.
        const QString missing = m_folder->filePath(QStringLiteral("none.txt"));
        Prompt::queueFileName(missing);
        // The button is clicked directly rather than through one of its menu entries.
        QTest::mouseClick(w->findChild<QAbstractButton*>(QStringLiteral("tbnImport")), Qt::LeftButton, Qt::NoModifier,
                          QPoint(4, 4));
        // The failed import leaves the one existing row.
        QCOMPARE(w->ListView1->itemCount(), 1);
        // The message begins with the failing file name in quotes; the reader's error text
        // follows.
        QVERIFY2(Prompt::lastText().startsWith(QStringLiteral("无法读取文件“") + missing + QStringLiteral("”：")),
                 qPrintable(Prompt::lastText()));
    }

    // Send commands need rows, the page of their channel and their sending window; turning the page
    // by hand changes the channel.
    void commandsFollowRowsChannelAndWindows()
    {
        // The picker of templates is missing from a build without it: its commands are then off.
        WindowRegistry::unregisterForm(QStringLiteral("TfrmTemplateOpen"));
        // With the short message window also unregistered, the short message send stays off even
        // once rows exist.
        WindowRegistry::unregisterForm(QStringLiteral("TfrmRasSendShortMessage"));
        // No keys and channel 1, so the list is empty on the short message page.
        TfrmCommunicationTools* w = open({}, {}, 1);
        QVERIFY(w);
        QCOMPARE(w->Channel(), 1);
        QCOMPARE(w->PageControl1->currentIndex(), 1);
        // With no rows every send, delete, add, template and options command is off; the template
        // arrays are indexed by channel.
        for (QAction* a : {w->acnSendEmail, w->acnSendShortMessage, w->acnSendFax, w->acnDelete, w->acnAdd, w->acnAddCustomer,
                           w->acnUseTemplate[0], w->acnSaveTemplate[1], w->acnOptions[2]})
            QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
        // Closing is the one command on with nothing else available.
        QVERIFY(w->acnClose->isEnabled());

        // Two imported mobile numbers give the list its first rows.
        importRows(w->acnImportMobile, QStringLiteral("13812345678\n13912345678"));
        QVERIFY(!w->acnSendShortMessage->isEnabled()); // its window is not registered
        WindowRegistry::registerForm(QStringLiteral("TfrmRasSendShortMessage"), WindowRegistry::Kind::Dialog,
                                     [](QWidget*) { return new StubShortMessageWindow; });
        // Registering the form does not by itself refresh the commands, so they are updated
        // explicitly.
        w->UpdateCommands();
        QVERIFY(w->acnSendShortMessage->isEnabled());
        // E-mail sending stays off because the page shown is the short message page.
        QVERIFY(!w->acnSendEmail->isEnabled());

        QTabBar* tabs = w->PageControl1->tabBar();
        // A click on the first tab switches the channel to 0, which turns e-mail sending on and
        // short message sending off.
        QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(0).center());
        QCOMPARE(w->Channel(), 0);
        QVERIFY(w->acnSendEmail->isEnabled());
        QVERIFY(!w->acnSendShortMessage->isEnabled());
        // Channel 7 is out of range and is ignored: channel and page stay at 0.
        w->SetChannel(7);
        QCOMPARE(w->Channel(), 0);
        QCOMPARE(w->PageControl1->currentIndex(), 0);

        // Deleting the selected first row leaves the second number; after that nothing is
        // selected, so delete is off again.
        w->ListView1->selectItem(0);
        QVERIFY(w->acnDelete->isEnabled());
        QVERIFY(click(w->acnDelete));
        QCOMPARE(w->ListView1->itemCount(), 1);
        QCOMPARE(w->ListView1->itemText(0, 2), QStringLiteral("13912345678"));
        QVERIFY(!w->acnDelete->isEnabled());
    }

    // One short message per recipient with a mobile number, normalized in the list too; a
    // customer has none and is skipped. The hint the page starts with goes out as it is.
    void shortMessageItems_data()
    {
        QTest::addColumn<bool>("signature");
        QTest::newRow("with signature") << true;
        QTest::newRow("without signature") << false;
    }
    void shortMessageItems()
    {
        QFETCH(bool, signature);
        WindowRegistry::registerForm(QStringLiteral("TfrmRasSendShortMessage"), WindowRegistry::Kind::Dialog,
                                     [](QWidget*) { return new StubShortMessageWindow; });
        // Rows are contact 7, contact 8, customer 5 and then the imported number.
        TfrmCommunicationTools* w = open({QStringLiteral("7"), QStringLiteral("8")}, {QStringLiteral("5")}, 1);
        QVERIFY(w);
        // An imported number with a plus sign and spaces.
        importRows(w->acnImportMobile, QStringLiteral("+86 139 0000 1111"));
        // The signature option starts on, so one click turns it off.
        if (!signature)
            QVERIFY(click(w->acnUseShortMessageSignature));
        QVERIFY(click(w->acnSendShortMessage));

        QCOMPARE(seen.shortMessageBatches.size(), 1);
        const QList<TShortMessageItem> items = seen.shortMessageBatches.at(0);
        QCOMPARE(items.size(), 2); // 李娜's number is too short, the customer has none
        const QString hint =
            QStringLiteral("每次发送最多60个汉字，如果多于60个汉字，则自动截断作为多个短信发送，并自动追加序号！");
        QCOMPARE(items[0].RecipientId, 7);
        QCOMPARE(items[0].RecipientKind, quint8(1));
        // Separators are removed: the dashed number becomes eleven digits.
        QCOMPARE(items[0].MobileNumber, QStringLiteral("13812345678"));
        QCOMPARE(items[1].RecipientId, -1);
        QCOMPARE(items[1].RecipientKind, quint8(2));
        // The plus sign and spaces are removed and the country code 86 is kept.
        QCOMPARE(items[1].MobileNumber, QStringLiteral("8613900001111"));
        for (const TShortMessageItem& item : items) {
            QCOMPARE(item.Content, hint);
            // The user's choice; the signature itself is the sending window's to read.
            QCOMPARE(item.UseSignature, signature);
            QVERIFY(!item.SignatureRead && item.Signature.isEmpty());
            QVERIFY(!item.Sent && item.ResultText.isEmpty());
        }
        // The list shows the cleaned number for contact 7, while contact 8's short number stays as
        // it was.
        QCOMPARE(w->ListView1->itemText(0, 2), QStringLiteral("13812345678"));
        QCOMPARE(w->ListView1->itemText(1, 2), QStringLiteral("1390000"));

        // The next batch goes to the same window.
        QWidget* first = SendingWindows::Current(SendingWindows::ShortMessage);
        QVERIFY(first);
        // Surrounding blanks and the trailing line break are trimmed, and the placeholder is
        // passed on unchanged.
        w->mmoShortMessageContent->setPlainText(QStringLiteral("  <%联系人姓名%>您好 \n"));
        QVERIFY(click(w->acnSendShortMessage));
        QCOMPARE(seen.shortMessageBatches.size(), 2);
        QCOMPARE(seen.shortMessageBatches.at(1).at(0).Content, QStringLiteral("<%联系人姓名%>您好"));
        QCOMPARE(SendingWindows::Current(SendingWindows::ShortMessage), first);

        // Content of blanks only is refused with a prompt, and no batch is queued.
        w->mmoShortMessageContent->setPlainText(QStringLiteral(" \n "));
        QVERIFY(click(w->acnSendShortMessage));
        QCOMPARE(Prompt::lastText(), QStringLiteral("短消息内容不允许为空"));
        QCOMPARE(seen.shortMessageBatches.size(), 2);
    }

    // One fax per recipient with a usable number; the cover file holds the subject as typed, an
    // empty line and the cover, every line indented by 8 blanks, in GB18030 with CR LF.
    void faxItemsAndCover_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::newRow("subject as typed") << "  季度报价 ";
        QTest::newRow("empty subject") << "";
    }
    void faxItemsAndCover()
    {
        QFETCH(QString, subject);
        WindowRegistry::registerForm(QStringLiteral("TfrmRasSendFax"), WindowRegistry::Kind::Dialog,
                                     [](QWidget*) { return new StubFaxWindow; });
        // Rows are contact 7, contact 8, customer 5 and the imported number, on the fax page.
        TfrmCommunicationTools* w = open({QStringLiteral("7"), QStringLiteral("8")}, {QStringLiteral("5")}, 2);
        QVERIFY(w);
        importRows(w->acnImportFax, QStringLiteral("12345"));
        w->edtFaxSubject->setText(subject);
        // Two attachment files are queued one per click, so both end up in the list in order.
        const QString a1 = writeText(QStringLiteral("报价.doc"), QStringLiteral("x"));
        const QString a2 = writeText(QStringLiteral("价目.txt"), QStringLiteral("y"));
        for (const QString& a : {a1, a2}) {
            Prompt::queueFileName(a);
            QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("btnAddFaxAttachment")), Qt::LeftButton);
        }
        QCOMPARE(w->lvwFaxAttachment->count(), 2);
        QVERIFY(click(w->acnSendFax));

        QCOMPARE(seen.faxBatches.size(), 1);
        const QList<TFaxItem> items = seen.faxBatches.at(0);
        QCOMPARE(items.size(), 2); // 李娜 has no fax, the imported number is too short
        const QString cover = m_folder->filePath(QStringLiteral("FaxCover.txt"));
        QCOMPARE(items[0].RecipientId, 7);
        QCOMPARE(items[0].RecipientKind, quint8(1));
        QCOMPARE(items[0].RecipientName, QStringLiteral("张伟"));
        // The contact's dashed fax number loses its separators.
        QCOMPARE(items[0].FaxNumber, QStringLiteral("01062345678"));
        QCOMPARE(items[1].RecipientId, 5);
        QCOMPARE(items[1].RecipientKind, quint8(0));
        // The customer row has no name, so its recipient name is empty.
        QCOMPARE(items[1].RecipientName, QString());
        // The customer's spaced fax number loses its blanks.
        QCOMPARE(items[1].FaxNumber, QStringLiteral("01062345679"));
        for (const TFaxItem& item : items) {
            QCOMPARE(item.CoverFile, cover);
            QCOMPARE(item.HeaderTitle, QString());
            // The header line is 14 blanks followed by the subject as typed, untrimmed.
            QCOMPARE(item.HeaderLine, QString(14, QLatin1Char(' ')) + subject);
            QVERIFY(item.UseSignature && !item.SignatureRead && item.SenderName.isEmpty());
            QCOMPARE(item.Attachments, (QStringList{a1, a2}));
        }
        // The imported number that was too short stays in the list unchanged.
        QCOMPARE(w->ListView1->itemText(3, 3), QStringLiteral("12345"));

        // Every cover line starts with 8 blanks; the four heading lines add 39 more, and the
        // subject line comes first, followed by an empty line.
        const QString pad(8, QLatin1Char(' '));
        const QString blanks(39, QLatin1Char(' '));
        const QString expected = pad + subject + "\r\n" + pad + "\r\n" + pad + blanks + "日期 : $D\r\n" + pad + blanks
                               + "时间 : $T\r\n" + pad + blanks + "来自 : $F\r\n" + pad + blanks + "发给 : $R\r\n" + pad
                               + "尊敬的$R：\r\n" + pad + "\r\n" + pad + "    您的来信已经收到，下面是附件\r\n";
        QFile file(cover);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Compared as bytes: GB18030 text with CR LF line ends.
        QCOMPARE(file.readAll(), TextFiles::encode(expected, TextFiles::Encoding::Gb18030));
        // The cover editor holds the cover without the 8-blank indent, starting at the first
        // heading line.
        QVERIFY(w->retFaxCover->toPlainText().startsWith(blanks + QStringLiteral("日期 : $D")));
    }

    // Without a subject, or without a recipient that has an address, no sending window appears.
    void emailNeedsSubjectAndAddress()
    {
        // Only customer 5, which has no e-mail address.
        TfrmCommunicationTools* w = open({}, {QStringLiteral("5")}, 0);
        QVERIFY(w);
        // A subject of blanks only counts as empty.
        w->edtEmailSubject->setText(QStringLiteral("   "));
        QVERIFY(click(w->acnSendEmail));
        QCOMPARE(Prompt::lastText(), QStringLiteral("邮件主题不允许为空"));
        QVERIFY(!SendingWindows::Current(SendingWindows::Email));

        Prompt::clearShown();
        w->edtEmailSubject->setText(QStringLiteral("报价"));
        QVERIFY(click(w->acnSendEmail)); // a customer has no e-mail address
        QVERIFY(!SendingWindows::Current(SendingWindows::Email));
        // A missing address opens no sending window and shows no prompt either.
        QVERIFY(Prompt::shownTexts().isEmpty());
    }

    // The pickers, the template picker and the options dialog are opened through the registry.
    void windowsOpenedThroughRegistry()
    {
        WindowRegistry::registerForm(QStringLiteral("TfrmRelatedManLookForList"), WindowRegistry::Kind::Dialog,
                                     [](QWidget* p) { return new StubPicker(p); });
        WindowRegistry::registerForm(QStringLiteral("TfrmTemplateOpen"), WindowRegistry::Kind::Dialog,
                                     [](QWidget* p) { return new StubTemplatePicker(p); });
        WindowRegistry::registerForm(QStringLiteral("TfrmSystemOption"), WindowRegistry::Kind::Dialog,
                                     [](QWidget* p) { return new StubOptions(p); });
        TfrmCommunicationTools* w = open({}, {}, 1);
        QVERIFY(w);

        // The picker answers keys 8 and 7, and the rows follow that order.
        seen.pickedIds = QStringList{QStringLiteral("8"), QStringLiteral("7")};
        QVERIFY(click(w->acnAdd));
        // Multi-selection is switched on for the pick and off again afterwards.
        QCOMPARE(seen.multiSelectCalls, (QList<bool>{true, false}));
        QCOMPARE(w->ListView1->itemCount(), 2);
        QCOMPARE(w->ListView1->itemText(0, 0), QStringLiteral("李娜"));
        QCOMPARE(w->ListView1->itemText(1, 0), QStringLiteral("张伟"));

        // The template path is a bare name; the window reads it from the Template folder inside
        // the program folder.
        seen.templatePath = QStringLiteral("20260301090507");
        const QString templateFile = m_folder->filePath(QStringLiteral("Template/20260301090507"));
        QVERIFY(TextFiles::writeText(templateFile, QStringLiteral("<%联系人姓名%>：\n明天见。")));
        // Index 1 is the short message channel; it opens the picker in open mode with allowed
        // kinds 2 and loads the file into the content.
        QVERIFY(click(w->acnUseTemplate[1]));
        QCOMPARE(seen.templateSaveMode, false);
        QCOMPARE(seen.templateKinds, 2);
        QCOMPARE(w->mmoShortMessageContent->toPlainText(), QStringLiteral("<%联系人姓名%>：\n明天见。"));

        // On the fax channel the cover is saved to the chosen template with allowed kinds 4.
        w->SetChannel(2);
        w->retFaxCover->setPlainText(QStringLiteral("封面\n第二行"));
        QVERIFY(click(w->acnSaveTemplate[2]));
        QCOMPARE(seen.templateSaveMode, true);
        QCOMPARE(seen.templateKinds, 4);
        QFile saved(templateFile);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // Saved as GB18030 bytes with CR LF line ends.
        QCOMPARE(saved.readAll(), TextFiles::encode(QStringLiteral("封面\r\n第二行"), TextFiles::Encoding::Gb18030));

        // Options from the fax channel open the options dialog on page 2.
        QVERIFY(click(w->acnOptions[2]));
        QCOMPARE(seen.optionsPage, 2);
    }
};

KELVRAY_TEST_MAIN(TestCommunicationTools)
#include "tst_CommunicationTools.moc"
