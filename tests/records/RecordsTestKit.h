#pragma once

// Small helpers of the record windows' tests: a fresh database, reading and writing it, typing into and choosing in
// real widgets, and a stand-in opener program that records what it was asked to open.

#include "Clock.h"
#include "DataModuleResourceData.h"
#include "DbConnection.h"
#include "DbQuery.h"
#include "ListView.h"
#include "ListViewCommon.h"
#include "Main.h"
#include "NavBar.h"
#include "Prompt.h"
#include "PromptDialogs.h"
#include "SharedDialogs.h"
#include "StatusText.h"
#include "TestProgramFolder.h"
#include "WindowInterfaces.h"
#include "WindowRegistry.h"
#include "dmeDatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QFile>
#include <QScopedPointer>
#include <QTabBar>
#include <QToolButton>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>

namespace RecordsTestKit {

// A fresh program folder with copies of the shipped databases, and the program's database opened
// in it; a valid fixedNow fixes the clock once the folder is made (making it sets the clock back),
// before the database opens. A failure fails the running test: the caller returns when
// QTest::currentTestFailed().
inline void openFreshDatabase(QScopedPointer<TestProgramFolder>& folder, const QDateTime& fixedNow = {})
{
    folder.reset(new TestProgramFolder);
    QVERIFY(folder->isValid());
    if (fixedNow.isValid())
        Clock::setFixed(fixedNow);
    dmeDatabase = new TdmeDatabase;
    dmeDatabase->DataModuleCreate();
    QVERIFY2(dmeDatabase->openError().isEmpty(), qPrintable(dmeDatabase->openError()));
}

// Runs statements on the database; a failure fails the running test, naming the statements.
inline void exec(const QString& sql)
{
    QVERIFY2(dmeDatabase->ADOConnection1.executeScript(sql), qPrintable(sql));
}

// The fields of the first row in their text forms, joined by "|"; "<none>" without a row.
inline QString scalar(const QString& sql)
{
    DbQuery q(&dmeDatabase->ADOConnection1);
    q.setSql(sql);
    if (!q.open() || q.eof())
        return QStringLiteral("<none>");
    QStringList fields;
    for (int i = 0; i < q.fieldCount(); ++i)
        fields << q.text(i);
    return fields.join(QLatin1Char('|'));
}

// The business database made unreadable for the window: its connection closed, or another
// connection's long write holding it, until end().
class Unreadable {
public:
    explicit Unreadable(bool closeConnection) : m_close(closeConnection), m_settings(dmeDatabase->ADOConnection1.settings())
    {
        if (m_close) {
            dmeDatabase->ADOConnection1.close();
            m_set = true;
        } else {
            m_set = m_other.open(m_settings.filePath) && m_other.executeScript(QStringLiteral("BEGIN EXCLUSIVE"));
        }
    }
    bool isSet() const { return m_set; }
    bool end()
    {
        return m_close ? dmeDatabase->ADOConnection1.open(m_settings) : m_other.executeScript(QStringLiteral("ROLLBACK"));
    }

private:
    bool m_close;
    DbConnectionSettings m_settings;
    DbConnection m_other;
    bool m_set = false;
};
// What the list says in its own place while it cannot read (TListView::notice): the sentence that
// begins with what, and the reason, in the system's words alone, once; no advice to try again
// beside the list's own word that it reads again. A failure fails the running test.
inline void checkListSaysWhy(const TListView* list, const QString& what, const QString& reason)
{
    const QString notice = list->notice();
    QVERIFY2(notice.startsWith(what), qPrintable(notice));
    QVERIFY2(notice.count(reason) == 1, qPrintable(notice));
    QVERIFY2(!notice.contains(QStringLiteral("请稍后重试")), qPrintable(notice));
    QVERIFY2(!notice.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))), qPrintable(notice));
}

// Runs statements on the database through a connection of its own, as another program does.
inline void runElsewhere(const QString& sql)
{
    DbConnection other;
    QVERIFY(other.open(dmeDatabase->ADOConnection1.settings().filePath));
    QVERIFY2(other.executeScript(sql), qPrintable(sql));
}

