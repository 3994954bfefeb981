/*
 * Drives the information-list windows (web addresses, the password book, program shortcuts), their
 * entry and category editors, the favourites import and the password book's protection through Qt
 * Test. Before each slot, init builds a fresh reference database and data module, points the
 * global DataModuleResourceData at it, seeds the categories, redirects HOME and the status text,
 * and registers the windows so they can be opened by class name. cleanup undoes this in reverse
 * order. Modal dialogs are driven by a handler registered with onDialog before the click that
 * opens them. Questions are answered through Prompt::queueAnswer, and the messages shown are read
 * back from Prompt.
 */
#include "CoreWindows.h"
#include "DBGrid.h"
#include "DataModuleResourceData.h"
#include "DbQuery.h"
#include "FormNames.h"
#include "Favorites.h"
#include "InfoCommonTools.h"
#include "InfoLibTestKit.h"
#include "InfoLibWindows.h"
#include "InfoListWindow.h"
#include "InfoPerson.h"
#include "InfoTypeProperty.h"
#include "InfoWebURL.h"
#include "NoteBook.h"
#include "PasswordHash.h"
#include "Prompt.h"
#include "SettingsStore.h"
#include "StatusText.h"
#include "TestDb.h"
#include "TestMain.h"
#include "TestProgramFolder.h"
#include "TestWidgets.h"
#include "TextFiles.h"
#include "WindowRegistry.h"
#include "dmeDatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>

#include <functional>

// The information lists (web addresses, password book, program shortcuts), their editors, the
// category editor, the favourites import and the password book's protection.
class TestInfoLists : public QObject {
    Q_OBJECT

    std::unique_ptr<TestProgramFolder> m_folder;
    // The data module built for each test over the test folder's database. Its main connection is
    // what db() returns, and its queries (ADOQuery_WebURL, ADOQuery_IndividualInfo,
    // ADOQuery_CommonTools) back the windows' grids.
    std::unique_ptr<TDataModuleResourceData> m_module;
    // A QPointer becomes null when the window is destroyed elsewhere
    // (passwordBookKeepsEntriesSealed deletes it itself), so the delete in cleanup then acts on
    // null and does nothing.
    QPointer<QWidget> m_window;
    // Every text sent to the status bar during a test, in order; the tests compare its last entry.
    QStringList m_status;
    // HOME as it was when the test program started, saved once and put back after every test.
    QByteArray m_home;

    // Valid only between init and cleanup, because cleanup resets m_module.
    TLazyConnection* db() { return &m_module->ADOConnection_Main; }
    // QVERIFY2 returns only from this helper, so a failed script is recorded with the connection's
    // error while the calling slot keeps running.
    void exec(const QString& sql) { QVERIFY2(db()->executeScript(sql), qPrintable(db()->lastError())); }
    template <class W>
    W* open(const char* form)
    {
        // Stored in m_window so that cleanup deletes whatever window the test opened.
        m_window = WindowRegistry::openChild(QLatin1String(form));
        // The cast yields null when the registry made no window of that name or made one of
        // another class; the callers then fail on QVERIFY(w).
        auto* w = qobject_cast<W*>(m_window.data());
        // Waits until the window is really on screen, so that clicks and grid state tests see a
        // laid-out window; a window that never appears counts as not opened.
        if (w && !QTest::qWaitForWindowExposed(w))
            return nullptr;
        return w;
    }
    template <class Dialog>
    void onDialog(std::function<void(Dialog*)> act)
    {
        // The handler must be registered before the click that opens the dialog, because the
        // assertions after that click run only once the dialog has been dealt with.
        InfoLibTestKit::onNextDialog<Dialog>(this, std::move(act));
    }
    // The name goes to LabeledEdit2 and the value (address, content or path) to LabeledEdit1. The
    // category is chosen by its text, so a type missing from the list, such as "", gives index -1
    // and leaves no category selected.
    static void fill(TfrmInfoListProperty* e, const QString& name, const QString& value, const QString& type,
                     const QString& remark = {})
    {
        e->LabeledEdit2->setText(name);
        e->LabeledEdit1->setText(value);
        e->ComboBox1->setCurrentIndex(e->ComboBox1->findText(type));
        e->Memo1->setPlainText(remark);
    }
    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        // Creates any missing parent folders first, so a path such as Favorites/技术/博客.URL can be
        // written directly.
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file is truncated on open and closed when f leaves scope, so the bytes are on disk
        // when the helper returns.
        f.write(bytes);
    }
    // Every scratch file sits under tmp/ inside the test's own program folder.
    QString tempPath(const QString& relative) { return m_folder->filePath(QStringLiteral("tmp/") + relative); }

