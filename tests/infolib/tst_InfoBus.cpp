/*
 * Drives the bus information window against the reference sample database. Each test opens the
 * window on a fresh data module, fills the city combo and the three edits, clicks the find button,
 * and then reads back the prompts, the line list and the remark memo. A line name fills the list,
 * while start and end stops write direct and one-change plans into the memo. Some tests first add
 * City rows or whole table sets through the module's connection to see how the window treats bad
 * table prefixes, missing rows and tables without indexes.
 */
#include "DataModuleResourceData.h"
#include "DbQuery.h"
#include "InfoBus.h"
#include "InfoLibWindows.h"
#include "Prompt.h"
#include "TestDb.h"
#include "TestMain.h"
#include "TestProgramFolder.h"
#include "TestWidgets.h"
#include "WindowRegistry.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

// The bus lines of the shipped sample: 北京 (1路 公主坟-...-建国门, 9路 北京站-崇文门-前门, 特2路
// 前门-天安门东-王府井-东单-北京站, 15路 动物园-西直门-复兴门-西单) and 广州 (2路 火车站-...-北京路-海珠广场,
// 10路 北京路-天河城-体育中心, 旅游1线 体育中心-珠江新城-广州塔).
class TestInfoBus : public QObject {
    Q_OBJECT

    TLazyConnection* db() { return &m_module->ADOConnection_Bus; }
    // A failed check returns only from this helper; the failure is still recorded, so the calling
    // test fails.
    void exec(const QString& sql) { QVERIFY2(db()->executeScript(sql), qPrintable(db()->lastError())); }
    void find(const QString& city, const QString& line, const QString& start, const QString& end)
    {
        // findText gives -1 for a city the combo lacks, which clears the selection, so tests that
        // use extra cities add the combo item first.
        m_window->ComboBox1->setCurrentIndex(m_window->ComboBox1->findText(city));
        m_window->LabeledEdit1->setText(line);
        m_window->LabeledEdit2->setText(start);
        m_window->LabeledEdit3->setText(end);
        // Emptied right before the click so that Prompt::shownTexts holds only the prompts raised
        // by this search.
        Prompt::clearShown();
        QTest::mouseClick(m_window->btnFind, Qt::LeftButton);
    }
    QStringList lines()
    {
        // Column 0 of each top-level item, in list order.
        QStringList out;
        for (int i = 0; i < m_window->lvwAll->topLevelItemCount(); ++i)
            out << m_window->lvwAll->topLevelItem(i)->text(0);
        return out;
    }

private slots:
    void init()
    {
        // Each test gets its own folder and module, and the global pointer is aimed at it before
        // the window is opened.
        QVERIFY(TestDb::makeReferenceDataModule(m_folder, m_module));
        DataModuleResourceData = m_module.get();
        RegisterInfoLibWindows();
        m_window = qobject_cast<TfrmInfoBus*>(WindowRegistry::openChild(QStringLiteral("TfrmInfoBus")));
        QVERIFY(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        // Drops any prompts raised while the window opened.
        Prompt::clearShown();
    }
    void cleanup()
    {
        // The window goes first, while the module it was opened on still exists.
        delete m_window;
        m_module.reset();
        m_folder.reset();
    }

    void shownWithTheFirstCity()
    {
        QCOMPARE(m_window->windowTitle(), QStringLiteral("公交信息"));
        QCOMPARE(TestWidgets::comboItems(*m_window->ComboBox1), (QStringList{"北京", "广州"}));
        QCOMPARE(m_window->ComboBox1->currentText(), QStringLiteral("北京"));
        QCOMPARE(m_window->lvwAll->headerItem()->text(3), QStringLiteral("经停站"));
    }

    void linesByName()
    {
        // A stale memo text, so the check below shows that a line search empties the memo.
        m_window->mmoRemark->setPlainText(QStringLiteral("旧的"));
        find(QStringLiteral("北京"), QStringLiteral("1路"), {}, {});
        // Line names match as substrings, so "1路" finds "夜1路" as well.
        QCOMPARE(lines(), (QStringList{"1路", "夜1路"}));
        QTreeWidgetItem* first = m_window->lvwAll->topLevelItem(0);
        QCOMPARE(first->text(1), QStringLiteral("05:00"));
        QCOMPARE(first->text(4), QStringLiteral("无轨电车"));
        QCOMPARE(first->data(0, Qt::UserRole).toString(), QStringLiteral("1#@#@"));
        QCOMPARE(m_window->mmoRemark->toPlainText(), QString());

        // A click shows the stops of a line; a line without them leaves the memo as it was.
        QTest::mouseClick(m_window->lvwAll->viewport(), Qt::LeftButton, Qt::NoModifier,
                          m_window->lvwAll->visualItemRect(first).center());
        // The first line's stops, in the order the sample lists them.
        const QString stops = QStringLiteral("经停站：\n公主坟-复兴门-西单-天安门东-王府井-东单-建国门");
        QCOMPARE(m_window->mmoRemark->toPlainText(), stops);
        QTest::mouseClick(m_window->lvwAll->viewport(), Qt::LeftButton, Qt::NoModifier,
                          m_window->lvwAll->visualItemRect(m_window->lvwAll->topLevelItem(1)).center());
        QCOMPARE(m_window->mmoRemark->toPlainText(), stops);

        // The other city's tables; a typed "_" stands for any one character, as in every search.
        find(QStringLiteral("广州"), QStringLiteral("线"), {}, {});
        QCOMPARE(lines(), QStringList{"旅游1线"});
        // "_0路" matches "10路" but not "2路" or "旅游1线", since exactly one character must come before
        // "0路".
        find(QStringLiteral("广州"), QStringLiteral("_0路"), {}, {});
        QCOMPARE(lines(), QStringList{"10路"});
    }

    void routes_data()
    {
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("memo");
        // Each memo has a direct section and a one-change section, each followed by a blank line,
        // with "无" when a section has no plan.
        QTest::newRow("one change")
            << "广州" << "火车站" << "体育中心"
            << "直达方案：\n无\n\n换乘一次方案：\n1号方案: 乘坐 2路 由 火车站 上车，到 北京路 下车，换乘 10路 由 北京路 上车，到 体育中心 下车\n\n";
        // 1路 stops at both ends; it shares 天安门东 and 东单 with 特2路, and 15路 meets 1路 at 西单.
        QTest::newRow("direct, and with a change where lines cross")
            << "北京" << "复兴门" << "王府井"
            << "直达方案：\n1号方案: 乘坐 1路 由 复兴门 上车，到 王府井 下车\n\n换乘一次方案：\n"
               "1号方案: 乘坐 1路 由 复兴门 上车，到 天安门东 下车，换乘 特2路 由 天安门东 上车，到 王府井 下车\n"
               "2号方案: 乘坐 1路 由 复兴门 上车，到 东单 下车，换乘 特2路 由 东单 上车，到 王府井 下车\n"
               "3号方案: 乘坐 15路 由 复兴门 上车，到 西单 下车，换乘 1路 由 西单 上车，到 王府井 下车\n\n";
        // 15路 and 9路 share no stop, so even one change can't join them.
        QTest::newRow("no connection")
            << "北京" << "动物园" << "崇文门" << "直达方案：\n无\n\n换乘一次方案：\n无\n\n";
        // Both rides run against the order in which the sample lists the stops, so a plan may use
        // a line in either direction.
        QTest::newRow("a change onto a line met midway")
            << "广州" << "珠江新城" << "天河城"
            << "直达方案：\n无\n\n换乘一次方案：\n1号方案: 乘坐 旅游1线 由 珠江新城 上车，到 体育中心 下车，换乘 10路 由 体育中心 上车，到 天河城 下车\n\n";
    }
    void routes()
    {
        QFETCH(QString, city);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, memo);
        // Fills the line list first so the last check can show that a route search leaves it
        // alone.
        find(QStringLiteral("北京"), QStringLiteral("路"), {}, {});
        const QStringList shownLines = lines();
        find(city, {}, start, end);
        QCOMPARE(Prompt::shownTexts(), QStringList{});
        QCOMPARE(m_window->mmoRemark->toPlainText(), memo);
        QCOMPARE(lines(), shownLines); // the line list keeps what it showed
    }