// What 完成 tells when the action was not, or no longer, as the list showed it.
inline const QString FinishChangedMeanwhile = QStringLiteral("这个活动刚刚已在别处被修改，本次没有修改它的完成状态。");

// 完成 (finish, or re-open a finished action) meeting another program's work on the action, one
// row each: what the list showed when it was read (listedFinished; a finished action with the
// result 已签约), whether its row shows a state at all (stateShown; see listWithoutStateWhereAsked),
// what another program does after that and before the command (before, %1 the action's key),
// whether it then holds the database alone (locked), what it does while the result dialog is open
// (whileAsked), the answer there (ok); whether the dialog shows (asked), a part of the one message
// told (none: empty) and Finished|FinishedResult afterwards. plansOnly: the list shows unfinished
// actions only; cancelWrites: a cancelled result stores a one-blank result.
inline void addFinishMeetsAnotherProgramRows(bool plansOnly, bool cancelWrites)
{
    QTest::addColumn<bool>("listedFinished");
    QTest::addColumn<bool>("stateShown");
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QString>("whileAsked");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QString>("told");
    QTest::addColumn<QString>("stored");
    const QString finish = QStringLiteral("UPDATE Action_1 SET Finished=1, FinishedResult='已签约' WHERE ID=%1");
    const QString reopen = QStringLiteral("UPDATE Action_1 SET Finished=0, FinishedResult='改期' WHERE ID=%1");
    const QString refuse = QStringLiteral("CREATE TRIGGER RefuseFinish BEFORE UPDATE OF Finished, FinishedResult ON Action_1 "
                                          "BEGIN SELECT RAISE(ABORT, '活动已归档，不能修改'); END");
    const QString locked = QStringLiteral("数据库被其他程序锁定");
    const QString meanwhile = FinishChangedMeanwhile;
    if (!plansOnly) {
        QTest::newRow("finished, under a lock") << true << true << "" << true << "" << false << false << locked << "True|已签约";
        QTest::newRow("re-opened elsewhere") << true << true << reopen << false << "" << false << false << meanwhile << "False|改期";
    }
    QTest::newRow("finished elsewhere, then under a lock") << false << true << finish << true << "" << false << false << locked
                                                           << "True|已签约";
    QTest::newRow("finished elsewhere") << false << true << finish << false << "" << false << false << meanwhile << "True|已签约";
    QTest::newRow("finished elsewhere while asked, OK") << false << true << "" << false << finish << true << true << meanwhile
                                                        << "True|已签约";
    QTest::newRow("finished elsewhere while asked, Cancel") << false << true << "" << false << finish << false << true
                                                            << (cancelWrites ? meanwhile : QString()) << "True|已签约";
    QTest::newRow("the write refused") << false << true << refuse << false << "" << true << true
                                       << QStringLiteral("修改活动的完成状态时发生错误，活动的状态没有被修改。\r\n\r\n活动已归档，不能修改")
                                       << "False|";
    // A row without a state may hide a finished action: it is not re-opened unseen. An
    // unfinished one is finished as any other, with its result asked.
    QTest::newRow("finished elsewhere, no state shown") << false << false << finish << false << "" << false << false << meanwhile
                                                        << "True|已签约";
    QTest::newRow("unfinished, no state shown") << false << false << "" << false << "" << true << true << QString()
                                                << "True|重复的结果";
}

