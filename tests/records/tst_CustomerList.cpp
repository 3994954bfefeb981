#include "Clock.h"
#include "Customer.h"
#include "CustomerProperty.h"
#include "Main.h"
#include "CustomerSearch.h"
#include "DatabaseFiles.h"
#include "RelationDef.h"
#include "Print.h"
#include "Prompt.h"
#include "RecordsTestKit.h"
#include "RecordsWindows.h"
#include "SettingsStore.h"
#include "SharedDialogs.h"
#include "StatusText.h"
#include "TestMain.h"
#include "TestProgramFolder.h"
#include "WindowInterfaces.h"
#include "WindowRegistry.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <cstdio>

using namespace RecordsTestKit;

namespace {
// Stands in for a dialog of another part of the program: records what its opener handed over.
class CustomerStubDialog : public QDialog, public ITransferDialog, public IIdReceiver, public IChannelWindow {
    Q_OBJECT
public:
    int ExportKind = -1;
    QStringList SourceIds;
    QStringList CustomerIds;
    int Channel = -1;
    void SetTransferKind(int kind) override { ExportKind = kind; }
    void SetSourceIds(const QStringList& ids) override { SourceIds = ids; }
    void SetContactIds(const QStringList&) override {}
    void SetCustomerIds(const QStringList& ids) override { CustomerIds = ids; }
    void SetChannel(int channel) override { Channel = channel; }
    int exec() override
    {
        shown << QStringLiteral("%1 kind=%2 source=%3 customers=%4 channel=%5")
                     .arg(objectName())
                     .arg(ExportKind)
                     .arg(SourceIds.join(QLatin1Char(',')), CustomerIds.join(QLatin1Char(',')))
                     .arg(Channel);
        return Accepted;
    }
    static inline QStringList shown;
};
} // namespace

// The customer list window driven through its tabs, list, header, toolbar and commands, checked
// against the database and the main window's status text.
class TestCustomerList : public QObject, ListWindowFixture<TfrmCustomer> {
    Q_OBJECT

    void showAll() { clickTab(m_window->TabControl1, 4); }

private slots:
    void initTestCase() { RegisterRecordsWindows(); }

    void init()
    {
        // Recent: a day is counted from midnight. 丁公司's area row does not exist.
        openListWindow(
            "INSERT INTO Trade(ID, Name) VALUES(2, '软件');"
            "INSERT INTO Customer(ID, Name, Type, Trade, Area, Status, WebURL, Remark, CreatedTime, UpdatedTime) VALUES"
            "(1, '甲公司', 3, 2, 2, '有效', 'www.jia.com', '老客户', '2026-03-06 00:00:01', '2026-03-06 00:00:01'),"
            "(2, '乙公司', 2, 1, 4, NULL, NULL, NULL, '2026-03-05 23:59:59', '2026-03-05 23:59:59'),"
            "(3, '丙公司', 3, 1, 4, '无效', NULL, NULL, '2026-01-01 08:00:00', '2026-03-10 08:00:00'),"
            "(4, '丁公司', 3, 1, 99, '有效', NULL, NULL, '2026-03-09 10:00:00', '2026-03-09 10:00:00'),"
            "(5, '戊公司', 5, 2, 2, '有效', NULL, NULL, '2026-03-05 00:00:00', '2026-03-05 00:00:00');"
            "INSERT INTO CorrMan(ID, Name, Customer) VALUES(1, '张三', 1);"
            "INSERT INTO Action_1(ID, Subject, DoDate, Customer, Method, RedoMode, FatherID) VALUES"
            "(1, '报价', '2026-03-08 10:00:00', 1, 2, 0, -1), (2, '初访', '2026-02-01 09:00:00', 1, 3, 0, -1);");
    }
    void cleanup()
    {
        closeListWindow({"TfrmExport", "TfrmCommunicationTools"});
        CustomerStubDialog::shown.clear();
    }

