/*
 * Drives the mobile number segment window and its property dialog against a fresh copy of the
 * reference database in every test function. init builds the data module, points the global
 * DataModuleResourceData at it, collects status text into m_status and opens the window through
 * WindowRegistry; cleanup undoes these in reverse. Tests act through the window's widgets or its
 * public methods, then check what the window's query lists, what the tables hold, and which
 * prompts and status lines appeared. A dialog opened by a click is handled by a callback
 * registered with InfoLibTestKit::onNextDialog before that click.
 */
#include "DBGrid.h"
#include "DataModuleResourceData.h"
#include "InfoLibTestKit.h"
#include "InfoLibWindows.h"
#include "InfoMobile.h"
#include "MobileTelephoneProperty.h"
#include "Prompt.h"
#include "StatusText.h"
#include "TestDb.h"
#include "TestMain.h"
#include "TestProgramFolder.h"
#include "TestWidgets.h"
#include "WindowRegistry.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

// The mobile number segments on the shipped sample (8 segments in 北京, 上海, 广州, 深圳, 杭州) and
// their editor.
class TestInfoMobile : public QObject {
    Q_OBJECT

    TLazyConnection* db() { return &m_module->ADOConnection_MobileTelephone; }
    // QVERIFY2 in a helper returns only from exec, so a failed script is reported with the
    // connection's last error but the calling test goes on.
    void exec(const QString& sql) { QVERIFY2(db()->executeScript(sql), qPrintable(db()->lastError())); }
    // Codes in the order of the window's query, so a comparison with a literal list also checks
    // the order the window shows.
    QStringList listed()
    {
        QStringList out;
        const TDataSetModel& ds = m_module->ADOQuery_MobileTelephone;
        for (int r = 0; r < ds.recordCount(); ++r)
            out << ds.text(r, QStringLiteral("MobileTelephoneCode"));
        return out;
    }
    // One line per row as "code city type"; the LEFT JOINs with ifnull keep a row whose city or
    // type id has no match and print "-" for it, and ORDER BY makes before and after comparable
    // whatever the insert order.
    QStringList stored()
    {
        return TestDb::rows(db(), QStringLiteral("SELECT MobileTelephoneCode || ' ' || ifnull(CityName, '-') || ' ' || "
                                                 "ifnull(t.MobileTelephoneType, '-') FROM MobileTelephone m "
                                                 "LEFT JOIN City ON CityID = m.MobileTelephoneCity "
                                                 "LEFT JOIN MobileTelephoneType t ON t.MobileTelephoneTypeID = m.MobileTelephoneType "
                                                 "ORDER BY MobileTelephoneCode"));
    }
    // Row index of a code in the window's query, so tests pick grid rows by code rather than by
    // position.
    int recordOf(const QString& code) { return m_module->ADOQuery_MobileTelephone.locate(QStringLiteral("MobileTelephoneCode"), code); }

private slots:
    void init()
    {
        // A new folder and module per test function, so rows added or deleted in one test never
        // reach the next.
        QVERIFY(TestDb::makeReferenceDataModule(m_folder, m_module));
        DataModuleResourceData = m_module.get();
        m_status.clear();
        // Every status text is kept, so a test can check both the sequence and the count of status
        // lines, including an empty one.
        SetStatusTextSink([this](const QString& text) { m_status << text; });
        RegisterInfoLibWindows();
        m_window = qobject_cast<TfrmInfoMobile*>(WindowRegistry::openChild(QStringLiteral("TfrmInfoMobile")));
        QVERIFY(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        // Cleared after the window is shown, so only prompts raised by the test itself are
        // compared.
        Prompt::clearShown();
    }
    void cleanup()
    {
        // The window goes before the module it reads from, and the sink is reset so the lambda
        // capturing this is not called after the test.
        delete m_window;
        SetStatusTextSink({});
        m_module.reset();
        m_folder.reset();
    }

    void shownWithEverySegment()
    {
        QCOMPARE(m_window->windowTitle(), QStringLiteral("手机号码地区"));
        QCOMPARE(m_window->PageControl1->currentIndex(), 0);
        QCOMPARE(listed().size(), 8);
        QCOMPARE(m_window->ComboBox5->count(), 5);
        // Columns run city, type, code, which is why index(r, 0) and index(r, 1) below give the
        // city and the type.
        QCOMPARE(TestWidgets::gridTitles(*m_window->DBGrid_MobileTelephone), (QStringList{"所属地", "类别", "号码段"}));
        const int r = recordOf(QStringLiteral("1380211"));
        QCOMPARE(m_window->DBGrid_MobileTelephone->model()->index(r, 0).data().toString(), QStringLiteral("上海"));
        QCOMPARE(m_window->DBGrid_MobileTelephone->model()->index(r, 1).data().toString(), QStringLiteral("动感地带"));
        QVERIFY(m_window->btnEdit->isEnabled());
    }

    void numberFieldTakesSevenDigits()
    {
        m_window->LabeledEdit1->setFocus();
        // Letters and the dash are dropped and digits stop at seven: 1,3,9,0,1,0,0 gives "1390100"
        // and the trailing "123" is ignored.
        QTest::keyClicks(m_window->LabeledEdit1, QStringLiteral("13a9-0100123"));
        QCOMPARE(m_window->LabeledEdit1->text(), QStringLiteral("1390100"));
    }

    void search_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("city");
        QTest::addColumn<QStringList>("found");
        // Every row runs after search inserts 1599999 with city id 99; it appears only in the last
        // row, and the "%" row lists the other eight, so a city condition leaves out a segment
        // whose city has no match.
        QTest::newRow("a whole segment") << "1390100" << "" << QStringList{"1390100"};
        QTest::newRow("part of the digits") << "1390" << "" << QStringList{"1390100", "1390101"};
        QTest::newRow("city and digits") << "0211" << "上海" << QStringList{"1380211"};
        QTest::newRow("a city text not in the list searches as typed") << "" << "州" << QStringList{"1392000", "1302001", "1385710"};
        QTest::newRow("a wildcard for the city: every segment that has one")
            << "" << "%" << QStringList{"1390100", "1390101", "1350210", "1380211", "1392000", "1302001", "1360755", "1385710"};
        QTest::newRow("nothing found") << "1899" << "" << QStringList{};
        // A segment whose city is gone still shows when no city is asked for.
        QTest::newRow("both empty: every segment") << "" << "" << QStringList{"1390100", "1390101", "1350210", "1380211", "1392000",
                                                                       "1302001", "1360755", "1385710", "1599999"};
    }
    void search()
    {
        QFETCH(QString, number);
        QFETCH(QString, city);
        QFETCH(QStringList, found);
        // Inserted before the fields are set, directly in the table, so the window sees it only
        // through the search.
        exec("INSERT INTO MobileTelephone (MobileTelephoneCode, MobileTelephoneCity, MobileTelephoneType) VALUES ('1599999', 99, 1)");
        m_window->LabeledEdit1->setText(number);
        m_window->ComboBox5->setEditText(city);
        // BitBtn2 is the search button; the results replace the query the grid shows.
        QTest::mouseClick(m_window->BitBtn2, Qt::LeftButton);
        QCOMPARE(listed(), found);
        if (found.isEmpty()) {
            QCOMPARE(Prompt::shownTexts(), QStringList{QStringLiteral("没有找到符合条件的记录")});
            // An empty search still sends one status line, an empty one, rather than none.
            QCOMPARE(m_status, QStringList{QString()}); // the count of an earlier search is cleared
        } else {
            QCOMPARE(Prompt::shownTexts(), QStringList{});
            // One status line with the count, e.g. "找到2条符合条件的数据" for the "1390" row.
            QCOMPARE(m_status, QStringList{QStringLiteral("找到%1条符合条件的数据").arg(found.size())});
        }
    }