// Runs command (完成 on the action of key, selected in its list) as the current row of
// addFinishMeetsAnotherProgramRows says, and checks what it told, whether it asked, how long it
// kept the window and what the database holds afterwards. A failure fails the running test.
inline void checkFinishMeetsAnotherProgram(QObject* context, int key, const std::function<void()>& command)
{
    QFETCH(QString, before);
    QFETCH(bool, locked);
    QFETCH(QString, whileAsked);
    QFETCH(bool, ok);
    QFETCH(bool, asked);
    QFETCH(QString, told);
    QFETCH(QString, stored);
    if (!before.isEmpty())
        runElsewhere(before.arg(key));
    std::optional<Unreadable> lock;
    if (locked) {
        lock.emplace(false);
        QVERIFY(lock->isSet());
    }
    Prompt::clearShown();
    auto shown = std::make_shared<std::optional<bool>>();
    QTimer::singleShot(0, context, [shown, whileAsked, ok, key] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        *shown = dialog && dialog->windowTitle() == QStringLiteral("活动结果");
        if (!dialog)
            return;
        if (!whileAsked.isEmpty())
            runElsewhere(whileAsked.arg(key));
        dialog->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->setPlainText(QStringLiteral("重复的结果"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(ok ? QStringLiteral("bbnOk") : QStringLiteral("bbnCancel")),
                          Qt::LeftButton);
    });
    QElapsedTimer took;
    took.start();
    command();
    const qint64 elapsed = took.elapsed();
    QTRY_VERIFY(shown->has_value());
    QCOMPARE(**shown, asked);
    // Another program's lock keeps the window no longer than a painted page of a list does.
    if (!asked)
        QVERIFY2(elapsed < 1000, qPrintable(QStringLiteral("完成 took %1 ms").arg(elapsed)));
    if (lock)
        QVERIFY(lock->end());
    QCOMPARE(scalar(QStringLiteral("SELECT Finished, FinishedResult FROM Action_1 WHERE ID=%1").arg(key)), stored);
    QCOMPARE(Prompt::shown().size(), told.isEmpty() ? 0 : 1);
    if (!told.isEmpty())
        QVERIFY2(Prompt::lastText().contains(told), qPrintable(Prompt::lastText()));
    // The lock's reason in the system's words, as the lists tell it, without the engine's English.
    if (locked)
        QVERIFY2(!Prompt::lastText().contains(QRegularExpression(QStringLiteral("[A-Za-z]"))), qPrintable(Prompt::lastText()));
}

// Where the current row of addFinishMeetsAnotherProgramRows has the row show no state: the
// action's due time emptied before its list is read, so that an unfinished action gets no state
// picture, as a row not read yet shows none. A failure fails the running test.
inline void listWithoutStateWhereAsked(int key)
{
    QFETCH(bool, stateShown);
    if (!stateShown)
        exec(QStringLiteral("UPDATE Action_1 SET DoTime=NULL WHERE ID=%1").arg(key));
}
// The state the row of the action shows once its list is read, as the current row says.
inline void checkListedState(TListView* list, int key)
{
    QFETCH(bool, listedFinished);
    QFETCH(bool, stateShown);
    const int row = IndexOfItemId(key, list);
    QVERIFY(row >= 0);
    QCOMPARE(ActionRowShowsFinished(list, row), stateShown ? std::optional<bool>(listedFinished) : std::nullopt);
}

// Whether the list shows the action finished after the command of the current row: what is stored
// where the command finished it or told it was changed meanwhile (the list read again), otherwise
// as it was listed.
inline bool finishListedAfterwards()
{
    QFETCH(bool, listedFinished);
    QFETCH(bool, ok);
    QFETCH(QString, told);
    QFETCH(QString, stored);
    const bool written = told.isEmpty() && ok;
    return told == FinishChangedMeanwhile || written ? stored.startsWith(QLatin1String("True")) : listedFinished;
}
// The prompt service's own dialogs on screen for as long as it lives, in place of test mode: a
// message box over the window, with its own turn of the events until it closes.
struct PromptsOnScreen {
    PromptsOnScreen()
    {
        Prompt::setTestMode(false);
        InstallPromptDialogs();
    }
    ~PromptsOnScreen()
    {
        Prompt::setPresenter(nullptr);
        Prompt::setTestMode(true);
    }
    PromptsOnScreen(const PromptsOnScreen&) = delete;
    PromptsOnScreen& operator=(const PromptsOnScreen&) = delete;
};

