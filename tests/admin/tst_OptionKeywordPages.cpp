/*
 * Drives the options dialog, built through WindowRegistry, against a fresh business database
 * opened for each test. It finds controls by object name and imitates clicks and typing with
 * QtTest. Each test opens the dialog lazily through openPage and picks a keyword table or a
 * province with the helpers. It then acts and checks both the widgets and the rows that TestDb
 * reads back. Prompt records every message shown and hands out queued answers and inputs, so tests
 * clear it just before the action whose messages they compare. init publishes the database in the
 * global dmeDatabase, and cleanup tears the dialog down before the database and its folder.
 */
#include "AdminWindows.h"
#include "ListView.h"
#include "OptionKeywordPages.h"
#include "Prompt.h"
#include "TestDb.h"
#include "TestMain.h"
#include "TestProgramFolder.h"
#include "WindowRegistry.h"
#include "dmeDatabase.h"

#include <QDialog>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

// The options dialog's keyword and region pages against a real business database.
class TestOptionKeywordPages : public QObject {
    Q_OBJECT

    std::unique_ptr<TestProgramFolder> m_folder;
    // Members are destroyed in reverse order, so even without cleanup the dialog goes before the
    // database and the database before the folder holding its file.
    std::unique_ptr<TdmeDatabase> m_db;
    std::unique_ptr<QDialog> m_dialog;

    // Runs setup SQL that may hold several statements; a failure records a test failure that
    // carries the connection's own error text.
    void exec(const QString& sql) { QVERIFY2(m_db->ADOConnection1.executeScript(sql), qPrintable(m_db->ADOConnection1.lastError())); }
    // Returns the first value as text, which is why counts are compared with strings such as "0"
    // and "1".
    QString scalar(const QString& sql) { return TestDb::scalar(&m_db->ADOConnection1, sql); }

    template <typename T> T* child(const char* name)
    {
        // Searches every descendant of the dialog by objectName; with no dialog open, or no such
        // control, it warns with the name and returns null, so the missing control is named in the
        // output.
        T* w = m_dialog ? m_dialog->findChild<T*>(QLatin1String(name)) : nullptr;
        if (!w)
            qWarning("no control %s", name);
        return w;
    }
    void click(const char* name)
    {
        // Only QToolButton controls are found here; the dialog's other buttons are clicked through
        // QAbstractButton directly.
        auto* b = child<QToolButton>(name);
        QVERIFY(b);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // The dialog as the main window opens it, on the page of that title.
    void openPage(const QString& title)
    {
        // The dialog is created on the first call only, so later calls in the same test switch
        // pages on the same window and keep its state; a test resets m_dialog to get a fresh one.
        if (!m_dialog) {
            // The class name must have been registered by RegisterAdminWindows; qobject_cast
            // yields null if the window is not a QDialog, and QVERIFY then stops the test.
            m_dialog.reset(qobject_cast<QDialog*>(WindowRegistry::create(QStringLiteral("TfrmSystemOption"))));
            QVERIFY(m_dialog);
            m_dialog->show();
        }
        auto* pages = child<QTabWidget>("PageControl1");
        for (int i = 0; i < pages->count(); ++i)
            if (pages->tabText(i) == title)
                pages->setCurrentIndex(i);
        // Confirms that some tab matched; if none did, the page left current is a different one
        // and this comparison fails with both titles.
        QCOMPARE(pages->tabText(pages->currentIndex()), title);
    }
    // Chooses the keyword table in the tree.
    void chooseTable(const QString& table)
    {
        auto* tree = child<QTreeWidget>("TreeView1");
        // Table names sit in column 0 under Qt::UserRole + 1, so nodes that group tables never
        // match; when nothing matches, the iterator ends on null and QVERIFY2 names the table.
        QTreeWidgetItemIterator it(tree);
        for (; *it; ++it)
            if ((*it)->data(0, Qt::UserRole + 1).toString() == table)
                break;
        QVERIFY2(*it, qPrintable(table));
        tree->setCurrentItem(*it);
        // Checks that the selection change actually reached the keyword page, not just the tree.
        QCOMPARE(child<TKeywordTablesPage>("tsKeyword")->currentTable(), table);
    }
    int gridRowOf(int id)
    {
        QAbstractItemModel* model = child<QTableView>("DBGrid1")->model();
        // Column 2 holds the keyword ID; the result is -1 when no row has it, which the tests use
        // to prove a row is gone.
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->index(r, 2).data().toInt() == id)
                return r;
        return -1;
    }
    void chooseRow(int id)
    {
        auto* grid = child<QTableView>("DBGrid1");
        const int row = gridRowOf(id);
        QVERIFY2(row >= 0, qPrintable(QString::number(id)));
        grid->setCurrentIndex(grid->model()->index(row, 0));
    }
    // Types into the cell editor the grid has open.
    void typeInGrid(const QString& text)
    {
        auto* grid = child<QTableView>("DBGrid1");
        // The open editor is looked up as the index widget of the current cell, so the editor must
        // sit on the current index.
        auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(grid->currentIndex()));
        QVERIFY(editor);
        // Selecting everything first makes insert replace the whole cell text rather than append
        // to it.
        editor->selectAll();
        editor->insert(text);
    }
    void chooseProvince(const QString& name)
    {
        auto* tree = child<QTreeWidget>("TreeView2");
        // MatchRecursive also searches nested nodes; requiring exactly one hit makes a duplicate
        // or a missing name fail here.
        const auto found = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        QCOMPARE(found.size(), 1);
        tree->setCurrentItem(found.first());
    }
    QStringList cityList()
    {
        auto* list = child<TListView>("ListView1");
        QStringList names;
        for (int r = 0; r < list->itemCount(); ++r)
            names << list->itemText(r, 0);
        return names;
    }