    void stopsThatDoNotExist_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("message");
        // A line name of only blanks doesn't count as a line search, so the empty start stop is
        // checked and refused.
        QTest::newRow("nothing typed") << "  " << "" << "" << "您填写的起点站不存在！";
        // The start is checked before the end, and stops must match a name exactly.
        QTest::newRow("start not a stop") << "" << "西单站" << "王府井" << "您填写的起点站不存在！";
        QTest::newRow("end not a stop") << "" << "西单" << "王府" << "您填写的终点站不存在！";
        // 北京路 is a stop only in 广州, so stops are looked up in the selected city's tables only.
        QTest::newRow("a stop of another city") << "" << "西单" << "北京路" << "您填写的终点站不存在！";
    }
    void stopsThatDoNotExist()
    {
        QFETCH(QString, line);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, message);
        m_window->mmoRemark->setPlainText(QStringLiteral("旧的"));
        find(QStringLiteral("北京"), line, start, end);
        QCOMPARE(Prompt::shownTexts(), QStringList{message});
        // A refused search keeps the memo unchanged.
        QCOMPARE(m_window->mmoRemark->toPlainText(), QStringLiteral("旧的"));
    }

    // A city whose prefix could change the statement is refused before any of its tables is named;
    // a city without a row, or without tables, is told apart.
    void hostileOrBrokenCities_data()
    {
        // The value stored as the bad city's JM column.
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("message");
        QTest::newRow("quote and statement")
            << "bj_Line\" WHERE 1=1; DROP TABLE City; --" << "城市“坏城”的数据表名“bj_Line\" WHERE 1=1; DROP TABLE City; --”不正确，无法查询！";
        QTest::newRow("a blank") << "b j" << "城市“坏城”的数据表名“b j”不正确，无法查询！";
        QTest::newRow("empty") << "" << "城市“坏城”的数据表名“”不正确，无法查询！";
        // Here the prefix is accepted, and the database's own error reaches the prompt.
        QTest::newRow("no tables") << "nn" << "no such table";
    }
    void hostileOrBrokenCities()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, message);
        DbQuery add(db());
        add.setSql(QStringLiteral("INSERT INTO City (ID, Name, JM) VALUES (3, '坏城', :JM)"));
        // Bound as a parameter, so the hostile text is stored verbatim and can't act on this
        // insert.
        add.bindPlainText(QStringLiteral("JM"), prefix);
        QVERIFY2(add.exec(), qPrintable(add.lastError()));
        // The combo was filled when the window opened, so the new city is added by hand.
        m_window->ComboBox1->addItem(QStringLiteral("坏城"));
        find(QStringLiteral("坏城"), {}, QStringLiteral("西单"), QStringLiteral("王府井"));
        QCOMPARE(Prompt::shownTexts().size(), 1);
        QVERIFY2(Prompt::lastText().contains(message), qPrintable(Prompt::lastText()));
        // Still three rows: the statement in the first row's prefix never ran.
        QCOMPARE(TestDb::count(db(), "City"), 3);
        QCOMPARE(m_window->mmoRemark->toPlainText(), QString());
    }

    void cityWithoutARow()
    {
        // A combo entry with no matching City row.
        m_window->ComboBox1->addItem(QStringLiteral("无城"));
        find(QStringLiteral("无城"), QStringLiteral("1路"), {}, {});
        QCOMPARE(Prompt::shownTexts(), QStringList{QStringLiteral("请选择城市")});
        QCOMPARE(lines(), QStringList{});
    }

    // A city loaded without the indexes gets them on its first search.
    void indexesCreatedForANewCity()
    {
        // Three tables with the sz prefix, one line between two stations, and no indexes.
        exec("CREATE TABLE sz_Line (ID INTEGER PRIMARY KEY, Name TEXT, StartTime TEXT, EndTime TEXT, PassBy TEXT, BusType TEXT);"
             "CREATE TABLE sz_Stations (ID INTEGER PRIMARY KEY, Name TEXT);"
             "CREATE TABLE sz_LineSource (Line INTEGER, Station INTEGER);"
             "INSERT INTO sz_Stations VALUES (1, '甲'), (2, '乙');"
             "INSERT INTO sz_Line (ID, Name) VALUES (1, '快线');"
             "INSERT INTO sz_LineSource VALUES (1, 1), (1, 2);"
             "INSERT INTO City (ID, Name, JM) VALUES (3, '深圳', 'sz')");
        m_window->ComboBox1->addItem(QStringLiteral("深圳"));
        find(QStringLiteral("深圳"), {}, QStringLiteral("甲"), QStringLiteral("乙"));
        // Only the start of the memo is checked; the one-change section follows it.
        QVERIFY(m_window->mmoRemark->toPlainText().startsWith(QStringLiteral("直达方案：\n1号方案: 乘坐 快线 由 甲 上车，到 乙 下车\n")));
        // After the search the three indexes exist, named as listed.
        QCOMPARE(TestDb::rows(db(), "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name LIKE 'sz%' ORDER BY name"),
                 (QStringList{"sz_LineSource_Line", "sz_LineSource_Station", "sz_Stations_Name"}));
    }

private:
    // Temporary program folder that holds the test database.
    std::unique_ptr<TestProgramFolder> m_folder;
    // Data module whose connection the window and the tests share.
    std::unique_ptr<TDataModuleResourceData> m_module;
    TfrmInfoBus* m_window = nullptr;
};

KELVRAY_TEST_MAIN(TestInfoBus)
#include "tst_InfoBus.moc"
