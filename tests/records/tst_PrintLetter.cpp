/*
 * Tests the envelope-printing window: the list of recipients, the print preview, and print jobs
 * run through the status window into PDF files that PdfWords reads back for page counts and words.
 * Each test opens TfrmPrintLetter through WindowRegistry with a set of contact ids. init gives
 * each test a fresh database seeded with thirteen contacts and a 2 x 6 label sheet. cleanup tears
 * down the window, any status window, the database and the folder in that order. PickerStub takes
 * the place of the real contact picker in one test only.
 */
#include "LetterPrinter.h"
#include "PdfWords.h"
#include "PrintLetter.h"
#include "PrintLetterStatus.h"
#include "PrintPreview.h"
#include "Prompt.h"
#include "RecordsTestKit.h"
#include "RecordsWindows.h"
#include "TestMain.h"
#include "WindowInterfaces.h"
#include "WindowRegistry.h"

#include <QAction>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

using RecordsTestKit::exec;
using RecordsTestKit::openFreshDatabase;

namespace {

// Stands in for the contact-person picker: accepted at once with the keys it was given.
class PickerStub : public QDialog, public IRecordPicker {
public:
    explicit PickerStub(QWidget* parent) : QDialog(parent) {}
    // Shared by every instance; a test sets it before triggering the add action, and selectedIds
    // hands it back.
    static inline QStringList nextPick;
    // Records each SetMultiSelect argument in call order, so a test can check that the mode is
    // switched on and then off.
    static inline QList<bool> multiSelectCalls;
    // Returns Accepted without showing anything, so the add action never blocks waiting for a
    // user.
    int exec() override { return QDialog::Accepted; }
    int selectedId() const override { return -1; }
    QString selectedName() const override { return {}; }
    QStringList selectedIds() const override { return nextPick; }
    void SetMultiSelect(bool on) override { multiSelectCalls << on; }
};

// Builds the decimal keys from..to inclusive, e.g. ids(1, 3) gives "1", "2", "3"; from greater
// than to gives an empty list.
QStringList ids(int from, int to)
{
    QStringList list;
    for (int i = from; i <= to; ++i)
        list << QString::number(i);
    return list;
}

} // namespace

// Printing envelopes for contact persons: the recipients' list, the preview, and jobs printed
// through the status window and its worker into PDF files.
class TestPrintLetter : public QObject {
    Q_OBJECT

    QScopedPointer<TestProgramFolder> m_folder;
    // Owns the window under test; cleanup resets it before any status window is deleted.
    QScopedPointer<TfrmPrintLetter> m_window;

    // Returns nullptr when the created widget is not an IIdReceiver, so the callers' QVERIFY
    // fails. The contact ids are handed over before the window is shown.
    TfrmPrintLetter* openWindow(const QStringList& contacts)
    {
        QWidget* w = WindowRegistry::create(QStringLiteral("TfrmPrintLetter"));
        auto* receiver = windowAs<IIdReceiver>(w);
        if (!receiver)
            return nullptr;
        receiver->SetContactIds(contacts);
        m_window.reset(qobject_cast<TfrmPrintLetter*>(w));
        // Forces a normal window state before showing, so the window's geometry is not taken from
        // a maximized or minimized state.
        m_window->setWindowState(Qt::WindowNoState);
        m_window->show();
        return m_window.data();
    }
    // Found by object name; yields null if the window has no child called ListView1.
    TListView* list() { return m_window->findChild<TListView*>(QStringLiteral("ListView1")); }
    QString pdfPath(const QString& name) { return m_folder->filePath(name); }

    // Waits for the status window's job to end.
    static bool jobEnded(TfrmPrintLetterStatus* status)
    {
        // Caps the wait at 30 seconds. QTest::qWait keeps processing events, so the worker's
        // progress reaches the window meanwhile. The result is false for a null window or for a
        // job still running at the timeout.
        QElapsedTimer timer;
        timer.start();
        while (status && status->IsRunning() && timer.elapsed() < 30000)
            QTest::qWait(20);
        return status && !status->IsRunning();
    }
    static QString promptOf(TfrmPrintLetterStatus* status)
    {
        // Assumes the status window has a label named lblPrompt.
        return status->findChild<QLabel*>(QStringLiteral("lblPrompt"))->text();
    }

private slots:
    void initTestCase()
    {
        // Registers the real windows once for all tests; the first test registers them again after
        // swapping in PickerStub.
        RegisterRecordsWindows();
    }