private slots:
    void initTestCase()
    {
        // Runs once, before any init, so the real HOME is kept before init starts replacing it.
        m_home = qgetenv("HOME");
    }
    void init()
    {
        // A new folder and module for every test, so no rows from one test are seen by the next.
        QVERIFY(TestDb::makeReferenceDataModule(m_folder, m_module));
        // The windows read their data through this global rather than through m_module.
        DataModuleResourceData = m_module.get();
        QVERIFY(db()->Connect());
        // Seeded into empty tables, so the ids follow insertion order: WebURLType 1 is 门户 and 2 is
        // 技术, the ids the inserts and expected rows below rely on.
        exec(QStringLiteral("INSERT INTO WebURLType (WebURLType) VALUES ('门户'), ('技术');"
                            "INSERT INTO IndividualInfoType (IndividualInfoType) VALUES ('银行'), ('邮箱');"
                            "INSERT INTO CommonToolsType (CommonToolsType) VALUES ('办公');"));
        // The browsers' profiles are looked for in a home of the test's own.
        QVERIFY(QDir().mkpath(tempPath(QStringLiteral("home"))));
        // With HOME here, the favourites import finds only the Chromium and Firefox profiles that
        // importFavourites writes under it.
        qputenv("HOME", tempPath(QStringLiteral("home")).toUtf8());
        m_status.clear();
        // The lambda captures this, so cleanup removes the sink before the fixture's state goes
        // away.
        SetStatusTextSink([this](const QString& text) { m_status << text; });
        // Must come before any open or create by name; unregistered names give no window.
        RegisterCoreWindows(); // the category editor
        RegisterInfoLibWindows();
        // An empty key, so no earlier test's book key lets a window open sealed contents.
        NoteBook::setSessionKey({});
        // Prompt::shownTexts and lastText start empty for each test.
        Prompt::clearShown();
    }
    void cleanup()
    {
        // An empty cost sets new keys back to the default cost after
        // passwordBookKeyCostStaysWithTheBook has changed it.
        PasswordHash::setKeyCostForNewKeys({});
        // The window goes before the module whose queries and connection it uses.
        delete m_window;
        // Removed before anything else is torn down, so status texts from later steps are not sent
        // to a sink whose lambda refers to this fixture.
        SetStatusTextSink({});
        // The module holds the connection to the folder's database file, so it is released before
        // the folder.
        m_module.reset();
        m_folder.reset();
        // Puts back the HOME saved in initTestCase, undoing both init and the empty-home switch in
        // importFavourites.
        qputenv("HOME", m_home);
    }

    // New, edit and delete in the web address list, including the checks the entry editor makes
    // before saving.
    void webAddressesNewEditDelete()
    {
        auto* w = open<TfrmInfoWebURL>("TfrmInfoWebURL");
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("常用网址"));
        // The search combo lists the seeded categories in id order and then the entry for all
        // categories.
        QCOMPARE(TestWidgets::comboItems(*w->ComboBox3), (QStringList{"门户", "技术", "--全部--"}));
        QCOMPARE(TestWidgets::gridTitles(*w->grid), (QStringList{"类别", "名称", "地址", "说明"}));
        // Delete starts disabled because the grid has no current row.
        QVERIFY(!w->btnDelete->isEnabled());

        // Three refused saves each leave the editor open with one message. A name of blanks is
        // then saved. Save-and-new clears the name but keeps the category, and a second entry is
        // saved with a note.
        onDialog<TfrmInfoListProperty>([](TfrmInfoListProperty* e) {
            QCOMPARE(e->windowTitle(), QStringLiteral("常用网址"));
            // Each row gives name, address and category, then the one message expected when that
            // single field is empty.
            const std::pair<std::array<const char*, 3>, const char*> checks[] = {
                {{"", "http://a.example/", "门户"}, "请填写名称！"},
                {{"甲", "", "门户"}, "请填写网址！"},
                {{"甲", "http://a.example/", ""}, "请选择网址分类！"},
            };
            for (const auto& [f, message] : checks) {
                fill(e, QString::fromUtf8(f[0]), QString::fromUtf8(f[1]), QString::fromUtf8(f[2]));
                QTest::mouseClick(e->btnSaveAndNew, Qt::LeftButton);
                QCOMPARE(Prompt::lastText(), QString::fromUtf8(message));
            }
            // None of the three refusals wrote a row.
            QCOMPARE(TestDb::count(&DataModuleResourceData->ADOConnection_Main, QStringLiteral("WebURL")), 0);
            // A name of blanks only is accepted: the check is for an empty text.
            fill(e, QStringLiteral("  "), QStringLiteral("http://a.example/"), QStringLiteral("门户"));
            QTest::mouseClick(e->btnSaveAndNew, Qt::LeftButton);
            QCOMPARE(e->LabeledEdit2->text(), QString());
            QCOMPARE(e->ComboBox1->currentText(), QStringLiteral("门户"));
            fill(e, QStringLiteral("乙站"), QStringLiteral("http://b.example/"), QStringLiteral("技术"), QStringLiteral("备注"));
            QTest::mouseClick(e->btnSaveAndClose, Qt::LeftButton);
        });
        QTest::mouseClick(w->btnNew, Qt::LeftButton);
        // Rows in id order: the blank name is kept as typed, an empty note is stored as NULL
        // (shown as <NULL> by coalesce), and the category ids are 1 for 门户 and 2 for 技术.
        QCOMPARE(TestDb::rows(db(), QStringLiteral("SELECT WebURLName, WebURLAddress, coalesce(WebURLRemark, '<NULL>'), "
                                                   "WebURLType FROM WebURL ORDER BY WebURLID")),
                 (QStringList{"  |http://a.example/|<NULL>|1", "乙站|http://b.example/|备注|2"}));
        const TDataSetModel& ds = m_module->ADOQuery_WebURL;
        QCOMPARE(ds.recordCount(), 2);
        // up_Type holds the category's text for the row's id, so type 2 reads 技术.
        QCOMPARE(ds.text(1, QStringLiteral("up_Type")), QStringLiteral("技术"));
        QVERIFY(w->btnEdit->isEnabled());

        // Edit: the row's values in the editor; the note emptied is stored as NULL.
        w->grid->setCurrentRecord(1);
        onDialog<TfrmInfoListProperty>([](TfrmInfoListProperty* e) {
            QCOMPARE(e->LabeledEdit2->text(), QStringLiteral("乙站"));
            QCOMPARE(e->ComboBox1->currentText(), QStringLiteral("技术"));
            e->LabeledEdit2->setText(QStringLiteral("乙站新"));
            e->Memo1->clear();
            QTest::mouseClick(e->btnSaveAndClose, Qt::LeftButton);
        });
        // The grid's current row decides which entry the editor receives.
        QTest::mouseClick(w->btnEdit, Qt::LeftButton);
        QCOMPARE(TestDb::scalar(db(), QStringLiteral("SELECT WebURLName || '|' || coalesce(WebURLRemark, '<NULL>') FROM WebURL WHERE WebURLID = 2")),
                 QStringLiteral("乙站新|<NULL>"));
        QCOMPARE(TestDb::count(db(), QStringLiteral("WebURL")), 2);

        // Delete asks with the name; deleting the last row disables delete and edit.
        w->grid->setCurrentRecord(1);
        // With no answer queued the question does not come back as yes, so after this click the
        // text of the question is checked and both rows are still there.
        QTest::mouseClick(w->btnDelete, Qt::LeftButton);
        QCOMPARE(Prompt::lastText(), QStringLiteral("您确定要删除常用网址:乙站新吗？"));
        QCOMPARE(TestDb::count(db(), QStringLiteral("WebURL")), 2);
        // Record 0 is deleted twice, with a yes queued each time; after the second deletion the
        // grid is empty.
        for (int i = 0; i < 2; ++i) {
            w->grid->setCurrentRecord(0);
            Prompt::queueAnswer(Prompt::Answer::Yes);
            QTest::mouseClick(w->btnDelete, Qt::LeftButton);
        }
        QCOMPARE(TestDb::count(db(), QStringLiteral("WebURL")), 0);
        // With no rows left, delete and edit are both disabled again.
        QVERIFY(!w->btnDelete->isEnabled());
        QVERIFY(!w->btnEdit->isEnabled());
    }

    // The lists kept in the business data are only looked through while those data may only be
    // viewed (a LAN client's): nothing new, no edit or delete, no import.
    void listsOfDataOnlyViewed_data()
    {
        // The registry name of the window under test.
        QTest::addColumn<QString>("form");
        // SQL that gives the window one row, so a disabled button is not just the effect of an
        // empty grid. The password row uses SELECT 1 because exec needs a script even when nothing
        // is added.
        QTest::addColumn<QString>("rows");
        // Names of the push buttons that must be disabled.
        QTest::addColumn<QStringList>("off");
        QTest::newRow("web addresses") << FormName::InfoWebURL
                                       << "INSERT INTO WebURL (WebURLName, WebURLAddress, WebURLType) VALUES ('新浪', 'http://sina.example/', 1)"
                                       << QStringList{"btnNew", "btnDelete", "btnEdit", "btnImport"};
        QTest::newRow("program shortcuts")
            << FormName::InfoCommonTools
            << "INSERT INTO CommonTools (CommonToolsName, CommonToolsFilePath, CommonToolsType) VALUES ('记事本', '/bin/true', 1)"
            << QStringList{"btnNew", "btnDelete", "btnEdit"};
        QTest::newRow("cash journal") << FormName::Check
                                      << "INSERT INTO IncomeAndExpensesType (IncomeAndExpensesType, IncomeAndExpensesTypeProperty) "
                                         "VALUES ('工资', '收入')"
                                      << QStringList{"btnNew", "btnDelete", "btnEdit"};
        QTest::newRow("password book's password") << FormName::TestNoteBookPass << "SELECT 1" << QStringList{"btnChange"};
    }
    // Reopens the same database file read-only, both as the business database and as the module's
    // main file, creates the window and reports each button as on, off or missing.
    void listsOfDataOnlyViewed()
    {
        QFETCH(QString, form);
        QFETCH(QString, rows);
        QFETCH(QStringList, off);
        // Rows are added while the connection can still write, before it is reopened read-only.
        exec(rows);
        // The data modules open a LAN client's data this way.
        const QString file = db()->connectionString().filePath;
        std::unique_ptr<TdmeDatabase> business(new TdmeDatabase);
        QVERIFY(business->OpenDatabaseFile(file, DbAccess::ReadOnly));
        // The global business database is set for the window's lifetime and cleared after the
        // window is destroyed.
        dmeDatabase = business.get();
        m_module->SetMainDatabaseFile(file, DbAccess::ReadOnly);
        QVERIFY(db()->Connect());
        // Made directly from the registry rather than through open, so m_window and cleanup are
        // not involved; the window is owned here.
        std::unique_ptr<QWidget> window(WindowRegistry::create(form));
        QVERIFY(window);
        window->show();
        QStringList states;
        for (const QString& name : off) {
            auto* button = window->findChild<QPushButton*>(name);
            states << name + (button ? (button->isEnabled() ? QStringLiteral(":on") : QStringLiteral(":off")) : QStringLiteral(":missing"));
        }
        // The window is destroyed before the global is cleared, and business is released only when
        // the slot returns, so the window never outlives the database it reads.
        window.reset();
        dmeDatabase = nullptr;
        // The expected list appends ":off" to every name by matching the end of the string, so
        // "btnNew" becomes "btnNew:off". A missing button shows as ":missing" and fails the
        // comparison.
        QCOMPARE(states, QStringList(off).replaceInStrings(QRegularExpression(QStringLiteral("$")), QStringLiteral(":off")));
    }

    // Searching the web address list by category, name and address, and the messages for an
    // unknown category and for no match.
    void webAddressSearch()
    {
        // Three rows: 新浪 in category 1, and 博客园 and 100%站 in category 2.
        exec(QStringLiteral("INSERT INTO WebURL (WebURLName, WebURLAddress, WebURLType) VALUES "
                            "('新浪', 'http://sina.example/', 1), ('博客园', 'http://cnblogs.example/', 2), "
                            "('100%站', 'http://x.example/', 2);"));
        auto* w = open<TfrmInfoWebURL>("TfrmInfoWebURL");
        const TDataSetModel& ds = m_module->ADOQuery_WebURL;
        QCOMPARE(ds.recordCount(), 3); // opened when shown
        w->ComboBox3->setCurrentIndex(w->ComboBox3->findText(QStringLiteral("--全部--")));
        QTest::mouseClick(w->BitBtn2, Qt::LeftButton);
        // The status reports how many rows the search found, here all 3.
        QCOMPARE(m_status.last(), QStringLiteral("找到3条符合条件的数据"));

        w->ComboBox3->setCurrentIndex(w->ComboBox3->findText(QStringLiteral("技术")));
        w->LabeledEdit1->setText(QStringLiteral(" 100% "));
        // 技术 holds 博客园 and 100%站. The name " 100% " is trimmed to the pattern 100%, which only
        // 100%站 matches, so one row is left.
        QTest::mouseClick(w->BitBtn2, Qt::LeftButton);
        QCOMPARE(ds.recordCount(), 1);
        QCOMPARE(ds.text(0, QStringLiteral("WebURLName")), QStringLiteral("100%站"));

        // A category that is not listed: its message once, the grid as it was.
        Prompt::clearShown();
        // The combo is editable, so a category not in its list can be typed in.
        w->ComboBox3->setEditText(QStringLiteral("没有"));
        w->LabeledEdit1->clear();
        QTest::mouseClick(w->BitBtn2, Qt::LeftButton);
        // Exactly one message for the unknown category, and the grid keeps the single row from the
        // search before.
        QCOMPARE(Prompt::shownTexts(), QStringList{"您填写的网址分类不存在，请重新确认！"});
        QCOMPARE(ds.recordCount(), 1);

        // An empty category text sets no category filter, so only the address field "nothing"
        // restricts the search.
        w->ComboBox3->setEditText(QString());
        w->LabeledEdit2->setText(QStringLiteral("nothing"));
        QTest::mouseClick(w->BitBtn2, Qt::LeftButton);
        QCOMPARE(Prompt::lastText(), QStringLiteral("没有找到符合条件的记录"));
        // An empty grid has no current row to edit.
        QVERIFY(!w->btnEdit->isEnabled());
        // The empty grid keeps no count of an earlier search in the status bar.
        QCOMPARE(m_status.last(), QString());
    }

    // What is typed into a search field of any information list is a LIKE pattern, as in the
    // record searches: "%" and "_" are wildcards, a quote and a backslash stand for themselves,
    // Latin letters match in either case. The password book's contents are searched after they
    // are opened, by the same rule.
    void typedTextIsAPattern_data()
    {
        QTest::addColumn<QString>("form");
        // Which search field receives the text: 1 is LabeledEdit1, 2 is LabeledEdit2.
        QTest::addColumn<int>("field"); // 1 the name, 2 the second field (address, content, note)
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("found");
        // The six names in QString order, where "100%站" sorts before "1000站" because '%' comes
        // before '0'.
        const QStringList all{"100%站", "1000站", "C:\\tmp", "It's", "a_b", "axb"};
        QTest::newRow("web name: %") << "TfrmInfoWebURL" << 1 << "%" << all;
        // The blanks are trimmed and the pattern matches anywhere in the name, so "100%" also
        // finds "1000站".
        QTest::newRow("web name: % after text") << "TfrmInfoWebURL" << 1 << " 100% " << QStringList{"100%站", "1000站"};
        QTest::newRow("web name: _") << "TfrmInfoWebURL" << 1 << "a_b" << QStringList{"a_b", "axb"};
        QTest::newRow("web name: letters in either case") << "TfrmInfoWebURL" << 1 << "A_B" << QStringList{"a_b", "axb"};
        QTest::newRow("web name: a quote") << "TfrmInfoWebURL" << 1 << "'" << QStringList{"It's"};
        QTest::newRow("web name: a backslash") << "TfrmInfoWebURL" << 1 << "\\" << QStringList{"C:\\tmp"};
        // The addresses are the entry values "100%" and "1000"; "1_0" matches "100" inside both.
        QTest::newRow("web address: _") << "TfrmInfoWebURL" << 2 << "1_0" << QStringList{"100%站", "1000站"};
        QTest::newRow("password book name: _") << "TfrmInfoPerson" << 1 << "a_b" << QStringList{"a_b", "axb"};
        // Contents are opened before matching, and the case of Latin letters is ignored, so "a_b"
        // also finds the content "AXB".
        QTest::newRow("password book content: _") << "TfrmInfoPerson" << 2 << "a_b" << QStringList{"a_b", "axb"};
        QTest::newRow("password book content: %") << "TfrmInfoPerson" << 2 << "100%" << QStringList{"100%站", "1000站"};
        QTest::newRow("password book content: a backslash") << "TfrmInfoPerson" << 2 << "\\" << QStringList{"C:\\tmp"};
        QTest::newRow("shortcut note: _") << "TfrmInfoCommonTools" << 2 << "a_b" << QStringList{"a_b", "axb"};
        // No name contains b, one character and then a; nothing is listed and one not-found
        // message appears.
        QTest::newRow("nothing matches") << "TfrmInfoCommonTools" << 1 << "b_a" << QStringList{};
    }
    // Fills all three lists with the same six names and values, searches one field of one window,
    // and compares the names listed with those expected.
    void typedTextIsAPattern()
    {
        QFETCH(QString, form);
        QFETCH(int, field);
        QFETCH(QString, typed);
        QFETCH(QStringList, found);
        // Each name's second field holds its pattern-like text; the book's contents are sealed.
        const QByteArray key(32, 'k');
        // The key that seals the book's entries is also made the session key, so the book window
        // can open them for the search.
        NoteBook::setSessionKey(key);
        // Each name's value, used as the web address, as the shortcut's note and, sealed, as the
        // book's content.
        const std::pair<const char*, const char*> entries[] = {{"100%站", "100%"}, {"1000站", "1000"}, {"C:\\tmp", "C:\\tmp"},
                                                              {"It's", "It's"},    {"a_b", "a_b"},     {"axb", "AXB"}};
        DbQuery add(db());
        for (const auto& [name, value] : entries) {
            // Every entry is added to all three tables with the same bound values.
            for (const char* sql : {"INSERT INTO WebURL (WebURLName, WebURLAddress, WebURLType) VALUES (:Name, :Value, 1)",
                                    "INSERT INTO CommonTools (CommonToolsName, CommonToolsFilePath, CommonToolsType, "
                                    "CommonToolsRemark) VALUES (:Name, '/bin/true', 1, :Value)",
                                    "INSERT INTO IndividualInfo (IndividualInfoName, IndividualInfo, IndividualInfoType) "
                                    "VALUES (:Name, :Sealed, 1)"}) {
                add.setSql(QString::fromUtf8(sql));
                add.bindPlainText(QStringLiteral("Name"), QString::fromUtf8(name));
                add.bindPlainText(QStringLiteral("Value"), QString::fromUtf8(value));
                add.bindPlainText(QStringLiteral("Sealed"), NoteBook::sealContent(QString::fromUtf8(value), key));
                QVERIFY2(add.exec(), qPrintable(add.lastError()));
            }
        }
        // Opened as the common base class, so the same search fields and grid are used for all
        // three forms.
        auto* w = open<TInfoListWindow>(form.toLatin1().constData());
        QVERIFY(w);
        (field == 1 ? w->LabeledEdit1 : w->LabeledEdit2)->setText(typed);
        Prompt::clearShown();
        QTest::mouseClick(w->BitBtn2, Qt::LeftButton);
        // The grid's own data set, since each form uses a different query.
        const TDataSetModel* ds = w->grid->dataSet();
        QStringList names;
        for (int r = 0; r < ds->recordCount(); ++r)
            names << ds->text(r, w->grid->columnField(1));
        names.sort();
        QCOMPARE(names, found);
        // The window's not-found message is the only prompt allowed, and it appears only when
        // nothing matched.
        QCOMPARE(Prompt::shownTexts().size(), found.isEmpty() ? 1 : 0); // the list's "not found" only
    }

    // A double click opens http, https, ftp and mailto addresses at once; any other scheme, or a
    // local path, only after the user agreed to the question that names it.
    void webAddressesOpenByScheme_data()
    {
        QTest::addColumn<QString>("address");
        // The answer queued for the question about an unusual address.
        QTest::addColumn<int>("answer"); // -1: no question expected
        QTest::addColumn<QString>("opened"); // what the opener gets; empty: nothing
        QTest::newRow("http") << "http://a.example/x?y=1" << -1 << "http://a.example/x?y=1";
        // Surrounding blanks are trimmed and the capital scheme is kept as typed.
        QTest::newRow("https in capitals") << " HTTPS://a.example/ " << -1 << "HTTPS://a.example/";
        QTest::newRow("ftp") << "ftp://files.example/pub" << -1 << "ftp://files.example/pub";
        QTest::newRow("mailto") << "mailto:me@a.example" << -1 << "mailto:me@a.example";
        QTest::newRow("a host without scheme") << "www.a.example/x" << -1 << "http://www.a.example/x";
        // "localhost:8080" is taken as a host and port, not as a scheme, so it is opened as http.
        QTest::newRow("a host and port") << "localhost:8080/x" << -1 << "http://localhost:8080/x";
        QTest::newRow("file declined") << "file:///etc/passwd" << int(Prompt::Answer::No) << "";
        QTest::newRow("javascript declined") << "javascript:alert(1)" << int(Prompt::Answer::No) << "";
        QTest::newRow("a local path declined") << "/usr/bin/xterm" << int(Prompt::Answer::No) << "";
        QTest::newRow("smb accepted") << "smb://server/share" << int(Prompt::Answer::Yes) << "smb://server/share";
    }
    // Double-clicks a row whose address is under test and records what is passed to the configured
    // opener program.
    void webAddressesOpenByScheme()
    {
        QFETCH(QString, address);
        QFETCH(int, answer);
        QFETCH(QString, opened);
        DbQuery add(db());
        // Row 'a' holds the address under test; row 'z' holds a plain address that is always
        // opened.
        add.setSql(QStringLiteral("INSERT INTO WebURL (WebURLName, WebURLAddress, WebURLType) VALUES "
                                  "('a', :Address, 1), ('z', 'http://last.example/', 1)"));
        add.bindPlainText(QStringLiteral("Address"), address);
        QVERIFY2(add.exec(), qPrintable(add.lastError()));
        const QString recorder = tempPath(QStringLiteral("opener.sh"));
        // The recorder writes each argument it gets, in brackets and on its own line, to
        // opened.txt beside itself.
        writeFile(recorder, "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done >> \"$(dirname \"$0\")/opened.txt\"\n");
        QFile::setPermissions(recorder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Addresses are passed to the program named in this setting.
        QVERIFY(SettingsStore::setValue(QStringLiteral("Programs/Opener"), recorder));

        auto* w = open<TfrmInfoWebURL>("TfrmInfoWebURL");
        QVERIFY(w);
        // Row 0 must be 'a' for the double-click below to use the address under test.
        QCOMPARE(m_module->ADOQuery_WebURL.text(0, QStringLiteral("WebURLName")), QStringLiteral("a"));
        // An answer is queued only when a question is expected.
        if (answer >= 0)
            Prompt::queueAnswer(Prompt::Answer(answer));
        emit w->grid->recordDoubleClicked(0);
        if (answer < 0) {
            QVERIFY(Prompt::shown().isEmpty());
        } else {
            QCOMPARE(Prompt::shown().size(), 1);
            QCOMPARE(Prompt::shown().first().caption, QStringLiteral("提示"));
            // The question quotes the address as stored, without trimming.
            QCOMPARE(Prompt::lastText(), QStringLiteral("“%1”不是网页或邮件地址，打开它可能会打开本机的文件或运行程序。\n"
                                                       "您确定要打开吗？").arg(address));
        }
        // A plain address after it, so that what was not opened is known once that one arrived.
        emit w->grid->recordDoubleClicked(1);
        // Both openings may finish in either order, so the lines are sorted before comparing.
        auto openedLines = [this] {
            QFile f(tempPath(QStringLiteral("opened.txt")));
            QStringList lines = f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                                           : QStringList();
            lines.sort();
            return lines;
        };
        QStringList expected{QStringLiteral("[http://last.example/]")};
        if (!opened.isEmpty())
            expected.prepend(QLatin1Char('[') + opened + QLatin1Char(']'));
        expected.sort();
        // Waits until the plain address has arrived; the extra 100 ms wait and the second
        // comparison then catch a late line from an address that should not have been opened.
        QTRY_COMPARE(openedLines(), expected);
        QTest::qWait(100);
        QCOMPARE(openedLines(), expected);
    }

    // Reads .url shortcut files from a folder tree, checking which files count as shortcuts, how
    // names are decoded and which paths are left out or reported.
    void internetShortcutFiles()
    {
        const QString root = tempPath(QStringLiteral("Favorites"));
        writeFile(root + QStringLiteral("/新浪.url"), "[InternetShortcut]\r\nURL=http://sina.example/\r\n");
        // The extension and the section name differ in case, and a URL key in another section
        // comes first; only the URL in the shortcut section is taken.
        writeFile(root + QStringLiteral("/技术/博客.URL"),
                  "[DEFAULT]\r\nBASEURL=http://wrong.example/\r\n[internetshortcut]\r\nIconIndex=0\r\nURL=https://blog.example/a?b=1\r\n");
        // A file with another extension is ignored, even though it has a URL line.
        writeFile(root + QStringLiteral("/readme.txt"), "just text\r\nURL=http://not.example/\r\n");
        // A shortcut file with no URL line gives no link and is not reported as skipped.
        writeFile(root + QStringLiteral("/broken.url"), "[InternetShortcut]");
        // Shortcut files only: a text file holding a shortcut, a pipe named like one and a file
        // too large to be one are not imported.
        writeFile(root + QStringLiteral("/notes.txt"), "[InternetShortcut]\r\nURL=http://notes.example/\r\n");
        const QString pipe = root + QStringLiteral("/技术/pipe.url");
        // A named pipe with a .url name; opening it for reading would block until a writer
        // appears.
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        // Padded with 64 KiB of blanks; the file is not read but reported in found.skipped.
        writeFile(root + QStringLiteral("/big.url"),
                  "[InternetShortcut]\r\nURL=http://big.example/\r\n" + QByteArray(64 * 1024, ' '));
        // Outside the root; it is reached only through the two links made below.
        writeFile(tempPath(QStringLiteral("outside/out.url")), "[InternetShortcut]\nURL=http://outside.example/\n");
        // A name written by Windows in the Chinese code page: no UTF-8, made by its bytes.
        const QByteArray gbName = QFile::encodeName(root + QStringLiteral("/技术/"))
                                  + TextFiles::encode(QStringLiteral("新闻"), TextFiles::Encoding::Gb18030) + ".url";
        // Created through the POSIX calls with the raw bytes, so the name on disk is the GB18030
        // encoding rather than UTF-8; the walk must still list it as 新闻.
        const int gbFile = ::open(gbName.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        QVERIFY(gbFile >= 0);
        const QByteArray gbShortcut("[InternetShortcut]\r\nURL=http://news.example/\r\n");
        QCOMPARE(::write(gbFile, gbShortcut.constData(), gbShortcut.size()), ssize_t(gbShortcut.size()));
        ::close(gbFile);
        // A link to an outside folder and a link to an outside file; neither target's address
        // appears in the result.
        QVERIFY(QFile::link(tempPath(QStringLiteral("outside")), root + QStringLiteral("/linked")));
        QVERIFY(QFile::link(tempPath(QStringLiteral("outside/out.url")), root + QStringLiteral("/out.url")));

        // A walk that opened the pipe would wait for a writer for ever: one is given after a while
        // so that the test ends either way.
        auto walk = std::async(std::launch::async, [root] { return Favorites::readInternetShortcuts(root); });
        const bool inTime = walk.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
        if (!inTime) {
            // If the walk is blocked opening the pipe, a non-blocking writer can open it; closing
            // that writer then gives the reader end-of-file and lets the walk finish. With no
            // reader, this open fails and nothing is done.
            const int writer = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
        }
        // get() waits for the walk to end, so the thread has finished before a failure below ends
        // the slot.
        const Favorites::Found found = walk.get();
        QVERIFY2(inTime, "the walk opened the pipe");
        QStringList got;
        for (const auto& link : found.links)
            got << link.name + '=' + link.url;
        got.sort();
        // Sorted name=url pairs: only the three real shortcuts inside the root.
        QCOMPARE(got, (QStringList{"博客=https://blog.example/a?b=1", "新浪=http://sina.example/", "新闻=http://news.example/"}));
        QCOMPARE(found.skipped, QStringList{root + QStringLiteral("/big.url")});
    }

    // Imports favourites from a shortcut folder, a Chromium profile and a Firefox profile into one
    // category, twice, and then with no source to import from.
    void importFavourites()
    {
        // A shortcut folder, a Chromium profile and a Firefox profile.
        const QString root = tempPath(QStringLiteral("Favorites"));
        writeFile(root + QStringLiteral("/新浪.url"), "[InternetShortcut]\r\nURL=http://sina.example/\r\n");
        // This name has 21 characters, one more than the name column takes.
        writeFile(root + QStringLiteral("/一个名字很长很长很长很长很长很长很长的网站.url"),
                  "[InternetShortcut]\r\nURL=http://long.example/\r\n");
        // The shortcut folder read by the import comes from this setting.
        QVERIFY(SettingsStore::setValue(QStringLiteral("Favorites/Folder"), root));
        const QString home = tempPath(QStringLiteral("home"));
        // A bookmark bar with Qt and, in folder f, the same 新浪 address that the shortcut folder
        // has, plus an empty other folder.
        writeFile(home + QStringLiteral("/.config/chromium/Default/Bookmarks"),
                  R"({"roots":{"bookmark_bar":{"type":"folder","children":[{"type":"url","name":"Qt","url":"https://qt.example/"},)"
                  R"({"type":"folder","name":"f","children":[{"type":"url","name":"新浪","url":"http://sina.example/"}]}]},)"
                  R"("other":{"type":"folder","children":[]}}})");
        // The Firefox bookmarks database: a folder 'menu' (type 2) holding Mozilla and Recent
        // (type 1), whose place is a place: address that is not imported.
        const QString places = home + QStringLiteral("/.mozilla/firefox/abc.default/places.sqlite");
        QVERIFY(QDir().mkpath(QFileInfo(places).absolutePath()));
        sqlite3* ff = nullptr;
        QCOMPARE(sqlite3_open(places.toUtf8().constData(), &ff), SQLITE_OK);
        QCOMPARE(sqlite3_exec(ff,
                              "CREATE TABLE moz_places (id INTEGER PRIMARY KEY, url TEXT);"
                              "CREATE TABLE moz_bookmarks (id INTEGER PRIMARY KEY, type INTEGER, fk INTEGER, parent "
                              "INTEGER, position INTEGER, title TEXT);"
                              "INSERT INTO moz_places VALUES (1, 'https://mozilla.example/'), (2, 'place:sort=8');"
                              "INSERT INTO moz_bookmarks VALUES (1, 2, NULL, 0, 0, 'menu'), (2, 1, 1, 1, 0, 'Mozilla'), "
                              "(3, 1, 2, 1, 1, 'Recent');",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(ff);

        auto* w = open<TfrmInfoWebURL>("TfrmInfoWebURL");
        // The category prompt insists on a category.
        onDialog<TfrmGetWebURLType>([](TfrmGetWebURLType* ask) {
            QCOMPARE(ask->windowTitle(), QStringLiteral("选择网址类型"));
            QTest::mouseClick(ask->btnOK, Qt::LeftButton);
            QCOMPARE(Prompt::lastText(), QStringLiteral("请选择网址分类！"));
            QVERIFY(ask->isVisible());
        });
        QTest::mouseClick(w->btnImport, Qt::LeftButton);
        QCOMPARE(TestDb::count(db(), QStringLiteral("WebURL")), 0);

        // The first round adds the four addresses and reports the cut name; the second round finds
        // them all stored and shows nothing.
        for (int round = 0; round < 2; ++round) {
            Prompt::clearShown();
            onDialog<TfrmGetWebURLType>([](TfrmGetWebURLType* ask) {
                // 技术 is category id 2, the type every imported row must carry.
                ask->ComboBox1->setCurrentIndex(ask->ComboBox1->findText(QStringLiteral("技术")));
                QTest::mouseClick(ask->btnOK, Qt::LeftButton);
            });
            QTest::mouseClick(w->btnImport, Qt::LeftButton);
            // A name longer than the column takes is cut, and the import says so when it adds it.
            QCOMPARE(Prompt::shownTexts(), round == 0 ? QStringList{"以下收藏的名称超过20个字，导入时只保留了前20个字：\n"
                                                                   "一个名字很长很长很长很长很长很长很长的网站"}
                                                      : QStringList{});
        }
        // Imported twice, each address once; names cut to the column's 20 characters.
        QStringList rows = TestDb::rows(db(), QStringLiteral("SELECT WebURLName, WebURLAddress, WebURLType FROM WebURL"));
        rows.sort();
        QCOMPARE(rows, (QStringList{"Mozilla|https://mozilla.example/|2", "Qt|https://qt.example/|2",
                                    "一个名字很长很长很长很长很长很长很长的网|http://long.example/|2",
                                    "新浪|http://sina.example/|2"}));
        QCOMPARE(m_status.last(), QStringLiteral("导入0条网址"));
        // The grid is reloaded after importing.
        QCOMPARE(m_module->ADOQuery_WebURL.recordCount(), 4);
        // When the screenshot directory variable is set, the window is saved there as an image.
        if (!qEnvironmentVariableIsEmpty("KELVRAY_SHOTS"))
            w->grab().save(qEnvironmentVariable("KELVRAY_SHOTS") + QStringLiteral("/weburl.png"));

        // Nothing to import from: the message, nothing changed.
        QVERIFY(SettingsStore::setValue(QStringLiteral("Favorites/Folder"), tempPath(QStringLiteral("missing"))));
        qputenv("HOME", tempPath(QStringLiteral("empty-home")).toUtf8());
        onDialog<TfrmGetWebURLType>([](TfrmGetWebURLType* ask) {
            // Index 0 picks the first category, so the category check passes and the lack of
            // sources is what gets reported.
            ask->ComboBox1->setCurrentIndex(0);
            QTest::mouseClick(ask->btnOK, Qt::LeftButton);
        });
        QTest::mouseClick(w->btnImport, Qt::LeftButton);
        QCOMPARE(Prompt::shown().last().caption, QStringLiteral("提示信息"));
        QCOMPARE(Prompt::lastText(), QStringLiteral("访问收藏夹主键错误！"));
        // The four rows from before are untouched.
        QCOMPARE(TestDb::count(db(), QStringLiteral("WebURL")), 4);
    }

    // The category editor opened from the entry editor: refusing blank and duplicate names,
    // refusing to delete a category in use, and refreshing both combos.
    void categoryEditor()
    {
        // Row 'a' uses category 1 (门户), so 门户 cannot be deleted.
        exec(QStringLiteral("INSERT INTO WebURL (WebURLName, WebURLAddress, WebURLType) VALUES ('a', 'http://a/', 1);"));
        auto* w = open<TfrmInfoWebURL>("TfrmInfoWebURL");
        // The handlers nest: the entry editor's button opens the category editor, whose handler is
        // registered inside the outer one.
        onDialog<TfrmInfoListProperty>([this](TfrmInfoListProperty* e) {
            onDialog<TfrmInfoTypeProperty>([this](TfrmInfoTypeProperty* t) {
                QCOMPARE(t->windowTitle(), QStringLiteral("网址分类"));
                QCOMPARE(t->lblName->text(), QStringLiteral("网址分类(&U)："));
                QCOMPARE(TestWidgets::gridTitles(*t->DBGrid1), QStringList{"分类"});
                // Unlike an entry's name, a category name of blanks is refused.
                t->LabeledEdit1->setText(QStringLiteral("  "));
                QTest::mouseClick(t->btnSaveAndNew, Qt::LeftButton);
                QCOMPARE(Prompt::lastText(), QStringLiteral("请填写分类名称！"));
                t->LabeledEdit1->setText(QStringLiteral("门户"));
                QTest::mouseClick(t->btnSaveAndNew, Qt::LeftButton);
                // 门户 already exists, so saving it again adds no row and the count stays at the two
                // seeded categories.
                QCOMPARE(TestDb::count(db(), QStringLiteral("WebURLType")), 2);
                // In use: refused; unused: deleted.
                t->DBGrid1->setCurrentRecord(0);
                Prompt::queueAnswer(Prompt::Answer::Yes);
                QTest::mouseClick(t->btnDelete, Qt::LeftButton);
                QCOMPARE(Prompt::lastText(), QStringLiteral("此分类已经使用，不能删除！"));
                // Record 1 is 技术, unused; the deletion asks a question and removes it.
                t->DBGrid1->setCurrentRecord(1);
                Prompt::queueAnswer(Prompt::Answer::Yes);
                QTest::mouseClick(t->btnDelete, Qt::LeftButton);
                QCOMPARE(Prompt::shown().at(Prompt::shown().size() - 1).caption, QStringLiteral("删除提醒"));
                QCOMPARE(TestDb::count(db(), QStringLiteral("WebURLType")), 1);
                t->LabeledEdit1->setText(QStringLiteral("新闻"));
                QTest::mouseClick(t->btnSaveAndClose, Qt::LeftButton);
            });
            QTest::mouseClick(e->btnEditType, Qt::LeftButton);
            // On returning, the entry editor has reloaded its categories and selects the one saved
            // last.
            QCOMPARE(e->ComboBox1->currentText(), QStringLiteral("新闻"));
        });
        QTest::mouseClick(w->btnNew, Qt::LeftButton);
        // The main window's search combo is refreshed as well: 技术 is gone and 新闻 follows 门户.
        QCOMPARE(TestWidgets::comboItems(*w->ComboBox3), (QStringList{"门户", "新闻", "--全部--"}));
    }

    // The password prompt of the book and the password change dialog, including how typed
    // passwords are compared.
    void passwordPromptAndChange()
    {
        // Made from the registry and owned by the scoped pointer, so m_window stays empty.
        QScopedPointer<QWidget> prompt(WindowRegistry::create(QStringLiteral("TfrmTestNoteBookPass")));
        auto* check = qobject_cast<TfrmTestNoteBookPass*>(prompt.data());
        QVERIFY(check);
        // A book whose password was never set opens with an empty one, and is protected from then on.
        QTest::mouseClick(check->btnOK, Qt::LeftButton);
        QCOMPARE(check->result(), int(QDialog::Accepted));
        QVERIFY(PasswordHash::isHash(TestDb::scalar(db(), QStringLiteral("SELECT notepass FROM NoteBookPass"))));
        QCOMPARE(NoteBook::sessionKey().size(), 32);

        // A mismatching confirmation is refused first, then a wrong old password; a blank old
        // password then matches the empty one and the change is saved.
        onDialog<TfrmChangeNoteBookPass>([this](TfrmChangeNoteBookPass* c) {
            c->edtOldPassword->setText(QString());
            c->edtNewPassword->setText(QStringLiteral("Secret1"));
            // The trailing blank counts here: new and confirmed passwords must be identical.
            c->edtConfirmPassword->setText(QStringLiteral("Secret1 "));
            QTest::mouseClick(c->btnOK, Qt::LeftButton);
            QCOMPARE(Prompt::lastText(), QStringLiteral("新口令与验证口令不符！"));
            c->edtOldPassword->setText(QStringLiteral("wrong"));
            c->edtConfirmPassword->setText(QStringLiteral("Secret1"));
            QTest::mouseClick(c->btnOK, Qt::LeftButton);
            QCOMPARE(Prompt::lastText(), QStringLiteral("旧密码不正确！"));
            QVERIFY(c->isVisible());
            c->edtOldPassword->setText(QStringLiteral("  "));
            QTest::mouseClick(c->btnOK, Qt::LeftButton);
            QVERIFY(!c->isVisible());
            // The change rewrites the single password row instead of adding a second one.
            QCOMPARE(TestDb::count(db(), QStringLiteral("NoteBookPass")), 1);
        });
        QTest::mouseClick(check->btnChange, Qt::LeftButton);

        const struct {
            const char* typed;
            bool opens;
        } tries[] = {{"Secret1", true}, {"  Secret1 ", true}, {"secret1", false}, {"Secret", false}, {"", false}};
        for (const auto& t : tries) {
            QScopedPointer<TfrmTestNoteBookPass> again(new TfrmTestNoteBookPass);
            Prompt::clearShown();
            again->edtPassword->setText(QString::fromUtf8(t.typed));
            QTest::mouseClick(again->btnOK, Qt::LeftButton);
            QCOMPARE(again->result() == QDialog::Accepted, t.opens);
            // Each failure shows exactly one message and each success none.
            QCOMPARE(Prompt::shownTexts(), t.opens ? QStringList{} : QStringList{"密码不正确！"});
        }
    }

    // Entries of the password book are sealed in the database file, searched after opening, viewed
    // read-only, sealed again on a password change, and deleted.
    void passwordBookKeepsEntriesSealed()
    {
        QString error;
        // An empty old password is accepted because the book has no password yet.
        QCOMPARE(NoteBook::changePassword(db(), QString(), QStringLiteral("Book-Pass"), &error),
                 NoteBook::ChangeResult::Changed);
        auto* w = open<TfrmInfoPerson>("TfrmInfoPerson");
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("密码簿"));
        onDialog<TfrmInfoListProperty>([](TfrmInfoListProperty* e) {
            fill(e, QStringLiteral("网银"), QStringLiteral("pa55-word-一"), QStringLiteral("银行"));
            QTest::mouseClick(e->btnSaveAndNew, Qt::LeftButton);
            // An empty content is refused with its own message and nothing is stored.
            fill(e, QStringLiteral("邮箱"), {}, QStringLiteral("邮箱"));
            QTest::mouseClick(e->btnSaveAndNew, Qt::LeftButton);
            QCOMPARE(Prompt::lastText(), QStringLiteral("请填写内容！"));
            fill(e, QStringLiteral("邮箱"), QStringLiteral("另一个密码XYZ"), QStringLiteral("邮箱"));
            QTest::mouseClick(e->btnSaveAndClose, Qt::LeftButton);
        });
        QTest::mouseClick(w->btnNew, Qt::LeftButton);
        const TDataSetModel& ds = m_module->ADOQuery_IndividualInfo;
        QCOMPARE(ds.recordCount(), 2);
        // The grid shows the opened content, not the sealed text.
        QCOMPARE(ds.text(0, QStringLiteral("IndividualInfo")), QStringLiteral("pa55-word-一"));

        // Neither the password nor an entry can be read from the database file.
        auto fileHolds = [this](const QString& text) {
            QFile f(m_folder->databasePath());
            return f.open(QIODevice::ReadOnly) && f.readAll().contains(text.toUtf8());
        };
        // The name is stored in the clear, which shows that the raw file read works, so the
        // negative checks below are meaningful.
        QVERIFY(fileHolds(QStringLiteral("网银"))); // the name is not a secret: the file is read
        for (const char* secret : {"pa55-word-", "另一个密码XYZ", "Book-Pass"})
            QVERIFY2(!fileHolds(QString::fromUtf8(secret)), secret);

        // The search on 内容 runs on the opened contents.
        w->LabeledEdit2->setText(QStringLiteral("xyz"));
        QTest::mouseClick(w->BitBtn2, Qt::LeftButton);
        QCOMPARE(ds.recordCount(), 1);
        QCOMPARE(ds.text(0, QStringLiteral("IndividualInfoName")), QStringLiteral("邮箱"));
        QCOMPARE(m_status.last(), QStringLiteral("找到1条符合条件的数据"));
        w->LabeledEdit2->setText(QStringLiteral("nothing"));
        QTest::mouseClick(w->BitBtn2, Qt::LeftButton);
        // The book has its own wording for no match, unlike the web list.
        QCOMPARE(Prompt::lastText(), QStringLiteral("没有查到符合条件的信息！"));
        w->LabeledEdit2->clear();
        QTest::mouseClick(w->BitBtn2, Qt::LeftButton);
        // An empty search lists both entries again.
        QCOMPARE(ds.recordCount(), 2);

        // Viewed by a double click: nothing can be saved.
        onDialog<TfrmInfoListProperty>([](TfrmInfoListProperty* e) {
            QCOMPARE(e->LabeledEdit1->text(), QStringLiteral("pa55-word-一"));
            QVERIFY(e->LabeledEdit1->isReadOnly());
            QVERIFY(!e->btnSaveAndClose->isEnabled());
            QVERIFY(!e->ComboBox1->isEnabled());
            // Save() itself also refuses, not just the disabled button.
            QVERIFY(!e->Save());
        });
        emit w->grid->recordDoubleClicked(0);

        // A new password seals every entry again, under the new key only.
        const QStringList before = TestDb::rows(db(), QStringLiteral("SELECT IndividualInfo FROM IndividualInfo ORDER BY 1"));
        QCOMPARE(NoteBook::changePassword(db(), QStringLiteral("Book-Pass"), QStringLiteral("Other"), &error),
                 NoteBook::ChangeResult::Changed);
        const QStringList after = TestDb::rows(db(), QStringLiteral("SELECT IndividualInfo FROM IndividualInfo ORDER BY 1"));
        // Every entry is sealed anew, so the stored texts differ.
        QVERIFY(before != after);
        QByteArray key;
        // The old password no longer opens the book; the new one yields the key that opens both
        // entries.
        QVERIFY(!NoteBook::open(db(), QStringLiteral("Book-Pass"), &key, &error));
        QVERIFY(NoteBook::open(db(), QStringLiteral("Other"), &key, &error));
        QStringList opened;
        for (const QString& sealed : after)
            opened << NoteBook::openContent(sealed, key);
        opened.sort();
        QCOMPARE(opened, (QStringList{"pa55-word-一", "另一个密码XYZ"}));

        // Delete asks with the name.
        w->grid->setCurrentRecord(0);
        Prompt::queueAnswer(Prompt::Answer::Yes);
        QTest::mouseClick(w->btnDelete, Qt::LeftButton);
        QCOMPARE(Prompt::shownTexts().last(), QStringLiteral("您确定要删除密码记录: 网银 吗？"));
        QCOMPARE(TestDb::count(db(), QStringLiteral("IndividualInfo")), 1);
        // Deleting the window closes its query; m_window becomes null, so cleanup deletes nothing.
        delete w;
        QVERIFY(!m_module->ADOQuery_IndividualInfo.isOpen());
    }

    // A book from before hashing and sealing: a clear password and a clear entry are converted the
    // first time the book is opened.
    void olderClearBookIsProtectedOnOpening()
    {
        // The stored password has surrounding blanks, and the entry is stored in the clear.
        exec(QStringLiteral("DELETE FROM NoteBookPass; INSERT INTO NoteBookPass (notepass) VALUES (' Old ');"
                            "INSERT INTO IndividualInfo (IndividualInfoName, IndividualInfo, IndividualInfoType) "
                            "VALUES ('旧', 'clear-secret', 1);"));
        QByteArray key;
        QString error;
        // Case still counts, while " Old " matches "Old", so the surrounding blanks do not.
        QVERIFY(!NoteBook::open(db(), QStringLiteral("old"), &key, &error));
        QVERIFY(NoteBook::open(db(), QStringLiteral("Old"), &key, &error));
        const QString stored = TestDb::scalar(db(), QStringLiteral("SELECT IndividualInfo FROM IndividualInfo"));
        // After opening, the content is stored sealed and opens again with the returned key, and
        // the password is replaced by a hash.
        QVERIFY(stored != QLatin1String("clear-secret"));
        QCOMPARE(NoteBook::openContent(stored, key), QStringLiteral("clear-secret"));
        QVERIFY(PasswordHash::isHash(TestDb::scalar(db(), QStringLiteral("SELECT notepass FROM NoteBookPass"))));
    }

    // The cost of the book's key is stored with the book: a database made before it (no column)
    // opens with the legacy cost, and raising the cost of new keys leaves existing books readable.
    void passwordBookKeyCostStaysWithTheBook()
    {
        // A cost with t=1 and m=8192, as the stored text at 736 shows.
        const PasswordHash::KeyCost cheap{1, 8 * 1024};
        // Opens every stored entry with the given key, in the stored texts' order.
        auto entries = [this](const QByteArray& key) {
            QStringList opened;
            for (const QString& sealed : TestDb::rows(db(), QStringLiteral("SELECT IndividualInfo FROM IndividualInfo ORDER BY 1")))
                opened << NoteBook::openContent(sealed, key);
            return opened;
        };
        // Seals with whatever session key the last successful open or change left in place.
        auto addEntry = [this](const QString& content) {
            DbQuery q(db());
            q.setSql(QStringLiteral("INSERT INTO IndividualInfo (IndividualInfoName, IndividualInfo, IndividualInfoType) "
                                    "VALUES ('n', :Content, 1)"));
            q.bindPlainText(QStringLiteral("Content"), NoteBook::sealContent(content, NoteBook::sessionKey()));
            QVERIFY2(q.exec(), qPrintable(q.lastError()));
        };
        QString error;
        QByteArray key;

        // A book made today records today's cost.
        QCOMPARE(NoteBook::changePassword(db(), QString(), QStringLiteral("pw-1"), &error), NoteBook::ChangeResult::Changed);
        QCOMPARE(TestDb::scalar(db(), QStringLiteral("SELECT KeyDerivation FROM NoteBookPass")),
                 QStringLiteral("argon2id13,t=2,m=65536"));
        addEntry(QStringLiteral("secret-1"));

        // The same book in a database file of an older version: no column, so the legacy cost.
        exec(QStringLiteral("ALTER TABLE NoteBookPass DROP COLUMN KeyDerivation;"));
        // The connection must stop using the columns it knew before, or it would still expect
        // KeyDerivation.
        db()->forgetSchema();
        // Opening must use the legacy cost for a book without the column, not the cost now set for
        // new keys.
        PasswordHash::setKeyCostForNewKeys(cheap); // the cost is raised (here: changed) later
        QVERIFY2(NoteBook::open(db(), QStringLiteral("pw-1"), &key, &error), qPrintable(error));
        QCOMPARE(entries(key), QStringList{"secret-1"});

        // A new password there adds the column and keeps the new cost with the book.
        QCOMPARE(NoteBook::changePassword(db(), QStringLiteral("pw-1"), QStringLiteral("pw-2"), &error),
                 NoteBook::ChangeResult::Changed);
        // The change stores the cost in force for new keys, the cheap one.
        QCOMPARE(TestDb::scalar(db(), QStringLiteral("SELECT KeyDerivation FROM NoteBookPass")),
                 QStringLiteral("argon2id13,t=1,m=8192"));
        // With the default cost back, the book still opens with its stored cost, and the key found
        // is the current session key.
        PasswordHash::setKeyCostForNewKeys({});
        QVERIFY2(NoteBook::open(db(), QStringLiteral("pw-2"), &key, &error), qPrintable(error));
        QCOMPARE(key, NoteBook::sessionKey());
        QCOMPARE(entries(key), QStringList{"secret-1"});

        // A stored cost that is not understood opens nothing and says why.
        exec(QStringLiteral("UPDATE NoteBookPass SET KeyDerivation = 'argon2id13,t=1000000,m=8192';"));
        QVERIFY(!NoteBook::open(db(), QStringLiteral("pw-2"), &key, &error));
        QCOMPARE(error, QStringLiteral("密码簿的保护参数“argon2id13,t=1000000,m=8192”无法识别，无法打开密码簿。"));
    }

    // Program shortcuts: choosing the file, checks before saving, starting a program or opening a
    // document by double click, a missing path, and search.
    void shortcutsEditAndStart()
    {
        auto* w = open<TfrmInfoCommonTools>("TfrmInfoCommonTools");
        QVERIFY(w);
        const QString program = tempPath(QStringLiteral("bin/tool.sh"));
        // The program appends a line to started.txt in its own folder when run.
        writeFile(program, "#!/bin/sh\necho started >> \"$(dirname \"$0\")/started.txt\"\n");
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString document = tempPath(QStringLiteral("docs/报告.txt"));
        writeFile(document, "text");

        onDialog<TfrmInfoListProperty>([program, document](TfrmInfoListProperty* e) {
            // Found by object name because the browse button is not reached through a named member
            // of the editor.
            auto* browse = e->findChild<QToolButton*>(QStringLiteral("btnBrowse"));
            QVERIFY(browse);
            // With no file name queued, the file dialog counts as cancelled.
            QTest::mouseClick(browse, Qt::LeftButton); // cancelled before anything was chosen
            QCOMPARE(e->LabeledEdit1->text(), QString());
            fill(e, QStringLiteral("工具"), {}, QStringLiteral("办公"));
            QTest::mouseClick(e->btnSaveAndNew, Qt::LeftButton);
            // A shortcut without a file is refused.
            QCOMPARE(Prompt::lastText(), QStringLiteral("请选择工具！"));
            Prompt::queueFileName(program);
            QTest::mouseClick(browse, Qt::LeftButton);
            // A cancelled second choice keeps the file chosen before.
            QTest::mouseClick(browse, Qt::LeftButton); // cancelled: the file chosen before stays
            QCOMPARE(e->LabeledEdit1->text(), program);
            QTest::mouseClick(e->btnSaveAndNew, Qt::LeftButton);
            fill(e, QStringLiteral("报告"), document, QStringLiteral("办公"), QStringLiteral("周报"));
            QTest::mouseClick(e->btnSaveAndClose, Qt::LeftButton);
        });
        QTest::mouseClick(w->btnNew, Qt::LeftButton);
        // Rows in id order; the first row, saved without a note, shows a single blank in the
        // note's place.
        QCOMPARE(TestDb::rows(db(), QStringLiteral("SELECT CommonToolsName, CommonToolsFilePath, CommonToolsRemark "
                                                   "FROM CommonTools ORDER BY CommonToolsID")),
                 (QStringList{"工具|" + program + "| ", "报告|" + document + "|周报"}));

        // A program starts directly; a document goes to the desktop's opener.
        const TDataSetModel& ds = m_module->ADOQuery_CommonTools;
        QCOMPARE(ds.recordCount(), 2);
        // Row 0 is the program, which is run directly rather than passed to the opener.
        emit w->grid->recordDoubleClicked(0);
        QTRY_VERIFY(QFile::exists(tempPath(QStringLiteral("bin/started.txt"))));
        const QString recorder = tempPath(QStringLiteral("opener.sh"));
        writeFile(recorder, "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done >> \"$(dirname \"$0\")/opened.txt\"\n");
        QFile::setPermissions(recorder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(SettingsStore::setValue(QStringLiteral("Programs/Opener"), recorder));
        // The document goes to the opener program as its single argument.
        emit w->grid->recordDoubleClicked(1);
        auto opened = [this] {
            QFile f(tempPath(QStringLiteral("opened.txt")));
            return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
        };
        QTRY_COMPARE(opened(), "[" + document + "]");

        // A path that is gone is reported.
        exec(QStringLiteral("UPDATE CommonTools SET CommonToolsFilePath = '/no/such/tool' WHERE CommonToolsName = '工具'"));
        QVERIFY(m_module->ADOQuery_CommonTools.requery());
        emit w->grid->recordDoubleClicked(0);
        // A missing file is reported with its path and nothing is started.
        QCOMPARE(Prompt::lastText(), QStringLiteral("找不到“/no/such/tool”，请检查工具路径！"));

        // Searching a category that is not listed.
        w->ComboBox3->setEditText(QStringLiteral("游戏"));
        QTest::mouseClick(w->BitBtn2, Qt::LeftButton);
        QCOMPARE(Prompt::lastText(), QStringLiteral("您填写的工具分类不存在，请重新确认！"));
        // An unknown category shows its message and leaves the two rows listed.
        QCOMPARE(ds.recordCount(), 2);
        w->ComboBox3->setEditText(QString());
        // The empty category sets no filter; "周" matches only the note 周报.
        w->LabeledEdit2->setText(QStringLiteral("周"));
        QTest::mouseClick(w->BitBtn2, Qt::LeftButton);
        QCOMPARE(ds.recordCount(), 1);
    }
};

// Expands to the program's main function for this test class; the moc file is included because the
// Q_OBJECT class is declared in this source file.
KELVRAY_TEST_MAIN(TestInfoLists)
#include "tst_InfoLists.moc"