    void views_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QStringList>("expected");
        // 乙公司 and 戊公司 were last touched five calendar days ago, whatever the hour.
        QTest::newRow("recent: the last five calendar days") << 0 << QString() << QStringList{"丙公司", "甲公司"};
        QTest::newRow("by area") << 1 << "华北" << QStringList{"戊公司", "甲公司"};
        QTest::newRow("by area, all") << 1 << "所有" << QStringList{"丙公司", "乙公司", "戊公司", "甲公司"};
        QTest::newRow("by type") << 2 << "正式客户" << QStringList{"丙公司", "甲公司"};
        QTest::newRow("by trade") << 3 << "软件" << QStringList{"戊公司", "甲公司"};
        QTest::newRow("all, without the customer of a deleted area") << 4 << QString()
                                                                     << QStringList{"丙公司", "乙公司", "戊公司", "甲公司"};
    }
    void views()
    {
        QFETCH(int, tab);
        QFETCH(QString, choice);
        QFETCH(QStringList, expected);
        if (tab == 0)
            clickTab(m_window->TabControl1, 4); // so that choosing tab 0 is a change
        clickTab(m_window->TabControl1, tab);
        QCOMPARE(m_window->TabControl1->currentIndex(), tab);
        QCOMPARE(m_window->cbxSelection->isVisible(), tab >= 1 && tab <= 3);
        if (!choice.isEmpty()) {
            // A keyword view starts on its first keyword (the empty one here), ends with "所有".
            QCOMPARE(m_window->cbxSelection->currentIndex(), 0);
            QCOMPARE(m_window->cbxSelection->itemText(m_window->cbxSelection->count() - 1), QStringLiteral("所有"));
            chooseItem(m_window->cbxSelection, choice);
        }
        QCOMPARE(sortedNames(), expected);
        QCOMPARE(m_status, QStringLiteral("选择了 0 个客户对象（共 %1 个客户对象）").arg(expected.size()));
    }

    void searchView()
    {
        // OK: the result replaces the rows; 丁公司 matches but its area row is gone.
        QTimer::singleShot(0, this, [] {
            auto* search = qobject_cast<TfrmCustomerSearch*>(SharedDialogs::Get(QStringLiteral("TfrmCustomerSearch")));
            QVERIFY(search && search->isVisible());
            typeText(search->edtName, QStringLiteral("甲"));
            chooseItem(search->cbxArea, QStringLiteral("华东"));
            search->rbnRelationAny->click();
            search->btnSearchAdavanced->click();
        });
        clickTab(m_window->TabControl1, 5);
        QCOMPARE(m_window->ViewKind, -10);
        QCOMPARE(sortedNames(), (QStringList{"丙公司", "乙公司", "甲公司"}));

        // The filter stays with the dialog: a refresh runs it again.
        QVERIFY(dmeDatabase->ADOConnection1.executeScript("UPDATE Customer SET Area=4 WHERE ID=5;"));
        m_window->RefreshData();
        QCOMPARE(sortedNames(), (QStringList{"丙公司", "乙公司", "戊公司", "甲公司"}));

        // Cancel keeps the view and the rows before it, with the search tab showing.
        clickTab(m_window->TabControl1, 1);
        QTimer::singleShot(0, this, [] {
            QWidget* search = SharedDialogs::Get(QStringLiteral("TfrmCustomerSearch"));
            search->findChild<QPushButton*>(QStringLiteral("Button6"))->click();
        });
        clickTab(m_window->TabControl1, 5);
        QCOMPARE(m_window->TabControl1->currentIndex(), 5);
        QCOMPARE(m_window->ViewKind, 0);
        QCOMPARE(names(), QStringList());
    }

    void sortByHeader()
    {
        showAll();
        ResetListViewSortState(); // as the main window starts it
        QHeaderView* header = list()->header();
        auto clickName = [header] {
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(0) + 10, header->height() / 2));
        };
        const QStringList ascending{"丙公司", "甲公司", "戊公司", "乙公司"}; // GB2312 order: bing, jia, wu, yi
        QStringList descending = ascending;
        std::reverse(descending.begin(), descending.end());
        // The first click on any header sorts descending, the next reverses.
        clickName();
        QCOMPARE(list()->columnCaption(0), QStringLiteral("名称 ▼"));
        QCOMPARE(names(), descending);
        clickName();
        QCOMPARE(list()->columnCaption(0), QStringLiteral("名称 ▲"));
        QCOMPARE(names(), ascending);
        // A reload keeps the list's own order, though a click on another list reversed the shared
        // direction since; that direction stays for the next click.
        TListView other;
        other.addColumn(QStringLiteral("其他"));
        ListViewColumnClick(&other, 0);
        m_window->RefreshData();
        QCOMPARE(names(), ascending);
        QCOMPARE(list()->columnCaption(0), QStringLiteral("名称 ▲"));
        QCOMPARE(ListViewSortDirection(), -1);
    }

    // 所有客户 of many customers shows its first rows before the other keys are read, counts them
    // all once they are, and is sorted by the database as the list compares.
    void manyCustomersReadOnDemand()
    {
        QVERIFY(dmeDatabase->ADOConnection1.executeScript(
            "WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < 399) "
            "INSERT INTO Customer(ID, Name, Type, Trade, Area) SELECT i, CASE i % 3 WHEN 0 THEN '客户' || i "
            "WHEN 1 THEN 'Firm ' || i ELSE i END, 1, 1, 1 FROM n"));
        showAll();
        QVERIFY(list()->keysPending());
        QCOMPARE(list()->model()->rowCount(), TListView::FirstKeys);
        QTRY_VERIFY(!list()->keysPending());
        QCOMPARE(list()->itemCount(), 304); // 丁公司 has no area row and does not show
        QVERIFY2(m_status.contains(QStringLiteral("共 304 个客户对象")), qPrintable(m_status));

        ResetListViewSortState();
        QHeaderView* header = list()->header();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(0) + 10, header->height() / 2));
        QVERIFY(list()->keysInOrder(0, -1));
        const QStringList shown = names();
        QStringList expected = shown;
        std::stable_sort(expected.begin(), expected.end(),
                         [](const QString& a, const QString& b) { return CompareListTexts(a, b) > 0; });
        QCOMPARE(shown, expected);
        QCOMPARE(shown.size(), 304);
        QCOMPARE(shown.mid(0, 5), (QStringList{"乙公司", "戊公司", "客户399", "客户396", "客户393"}));
    }

    void summaryStatusAndCommandStates()
    {
        showAll();
        Clock::advance(2);
        clickRow(list(), rowOf(QStringLiteral("甲公司")));
        QCOMPARE(m_window->lblCreatedTime->text(), QStringLiteral("2026-03-06 00:00:01"));
        QCOMPARE(m_window->mmoNote->toPlainText(), QStringLiteral("老客户"));
        QCOMPARE(m_window->lblLastCommunicateTime->text(), QStringLiteral("2026-03-08 10:00:00"));
        QCOMPARE(m_window->lblLastCommunicateType->text(), QStringLiteral("电话"));
        QCOMPARE(m_window->lblLastCommunicateType->toolTip(), QStringLiteral("通信主题：报价"));
        QCOMPARE(m_status, QStringLiteral("选择了 1 个客户对象（共 4 个客户对象）"));
        for (QAction* a : {m_window->acnNew, m_window->acnDelete, m_window->acnEdit, m_window->acnNewAction,
                           m_window->acnValid, m_window->acnOpenHomePage, m_window->acnPrint, m_window->acnNewRelation,
                           m_window->acnNewCorrMan, m_window->acnNewProject, m_window->acnNewContract})
            QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
        // Windows not part of this build keep their commands off.
        for (QAction* a : {m_window->acnSendFax, m_window->acnImport, m_window->acnExport})
            QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));

        // A second row within the second: the summary keeps the first; states and status follow.
        clickRow(list(), rowOf(QStringLiteral("乙公司")), Qt::ControlModifier);
        QCOMPARE(m_window->lblCreatedTime->text(), QStringLiteral("2026-03-06 00:00:01"));
        QCOMPARE(m_status, QStringLiteral("选择了 2 个客户对象（共 4 个客户对象）"));
        for (QAction* a : {m_window->acnDelete, m_window->acnPrint, m_window->acnNewRelation})
            QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
        for (QAction* a : {m_window->acnEdit, m_window->acnNewAction, m_window->acnValid, m_window->acnOpenHomePage})
            QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));

        // A row deselected empties the panel; a row selected later than a second reads it again.
        clickRow(list(), rowOf(QStringLiteral("乙公司")));
        QCOMPARE(m_window->lblCreatedTime->text(), QString());
        QCOMPARE(m_window->mmoNote->toPlainText(), QString());
        Clock::advance(2);
        clickRow(list(), rowOf(QStringLiteral("丙公司")));
        QCOMPARE(m_window->lblCreatedTime->text(), QStringLiteral("2026-01-01 08:00:00"));
        QCOMPARE(m_window->lblLastCommunicateTime->text(), QString());
        QCOMPARE(m_window->lblLastCommunicateType->toolTip(), QStringLiteral("还没有与当前客户的通信记录"));
    }

    // Under another program's long write, paging through the list answers each key at once; the
    // summary of the row selected stays empty and 有效, whose state cannot be read, off; both
    // follow the row once the write has ended.
    void summaryUnderAnotherProgramsLock()
    {
        exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
             "INSERT INTO Customer(ID, Name, Type, Trade, Area, Status, Remark, CreatedTime) "
             "SELECT 100 + i, '批量' || i, 3, 1, 4, '无效', '备注' || (100 + i), '2026-02-01 09:30:00' FROM n");
        showAll();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        list()->setFocus();
        Clock::advance(2);
        clickRow(list(), rowOf(QStringLiteral("甲公司")));
        QCOMPARE(m_window->mmoNote->toPlainText(), QStringLiteral("老客户"));
        QVERIFY(m_window->acnValid->isChecked());

        checkSelectedRowReadUnderALock(
            list(),
            [this] { return QStringList{m_window->lblCreatedTime->text(), m_window->mmoNote->toPlainText()}; },
            [](int id) { return QStringList{"2026-02-01 09:30:00", QStringLiteral("备注%1").arg(id)}; },
            [this] { QVERIFY(!m_window->acnValid->isEnabled()); });
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY(m_window->acnValid->isEnabled());
        QVERIFY(!m_window->acnValid->isChecked());
    }

    // Under another program's lock the list says in its own place that the selected customer's
    // summary cannot be read, with its reason once in the system's words and no message box; the
    // text goes by itself once the lock has ended and the summary is read.
    void unreadSummaryNoticeGoesAwayByItself()
    {
        showAll();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        Prompt::clearShown();
        Unreadable lock(false);
        QVERIFY(lock.isSet());
        Clock::advance(2);
        clickRow(list(), rowOf(QStringLiteral("甲公司")));
        QCOMPARE(m_window->mmoNote->toPlainText(), QString());
        checkListSaysWhy(list(), QStringLiteral("选中记录的摘要现在无法读取，暂时显示为空；稍后将重新读取。"),
                         QStringLiteral("数据库被其他程序锁定。"));
        if (QTest::currentTestFailed())
            return;

        QVERIFY(lock.end());
        QTRY_COMPARE(m_window->mmoNote->toPlainText(), QStringLiteral("老客户"));
        QCOMPARE(list()->notice(), QString());
        QCOMPARE(Prompt::shown().size(), 0);
    }

    // 有效's check mark is read again when only its own read failed: the lock ends between its
    // read and the summary's, which then works.
    void markReadAgainWhenOnlyItsReadFailed()
    {
        showAll();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        Unreadable lock(false);
        QVERIFY(lock.isSet());
        Clock::advance(2);
        clickRow(list(), rowOf(QStringLiteral("乙公司")));
        QVERIFY(!m_window->acnValid->isEnabled());
        bool ended = false;
        connect(m_window->acnValid, &QAction::enabledChanged, this, [&](bool on) {
            if (!on && !ended) {
                ended = true;
                QVERIFY(lock.end());
            }
        });
        QTRY_VERIFY(ended);
        QVERIFY(!m_window->acnValid->isEnabled());
        QTRY_COMPARE(m_window->lblCreatedTime->text(), QStringLiteral("2026-03-05 23:59:59"));
        QTRY_VERIFY(m_window->acnValid->isEnabled());
        QVERIFY(m_window->acnValid->isChecked());
    }

    void commandsHandTheSelectionToRegisteredWindows()
    {
        for (const char* form : {"TfrmExport", "TfrmCommunicationTools"}) {
            const QString name = QLatin1String(form);
            WindowRegistry::registerForm(name, WindowRegistry::Kind::Dialog, [name](QWidget*) {
                auto* d = new CustomerStubDialog;
                d->setObjectName(name);
                return d;
            });
        }
        showAll();
        clickRow(list(), 2);
        clickRow(list(), 0, Qt::ControlModifier);
        QVERIFY(m_window->acnExport->isEnabled());
        QVERIFY(m_window->acnSendFax->isEnabled());
        const QStringList inListOrder{QString::number(list()->itemId(0)), QString::number(list()->itemId(2))};
        m_window->acnExport->trigger();
        m_window->acnSendFax->trigger();
        const QString ids = inListOrder.join(QLatin1Char(','));
        QCOMPARE(CustomerStubDialog::shown, (QStringList{"TfrmExport kind=0 source=" + ids + " customers= channel=-1",
                                                 "TfrmCommunicationTools kind=-1 source= customers=" + ids + " channel=2"}));

        // The relation dialog gets customer relations towards every selected row.
        QString handed;
        QTimer::singleShot(0, this, [&handed] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            handed = QStringLiteral("%1 %2").arg(qobject_cast<TfrmRelationDef*>(dialog)->RelationKind)
                         .arg(qobject_cast<TfrmRelationDef*>(dialog)->Object2Ids.join(QLatin1Char(',')));
            dialog->reject();
        });
        m_window->acnNewRelation->trigger();
        QCOMPARE(handed, QStringLiteral("0 ") + ids);

        // The summary window shows one customer; with two rows selected 打印 does nothing.
        m_window->acnPrint->trigger();
        QVERIFY(!SharedDialogs::Exists(QStringLiteral("TfrmPrint")) || !SharedDialogs::Get(QStringLiteral("TfrmPrint"))->isVisible());
        clickRow(list(), 2);
        m_window->acnPrint->trigger();
        QWidget* print = SharedDialogs::Get(QStringLiteral("TfrmPrint"));
        QVERIFY(print->isVisible());
        QCOMPARE(qobject_cast<TfrmPrint*>(print)->RecordId, list()->itemId(2));
        QCOMPARE(qobject_cast<TfrmPrint*>(print)->SummaryKind, 0);
    }

    void deleteRows()
    {
        showAll();
        clickRow(list(), rowOf(QStringLiteral("甲公司")));
        clickRow(list(), rowOf(QStringLiteral("丙公司")), Qt::ControlModifier);
        auto* deleteButton = m_window->ToolBar1->findChild<QToolButton*>(QStringLiteral("tbnDelete"));
        QVERIFY(deleteButton);
        // No: nothing goes.
        QTest::mouseClick(deleteButton, Qt::LeftButton);
        QCOMPARE(Prompt::shownTexts(), QStringList{QStringLiteral("正在删除当前选中的2条客户信息，如果删除这些数据，它们将永久丢失而无法恢复。"
                                                                  "\r\n\r\n确实要删除这些选中的客户数据吗？")});
        QCOMPARE(list()->itemCount(), 4);
        QCOMPARE(scalar("SELECT COUNT(*) FROM Customer"), QStringLiteral("5"));

        Prompt::clearShown();
        Prompt::queueAnswer(Prompt::Answer::Yes);
        QTest::mouseClick(deleteButton, Qt::LeftButton);
        QCOMPARE(sortedNames(), (QStringList{"乙公司", "戊公司"}));
        QCOMPARE(column("SELECT Name FROM Customer ORDER BY ID"), (QStringList{"乙公司", "丁公司", "戊公司"}));
        // What hung on the customers stays.
        QCOMPARE(scalar("SELECT Customer FROM CorrMan WHERE ID=1"), QStringLiteral("1"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM Action_1"), QStringLiteral("2"));
        QCOMPARE(m_status, QStringLiteral("选择了 0 个客户对象（共 2 个客户对象）"));

        // A delete the database refuses is reported and the rows stay.
        QVERIFY(dmeDatabase->ADOConnection1.executeScript(
            "CREATE TRIGGER keep BEFORE DELETE ON Customer BEGIN SELECT RAISE(ABORT, 'kept'); END;"));
        clickRow(list(), 0);
        Prompt::clearShown();
        Prompt::queueAnswer(Prompt::Answer::Yes);
        QTest::mouseClick(deleteButton, Qt::LeftButton);
        QCOMPARE(Prompt::shownTexts().size(), 2);
        QVERIFY2(Prompt::lastText().startsWith(QStringLiteral("删除选中的客户数据时发生错误，数据没有被删除。")),
                 qPrintable(Prompt::lastText()));
        QCOMPARE(list()->itemCount(), 2);
        QCOMPARE(list()->selectedCount(), 1);
    }

    void validToggle()
    {
        showAll();
        // An empty status counts as valid: the toggle makes it invalid.
        const int row = rowOf(QStringLiteral("乙公司"));
        clickRow(list(), row);
        QVERIFY(m_window->acnValid->isChecked());
        m_window->acnValid->trigger();
        QCOMPARE(scalar("SELECT Status FROM Customer WHERE ID=2"), QStringLiteral("无效"));
        QCOMPARE(list()->itemText(row, 3), QStringLiteral("无效"));
        QVERIFY(!m_window->acnValid->isChecked());
        QVERIFY(list()->isItemSelected(row));
        m_window->acnValid->trigger();
        QCOMPARE(scalar("SELECT Status FROM Customer WHERE ID=2"), QStringLiteral("有效"));
        QCOMPARE(list()->itemText(row, 3), QStringLiteral("有效"));
        QVERIFY(m_window->acnValid->isChecked());

        // A refused update is reported; the row and its mark stay as they were.
        QVERIFY(dmeDatabase->ADOConnection1.executeScript(
            "CREATE TRIGGER keep BEFORE UPDATE ON Customer BEGIN SELECT RAISE(ABORT, 'kept'); END;"));
        m_window->acnValid->trigger();
        QVERIFY2(Prompt::lastText().startsWith(QStringLiteral("修改客户“乙公司”的状态时发生错误，请重试......")),
                 qPrintable(Prompt::lastText()));
        QCOMPARE(list()->itemText(row, 3), QStringLiteral("有效"));
        QVERIFY(m_window->acnValid->isChecked());
    }

    void openHomePage_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("opened");
        QTest::newRow("padded, no scheme") << "  www.jia.com  " << QStringList{"[http://www.jia.com]"};
        QTest::newRow("scheme in capitals") << "HTTP://Jia.com/a b" << QStringList{"[HTTP://Jia.com/a b]"};
        QTest::newRow("secure scheme") << " https://jia.com " << QStringList{"[https://jia.com]"};
        QTest::newRow("empty address opens nothing") << "   " << QStringList{};
    }
    void openHomePage()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, opened);
        QVERIFY(SettingsStore::setValue(QStringLiteral("Programs/Opener"), installOpenerRecorder(m_folder->path())));
        DbQuery q(&dmeDatabase->ADOConnection1);
        q.setSql(QStringLiteral("UPDATE Customer SET WebURL=:url WHERE ID=1"));
        q.bindPlainText(QStringLiteral("url"), stored);
        QVERIFY(q.exec());
        showAll();
        clickRow(list(), rowOf(QStringLiteral("甲公司")));
        m_window->acnOpenHomePage->trigger();
        if (opened.isEmpty()) {
            QTest::qWait(300);
            QCOMPARE(openedTargets(m_folder->path()), QStringList());
        } else {
            QTRY_COMPARE(openedTargets(m_folder->path()), opened);
        }
    }

    void editorFromTheList()
    {
        // 新建 opens the editor for a new customer; its save refreshes the list.
        clickTab(m_window->TabControl1, 4);
        clickTab(m_window->TabControl1, 0);
        QTest::mouseClick(m_window->ToolBar1->findChild<QToolButton*>(QStringLiteral("tbnNew")), Qt::LeftButton);
        QWidget* editor = WindowRegistry::findOpen(QStringLiteral("TfrmCustomerProperty"));
        QVERIFY(editor && editor->isVisible());
        QCOMPARE(qobject_cast<TfrmCustomerProperty*>(editor)->CustomerId(), -1);
        typeText(editor->findChild<QLineEdit*>(QStringLiteral("edtName")), QStringLiteral("己公司"));
        windowAs<IChildCommands>(editor)->SaveData();
        QCOMPARE(sortedNames(), (QStringList{"丙公司", "己公司", "甲公司"}));
        // The saved customer is selected in the list, and the editor steps from there.
        QCOMPARE(list()->selectedIds(), QList<int>{6});

        // A double-click opens the same editor on that row (its province set, which a save needs).
        QVERIFY(dmeDatabase->ADOConnection1.executeScript("UPDATE Customer SET Province=1, City=1 WHERE ID=1;"));
        doubleClickRow(list(), rowOf(QStringLiteral("甲公司")));
        QCOMPARE(WindowRegistry::findOpen(QStringLiteral("TfrmCustomerProperty")), editor);
        QCOMPARE(qobject_cast<TfrmCustomerProperty*>(editor)->CustomerId(), 1);
        QCOMPARE(editor->findChild<QLineEdit*>(QStringLiteral("edtName"))->text(), QStringLiteral("甲公司"));

        // A save shows the record's new values in its own row; the other rows stay as they are.
        const int row = rowOf(QStringLiteral("甲公司"));
        const QStringList before = names();
        typeText(editor->findChild<QLineEdit*>(QStringLiteral("edtName")), QStringLiteral("集团"));
        windowAs<IChildCommands>(editor)->SaveData();
        QCOMPARE(RecordsTestKit::scalar("SELECT Name FROM Customer WHERE ID=1"), QStringLiteral("甲公司集团"));
        QCOMPARE(list()->itemText(row, 0), QStringLiteral("甲公司集团"));
        QCOMPARE(list()->itemId(row), 1);
        QCOMPARE(list()->itemCount(), int(before.size()));

        // A record the view no longer keeps leaves the list: here its trade changed meanwhile.
        clickTab(m_window->TabControl1, 3);
        chooseItem(m_window->cbxSelection, QStringLiteral("软件"));
        QCOMPARE(sortedNames(), (QStringList{"戊公司", "甲公司集团"}));
        QVERIFY(dmeDatabase->ADOConnection1.executeScript("UPDATE Customer SET Trade=1 WHERE ID=1;"));
        QVERIFY(windowAs<IRecordWindow>(editor)->LoadRecord(1));
        windowAs<IChildCommands>(editor)->SaveData();
        QCOMPARE(names(), QStringList{"戊公司"});
        QCOMPARE(m_status, QStringLiteral("选择了 0 个客户对象（共 1 个客户对象）"));
    }

    void newActionForTheCustomer()
    {
        showAll();
        clickRow(list(), rowOf(QStringLiteral("甲公司")));
        QString linked;
        QTimer::singleShot(0, this, [&linked] {
            auto* editor = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(editor);
            QCOMPARE(editor->objectName(), QStringLiteral("frmActionProperty"));
            linked = editor->findChild<QComboBox*>(QStringLiteral("cbxCustomer"))->currentText();
            editor->reject();
        });
        m_window->acnNewAction->trigger();
        QCOMPARE(linked, QStringLiteral("甲公司"));
    }

    void openedThroughFindAndCancelled()
    {
        // 查找 > 客户 in the main window: the window opens on every customer, then asks; Cancel keeps them.
        delete m_window;
        m_window = nullptr;
        auto* main = new TfrmMain;
        frmMain = main;
        main->show();
        QTimer::singleShot(0, this, [] {
            auto* search = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(search);
            QCOMPARE(search->windowTitle(), QStringLiteral("查找客户"));
            search->reject();
        });
        main->findChild<QAction*>(QStringLiteral("mnuFindCustomer"))->trigger();
        m_window = qobject_cast<TfrmCustomer*>(main->ActiveChild());
        QVERIFY2(m_window, main->ActiveChild() ? main->ActiveChild()->metaObject()->className() : "none");
        QCOMPARE(m_window->TabControl1->currentIndex(), 5);
        QCOMPARE(sortedNames(), (QStringList{"丙公司", "乙公司", "戊公司", "甲公司"}));
        // The main window's 刷新 runs the list again: a customer added meanwhile shows.
        QVERIFY(dmeDatabase->ADOConnection1.executeScript(
            "INSERT INTO Customer(ID, Name, Type, Trade, Area) VALUES(6, '己公司', 1, 1, 1);"));
        main->RefreshClick();
        QCOMPARE(list()->itemCount(), 5);
    }

    // Another program put another database in the file's place under the open list (its restore
    // or upgrade): neither coming back to the window nor 刷新 shows the rows that were replaced as
    // if they were current. The user is told once that the file was replaced, and a save says so
    // too, never that the file is read-only.
    void replacedDatabaseIsNamed()
    {
        auto* area = new QMdiArea;
        QMdiSubWindow* sub = area->addSubWindow(m_window);
        QMdiSubWindow* other = area->addSubWindow(new QLabel(QStringLiteral("别的窗口")));
        area->resize(1000, 600);
        area->show();
        sub->show();
        other->show();
        area->setActiveSubWindow(sub);
        showAll();
        QCOMPARE(sortedNames(), (QStringList{"丙公司", "乙公司", "戊公司", "甲公司"}));

        const QString local = dmeDatabase->ADOConnection1.filePath();
        const QString replacement = m_folder->filePath(QStringLiteral("Export/恢复.mdb"));
        QString error;
        QVERIFY2(DatabaseFiles::CopyDatabase(local, replacement, &error), qPrintable(error));
        {
            DbConnection c;
            QVERIFY(c.open(replacement));
            QVERIFY(c.executeScript(QStringLiteral("DELETE FROM Customer; INSERT INTO Customer(ID, Name) VALUES(9, '恢复的公司')")));
        }
        QVERIFY(std::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(local).constData()) == 0);
        Prompt::clearShown();
        const QStringList told{QStringLiteral("数据库文件已经被替换，请重新启动程序")};

        area->setActiveSubWindow(other);
        area->setActiveSubWindow(sub);
        QCOMPARE(names(), QStringList());
        QCOMPARE(Prompt::shownTexts(), told);

        m_window->RefreshData();
        QCOMPARE(names(), QStringList());
        QCOMPARE(Prompt::shownTexts(), told);

        int key = -1;
        QStringList values{QStringLiteral("Name=新公司")};
        QVERIFY(!dmeDatabase->SaveCustomer(key, values));
        QCOMPARE(dmeDatabase->lastError(), told.first());
    }

    // 客户 in the navigation bar while another program holds the database for a while: the
    // program answers all along, and 最近客户 fills once the database is free.
    void openedFromTheNavigationBarUnderALock_data() { navigationUnderALockRows(); }
    void openedFromTheNavigationBarUnderALock()
    {
        checkOpenedFromNavigationUnderALock(QStringLiteral("itmCustomer"), QStringLiteral("客户对象"), {"丙公司", "甲公司"});
    }

    void openedFromTheNavigationBarInFront()
    {
        // With the calendar open, the navigation item "客户" puts the customer list in front.
        delete m_window;
        m_window = nullptr;
        auto* main = new TfrmMain;
        frmMain = main;
        main->show();
        main->OpenChildWindow(QStringLiteral("TfrmMyCalendar"));
        QTest::mouseClick(main->findChild<QToolButton*>(QStringLiteral("itmCustomer")), Qt::LeftButton);
        QApplication::processEvents();
        m_window = qobject_cast<TfrmCustomer*>(main->ActiveChild());
        QVERIFY2(m_window, main->ActiveChild() ? main->ActiveChild()->metaObject()->className() : "none");
        QVERIFY(m_window->isVisible());
    }
};

KELVRAY_TEST_MAIN(TestCustomerList)
#include "tst_CustomerList.moc"