    void init()
    {
        openFreshDatabase(m_folder);
        // When openFreshDatabase has already failed the test, seeding is skipped.
        if (QTest::currentTestFailed())
            return;
        // Thirteen contact persons of thirteen customers; number 13 has neither customer nor department.
        exec(QStringLiteral(
            "INSERT INTO Department(ID, Name) VALUES (90, '采购部');"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 12) "
            "INSERT INTO Customer(ID, Name, Address, PostalCode) "
            "SELECT i, '客户公司' || i, '上海市第' || i || '大街', '2000' || substr('0' || i, -2) FROM n;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 13) "
            "INSERT INTO CorrMan(ID, Name, Customer, Department) "
            "SELECT i, '联系人' || substr('0' || i, -2), CASE WHEN i < 13 THEN i END, CASE WHEN i < 13 THEN 90 END FROM n;"
            // A label sheet of 2 x 6 on A4, Chinese, every item, with the sender's texts.
            "UPDATE PrintLetterSettings SET Destination = 1, XCountPerPage = 2, YCountPerPage = 6, PageStyle = 0, "
            "PageWidth = 21, PageHeight = 29.7, SenderCompany = '发信公司', SenderNameTitle = '王发信';"));
        // Every test starts with this output file; tests that point the printer elsewhere rely on
        // init to reset it.
        LetterPrinter::SetOutputFileName(pdfPath(QStringLiteral("envelopes.pdf")));
        // Cleared so that Prompt::shown and Prompt::lastText reflect only the current test.
        Prompt::clearShown();
    }

    void cleanup()
    {
        m_window.reset();
        if (TfrmPrintLetterStatus* status = TfrmPrintLetterStatus::Current())
            delete status; // waits for a job still running
        QTest::qWait(0);
        delete dmeDatabase;
        dmeDatabase = nullptr;
        m_folder.reset();
    }

    void recipientsListedOnceInTheirOrder()
    {
        QVERIFY(openWindow(ids(1, 13)));
        QCOMPARE(list()->itemCount(), 13);
        // Row texts join the columns with '|'. Contact 13 has no customer, so its last four
        // columns are empty.
        QCOMPARE(RecordsTestKit::rowTexts(list()).first(), QStringLiteral("联系人01|客户公司1|采购部|200001|上海市第1大街"));
        QCOMPARE(RecordsTestKit::rowTexts(list()).last(), QStringLiteral("联系人13||||"));
        // Nothing is selected yet, so delete is disabled while both print actions are enabled.
        QVERIFY(!m_window->acnDelete->isEnabled());
        QVERIFY(m_window->acnFilePrint->isEnabled() && m_window->acnFilePrintPreview->isEnabled());

        // Adding a contact person again keeps one row, now at the end; the picker's multi-select
        // mode is switched on for the pick and off again.
        WindowRegistry::registerForm(QStringLiteral("TfrmRelatedManLookForList"), WindowRegistry::Kind::Dialog,
                                     [](QWidget* p) { return new PickerStub(p); });
        // The stub picks contact 2, who is already the second row.
        PickerStub::nextPick = {QStringLiteral("2")};
        PickerStub::multiSelectCalls.clear();
        m_window->acnAdd->trigger();
        // Puts the real picker back, so later code never meets the stub.
        RegisterRecordsWindows();
        QCOMPARE(PickerStub::multiSelectCalls, (QList<bool>{true, false}));
        QCOMPARE(list()->itemCount(), 13);
        // The re-added contact leaves its old place, so row two becomes contact 03 and contact 02
        // is last. BuildTasks follows the list's order, which puts contact 02's address last.
        QCOMPARE(RecordsTestKit::columnTexts(list()).mid(0, 2), (QStringList{"联系人01", "联系人03"}));
        QCOMPARE(RecordsTestKit::columnTexts(list()).last(), QStringLiteral("联系人02"));
        QCOMPARE(m_window->BuildTasks().last().ReceiverAddress, QStringLiteral("上海市第2大街"));

        // Deleting the selected rows needs no question; an empty list offers no printing.
        RecordsTestKit::clickRow(list(), 0);
        QVERIFY(m_window->acnDelete->isEnabled());
        m_window->acnDelete->trigger();
        QCOMPARE(list()->itemCount(), 12);
        // No question was asked before deleting.
        QVERIFY(Prompt::shown().isEmpty());
        list()->clear();
        // After clear nothing is selected, and the action must do nothing.
        m_window->acnDelete->trigger(); // nothing selected, nothing happens
        QCOMPARE(list()->itemCount(), 0);
    }

    void labelSheetPrintedThroughTheStatusWindow()
    {
        QVERIFY(openWindow(ids(1, 13)));
        m_window->acnFilePrint->trigger();
        // Current returns the single status window that the print action opened.
        TfrmPrintLetterStatus* status = TfrmPrintLetterStatus::Current();
        QVERIFY(status && status->isVisible());
        auto* rows = status->findChild<TListView*>(QStringLiteral("lvwStatus"));
        QCOMPARE(rows->itemCount(), 13);
        QCOMPARE(rows->itemText(0, 0), QStringLiteral("打印信封为 联系人01（地址：上海市第1大街）"));
        // A second print command while the job runs leaves it alone.
        QVERIFY(!TfrmPrintLetterStatus::PrintTasks(m_window->BuildTasks(), m_window.data()));
        QVERIFY(Prompt::lastText().contains(QStringLiteral("正在打印上一批信封")));
        QVERIFY(jobEnded(status));
        QCOMPARE(promptOf(status), QStringLiteral("完成打印第 13/13 个信封！"));
        // After thirteen tasks the current row has advanced past the last one.
        QCOMPARE(status->CurrentRow(), 13);
        QCOMPARE(RecordsTestKit::columnTexts(rows, 1), QStringList(13, QStringLiteral("完成")));
        // At the end, the cancel button's caption changes to a close caption.
        QCOMPARE(status->findChild<QPushButton*>(QStringLiteral("bbnCancel"))->text(), QStringLiteral("关闭(&C)"));

        const QString pdf = pdfPath(QStringLiteral("envelopes.pdf"));
        // Thirteen labels on a 12-label sheet need two pages.
        QCOMPARE(PdfWords::pageCount(pdf), 2);
        const QList<PdfWords::Word> words = PdfWords::read(pdf);
        int marks = 0;
        QStringList pageTwo;
        for (const PdfWords::Word& w : words) {
            // Each envelope carries one receiver mark, so the count must equal the thirteen tasks.
            marks += w.text == QStringLiteral("（收）");
            if (w.page == 2)
                pageTwo << w.text;
        }
        QCOMPARE(marks, 13);
        // Every address in its place; the one left for page two is the contact without a customer.
        for (int i = 1; i <= 12; ++i)
            QVERIFY2(std::any_of(words.begin(), words.end(),
                                 [i](const PdfWords::Word& w) { return w.text == QStringLiteral("上海市第%1大街").arg(i) && w.page == 1; }),
                     qPrintable(QString::number(i)));
        QVERIFY(pageTwo.contains(QStringLiteral("联系人13")));
        QVERIFY(pageTwo.contains(QStringLiteral("王发信")));

        // The window still shows the finished job: a new print command prints the new envelopes.
        LetterPrinter::SetOutputFileName(pdfPath(QStringLiteral("second.pdf")));
        // Removing eleven rows leaves two contacts. The status window is reused rather than
        // replaced, and two labels fit on one page.
        list()->removeItems({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
        m_window->acnFilePrint->trigger();
        QCOMPARE(TfrmPrintLetterStatus::Current(), status);
        QVERIFY(jobEnded(status));
        QCOMPARE(rows->itemCount(), 2);
        QCOMPARE(promptOf(status), QStringLiteral("完成打印第 2/2 个信封！"));
        QCOMPARE(PdfWords::pageCount(pdfPath(QStringLiteral("second.pdf"))), 1);
    }

    void cancelReportsWhatWasPrinted()
    {
        // Thirty labels make three pages; Cancel while the first is drawn lets that page finish.
        QVERIFY(openWindow(ids(1, 13)));
        TPrintLetterTasks tasks = m_window->BuildTasks();
        // 13 doubled is 26, and the first four again make 30; at 12 labels per page that is three
        // pages.
        tasks += tasks;
        tasks += tasks.mid(0, 4);
        QCOMPARE(tasks.size(), 30);
        QVERIFY(TfrmPrintLetterStatus::PrintTasks(tasks, m_window.data()));
        // A QPointer, because the status window deletes itself after the cancel, and the checks
        // below must see it become null.
        QPointer<TfrmPrintLetterStatus> status = TfrmPrintLetterStatus::Current();
        // The user cancels as the first envelope is reported.
        auto* progress = status->findChild<QProgressBar*>(QStringLiteral("ProgressBar1"));
        auto* cancel = status->findChild<QPushButton*>(QStringLiteral("bbnCancel"));
        // cancel is the connection's context object, so the connection ends with the window. The
        // click comes when the progress first reaches 1, i.e. as the first envelope is reported.
        connect(progress, &QProgressBar::valueChanged, cancel, [cancel](int value) {
            if (value == 1)
                QTest::mouseClick(cancel, Qt::LeftButton);
        });
        QTRY_VERIFY_WITH_TIMEOUT(!status || !status->isVisible(), 30000);
        QCOMPARE(TfrmPrintLetterStatus::Current(), nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(status.isNull(), 30000);
        // Twelve of thirty were printed: the page being drawn when Cancel was pressed is finished,
        // and only that page is written.
        QCOMPARE(Prompt::lastText(), QStringLiteral("已取消打印，共打印了 12/30 个信封。"));
        QCOMPARE(PdfWords::pageCount(pdfPath(QStringLiteral("envelopes.pdf"))), 1);

        // The next print command opens a fresh status window.
        m_window->acnFilePrint->trigger();
        QVERIFY(TfrmPrintLetterStatus::Current());
        QVERIFY(jobEnded(TfrmPrintLetterStatus::Current()));
        QCOMPARE(promptOf(TfrmPrintLetterStatus::Current()), QStringLiteral("完成打印第 13/13 个信封！"));
    }

    void printerThatCannotStartCountsNothing()
    {
        // The folder does not exist, so the printer cannot start its output.
        LetterPrinter::SetOutputFileName(pdfPath(QStringLiteral("no/such/folder/x.pdf")));
        QVERIFY(openWindow(ids(1, 3)));
        m_window->acnFilePrint->trigger();
        TfrmPrintLetterStatus* status = TfrmPrintLetterStatus::Current();
        QVERIFY(jobEnded(status));
        QVERIFY(Prompt::lastText().contains(QStringLiteral("没有打印任何信封")));
        auto* rows = status->findChild<TListView*>(QStringLiteral("lvwStatus"));
        QCOMPARE(RecordsTestKit::columnTexts(rows, 1), QStringList(3, QStringLiteral("失败")));
        // No envelope was printed, so the progress bar never moves.
        QCOMPARE(status->findChild<QProgressBar*>(QStringLiteral("ProgressBar1"))->value(), 0);
    }

    void settingsThatCannotPrintStartNoJob()
    {
        // An invalid position for the sender's address is caught before any job starts, so no PDF
        // file is created.
        exec(QStringLiteral("UPDATE PrintLetterStyle SET SenderAddress = 'abc'"));
        QVERIFY(openWindow(ids(1, 3)));
        m_window->acnFilePrint->trigger();
        TfrmPrintLetterStatus* status = TfrmPrintLetterStatus::Current();
        QVERIFY(status && !status->IsRunning());
        QVERIFY(Prompt::lastText().contains(QStringLiteral("“发件人地址”的位置不是 16 位数字")));
        QVERIFY(!QFile::exists(pdfPath(QStringLiteral("envelopes.pdf"))));
    }

    void previewPagesAndZoom()
    {
        QVERIFY(openWindow(ids(1, 13)));
        TfrmPrintPreview preview;
        preview.SetTasks(m_window->BuildTasks());
        preview.setWindowState(Qt::WindowNoState);
        preview.resize(1000, 800);
        preview.show();
        // A new preview starts at zoom index 4.
        QCOMPARE(preview.ZoomIndex(), 4);
        QList<QRect> pages = preview.PageRects();
        QCOMPARE(pages.size(), 2);
        // Pages are stacked vertically: the first starts at 0, and page two starts 50 pixels below
        // the first page's height.
        QCOMPARE(pages.at(1).top(), pages.at(0).height() + 50);
        // Page two holds one label in its top-left cell; the rest of it stays white.
        const QImage second = preview.PageImage(1);
        // The top-left cell of the 2 x 6 grid; the label on page two must lie inside it.
        const QRect cell(0, 0, second.width() / 2, second.height() / 6);
        bool inked = false;
        // Only every second pixel in each direction is sampled, to keep the scan short.
        for (int y = 0; y < second.height(); y += 2)
            for (int x = 0; x < second.width(); x += 2)
                if (second.pixel(x, y) != qRgb(255, 255, 255)) {
                    QVERIFY2(cell.contains(x, y), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
                    inked = true;
                }
        QVERIFY(inked);
        

        // Four steps reach index 0; the two extra presses check that zoom stops there.
        for (int i = 0; i < 6; ++i)
            preview.acnViewSmaller->trigger();
        QCOMPARE(preview.ZoomIndex(), 0);
        QVERIFY(!preview.acnViewSmaller->isEnabled());
        QVERIFY(preview.acnViewSpecifiedSize.at(0)->isChecked());
        // Index 0 is 10 percent of A4's 21 cm width in pixels. At 96 dpi, 21 / 2.54 * 96 * 10 /
        // 100 is about 79.37, which truncates to 79.
        QCOMPARE(preview.PageRects().at(0).width(), int(21 / 2.54 * preview.logicalDpiX() * 10 / 100));
        // Index 7 is the largest size, so acnViewLarger cannot go past it and is disabled.
        preview.acnViewSpecifiedSize.at(7)->trigger();
        QCOMPARE(preview.ZoomIndex(), 7);
        preview.acnViewLarger->trigger();
        QCOMPARE(preview.ZoomIndex(), 7);
        QVERIFY(!preview.acnViewLarger->isEnabled());

        // A preview given no tasks has no pages, and all of its printing and zoom actions are
        // disabled.
        TfrmPrintPreview empty;
        empty.show();
        QVERIFY(!empty.acnFilePrint->isEnabled());
        QVERIFY(!empty.acnViewLarger->isEnabled() && !empty.acnViewSmaller->isEnabled());
        QVERIFY(empty.PageRects().isEmpty());
    }

    void previewPrintKeepsItsTasks()
    {
        QVERIFY(openWindow(ids(1, 13)));
        {
            TfrmPrintPreview preview;
            preview.SetTasks(m_window->BuildTasks());
            preview.show();
            preview.acnFilePrint->trigger();
        } // the preview closes while the job runs
        TfrmPrintLetterStatus* status = TfrmPrintLetterStatus::Current();
        QVERIFY(jobEnded(status));
        QCOMPARE(promptOf(status), QStringLiteral("完成打印第 13/13 个信封！"));
        QCOMPARE(PdfWords::pageCount(pdfPath(QStringLiteral("envelopes.pdf"))), 2);
    }
};

// Expands to the test program's entry point. The moc include is needed because Q_OBJECT is
// declared in this .cpp.
KELVRAY_TEST_MAIN(TestPrintLetter)
#include "tst_PrintLetter.moc"
