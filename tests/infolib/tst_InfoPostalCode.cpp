/*
 * Exercises the postal and area code window on a fresh copy of the reference database per test:
 * four combos for province, city, area code and postal code, a find button and a result grid.
 * Setup and teardown point the global DataModuleResourceData at the new module and collect status
 * text into m_status. foundCities reads the window's query through that global and reports
 * "<closed>" when it was never opened, which tells a refused search from one that found nothing.
 * Search cases compare the prompts, the rows found and the status lines together.
 */
#include "DBGrid.h"
#include "DataModuleResourceData.h"
#include "InfoLibWindows.h"
#include "InfoPostalCode.h"
#include "Prompt.h"
#include "StatusText.h"
#include "TestDb.h"
#include "TestMain.h"
#include "TestProgramFolder.h"
#include "TestWidgets.h"
#include "WindowRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

// The postal and area code window on the shipped sample directory.
class TestInfoPostalCode : public QObject {
    Q_OBJECT

    QComboBox* combo(int n) { return m_window->findChild<QComboBox*>(QStringLiteral("ComboBox%1").arg(n)); }
    // Each found row as province plus city, e.g. "江苏省" + "苏州" gives "江苏省苏州".
    QStringList foundCities()
    {
        QStringList out;
        const TDataSetModel& ds = DataModuleResourceData->ADOQuery_PostalCode;
        if (!ds.isOpen())
            return {QStringLiteral("<closed>")};
        for (int r = 0; r < ds.recordCount(); ++r)
            out << ds.text(r, QStringLiteral("Province")) + ds.text(r, QStringLiteral("City"));
        return out;
    }

private slots:
    void init()
    {
        QVERIFY(TestDb::makeReferenceDataModule(m_folder, m_module));
        DataModuleResourceData = m_module.get();
        m_status.clear();
        SetStatusTextSink([this](const QString& text) { m_status << text; });
        RegisterInfoLibWindows();
        // Opened the way the main window's "常用资讯" page opens it.
        m_window = qobject_cast<TfrmInfoPostalCode*>(WindowRegistry::openChild(QStringLiteral("TfrmInfoPostalCode")));
        QVERIFY(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }
    void cleanup()
    {
        delete m_window;
        SetStatusTextSink({});
        m_module.reset(); // its destructor clears DataModuleResourceData
        m_folder.reset();
    }

    void createdWithFilledCombosAndEmptyGrid()
    {
        QCOMPARE(m_window->windowTitle(), QStringLiteral("邮政编码/电话区号"));
        QCOMPARE(combo(1)->count(), 11);
        QCOMPARE(combo(2)->count(), 21); // 朝阳 of two provinces is listed once
        QCOMPARE(combo(3)->count(), 19);
        QCOMPARE(combo(4)->count(), 22);
        QVERIFY(!DataModuleResourceData->ADOQuery_PostalCode.isOpen());
        auto* grid = m_window->findChild<TDBGrid*>(QStringLiteral("DBGrid_PostalCode"));
        // The grid has lines to show before any search, though the query is still closed.
        QCOMPARE(grid->lineCount(), 24);
        QCOMPARE(grid->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("邮编/时差"));
    }

    void provinceNarrowsCities()
    {
        // Setting the province narrows the city combo at once to that province's cities.
        combo(1)->setEditText(QStringLiteral("江苏省"));
        QCOMPARE(TestWidgets::comboItems(*combo(2)), (QStringList{"南京", "苏州", "苏州工业园区", "昆山", "无锡"}));
        // A province of only spaces counts as none, so all 21 cities come back.
        combo(1)->setEditText(QStringLiteral("  "));
        QCOMPARE(combo(2)->count(), 21);
        // A province found by its pinyin initials narrows the cities as well.
        combo(1)->setFocus();
        // Typed "ln" settles on 辽宁省, and the city list follows it just as for text set directly.
        QTest::keyClicks(combo(1), QStringLiteral("ln"));
        QCOMPARE(combo(1)->currentText(), QStringLiteral("辽宁省"));
        QCOMPARE(TestWidgets::comboItems(*combo(2)), (QStringList{"沈阳", "朝阳"}));
        combo(1)->setEditText(QString());
        QCOMPARE(combo(2)->count(), 21);
    }

    void search_data()
    {
        QTest::addColumn<QStringList>("texts"); // province, city, area code, postal code
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("only a city, any province")
            << QStringList{"", "朝阳", "", ""} << QStringList{} << QStringList{"北京市朝阳", "辽宁省朝阳"};
        // City matching is by containment, so 苏州 also finds 苏州工业园区.
        QTest::newRow("a city contained in another")
            << QStringList{"", "苏州", "", ""} << QStringList{} << QStringList{"江苏省苏州", "江苏省苏州工业园区"};
        QTest::newRow("all four")
            << QStringList{"江苏省", "苏州", "0512", "215000"} << QStringList{} << QStringList{"江苏省苏州"};
        QTest::newRow("area code") << QStringList{"", "", "0512", ""} << QStringList{}
                                   << QStringList{"江苏省苏州", "江苏省苏州工业园区", "江苏省昆山"};
        // The missing province is reported and the search still runs, finding the 0755 row.
        QTest::newRow("province not in the list, search goes on")
            << QStringList{"广东", "", "0755", ""} << QStringList{"您填写的省份不存在，请重新确认！"} << QStringList{"广东省深圳"};
        // One prompt per entry in combo order, then the no-condition prompt, and the query stays
        // closed, so entries that fail their lists leave no condition to search by.
        QTest::newRow("every entry not in its list")
            << QStringList{"广东", "深", "9999", "1"}
            << QStringList{"您填写的省份不存在，请重新确认！", "您填写的城市份不存在，请重新确认！",
                           "您填写的电话区号不存在，请重新确认！", "您填写的邮政编码不存在，请重新确认！", "请选择条件！"}
            << QStringList{"<closed>"};
        QTest::newRow("nothing chosen") << QStringList{"", "", "", ""} << QStringList{"请选择条件！"} << QStringList{"<closed>"};
        QTest::newRow("nothing found") << QStringList{"北京市", "", "0512", ""} << QStringList{"没有找到符合条件的记录"}
                                       << QStringList{};
    }
    void search()
    {
        QFETCH(QStringList, texts);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, found);
        // texts holds the four combo texts in combo order, 1 to 4.
        for (int i = 0; i < 4; ++i)
            combo(i + 1)->setEditText(texts.at(i));
        QTest::mouseClick(m_window->findChild<QPushButton*>(QStringLiteral("btnFind")), Qt::LeftButton);
        QCOMPARE(Prompt::shownTexts(), messages);
        QCOMPARE(foundCities(), found);
        // Three outcomes: an empty status line for nothing found, no status at all for a refused
        // search, and the count when rows come back.
        if (found.isEmpty()) // the count of an earlier search is cleared
            QCOMPARE(m_status, QStringList{QString()});
        else if (found.first() == QLatin1String("<closed>"))
            QVERIFY(m_status.isEmpty());
        else
            QCOMPARE(m_status, QStringList{QStringLiteral("找到%1条符合条件的数据").arg(found.size())});
    }