    // The editor's checks, in their order; nothing is saved while one fails.
    void editorChecks_data()
    {
        QTest::addColumn<QString>("segment");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("message");
        // Each failing row satisfies every check before its own, e.g. "no city" has seven digits
        // and a type, so each message shows only if the checks run in the listed order.
        QTest::newRow("empty") << "" << "" << "" << "请填写号码段！";
        QTest::newRow("six digits") << "139010" << "全球通" << "北京" << "填写的号码段长度不正确！";
        QTest::newRow("no type") << "1390199" << "" << "北京" << "请选择SIM卡类型！";
        QTest::newRow("no city") << "1390199" << "全球通" << "" << "请选择归属地！";
        QTest::newRow("already listed") << "1390100" << "全球通" << "北京" << "此号码段已经存在！";
        QTest::newRow("a new segment") << "1390199" << "神州行" << "杭州" << "";
    }
    void editorChecks()
    {
        QFETCH(QString, segment);
        QFETCH(QString, type);
        QFETCH(QString, city);
        QFETCH(QString, message);
        const QStringList before = stored();
        // The new segment is added while the second page is current.
        m_window->PageControl1->setCurrentIndex(1);
        bool saved = false;
        InfoLibTestKit::onNextDialog<TfrmMobileTelephoneProperty>(this, [&](TfrmMobileTelephoneProperty* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("手机号码段"));
            d->LabeledEdit2->setText(segment);
            d->ComboBox1->setCurrentIndex(d->ComboBox1->findText(type));
            d->ComboBox2->setCurrentIndex(d->ComboBox2->findText(city));
            QTest::mouseClick(d->btnSaveAndClose, Qt::LeftButton);
            // A failed check prompts and leaves the dialog open; a hidden dialog after the click
            // means it accepted the segment.
            saved = !d->isVisible();
        });
        QTest::mouseClick(m_window->btnNew, Qt::LeftButton);
        if (message.isEmpty()) {
            QVERIFY(saved);
            QCOMPARE(Prompt::shownTexts(), QStringList{});
            QStringList after = before;
            // The new line is merged into the earlier rows and sorted, matching the ORDER BY in
            // stored.
            after << segment + QStringLiteral(" 杭州 神州行");
            after.sort();
            QCOMPARE(stored(), after);
            // Found in the window's query right after the dialog closes, without a new search.
            QVERIFY(listed().contains(segment)); // shown at once
        } else {
            QVERIFY(!saved);
            QCOMPARE(Prompt::shownTexts(), QStringList{message});
            QCOMPARE(stored(), before);
        }
    }

    // "保存并新建" keeps the lists' choice for the next segment.
    void saveAndNew()
    {
        InfoLibTestKit::onNextDialog<TfrmMobileTelephoneProperty>(this, [&](TfrmMobileTelephoneProperty* d) {
            d->ComboBox1->setCurrentIndex(d->ComboBox1->findText(QStringLiteral("如意通")));
            d->ComboBox2->setCurrentIndex(d->ComboBox2->findText(QStringLiteral("深圳")));
            // keyClicks appends, so each code lands in an edit that save-and-new has just emptied;
            // the two combos are set once and must stay as chosen for the second code.
            for (const char* code : {"1300755", "1300756"}) {
                d->LabeledEdit2->setFocus();
                QTest::keyClicks(d->LabeledEdit2, QLatin1String(code));
                QTest::mouseClick(d->btnSaveAndNew, Qt::LeftButton);
                QCOMPARE(d->LabeledEdit2->text(), QString());
                QCOMPARE(d->EditMode, TfrmMobileTelephoneProperty::Mode::Insert);
            }
        });
        // NewRecord opens the same dialog that btnNew opens, so the callback above handles it.
        m_window->NewRecord();
        // Both rows are checked by the stored ids of the two chosen items, so a lost combo choice
        // on the second save would miss them.
        QCOMPARE(TestDb::rows(db(), "SELECT MobileTelephoneCode FROM MobileTelephone WHERE MobileTelephoneCity = 4 "
                                    "AND MobileTelephoneType = 4 ORDER BY 1"),
                 (QStringList{"1300755", "1300756"}));
    }

    // An edit may keep the segment's own digits but not take another segment's.
    void edit()
    {
        m_window->DBGrid_MobileTelephone->setCurrentRecord(recordOf(QStringLiteral("1385710")));
        QStringList seen;
        // The dialog opens filled from the selected row, recorded in seen before anything changes.
        InfoLibTestKit::onNextDialog<TfrmMobileTelephoneProperty>(this, [&](TfrmMobileTelephoneProperty* d) {
            seen << d->LabeledEdit2->text() << d->ComboBox1->currentText() << d->ComboBox2->currentText();
            d->ComboBox2->setCurrentIndex(d->ComboBox2->findText(QStringLiteral("北京")));
            d->LabeledEdit2->setText(QStringLiteral("1390101"));
            // 1390101 belongs to another segment, so Save fails with the duplicate prompt.
            QVERIFY(!d->Save());
            d->LabeledEdit2->setText(QStringLiteral("1385710"));
            // The record's own code passes the duplicate check, and the city change to 北京 is saved
            // with it.
            QVERIFY(d->Save());
        });
        QTest::mouseClick(m_window->btnEdit, Qt::LeftButton);
        QCOMPARE(seen, (QStringList{"1385710", "全球通", "杭州"}));
        QCOMPARE(Prompt::shownTexts(), QStringList{QStringLiteral("此号码段已经存在！")});
        QVERIFY(stored().contains(QStringLiteral("1385710 北京 全球通")));
        // Still eight rows, so the edit updated the record and added none.
        QCOMPARE(TestDb::count(db(), "MobileTelephone"), 8);
        // The grid shows the edit.
        const int r = recordOf(QStringLiteral("1385710"));
        // Column 0 is the city, so the grid shows 北京 right after the dialog closes.
        QCOMPARE(m_window->DBGrid_MobileTelephone->model()->index(r, 0).data().toString(), QStringLiteral("北京"));
    }

    void viewModeCannotSave()
    {
        const QStringList before = stored();
        InfoLibTestKit::onNextDialog<TfrmMobileTelephoneProperty>(this, [&](TfrmMobileTelephoneProperty* d) {
            // setText below still changes a read-only QLineEdit, so the test relies on Save itself
            // refusing, not only on the widgets.
            QVERIFY(d->LabeledEdit2->isReadOnly());
            for (QWidget* w : std::initializer_list<QWidget*>{d->btnSaveAndNew, d->btnSaveAndClose, d->btnEditType,
                                                              d->btnEditCity, d->ComboBox1, d->ComboBox2})
                QVERIFY(!w->isEnabled());
            QVERIFY(d->btnClose->isEnabled());
            d->LabeledEdit2->setText(QStringLiteral("1390999"));
            QVERIFY(!d->Save());
        });
        // ViewRecord takes a record index and opens the dialog in view mode.
        m_window->ViewRecord(recordOf(QStringLiteral("1390100")));
        QCOMPARE(stored(), before);
    }

    void deleteAsksFirst()
    {
        m_window->DBGrid_MobileTelephone->setCurrentRecord(recordOf(QStringLiteral("1360755")));
        // Each queued answer is consumed by one confirmation prompt; No must leave all eight rows.
        Prompt::queueAnswer(Prompt::Answer::No);
        QTest::mouseClick(m_window->btnDelete, Qt::LeftButton);
        QCOMPARE(TestDb::count(db(), "MobileTelephone"), 8);
        Prompt::queueAnswer(Prompt::Answer::Yes);
        QTest::mouseClick(m_window->btnDelete, Qt::LeftButton);
        // Both clicks show the same question naming the selected code, so the first No did not
        // change the selection.
        QCOMPARE(Prompt::shownTexts(), QStringList(2, QStringLiteral("您确定要删除号码段:1360755吗？")));
        QCOMPARE(Prompt::shown().last().caption, QStringLiteral("提示"));
        QCOMPARE(TestDb::count(db(), "MobileTelephone", "MobileTelephoneCode = '1360755'"), 0);
        // Seven rows listed, so the window's query drops the deleted segment without a new search.
        QCOMPARE(listed().size(), 7);
    }

private:
    // Owns the temporary program folder the module's database lives in; reset after the module in
    // cleanup.
    std::unique_ptr<TestProgramFolder> m_folder;
    std::unique_ptr<TDataModuleResourceData> m_module;
    // Created by WindowRegistry::openChild in init and deleted in cleanup.
    TfrmInfoMobile* m_window = nullptr;
    QStringList m_status;
};

KELVRAY_TEST_MAIN(TestInfoMobile)
#include "tst_InfoMobile.moc"