// Presses the key in the list and lets it be handled; answers how long that took.
inline qint64 timedKey(TListView* list, Qt::Key key)
{
    QElapsedTimer one;
    one.start();
    QTest::keyClick(list, key);
    QApplication::processEvents();
    return one.elapsed();
}

// Presses Page Down in the list again and again for forMs, letting each key be handled before the
// next; answers how long the longest key took.
inline qint64 pageDownFor(TListView* list, qint64 forMs)
{
    qint64 longest = 0;
    QElapsedTimer paging;
    paging.start();
    while (paging.elapsed() < forMs)
        longest = std::max(longest, timedKey(list, Qt::Key_PageDown));
    return longest;
}

// Pages through the list while another program's long write holds the database: each key
// answers at once, and what the window shows of the row selected (panel()) stays empty; checked()
// runs then, with the lock still held. Once the write has ended the panel fills in for the row
// selected (expected(key)) without the selection moving. A failure fails the running test.
inline void checkSelectedRowReadUnderALock(TListView* list, const std::function<QStringList()>& panel,
                                           const std::function<QStringList(int)>& expected,
                                           const std::function<void()>& checked = {})
{
    Unreadable lock(false);
    QVERIFY(lock.isSet());
    const qint64 longest = pageDownFor(list, 2500);
    QVERIFY2(longest < 500, qPrintable(QStringLiteral("a key took %1 ms").arg(longest)));
    const int row = list->selectedRow();
    QVERIFY(row > 0);
    const int id = list->itemId(row);
    const QStringList shown = panel();
    QCOMPARE(shown, QStringList(shown.size(), QString()));
    if (checked)
        checked();
    if (QTest::currentTestFailed())
        return;
    QVERIFY(lock.end());
    QTRY_COMPARE(panel(), expected(id));
    QCOMPARE(list->itemId(list->selectedRow()), id);
}

// Clicks the navigation bar's item of the main window while another program's long write holds
// the database for a while: the program answers all along, the click and every turn of its events
// taking less than half a second; whileLocked() runs after that while, with the lock still held.
// Once the write has ended, filled() comes true. A failure fails the running test.
inline void checkNavigationUnderALock(TfrmMain* main, const QString& item, const std::function<void()>& whileLocked,
                                      const std::function<bool()>& filled)
{
    QToolButton* button = main->fcOutlookBar1->item(item);
    QVERIFY(button);
    Unreadable lock(false);
    QVERIFY(lock.isSet());
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(button, Qt::LeftButton);
    qint64 longest = clock.elapsed();
    qint64 last = clock.elapsed();
    QTimer ticking;
    QObject::connect(&ticking, &QTimer::timeout, [&] {
        longest = std::max(longest, clock.elapsed() - last);
        last = clock.elapsed();
    });
    ticking.start(10);
    QTest::qWait(2500);
    QVERIFY2(longest < 500, qPrintable(QStringLiteral("the program did not answer for %1 ms").arg(longest)));
    whileLocked();
    if (QTest::currentTestFailed())
        return;
    QVERIFY(lock.end());
    QTRY_VERIFY(filled());
}

// The first field of every row.
inline QStringList column(const QString& sql)
{
    DbQuery q(&dmeDatabase->ADOConnection1);
    q.setSql(sql);
    QStringList values;
    if (!q.open())
        return {QStringLiteral("<error>")};
    for (; !q.eof(); q.next())
        values << q.text(0);
    return values;
}

