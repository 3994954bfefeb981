#include "LetterPrinter.h"
#include "PdfWords.h"
#include "PrintLetter.h"
#include "PrintLetterStatus.h"
#include "PrintPreview.h"
#include "Prompt.h"
#include "RecordsTestKit.h"
#include "RecordsWindows.h"
#include "TestMain.h"
#include "WindowRegistry.h"
#include "XInput.h"

#include <QAction>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTextDocumentFragment>
#include <QToolTip>
#include <QtTest>

// The envelope status window is not modal, and shows its job over the printing window and the
// preview, which are: with real clicks, keys and a resting pointer it answers while they are open,
// and they keep what is theirs.
class TestPrintLetterStatusInput : public QObject {
    Q_OBJECT

    QScopedPointer<TestProgramFolder> m_folder;
    QScopedPointer<TfrmPrintLetter> m_window;

    static TListView* statusRows(TfrmPrintLetterStatus* status)
    {
        return status->findChild<TListView*>(QStringLiteral("lvwStatus"));
    }
    static QPushButton* cancelButton(TfrmPrintLetterStatus* status)
    {
        return status->findChild<QPushButton*>(QStringLiteral("bbnCancel"));
    }
    QString pdfPath() const { return m_folder->filePath(QStringLiteral("envelopes.pdf")); }
    // Shown as its openers show it: modal to the whole program.
    static void showModal(QDialog* dialog)
    {
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->setWindowState(Qt::WindowNoState);
        dialog->resize(900, 600);
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(XInput::available(&error), qPrintable(error));
        RegisterRecordsWindows();
    }