    // Typed user text is a value, never part of the statement: its quote and "--" are matched as
    // typed, and its % is a wildcard, as in every search.
    void typedTextIsBound()
    {
        // Three cities that differ only in "%" and the quote, to show which ones a pattern with
        // both picks up.
        QVERIFY(DataModuleResourceData->ADOConnection_PostalCode.executeScript(
            QStringLiteral("INSERT INTO PostalCode (Province, City) VALUES ('测试省', '50%''; --'), ('测试省', '500''; --'), "
                           "('测试省', '500; --')")));
        // A fresh window is built after the insert; the test window keeps the cities it listed at
        // creation.
        const std::unique_ptr<TfrmInfoPostalCode> window(new TfrmInfoPostalCode); // a fresh window lists the new city
        window->ComboBox2->setEditText(QStringLiteral("50%'; --"));
        window->Search();
        // The "%" matches the "0" in "500'; --" and itself in "50%'; --", while "500; --" lacks
        // the quote and is not found.
        QCOMPARE(foundCities(), (QStringList{"测试省50%'; --", "测试省500'; --"}));
    }

    void doubleClickShowsTheRow()
    {
        combo(2)->setEditText(QStringLiteral("青岛"));
        m_window->Search();
        auto* grid = m_window->findChild<TDBGrid*>(QStringLiteral("DBGrid_PostalCode"));
        QStringList shown;
        // Runs once the modal dialog's own event loop has started; with no modal widget it
        // returns, leaving shown empty so the comparison fails.
        QTimer::singleShot(0, this, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog)
                return;
            shown << dialog->windowTitle();
            for (const char* name : {"edtProvince", "edtCity", "edtPostalCode", "edtAreaCode"}) {
                auto* edit = dialog->findChild<QLineEdit*>(QLatin1String(name));
                // A field missing or not read-only is recorded as "<editable>", so the dialog must
                // show all four values read-only.
                shown << (edit && edit->isReadOnly() ? edit->text() : QStringLiteral("<editable>"));
            }
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnClose")), Qt::LeftButton);
        });
        const QRect first = grid->visualRect(grid->model()->index(0, 0));
        // The single click selects the first row before the double click opens it.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, first.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, first.center());
        QCOMPARE(shown, (QStringList{"邮编/区号信息", "山东省", "青岛", "266000", "0532"}));
    }

private:
    // Owns the temporary program folder; reset after the module in cleanup.
    std::unique_ptr<TestProgramFolder> m_folder;
    std::unique_ptr<TDataModuleResourceData> m_module;
    TfrmInfoPostalCode* m_window = nullptr;
    QStringList m_status;
};

KELVRAY_TEST_MAIN(TestInfoPostalCode)
#include "tst_InfoPostalCode.moc"