// Types text as key presses, one character at a time (Chinese included).
inline void typeText(QWidget* widget, const QString& text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Chooses an item of a drop-down list with the keyboard, as the user does: one step onto it, so
// the combo reports one choice of the user (whose handler may then choose another).
inline void chooseItem(QComboBox* combo, int index)
{
    QVERIFY(index >= 0 && index < combo->count() && combo->count() > 1);
    if (index > 0) {
        combo->setCurrentIndex(index - 1);
        QTest::keyClick(combo, Qt::Key_Down);
    } else {
        combo->setCurrentIndex(1);
        QTest::keyClick(combo, Qt::Key_Up);
    }
}

inline void chooseItem(QComboBox* combo, const QString& text)
{
    const int index = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    QVERIFY2(index >= 0, qPrintable(text));
    chooseItem(combo, index);
}

// Finds in a picker as the user does: the text typed into its search box, then Enter.
inline void findInPicker(QDialog* picker, const QString& text)
{
    auto* combo = picker->findChild<QComboBox*>(QStringLiteral("cbxSearchList"));
    combo->setEditText(QString());
    typeText(combo->lineEdit(), text);
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return); // Enter finds
}

// Every row of the list as its cells joined by "|", in list order.
inline QStringList rowTexts(const TListView* list)
{
    QStringList texts;
    for (int row = 0; row < list->itemCount(); ++row) {
        QStringList cells;
        for (int c = 0; c < list->columnCount(); ++c)
            cells << list->itemText(row, c);
        texts << cells.join(QLatin1Char('|'));
    }
    return texts;
}

inline QPoint rowCentre(TListView* list, int row)
{
    return list->visualRect(list->model()->index(row, 0)).center();
}

inline void clickRow(TListView* list, int row, Qt::KeyboardModifiers modifiers = {})
{
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, rowCentre(list, row));
}

inline void doubleClickRow(TListView* list, int row)
{
    clickRow(list, row);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rowCentre(list, row));
}

// The texts of one column, in list order.
inline QStringList columnTexts(const TListView* list, int column = 0)
{
    QStringList texts;
    for (int row = 0; row < list->itemCount(); ++row)
        texts << list->itemText(row, column);
    return texts;
}

inline void clickTab(QTabBar* bar, int index)
{
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
}