    void init()
    {
        RecordsTestKit::openFreshDatabase(m_folder);
        if (QTest::currentTestFailed())
            return;
        // Thirty contact persons, the first with an address longer than the status rows' task cell;
        // labels of 2 x 6 to a page, so thirty make three pages.
        RecordsTestKit::exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30) "
            "INSERT INTO Customer(ID, Name, Address, PostalCode) SELECT i, '客户' || i, "
            "CASE WHEN i = 1 THEN '上海市浦东新区张江高科技园区碧波路六百九十号第三幢第七层七〇一室至七一二室' "
            "ELSE '北京市第' || i || '街' END, '100001' FROM n;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30) "
            "INSERT INTO CorrMan(ID, Name, Customer) SELECT i, '收信人' || i, i FROM n;"
            "UPDATE PrintLetterSettings SET Destination = 1, XCountPerPage = 2, YCountPerPage = 6, PageStyle = 0, "
            "PageWidth = 21, PageHeight = 29.7;"));
        LetterPrinter::SetOutputFileName(pdfPath());
        Prompt::clearShown();

        QStringList contacts;
        for (int i = 1; i <= 30; ++i)
            contacts << QString::number(i);
        m_window.reset(qobject_cast<TfrmPrintLetter*>(WindowRegistry::create(QStringLiteral("TfrmPrintLetter"))));
        QVERIFY(m_window);
        m_window->SetContactIds(contacts);
        showModal(m_window.data());
        QString error;
        QVERIFY2(XInput::makeActive(m_window.data(), &error), qPrintable(error));
    }

    void cleanup()
    {
        if (TfrmPrintLetterStatus* status = TfrmPrintLetterStatus::Current())
            delete status; // waits for a job still running
        m_window.reset();
        QTest::qWait(0);
        delete dmeDatabase;
        dmeDatabase = nullptr;
        m_folder.reset();
    }

    // 取消 clicked, or Esc pressed in the status window, while the first page is drawn: that page
    // is printed, the rest not, and the rows and the message say so; the printing window stays.
    void cancelDuringTheJob_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("取消 clicked") << false;
        QTest::newRow("Esc pressed") << true;
    }
    void cancelDuringTheJob()
    {
        QFETCH(bool, escape);
        m_window->acnFilePrint->trigger();
        QPointer<TfrmPrintLetterStatus> status = TfrmPrintLetterStatus::Current();
        QVERIFY(status);
        TListView* rows = statusRows(status);
        QObject watching; // ends the watches below with this function
        QStringList states; // the rows' states as last set, up to the window's end
        connect(rows->model(), &QAbstractItemModel::dataChanged, &watching, [&states, rows] {
            states = RecordsTestKit::columnTexts(rows, 1);
        });
        // The worker waits while the window takes in its first envelope: the click or the key
        // lands then.
        bool clicked = false;
        QString error;
        QPushButton* cancel = cancelButton(status);
        connect(status->findChild<QProgressBar*>(QStringLiteral("ProgressBar1")), &QProgressBar::valueChanged, &watching,
                [&, status](int value) {
                    if (value != 1 || !QTest::qWaitForWindowExposed(status))
                        return;
                    clicked = escape ? XInput::makeActive(status, &error) && XInput::keys({QStringLiteral("Escape")}, &error)
                                     : XInput::click(cancel, &error);
                });
        QTRY_VERIFY_WITH_TIMEOUT(status.isNull() || !status->IsRunning(), 30000);
        QVERIFY2(clicked, qPrintable(error));
        QTRY_VERIFY_WITH_TIMEOUT(status.isNull(), 30000);
        QCOMPARE(TfrmPrintLetterStatus::Current(), nullptr);
        QCOMPARE(states, QStringList(12, QStringLiteral("完成")) + QStringList(18, QStringLiteral("已取消")));
        QCOMPARE(Prompt::lastText(), QStringLiteral("已取消打印，共打印了 12/30 个信封。"));
        QCOMPARE(PdfWords::pageCount(pdfPath()), 1);
        QVERIFY(m_window->isVisible());
    }

    // Printed from the preview, over the printing window: once the preview has gone, 关闭 still
    // answers a click and closes the status window alone.
    void closeClickedAfterTheJob()
    {
        auto* preview = new TfrmPrintPreview(m_window.data());
        preview->SetTasks(m_window->BuildTasks());
        showModal(preview);
        QString error;
        QVERIFY2(XInput::makeActive(preview, &error), qPrintable(error));
        preview->acnFilePrint->trigger();
        QPointer<TfrmPrintLetterStatus> status = TfrmPrintLetterStatus::Current();
        QVERIFY(status);
        QTRY_VERIFY_WITH_TIMEOUT(!status->IsRunning(), 30000);
        delete preview;
        QCOMPARE(cancelButton(status)->text(), QStringLiteral("关闭(&C)"));
        QVERIFY(QTest::qWaitForWindowExposed(status));
        QVERIFY2(XInput::click(cancelButton(status), &error), qPrintable(error));
        QTRY_VERIFY(status.isNull());
        QCOMPARE(TfrmPrintLetterStatus::Current(), nullptr);
        QCOMPARE(PdfWords::pageCount(pdfPath()), 3);
        QVERIFY(m_window->isVisible());
    }

    // A task cut by its cell shows in full under the resting pointer; Esc after the job closes
    // the status window as 关闭 does (the next job makes a new one), not the printing window.
    void tooltipAndEscapeReachTheStatusWindow()
    {
        m_window->acnFilePrint->trigger();
        QPointer<TfrmPrintLetterStatus> status = TfrmPrintLetterStatus::Current();
        QVERIFY(status);
        QTRY_VERIFY_WITH_TIMEOUT(!status->IsRunning(), 30000);
        QVERIFY(QTest::qWaitForWindowExposed(status));

        TListView* rows = statusRows(status);
        const QString task = rows->itemText(0, 0);
        QVERIFY(task.endsWith(QStringLiteral("七〇一室至七一二室）")));
        const QRect cell = rows->visualRect(rows->model()->index(0, 0));
        QVERIFY(rows->fontMetrics().horizontalAdvance(task) > cell.width());
        // The pointer rests on the cell of a window the user has come to.
        QString error;
        QVERIFY2(XInput::makeActive(status, &error), qPrintable(error));
        QVERIFY2(XInput::moveTo(rows->viewport(), &error, cell.center()), qPrintable(error));
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QTextDocumentFragment::fromHtml(QToolTip::text()).toPlainText(), task);
        QToolTip::hideText();

        QVERIFY2(XInput::keys({QStringLiteral("Escape")}, &error), qPrintable(error));
        QTRY_VERIFY(status.isNull());
        QCOMPARE(TfrmPrintLetterStatus::Current(), nullptr);
        QVERIFY(m_window->isVisible());
        QCOMPARE(PdfWords::pageCount(pdfPath()), 3);
    }
};

KELVRAY_TEST_MAIN(TestPrintLetterStatusInput)
#include "tst_PrintLetterStatusInput.moc"
