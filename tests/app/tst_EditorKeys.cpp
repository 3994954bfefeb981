#include "ActionProperty.h"
#include "CheckProperty.h"
#include "Clock.h"
#include "DataModuleResourceData.h"
#include "FormNames.h"
#include "ListView.h"
#include "Main.h"
#include "NavBar.h"
#include "ProgramWindows.h"
#include "Prompt.h"
#include "SharedDialogs.h"
#include "TestDb.h"
#include "TestMain.h"
#include "TestProgramFolder.h"
#include "WindowInterfaces.h"
#include "XInput.h"
#include "dmeDatabase.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <memory>

// Where the keys go in the editors, with real keys and clicks through an X server: the focus a
// dialog or a record editor opens with, and Enter in a date field; and what the attachment dialog
// opened from an editor shows.
class TestEditorKeys : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDb::ProgramData> m_data;

    // Opens the shared action editor for a new action, as 新建 活动 does (modal, as exec shows it).
    static void openForNew(TfrmActionProperty* editor)
    {
        editor->LoadAction(-1);
        editor->setWindowModality(Qt::ApplicationModal);
        editor->show();
    }
    // What a check that a control was found says when it was not: the name the test looked for.
    static QByteArray notFound(const QString& name) { return QStringLiteral("no control named %1").arg(name).toUtf8(); }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(XInput::available(&error), qPrintable(error));
        RegisterProgramWindows();
    }

    void init()
    {
        m_data = std::make_unique<TestDb::ProgramData>();
        QVERIFY2(m_data->error().isEmpty(), qPrintable(m_data->error()));
        Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime(15, 20, 0)));
        Prompt::clearShown();
    }

    void cleanup()
    {
        SharedDialogs::FreeAll();
        m_data.reset();
        Clock::reset();
    }

    // The action editor is made once and shown again for every new action: it opens on 主题,
    // whatever had the focus when it was last closed, so what is typed first is the subject (a
    // blank typed on 取消 closed the new editor).
    void newActionOpensOnSubject_data()
    {
        QTest::addColumn<QString>("clickedBefore"); // in the last opening, which then closed
        QTest::newRow("first opening") << "";
        QTest::newRow("取消 clicked") << "bbnCancel";
        QTest::newRow("内容 clicked") << "mmoContent";
        QTest::newRow("循环 tab clicked") << "pclAll";
    }
    void newActionOpensOnSubject()
    {
        QFETCH(QString, clickedBefore);

        const auto owned = std::make_unique<TfrmActionProperty>();
        TfrmActionProperty* editor = owned.get();
        QString error;
        if (!clickedBefore.isEmpty()) {
            openForNew(editor);
            QVERIFY2(XInput::makeActive(editor, &error), qPrintable(error));
            auto* target = editor->findChild<QWidget*>(clickedBefore);
            QVERIFY2(target, notFound(clickedBefore).constData());
            if (auto* pages = qobject_cast<QTabWidget*>(target)) {
                QVERIFY2(XInput::click(pages->tabBar(), &error, pages->tabBar()->tabRect(1).center()), qPrintable(error));
                QTRY_COMPARE(pages->currentIndex(), 1);
            } else {
                QVERIFY2(XInput::click(target, &error), qPrintable(error));
            }
            if (editor->isVisible())
                QVERIFY2(XInput::keys({QStringLiteral("Escape")}, &error), qPrintable(error));
            QTRY_VERIFY(!editor->isVisible());
        }

        openForNew(editor);
        QVERIFY2(XInput::makeActive(editor, &error), qPrintable(error));
        auto* subject = editor->findChild<QLineEdit*>(QStringLiteral("edtSubject"));
        QVERIFY2(subject, notFound(QStringLiteral("edtSubject")).constData());
        auto* pages = editor->findChild<QTabWidget*>(QStringLiteral("pclAll"));
        QVERIFY2(pages, notFound(QStringLiteral("pclAll")).constData());
        QTRY_COMPARE(QApplication::focusWidget(), subject);
        QVERIFY2(XInput::type(QStringLiteral(" visit"), &error), qPrintable(error));
        QCOMPARE(subject->text(), QStringLiteral(" visit"));
        QVERIFY(editor->isVisible());
        QCOMPARE(pages->currentIndex(), 0);
    }

    // A record editor opened from its list's 新建 has the focus in its first field, so that what
    // is typed first is the record's name: the window itself, which takes no keys, never keeps it.
    void recordEditorOpensOnItsFirstField_data()
    {
        QTest::addColumn<QString>("item");  // of the navigation bar: the list window
        QTest::addColumn<QString>("field"); // the editor's first field
        QTest::newRow("合同") << "itmContract" << "edtSubject";
        QTest::newRow("联系人") << "itmRelatedMan" << "edtName";
        QTest::newRow("客户") << "itmCustomer" << "edtName";
    }
    void recordEditorOpensOnItsFirstField()
    {
        QFETCH(QString, item);
        QFETCH(QString, field);
        TfrmMain main;
        main.resize(1100, 800);
        QString error;
        QVERIFY2(XInput::makeActive(&main, &error), qPrintable(error));
        QWidget* calendar = main.ActiveChild();
        QToolButton* listItem = main.fcOutlookBar1->item(item);
        QVERIFY2(listItem, notFound(item).constData());
        QVERIFY2(XInput::click(listItem, &error), qPrintable(error));
        QTRY_VERIFY(main.ActiveChild() && main.ActiveChild() != calendar);
        QWidget* list = main.ActiveChild();
        QAction* newRecord = list->findChild<QAction*>(QStringLiteral("acnNew"));
        QVERIFY2(newRecord, notFound(QStringLiteral("acnNew")).constData());
        QVERIFY(newRecord->isEnabled());
        QWidget* button = nullptr;
        for (QToolBar* bar : list->findChildren<QToolBar*>())
            if (!button)
                button = bar->widgetForAction(newRecord);
        QVERIFY(button);
        QVERIFY2(XInput::click(button, &error), qPrintable(error));
        QTRY_VERIFY(main.ActiveChild() && main.ActiveChild() != list);
        auto* first = main.ActiveChild()->findChild<QLineEdit*>(field);
        QVERIFY2(first, notFound(field).constData());
        QTRY_COMPARE(QApplication::focusWidget(), first);
        QVERIFY2(XInput::type(QStringLiteral("abc"), &error), qPrintable(error));
        QCOMPARE(first->text(), QStringLiteral("abc"));
    }

    // 资料 → 编辑 in the customer editor: the attachment dialog shows both its stamps as date and
    // time of day, also one that fell on midnight (which the database reads as a date alone).
    void attachmentDialogShowsBothStampsAlike()
    {
        QVERIFY(dmeDatabase->ADOConnection1.executeScript(QStringLiteral(
            "INSERT INTO Customer(ID, Name) VALUES(1, '甲公司');"
            "INSERT INTO Attachment(ID, Subject, Type, Size_1, Related, RelatedID, Path, CreatedTime, UpdatedTime) "
            "VALUES(1, '报价单', 1, 1536, 1, 1, 'a.doc', '2026-03-01 10:20:30', '2026-03-05 00:00:00')")));
        TfrmMain main;
        main.resize(1100, 800);
        QString error;
        QVERIFY2(XInput::makeActive(&main, &error), qPrintable(error));
        QWidget* editor = main.OpenChildWindow(FormName::CustomerProperty, [](QWidget* w) {
            if (auto* record = windowAs<IRecordWindow>(w))
                record->LoadRecord(1);
        });
        QVERIFY(editor);
        auto* pages = editor->findChild<QTabWidget*>(QStringLiteral("pclRelated"));
        QVERIFY2(pages, notFound(QStringLiteral("pclRelated")).constData());
        auto* list = editor->findChild<TListView*>(QStringLiteral("lvwAttachment"));
        QVERIFY2(list, notFound(QStringLiteral("lvwAttachment")).constData());
        auto* edit = editor->findChild<QToolButton*>(QStringLiteral("tbnEditAttachment"));
        QVERIFY2(edit, notFound(QStringLiteral("tbnEditAttachment")).constData());
        auto* page = editor->findChild<QWidget*>(QStringLiteral("tshAttachment"));
        QVERIFY2(page, notFound(QStringLiteral("tshAttachment")).constData());
        const int tab = pages->indexOf(page);
        QVERIFY2(XInput::click(pages->tabBar(), &error, pages->tabBar()->tabRect(tab).center()), qPrintable(error));
        QTRY_VERIFY(list->isVisible() && list->itemCount() == 1);
        QVERIFY2(XInput::click(list->viewport(), &error, list->visualRect(list->model()->index(0, 0)).center()), qPrintable(error));
        QTRY_VERIFY(edit->isEnabled());

        // The dialog is modal: it is read and closed from the event loop it runs. A control it
        // lacks is named once the dialog is closed.
        QStringList stamps;
        QString missing;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            watch.stop();
            for (const QString& name : {QStringLiteral("sttCreatedTime"), QStringLiteral("sttUpdatedTime")}) {
                if (const auto* stamp = dialog->findChild<QLabel*>(name))
                    stamps << stamp->text();
                else
                    missing = name;
            }
            auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("bbnCancel"));
            if (!cancel)
                missing = QStringLiteral("bbnCancel");
            QString closeError;
            if (!cancel || !XInput::click(cancel, &closeError))
                dialog->reject();
        });
        watch.start(20);
        QVERIFY2(XInput::click(edit, &error), qPrintable(error));
        QTRY_VERIFY(!QApplication::activeModalWidget() && !watch.isActive());
        QVERIFY2(missing.isEmpty(), notFound(missing).constData());
        QCOMPARE(stamps, (QStringList{"2026-03-01 10:20:30", "2026-03-05 00:00:00"}));
    }

    // In the cash journal's entry editor Enter moves to the next control, in the date as in the
    // other fields: it neither saves nor stays in the date.
    void enterInJournalEntryDateMovesOn()
    {
        TfrmCheckProperty editor;
        QString error;
        QVERIFY2(XInput::makeActive(&editor, &error), qPrintable(error));
        QDateEdit* date = editor.DateTimePicker1;
        auto* dateText = date->findChild<QLineEdit*>();
        QVERIFY2(dateText, "the date field has no line edit");
        QVERIFY2(XInput::click(dateText, &error, QPoint(4, date->height() / 2)), qPrintable(error));
        QTRY_VERIFY(date->hasFocus());
        QVERIFY2(XInput::type(QStringLiteral("2025"), &error), qPrintable(error));
        QVERIFY2(XInput::keys({QStringLiteral("Return")}, &error), qPrintable(error));
        QTRY_VERIFY(editor.LabeledEdit1->hasFocus());
        QCOMPARE(date->date(), QDate(2025, 3, 10));
        QVERIFY(editor.isVisible());
        QCOMPARE(Prompt::shownTexts(), QStringList());
        QCOMPARE(TestDb::scalar(&dmeDatabase->ADOConnection1, QStringLiteral("SELECT COUNT(*) FROM Financing")),
                 QStringLiteral("0"));
    }
};

KELVRAY_TEST_MAIN(TestEditorKeys)
#include "tst_EditorKeys.moc"