// A stand-in opener in the folder that appends each argument it gets to opened.txt beside it.
inline QString installOpenerRecorder(const QString& folder)
{
    const QString path = folder + QStringLiteral("/record-opener");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write("#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done >> \"$(dirname \"$0\")/opened.txt\"\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

inline QStringList openedTargets(const QString& folder)
{
    QFile f(folder + QStringLiteral("/opened.txt"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Runs act on the modal dialog that the next exec() shows (within context's life).
inline void whenModal(QObject* context, std::function<void(QDialog*)> act)
{
    QTimer::singleShot(0, context, [act = std::move(act)] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        act(dialog);
    });
}

// Runs act on the modal dialog of class T once one is shown, waiting through other modal dialogs
// shown before it (a picker that the dialog's own loading opens); fails after a few seconds.
template <class T>
void whenModalOf(QObject* context, std::function<void(T*)> act, int triesLeft = 500)
{
    QTimer::singleShot(triesLeft == 500 ? 0 : 10, context, [context, act = std::move(act), triesLeft]() mutable {
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
            act(dialog);
            return;
        }
        QVERIFY2(triesLeft > 0, "the dialog was not shown");
        whenModalOf<T>(context, std::move(act), triesLeft - 1);
    });
}

// Frees every window without a parent that a test left open.
inline void deleteTopLevelWindows()
{
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!w->parentWidget())
            windows << w;
    for (const QPointer<QWidget>& w : std::as_const(windows))
        delete w.data();
}

// Ends a window test: the main window, the shared dialogs and every other top-level window go
// before the data modules they read, then the clock runs again and the program folder is removed.
template <class Folder>
void closeWindowsAndDatabase(Folder& folder)
{
    delete frmMain;
    SetStatusTextSink({});
    SharedDialogs::FreeAll();
    deleteTopLevelWindows();
    delete DataModuleResourceData;
    DataModuleResourceData = nullptr;
    delete dmeDatabase;
    dmeDatabase = nullptr;
    Clock::reset();
    folder.reset();
}

// The fixture of a list window's test (Window: TfrmCustomer, TfrmProject...): a fresh database on
// 2026-03-10 15:00 with the test's rows, the main window's status text caught in m_status, the
// window shown at 1000 x 600; the texts of its list's first column.
template <class Window>
class ListWindowFixture {
protected:
    Window* m_window = nullptr;
    QString m_status;
    QScopedPointer<TestProgramFolder> m_folder;

    TListView* list() { return m_window->listView(); }
    QStringList names() { return columnTexts(list()); }
    QStringList sortedNames()
    {
        QStringList n = names();
        n.sort();
        return n;
    }
    int rowOf(const QString& name) { return int(names().indexOf(name)); }

    // Opens the database, runs rows (statements) on it and shows the window; withReferenceData
    // also opens the reference databases first. A failure fails the running test.
    void openListWindow(const QString& rows, bool withReferenceData = false)
    {
        openFreshDatabase(m_folder, QDateTime(QDate(2026, 3, 10), QTime(15, 0)));
        if (QTest::currentTestFailed())
            return;
        if (withReferenceData) {
            DataModuleResourceData = new TDataModuleResourceData;
            DataModuleResourceData->DataModuleCreate();
        }
        exec(rows);
        if (QTest::currentTestFailed())
            return;
        m_status.clear();
        SetStatusTextSink([this](const QString& text) { m_status = text; });
        m_window = new Window;
        m_window->resize(1000, 600);
        m_window->show();
    }
    // The main window in place of the fixture's window, shown at 1100 x 760; a failure fails the
    // running test.
    TfrmMain* showMainWindowInstead()
    {
        delete m_window;
        m_window = nullptr;
        auto* main = new TfrmMain;
        frmMain = main;
        main->resize(1100, 760);
        main->show();
        if (!QTest::qWaitForWindowExposed(main))
            QTest::qFail("the main window was not shown", __FILE__, __LINE__);
        return main;
    }
    // The rows of checkOpenedFromNavigationUnderALock's table: the column openBefore.
    static void navigationUnderALockRows()
    {
        QTest::addColumn<bool>("openBefore");
        QTest::newRow("opened anew") << false;
        QTest::newRow("open already, behind the calendar") << true;
    }
    // The window opened through the main window's navigation item (in place of the fixture's),
    // anew or, with the row's openBefore, open already behind the calendar, while another program holds the
    // database for a while (checkNavigationUnderALock): the status bar tells no count meanwhile
    // and the empty list says why in its place; once the database is free the list holds the
    // view's rows, expected, without the text, and tells their count as statusNoun ("客户对象").
    void checkOpenedFromNavigationUnderALock(const QString& item, const QString& statusNoun, QStringList expected)
    {
        QFETCH(bool, openBefore);
        TfrmMain* main = showMainWindowInstead();
        if (QTest::currentTestFailed())
            return;
        if (openBefore) {
            QTest::mouseClick(main->fcOutlookBar1->item(item), Qt::LeftButton);
            QTest::mouseClick(main->fcOutlookBar1->item(QStringLiteral("itmCalendar")), Qt::LeftButton);
            QApplication::processEvents();
        }
        const QString filled = QStringLiteral("选择了 0 个%1（共 %2 个%1）").arg(statusNoun).arg(expected.size());
        checkNavigationUnderALock(
            main, item,
            [main] {
                QCOMPARE(main->sbrPanel0->text(), QString());
                auto* window = qobject_cast<Window*>(main->ActiveChild());
                QVERIFY(window);
                checkListSaysWhy(window->listView(), QStringLiteral("列表中的记录现在无法读取，列表暂时为空；稍后将重新读取。"),
                                 QStringLiteral("数据库被其他程序锁定。"));
            },
            [main, filled] { return main->sbrPanel0->text() == filled; });
        if (QTest::currentTestFailed())
            return;
        m_window = qobject_cast<Window*>(main->ActiveChild());
        QVERIFY(m_window);
        expected.sort();
        QCOMPARE(sortedNames(), expected);
        QCOMPARE(list()->notice(), QString());
    }
    // Closes everything; the stand-ins the test registered under those forms go too.
    void closeListWindow(std::initializer_list<const char*> stubForms = {})
    {
        for (const char* form : stubForms)
            WindowRegistry::unregisterForm(QLatin1String(form));
        closeWindowsAndDatabase(m_folder);
        m_window = nullptr;
    }
};

// What an opener preset in a new action before showing the action editor.
struct ActionPresets {
    int customer = -1;
    int contact = -1;
    int project = -1;
};

// The action editor's stand-in: it logs what its opener asks of it ("LoadAction(id)",
// "PresetCustomer(id)"...); shown modally, it hands the presets to `write` (which adds the action
// the way a real save would), announces the save and closes.
class StubActionEditor : public QDialog, public IRecordWindow, public IRecordPreset, public ISavedNotify {
public:
    using Write = std::function<void(const ActionPresets&)>;
    StubActionEditor(QWidget* parent, QStringList* log, Write write)
        : QDialog(parent), m_log(log), m_write(std::move(write))
    {
    }
    bool LoadRecord(int id) override
    {
        *m_log << QStringLiteral("LoadAction(%1)").arg(id);
        m_presets = {};
        return true;
    }
    void PresetCustomer(int id) override { m_presets.customer = logged("PresetCustomer", id); }
    void PresetCorrMan(int id) override { m_presets.contact = logged("PresetCorrMan", id); }
    void PresetProject(int id) override { m_presets.project = logged("PresetProject", id); }
    void SetOnSaved(std::function<void()> onSaved) override { m_onSaved = std::move(onSaved); }

protected:
    void showEvent(QShowEvent* event) override
    {
        QDialog::showEvent(event);
        QTimer::singleShot(0, this, [this] {
            m_write(m_presets);
            if (m_onSaved)
                m_onSaved();
            accept();
        });
    }

private:
    int logged(const char* what, int id)
    {
        *m_log << QStringLiteral("%1(%2)").arg(QLatin1String(what)).arg(id);
        return id;
    }
    QStringList* m_log;
    Write m_write;
    ActionPresets m_presets;
    std::function<void()> m_onSaved;
};

// The texts of a combo's entries, in order.
inline QStringList comboTexts(const QComboBox* combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

// What the stand-ins below were asked to do, in order.
inline QStringList stubLog;

// A record picker's stand-in: exec() answers with nextId and nextName (rejected when nextId is
// negative) and counts how often it was opened.
class StubPicker : public QDialog, public IRecordPicker {
public:
    using QDialog::QDialog;
    int SelectedId = -1;
    QString SelectedName;
    int selectedId() const override { return SelectedId; }
    QString selectedName() const override { return SelectedName; }
    QStringList selectedIds() const override { return {}; }
    void SetMultiSelect(bool on) override { (void)on; }
    int exec() override
    {
        ++opened;
        if (nextId < 0)
            return Rejected;
        SelectedId = nextId;
        SelectedName = nextName;
        return Accepted;
    }
    static inline int nextId = -1;
    static inline QString nextName;
    static inline int opened = 0;
};

// Stands in for an editor another subsystem builds: it logs what its opener asks of it and saves
// on request the way a real one does (OnSaved, or the opener's RefreshData through SetOnSaved).
class StubChildEditor : public QWidget, public IRecordWindow, public IRecordPreset, public ISavedNotify {
    Q_OBJECT
public:
    explicit StubChildEditor(QWidget* parent) : QWidget(parent) {}
    std::function<void()> onSaved;
    bool LoadRecord(int id) override { return log("LoadProject", id); }
    void PresetCustomer(int id) override { log("PresetCustomer", id); }
    void PresetCorrMan(int id) override { log("PresetCorrMan", id); }
    void SetOnSaved(std::function<void()> notify) override { onSaved = std::move(notify); }
    void save()
    {
        if (onSaved)
            onSaved();
    }

private:
    bool log(const char* what, int id)
    {
        stubLog << QStringLiteral("%1(%2)").arg(QLatin1String(what)).arg(id);
        return true;
    }
};

} // namespace RecordsTestKit