private slots:
    // Registration happens once, before any test, so that WindowRegistry::create can find the
    // dialog class.
    void initTestCase() { RegisterAdminWindows(); }
    void init()
    {
        QString why;
        // Each test gets its own folder and database through the out parameters; why explains a
        // failure to open.
        QVERIFY2(TestDb::openBusinessDatabase(m_folder, m_db, &why), qPrintable(why));
        // The dialog reads the global dmeDatabase, so it must be set before any openPage.
        dmeDatabase = m_db.get();
    }
    void cleanup()
    {
        m_dialog.reset();
        dmeDatabase = nullptr;
        m_db.reset();
        m_folder.reset();
    }

    // Each top-level node is flattened to "name:child,child", so a single comparison checks the
    // order and the nesting together.
    void treeOfTables()
    {
        openPage(QStringLiteral("分类关键词"));
        auto* tree = child<QTreeWidget>("TreeView1");
        QStringList shown;
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QStringList children;
            for (int c = 0; c < tree->topLevelItem(i)->childCount(); ++c)
                children << tree->topLevelItem(i)->child(c)->text(0);
            shown << tree->topLevelItem(i)->text(0) + QLatin1Char(':') + children.join(QLatin1Char(','));
        }
        QCOMPARE(shown, QStringList({"活动:重要性,方式", "客户:关系,类型,区域,行业,省份", "联系人:关系,称谓,部门,职务",
                                     "项目:类型,状态,可能性", "合同:类型", "附件:类型"}));
        // The first node holds no table: the grid is empty and its buttons do nothing.
        QCOMPARE(tree->currentItem()->text(0), QStringLiteral("活动"));
        // Initially the current node is the first one, which names no table, so the grid shows no
        // rows.
        QCOMPARE(child<QTableView>("DBGrid1")->model()->rowCount(), 0);
        chooseTable(QStringLiteral("CustomerType"));
        // The business database starts with five customer types, the empty keyword among them.
        QCOMPARE(child<QTableView>("DBGrid1")->model()->rowCount(), 5);
    }

    // Each row gives the table, the ID to delete, SQL run before the dialog opens, and the
    // expected message prefix.
    void deleteRules_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("message"); // the message shown, or "" when the row goes at once

        const QString empty = QStringLiteral("关键词的空关键词不允许删除，否则在新建数据时没有默认分类关键词！");
        const QString projectPreset = QStringLiteral("本软件预设的几个项目状态和可能性不能删除，否则不能发挥正常功能。");
        const QString methodPreset = QStringLiteral("本软件预设的几种活动方式不能删除，否则不能发挥正常功能。");
        auto inUse = [](const QString& name) {
            return QStringLiteral("要删除的关键词“") + name
                 + QStringLiteral("”已经被使用，不允许删除。请首先删除使用这个关键词的数据，然后才可以删除它！");
        };
        QTest::newRow("empty keyword, not in use") << "CustomerType" << 1 << "" << empty;
        // ID 1 stays refused even when another row exists that could take its place.
        QTest::newRow("empty keyword of a table with a free row") << "Trade" << 1 << "INSERT INTO Trade(ID, Name) VALUES(2, '制造业')" << empty;
        QTest::newRow("type used by a customer")
            << "CustomerType" << 3 << "INSERT INTO Customer(ID, Name, Type) VALUES(1, '甲公司', 3)" << inUse("正式客户");
        QTest::newRow("type no longer used")
            << "CustomerType" << 3 << "INSERT INTO Customer(ID, Name, Type) VALUES(1, '甲公司', 2)" << "";
        // ID 2 of ProjectProcess is both preset and used; expecting the in-use text shows that the
        // usage check runs before the preset check.
        QTest::newRow("used project state: in use comes first")
            << "ProjectProcess" << 2 << "INSERT INTO Project(ID, Subject, Process) VALUES(1, '项目', 2)" << inUse("进行中");
        QTest::newRow("project state not in use") << "ProjectProcess" << 3 << "" << projectPreset;
        // Probability 5 is refused as preset while 6 can go; ActionMethod likewise refuses 6 but
        // deletes 7.
        QTest::newRow("probability 5") << "Probability" << 5 << "" << projectPreset;
        QTest::newRow("probability 6") << "Probability" << 6 << "INSERT INTO Probability(ID, Name) VALUES(6, '90%')" << "";
        QTest::newRow("action method 6") << "ActionMethod" << 6 << "" << methodPreset;
        QTest::newRow("action method 7") << "ActionMethod" << 7 << "INSERT INTO ActionMethod(ID, Name) VALUES(7, '拜访')" << "";
        QTest::newRow("free trade") << "Trade" << 2 << "INSERT INTO Trade(ID, Name) VALUES(2, '制造业')" << "";
        // An SQLite trigger aborts every delete on Trade, so the delete itself fails; only the
        // prefix is fixed, since the database's error text follows it.
        QTest::newRow("delete refused by the database")
            << "Trade" << 2
            << "INSERT INTO Trade(ID, Name) VALUES(2, '制造业');"
               "CREATE TRIGGER keep BEFORE DELETE ON Trade BEGIN SELECT RAISE(ABORT, 'kept'); END"
            << "删除关键词失败：";
    }
    void deleteRules()
    {
        QFETCH(QString, table);
        QFETCH(int, id);
        QFETCH(QString, setup);
        QFETCH(QString, message);
        // Setup runs before the dialog opens, so the grid loads the inserted rows.
        if (!setup.isEmpty())
            exec(setup);
        openPage(QStringLiteral("分类关键词"));
        chooseTable(table);
        chooseRow(id);
        // Clearing here means only messages caused by the delete are counted.
        Prompt::clearShown();
        click("tbnKeywordDelete");

        const QString left = scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = %2").arg(table).arg(id));
        if (message.isEmpty()) {
            // An empty list also rules out a confirmation question, so a permitted delete happens
            // at once.
            QCOMPARE(Prompt::shownTexts(), QStringList()); // no question either
            QCOMPARE(left, QStringLiteral("0"));
            QCOMPARE(gridRowOf(id), -1);
        } else {
            QCOMPARE(Prompt::shownTexts().size(), 1);
            // startsWith lets the refused-by-database case match whatever error text follows the
            // prefix.
            QVERIFY2(Prompt::lastText().startsWith(message), qPrintable(Prompt::lastText()));
            QCOMPARE(left, QStringLiteral("1"));
            QVERIFY(gridRowOf(id) >= 0);
        }
    }

    void newAndEditedRowsAreStored()
    {
        openPage(QStringLiteral("分类关键词"));
        chooseTable(QStringLiteral("Trade"));
        click("tbnKeywordNew");
        typeInGrid(QStringLiteral("制造业"));
        // Choosing another table stores the row first.
        chooseTable(QStringLiteral("Area"));
        QCOMPARE(TestDb::rows(&m_db->ADOConnection1, QStringLiteral("SELECT ID, Name FROM Trade ORDER BY ID")),
                 QStringList({"1|", "2|制造业"}));

        // A row being edited when the dialog is cancelled is kept all the same.
        chooseRow(4);
        click("tbnKeywordEdit");
        typeInGrid(QStringLiteral("江浙沪"));
        // BitBtn1 closes the dialog, the same button keywordsOfDataOnlyViewed uses; the pending
        // edit of Area ID 4 is written first.
        QTest::mouseClick(child<QAbstractButton>("BitBtn1"), Qt::LeftButton);
        QCOMPARE(scalar(QStringLiteral("SELECT Name FROM Area WHERE ID = 4")), QStringLiteral("江浙沪"));

        // A new row deleted before it was stored never reaches the table.
        m_dialog.reset();
        openPage(QStringLiteral("分类关键词"));
        chooseTable(QStringLiteral("Trade"));
        click("tbnKeywordNew");
        typeInGrid(QStringLiteral("零售业"));
        click("tbnKeywordDelete");
        chooseTable(QStringLiteral("Area"));
        // Still 2: the typed row was deleted before any table switch could store it.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM Trade")), QStringLiteral("2"));
    }

    // Keywords kept in data that may only be viewed (a LAN client's) are shown, not changed:
    // nothing can be added, edited or deleted, so no refused row stays in the grid and leaving the
    // dialog says nothing. The other pages' settings are shown alike; only 取消 closes the dialog.
    void keywordsOfDataOnlyViewed()
    {
        // The same file is reopened read-only, and the dialog opened afterwards sees only this
        // connection.
        QVERIFY(m_db->OpenDatabaseFile(m_db->ADOConnection1.filePath(), DbAccess::ReadOnly));
        Prompt::clearShown();
        openPage(QStringLiteral("分类关键词"));
        chooseTable(QStringLiteral("Area"));
        auto* grid = child<QTableView>("DBGrid1");
        const int rows = grid->model()->rowCount();
        chooseRow(4);
        // Each click should be ignored; the row count checked below proves no row was added or
        // removed.
        for (const char* button : {"tbnKeywordNew", "tbnKeywordEdit", "tbnKeywordDelete"})
            click(button);
        QTest::keyClicks(grid, "x"); // typing on a row opens no editor either
        QVERIFY(!grid->indexWidget(grid->currentIndex()));
        QCOMPARE(grid->model()->rowCount(), rows);
        openPage(QStringLiteral("地区设置"));
        // On the region page the buttons are disabled outright rather than ignored.
        for (const char* name : {"tbnCityNew", "tbnCityDelete", "tbnCityEdit", "BitBtn2"})
            QVERIFY2(!child<QAbstractButton>(name)->isEnabled(), name);
        openPage(QStringLiteral("发件服务器设置"));
        QVERIFY(child<QLineEdit>("edtEmailServer")->isReadOnly());
        QTest::mouseClick(child<QAbstractButton>("BitBtn1"), Qt::LeftButton);
        QVERIFY(!m_dialog->isVisible());
        // Covers the whole sequence since the clear at the start: no refusal and no question on
        // leaving.
        QCOMPARE(Prompt::shownTexts(), QStringList());
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM Area")), QString::number(rows));
    }

    // Esc on a new row nobody filled in takes it away, in its cell editor or on the row; a row
    // with a name stays and is stored.
    void escapeDropsAnUntouchedNewRow()
    {
        openPage(QStringLiteral("分类关键词"));
        chooseTable(QStringLiteral("Trade"));
        auto* grid = child<QTableView>("DBGrid1");
        const int rows = grid->model()->rowCount();
        // Done twice, to show that a second new row is dropped as well as the first.
        for (int attempt = 0; attempt < 2; ++attempt) {
            click("tbnKeywordNew");
            QCOMPARE(grid->model()->rowCount(), rows + 1);
            auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(grid->currentIndex()));
            QVERIFY(editor);
            QTest::keyClicks(editor, QStringLiteral("abc")); // typed, then taken back by Esc
            QTest::keyClick(editor, Qt::Key_Escape);
            QCOMPARE(grid->model()->rowCount(), rows);
        }
        // Out of the editor with nothing typed, then Esc on the row: gone, the dialog stays.
        click("tbnKeywordNew");
        // Return closes the editor with an empty name; the row stays until Esc is pressed on the
        // grid itself.
        QTest::keyClick(grid->indexWidget(grid->currentIndex()), Qt::Key_Return);
        // The editor is removed on a later event-loop turn, hence the polling check.
        QTRY_VERIFY(!grid->indexWidget(grid->currentIndex())); // the editor closes on the next turn
        QCOMPARE(grid->model()->rowCount(), rows + 1);
        QTest::keyClick(grid, Qt::Key_Escape);
        QCOMPARE(grid->model()->rowCount(), rows);
        // Esc on the grid is taken by the row, not passed on to close the dialog.
        QVERIFY(m_dialog->isVisible());

        click("tbnKeywordNew");
        typeInGrid(QStringLiteral("制造业"));
        QTest::keyClick(grid->indexWidget(grid->currentIndex()), Qt::Key_Return);
        QTRY_VERIFY(!grid->indexWidget(grid->currentIndex()));
        click("tbnKeywordEdit");
        // Esc during an edit of a named row only abandons the edit; the row stays, and switching
        // tables stores it.
        QTest::keyClick(grid->indexWidget(grid->currentIndex()), Qt::Key_Escape);
        QCOMPARE(grid->model()->rowCount(), rows + 1);
        chooseTable(QStringLiteral("Area"));
        QCOMPARE(TestDb::rows(&m_db->ADOConnection1, QStringLiteral("SELECT ID, Name FROM Trade ORDER BY ID")),
                 QStringList({"1|", "2|制造业"}));
    }

    void cityDeletePartlyRefused()
    {
        // Three cities are linked to province 11, and a customer uses city 21, so only that city
        // should be refused.
        exec(QStringLiteral("INSERT INTO City(ID, Name) VALUES(20, '南京'), (21, '苏州'), (22, '无锡');"
                            "INSERT INTO ProvinceCity(Parent, Child) VALUES(11, 20), (11, 21), (11, 22);"
                            "INSERT INTO Customer(ID, Name, Province, City) VALUES(1, '甲公司', 11, 21);"));
        // A table of project states open before has no say over cities.
        openPage(QStringLiteral("分类关键词"));
        chooseTable(QStringLiteral("ProjectProcess"));
        openPage(QStringLiteral("地区设置"));
        // The three cities linked to parent 11 are the ones listed under this province.
        chooseProvince(QStringLiteral("江苏"));
        QCOMPARE(cityList(), QStringList({"南京", "苏州", "无锡"}));
        auto* list = child<TListView>("ListView1");
        for (int r = 0; r < list->itemCount(); ++r)
            list->setItemSelected(r, true);

        Prompt::clearShown();
        // The queued Yes answers the single confirmation that covers all three selected cities.
        Prompt::queueAnswer(Prompt::Answer::Yes);
        click("tbnCityDelete");
        // One question for the whole selection, then one refusal for the used city; the other two
        // are removed from City and from their ProvinceCity links.
        QCOMPARE(Prompt::shownTexts(),
                 QStringList({"正在删除当前选中的3条城市，如果删除这些数据，它们将永久丢失而无法恢复。\r\n\r\n确实要删除这些选中的城市数据吗？",
                              "要删除的关键词“苏州”已经被使用，不允许删除。请首先删除使用这个关键词的数据，然后才可以删除它！"}));
        QCOMPARE(cityList(), QStringList({"苏州"}));
        QCOMPARE(TestDb::rows(&m_db->ADOConnection1, QStringLiteral("SELECT ID FROM City WHERE ID >= 20")), QStringList({"21"}));
        QCOMPARE(TestDb::rows(&m_db->ADOConnection1, QStringLiteral("SELECT Child FROM ProvinceCity WHERE Parent = 11")),
                 QStringList({"21"}));

        // No answers No: nothing goes.
        list->setItemSelected(0, true);
        // Answering No leaves the selection untouched, and no refusal message follows.
        Prompt::queueAnswer(Prompt::Answer::No);
        click("tbnCityDelete");
        QCOMPARE(cityList(), QStringList({"苏州"}));
    }

    void cityNewAndRename()
    {
        openPage(QStringLiteral("地区设置"));
        chooseProvince(QStringLiteral("浙江"));
        Prompt::clearShown();
        // The queued text answers the name prompt as if typed into it.
        Prompt::queueInput(QStringLiteral("杭州"));
        click("tbnCityNew");
        QCOMPARE(Prompt::shown().value(0).caption, QStringLiteral("新建城市"));
        QCOMPARE(Prompt::shown().value(0).text, QStringLiteral("请输入省份“浙江”的新城市的名称......"));
        // Shown once the province is chosen again.
        QCOMPARE(cityList(), QStringList());
        chooseProvince(QStringLiteral("所有省份"));
        chooseProvince(QStringLiteral("浙江"));
        QCOMPARE(cityList(), QStringList({"杭州"}));
        // The new city is linked under parent 12; its ID is read here for the rename checks.
        const QString id = scalar(QStringLiteral("SELECT Child FROM ProvinceCity WHERE Parent = 12"));

        auto* list = child<TListView>("ListView1");
        // Renaming to the same name or to blanks leaves the stored name as it was.
        for (const QString& answer : {QStringLiteral("杭州"), QStringLiteral("   ")}) {
            list->selectItem(0);
            Prompt::queueInput(answer);
            click("tbnCityEdit");
            QCOMPARE(scalar(QStringLiteral("SELECT Name FROM City WHERE ID = ") + id), QStringLiteral("杭州"));
        }
        list->selectItem(0);
        Prompt::queueInput(QStringLiteral(" 宁波 "));
        click("tbnCityEdit");
        // Surrounding spaces are trimmed before the name is stored.
        QCOMPARE(scalar(QStringLiteral("SELECT Name FROM City WHERE ID = ") + id), QStringLiteral("宁波"));
        QCOMPARE(cityList(), QStringList({"宁波"}));
    }
};

KELVRAY_TEST_MAIN(TestOptionKeywordPages)
#include "tst_OptionKeywordPages.moc"
