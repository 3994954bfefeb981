#include "CustomerProperty.h"
#include "DatabaseBackup.h"
#include "DatabaseUseLock.h"
#include "FormNames.h"
#include "Main.h"
#include "ProgramWindows.h"
#include "Prompt.h"
#include "SessionLock.h"
#include "SharedDialogs.h"
#include "TestDb.h"
#include "TestMain.h"
#include "TestProgramFolder.h"
#include "WaitPrompt.h"
#include "XInput.h"
#include "dmeDatabase.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

#include <memory>

// A session that lost its use lock to another program, which now has the database alone (it is
// about to replace the file), waits for it; while it waits, nothing of the session can write, to
// real clicks through an X server as much as to anything else: the file would be replaced under
// the write, and the write lost without a word. Once the lock is back, the session goes on.
class TestSessionLockWait : public QObject {
    Q_OBJECT

    std::unique_ptr<TestProgramFolder> m_folder;
    std::unique_ptr<TdmeDatabase> m_db;

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(XInput::available(&error), qPrintable(error));
        RegisterProgramWindows();
    }
    void init()
    {
        QString why;
        QVERIFY2(TestDb::openBusinessDatabase(m_folder, m_db, &why), qPrintable(why));
        dmeDatabase = m_db.get();
    }
    void cleanup()
    {
        DatabaseBackup::ReleaseSessionLock();
        SharedDialogs::FreeAll();
        dmeDatabase = nullptr;
        m_db.reset();
        m_folder.reset();
    }

    void editorCannotSaveWhileTheSessionWaits()
    {
        const QString chosen = m_folder->filePath(QStringLiteral("Export/备份.mdb"));
        QString error;
        QVERIFY2(DatabaseBackup::Backup(chosen, &error), qPrintable(error));
        QVERIFY(DatabaseBackup::HoldSessionLock());

        TfrmMain main;
        QVERIFY2(XInput::makeActive(&main, &error), qPrintable(error));
        auto* editor = qobject_cast<TfrmCustomerProperty*>(main.OpenChildWindow(FormName::CustomerProperty));
        QVERIFY(editor);
        QVERIFY(editor->LoadCustomer(-1));
        editor->edtName->setText(QStringLiteral("新客户"));
        emit editor->edtName->textEdited(editor->edtName->text());
        QVERIFY(editor->isModified());
        QAction* saveAction = main.findChild<QAction*>(QStringLiteral("tbnSave"));
        QVERIFY(saveAction && saveAction->isEnabled());
        QWidget* saveButton = nullptr;
        for (QToolBar* bar : main.findChildren<QToolBar*>())
            if (!saveButton)
                saveButton = bar->widgetForAction(saveAction);
        QVERIFY(saveButton && saveButton->isVisible());
        auto customers = [this] { return TestDb::count(&m_db->ADOConnection1, QStringLiteral("Customer")); };
        QCOMPARE(customers(), 0);

        // The restore is refused while another program has the database alone, which takes it
        // just then: the session has lost its shared lock and waits.
        DatabaseBackup::ReleaseSessionLock();
        DatabaseUseLock other(DatabaseBackup::LocalDatabaseFile());
        QVERIFY(other.tryLock(DatabaseUseLock::Mode::Exclusive));
        Prompt::clearShown();
        Prompt::queueFileName(chosen);
        Prompt::queueAnswer(Prompt::Answer::Yes);
        bool clicked = false;
        int savedWhileWaiting = -1;
        bool stillModified = false;
        QString clickError;
        QTimer duringTheWait;
        connect(&duringTheWait, &QTimer::timeout, this, [&] {
            TfrmPrompt* box = frmPrompt();
            if (!box->isVisible() || box->lblCaption->text() != SessionLock::WaitingText)
                return;
            duringTheWait.stop();
            // The click lands on the main window, not on the box in front of it.
            const QRect button(saveButton->mapToGlobal(QPoint(0, 0)), saveButton->size());
            if (button.intersects(box->frameGeometry())) {
                clickError = QStringLiteral("the please-wait box covers 保存");
            } else if (QTest::qWaitForWindowExposed(box) && XInput::clickBlocked(saveButton, &clickError)
                       // Taken after the click on 保存, whatever became of that one.
                       && XInput::click(box->lblCaption, &clickError)) {
                clicked = true;
                savedWhileWaiting = customers();
                stillModified = editor->isModified();
            }
            other.unlock();
        });
        duringTheWait.start(10);

        main.findChild<QAction*>(QStringLiteral("mnuRestore"))->trigger();

        QVERIFY2(clicked, qPrintable(clickError));
        QVERIFY(Prompt::shownTexts().contains(SessionLock::TakenAloneText));
        QCOMPARE(savedWhileWaiting, 0);
        QVERIFY(stillModified);
        QVERIFY(DatabaseBackup::SessionLockHeld());
        QVERIFY(!main.IsEnding());

        // The lock back, the same click saves.
        QVERIFY(!frmPrompt()->isVisible());
        QVERIFY2(XInput::click(saveButton, &error), qPrintable(error));
        QTRY_COMPARE(customers(), 1);
        QVERIFY(!editor->isModified());
        QCOMPARE(TestDb::scalar(&m_db->ADOConnection1, QStringLiteral("SELECT Name FROM Customer")), QStringLiteral("新客户"));
    }
};

KELVRAY_TEST_MAIN(TestSessionLockWait)
#include "tst_SessionLockWait.moc"
