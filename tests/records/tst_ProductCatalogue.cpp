/*
 * Tests the product catalogue screens against a fresh database. Each test starts with three
 * categories and five products that include a name with a percent sign, a name with quotes, a
 * product whose category 99 has no row, and a remark of one blank. The tests then drive the
 * category editor, the product editor, the product list with its views, search and delete, and the
 * product picker. The tests share three things: the global DataModuleResourceData, which init
 * creates and cleanup deletes; m_folder, which holds the database; and m_status, which receives
 * every status text through the sink set in init.
 */
#include "DataModuleResourceData.h"
#include "EditCategoryTable.h"
#include "InfoProduct.h"
#include "InfoProductProperty.h"
#include "InfoProductSearch.h"
#include "InfoTypeProperty.h"
#include "CoreWindows.h"
#include "DBGrid.h"
#include "ProductLookForList.h"
#include "Prompt.h"
#include "RecordsTestKit.h"
#include "RecordsWindows.h"
#include "StatusText.h"
#include "TestMain.h"
#include "TestProgramFolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

using namespace RecordsTestKit;

namespace {
QString mobileScalar(const QString& sql)
{
    DbQuery q(&DataModuleResourceData->ADOConnection_MobileTelephone);
    q.setSql(sql);
    return q.open() && !q.eof() ? q.text(0) : QStringLiteral("<none>");
}
} // namespace

// The product catalogue: the category editor on every kind of category, the product editor's
// rules, the product list with its views, search and delete, and the product picker.
class TestProductCatalogue : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        RegisterCoreWindows();
        RegisterRecordsWindows();
    }

    void init()
    {
        // The data module is created only after the database opens; on a failed open the test is
        // already marked failed and init stops here.
        openFreshDatabase(m_folder);
        if (QTest::currentTestFailed())
            return;
        DataModuleResourceData = new TDataModuleResourceData;
        DataModuleResourceData->DataModuleCreate();
        // In SQL literals a doubled quote is one quote, so product 4 is named O'Brien 工具 and
        // product 5 holds quotes and an OR clause. The search and list tests below use these names
        // to show that typed text is matched as typed.
        exec("INSERT INTO ProductType(ID, Name) VALUES(1, '软件'), (2, '硬件'), (3, '服务');"
             "INSERT INTO Product(ProductID, ProductType, ProductName, ProductModel, ProductCode, ProductUnit, ProductPrice,"
             " ProductNumber, ProductRemark) VALUES"
             "(1, 1, '客户管理系统', 'CRM-2', 'C01', '套', 599.9, 10, '旗舰'),"
             "(2, 2, 'Router', 'R-10', 'H01', '台', 120, 5, ' '),"
             "(3, 1, '%系统', 'X-1', NULL, NULL, 10, 1, NULL),"
             "(4, 99, 'O''Brien 工具', 'OB', NULL, '个', 10, 2, NULL),"
             "(5, 2, '''一'' OR ''1''=''1', 'Q', NULL, NULL, 1, 1, NULL);");
        m_status.clear();
        // Only the latest status text is kept, so each check sees the status after the last
        // action.
        SetStatusTextSink([this](const QString& text) { m_status = text; });
    }
    void cleanup()
    {
        // The sink is detached first, then teardown runs in reverse of init: windows, data module,
        // database object, and last the folder that holds the database file.
        SetStatusTextSink({});
        deleteTopLevelWindows();
        delete DataModuleResourceData;
        DataModuleResourceData = nullptr;
        delete dmeDatabase;
        dmeDatabase = nullptr;
        m_folder.reset();
    }

    // The one category editor serves every kind of category; one that is used stays.
    void categoryEditorAddsAndNeverDeletesAUsedCategory_data()
    {
        // The caption is the window title and label text, table and nameField name the category
        // table and its name column, mobile picks the mobile telephone connection, and used is a
        // category already referenced by other rows, so its delete must be refused.
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("nameField");
        QTest::addColumn<bool>("mobile");
        QTest::addColumn<QString>("used");
        QTest::newRow("product categories") << "产品分类" << "ProductType" << "Name" << false << "硬件";
        QTest::newRow("web address categories") << "网址分类" << "WebURLType" << "WebURLType" << false << "新闻";
        QTest::newRow("SIM card kinds") << "SIM卡分类" << "MobileTelephoneType" << "MobileTelephoneType" << true << "全球通";
        QTest::newRow("cities of number ranges") << "所属地" << "City" << "CityName" << true << "北京";
    }
    void categoryEditorAddsAndNeverDeletesAUsedCategory()
    {
        QFETCH(QString, caption);
        QFETCH(QString, table);
        QFETCH(QString, nameField);
        QFETCH(bool, mobile);
        QFETCH(QString, used);
        const QString unused = QStringLiteral("New Kind");
        TDataModuleResourceData* dm = DataModuleResourceData;
        TLazyConnection* connection = mobile ? &dm->ADOConnection_MobileTelephone : &dm->ADOConnection_Main;
        // The fresh database has no web address categories, so this row adds two of them and one
        // web address of category 1, which makes 新闻 a used category.
        if (table == QStringLiteral("WebURLType"))
            exec("INSERT INTO WebURLType(WebURLTypeID, WebURLType) VALUES(1, '新闻'), (2, '论坛');"
                 "INSERT INTO WebURL(WebURLName, WebURLType) VALUES('新华', 1);");
        // The editor shows this model. The test also searches it with locate, which returns -1 for
        // a missing name, so both the editor and the test see the same rows.
        TDataSetModel dataSet;
        dataSet.setConnection(connection);
        dataSet.setSql(QStringLiteral("select * from ") + table);
        // The name is bound as a parameter. The table and column cannot be bound, so they are
        // formatted into the text. A failed query gives -1, which never passes for a count of 0 or
        // 1.
        auto countOf = [&](const QString& name) {
            DbQuery q(connection);
            q.setSql(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :N").arg(table, nameField));
            q.bindPlainText(QStringLiteral("N"), name);
            return q.open() ? q.text(0).toInt() : -1;
        };
        auto selectLine = [&](TfrmInfoTypeProperty* editor, const QString& name) {
            editor->DBGrid1->setCurrentRecord(dataSet.locate(nameField, name));
        };

        // The handler runs once EditCategoryTable below opens its dialog modally, so the whole
        // script runs inside that dialog's event loop. It has to be registered before the call.
        whenModal(this, [&](QDialog* d) {
            auto* editor = qobject_cast<TfrmInfoTypeProperty*>(d);
            QVERIFY(editor);
            QCOMPARE(editor->windowTitle(), caption);
            // The label is the caption followed by the mnemonic suffix "(&U)：".
            QCOMPARE(editor->lblName->text(), caption + QStringLiteral("(&U)："));
            QCOMPARE(editor->DBGrid1->columnTitle(0), QStringLiteral("分类"));
            // Blanks alone are no name for 保存并新建.
            editor->LabeledEdit1->setText(QStringLiteral("  "));
            editor->btnSaveAndNew->click();
            QCOMPARE(Prompt::lastText(), QStringLiteral("请填写分类名称！"));
            // A new name goes in and shows in the grid; the edit is ready for the next.
            editor->LabeledEdit1->setText(QStringLiteral("New Kind"));
            editor->btnSaveAndNew->click();
            QCOMPARE(countOf(QStringLiteral("New Kind")), 1);
            QVERIFY(dataSet.locate(nameField, QStringLiteral("New Kind")) >= 0);
            QCOMPARE(editor->LabeledEdit1->text(), QString());
            // The same name in other letters is there already.
            editor->LabeledEdit1->setText(QStringLiteral("NEW KIND"));
            editor->btnSaveAndNew->click();
            QCOMPARE(Prompt::lastText(), QStringLiteral("添加的产品类型“NEW KIND”已经存在！"));
            QCOMPARE(countOf(QStringLiteral("New Kind")), 1);

            // A used category is refused, whatever the answer was.
            selectLine(editor, used);
            // The queued Yes answers the confirmation. The refusal then follows as a second
            // prompt, which is why the last two shown texts are compared.
            Prompt::queueAnswer(Prompt::Answer::Yes);
            editor->btnDelete->click();
            QCOMPARE(Prompt::shownTexts().mid(Prompt::shownTexts().size() - 2),
                     (QStringList{QStringLiteral("您确定要删除分类 %1 吗？").arg(used), QStringLiteral("此分类已经使用，不能删除！")}));
            QCOMPARE(Prompt::shown().at(Prompt::shown().size() - 2).caption, QStringLiteral("删除提醒"));
            QCOMPARE(countOf(used), 1);
            // No keeps it; Yes deletes an unused one.
            selectLine(editor, unused);
            editor->btnDelete->click();
            QCOMPARE(countOf(unused), 1);
            Prompt::queueAnswer(Prompt::Answer::Yes);
            editor->btnDelete->click();
            QCOMPARE(countOf(unused), 0);
            QCOMPARE(dataSet.locate(nameField, unused), -1);
            editor->LabeledEdit1->setText(QStringLiteral("Last"));
            // Save-and-close writes "Last" and closes the dialog. EditCategoryTable then returns
            // that name.
            editor->btnSaveAndClose->click();
        });
        const QString returned = EditCategoryTable(connection, {}, caption, table, nameField, &dataSet);
        QCOMPARE(returned, QStringLiteral("Last"));
        QCOMPARE(countOf(QStringLiteral("Last")), 1);
        // The phone rows are counted after every insert and delete of categories to show they are
        // untouched.
        if (mobile)
            QCOMPARE(mobileScalar(QStringLiteral("SELECT COUNT(*) FROM MobileTelephone")), QStringLiteral("8"));
    }

    // Save-and-close refuses an empty name and keeps the dialog open, but it accepts a single
    // blank, which save-and-new refuses above. The count checks that a row named ' ' was written.
    void categoryEditorSaveAndCloseTakesBlanks()
    {
        TDataModuleResourceData* dm = DataModuleResourceData;
        whenModal(this, [](QDialog* d) {
            auto* editor = qobject_cast<TfrmInfoTypeProperty*>(d);
            editor->LabeledEdit1->setText(QString());
            editor->btnSaveAndClose->click();
            QCOMPARE(Prompt::lastText(), QStringLiteral("请填写分类名称！"));
            QVERIFY(editor->isVisible());
            editor->LabeledEdit1->setText(QStringLiteral(" "));
            editor->btnSaveAndClose->click();
        });
        EditCategoryTable(&dm->ADOConnection_Main, {}, QStringLiteral("产品分类"), QStringLiteral("ProductType"),
                          QStringLiteral("Name"), &dm->ADOQuery_ProductType);
        QCOMPARE(scalar("SELECT COUNT(*) FROM ProductType WHERE Name = ' '"), QStringLiteral("1"));
    }

    // Each rule stops the save with its message and puts the cursor into its field.
    void productEditorRules_data()
    {
        // Each row breaks one rule. field is the objectName of the widget that must hold the focus
        // after the refusal.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("stock");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        QTest::newRow("no name") << " " << "M" << "软件" << "1" << "1" << "请填写名称！" << "LabeledEdit2";
        // ROUTER collides with the existing Router, because the name check ignores case.
        QTest::newRow("a name that exists, other letter case") << "ROUTER" << "M" << "软件" << "1" << "1"
                                                               << "已经有同名产品存在！" << "LabeledEdit2";
        QTest::newRow("no model") << "新品" << "" << "软件" << "1" << "1" << "请填写型号！" << "LabeledEdit1";
        QTest::newRow("no category") << "新品" << "M" << "" << "1" << "1" << "请选择分类！" << "ComboBox1";
        QTest::newRow("no price") << "新品" << "M" << "软件" << "" << "1" << "请填写单价！" << "LabeledEdit5";
        QTest::newRow("no stock") << "新品" << "M" << "软件" << "1" << "" << "请填写库存数量！" << "LabeledEdit6";
        // 100000000000 lies just above the largest amount the message allows, 99999999999.9999.
        QTest::newRow("a price beyond what is kept exactly")
            << "新品" << "M" << "软件" << "100000000000" << "1"
            << "“单价”超出了可以准确保存的范围：金额必须在 0 和 99999999999.9999 之间，请输入正确的金额并重试......"
            << "LabeledEdit5";
        QTest::newRow("a negative price") << "新品" << "M" << "软件" << "-3" << "1"
                                          << "“单价”不能是负数，请输入正确的金额并重试......" << "LabeledEdit5";
    }
    void productEditorRules()
    {
        QFETCH(QString, name);
        QFETCH(QString, model);
        QFETCH(QString, category);
        QFETCH(QString, price);
        QFETCH(QString, stock);
        QFETCH(QString, message);
        QFETCH(QString, field);
        TfrmInfoProductProperty editor;
        // LoadRecord(-1) opens the editor on a new product.
        QVERIFY(editor.LoadRecord(-1));
        editor.show();
        editor.activateWindow();
        // The editor must be the active window, because QApplication::focusWidget reports focus
        // only inside the active window.
        QVERIFY(QTest::qWaitForWindowActive(&editor));
        editor.LabeledEdit2->setText(name);
        editor.LabeledEdit1->setText(model);
        // An empty category leaves the combo box unchosen, which is the "no category" case.
        if (!category.isEmpty())
            chooseItem(editor.ComboBox1, category);
        editor.LabeledEdit5->setText(price);
        editor.LabeledEdit6->setText(stock);
        QTest::mouseClick(editor.btnSaveAndClose, Qt::LeftButton);
        QCOMPARE(Prompt::lastText(), message);
        QVERIFY(editor.isVisible());
        QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), field);
        // All five fixture products remain, so the refused save wrote nothing.
        QCOMPARE(scalar("SELECT COUNT(*) FROM Product"), QStringLiteral("5"));
    }

    void productEditorWrites()
    {
        // A new product: the next key, empty code and unit as empty texts, the remark as one blank.
        {
            // This editor is scoped so it is destroyed before the second one opens.
            TfrmInfoProductProperty editor;
            editor.LoadRecord(-1);
            editor.show();
            typeText(editor.LabeledEdit2, QStringLiteral("扫描仪"));
            typeText(editor.LabeledEdit1, QStringLiteral("S-1"));
            chooseItem(editor.ComboBox1, QStringLiteral("硬件"));
            // typeText sends key presses, and the price field drops the letter. "1a2.5" therefore
            // arrives as 12.5.
            typeText(editor.LabeledEdit5, QStringLiteral("1a2.5")); // letters never reach the price
            typeText(editor.LabeledEdit6, QStringLiteral("3"));
            QCOMPARE(editor.LabeledEdit5->text(), QStringLiteral("12.5"));
            QTest::mouseClick(editor.btnSaveAndNew, Qt::LeftButton);
            // SQLite's quote() tells an empty text ('') from NULL. The new key is 6, one past the
            // highest fixture ID of 5, and category 2 is 硬件.
            QCOMPARE(scalar("SELECT ProductID, ProductType, ProductName, ProductModel, quote(ProductCode), "
                            "quote(ProductUnit), ProductPrice, ProductNumber, quote(ProductRemark) FROM Product "
                            "WHERE ProductName = '扫描仪'"),
                     QStringLiteral("6|2|扫描仪|S-1|''|''|12.5|3|' '"));
            // Ready for the next one, in the same category.
            QCOMPARE(editor.EditMode, QStringLiteral("Insert"));
            QCOMPARE(editor.LabeledEdit2->text(), QString());
            QCOMPARE(editor.ComboBox1->currentText(), QStringLiteral("硬件"));
        }
        // An edited product: an emptied code becomes NULL; the other category is written.
        TfrmInfoProductProperty editor;
        QVERIFY(editor.LoadRecord(1));
        editor.show();
        QCOMPARE(editor.LabeledEdit2->text(), QStringLiteral("客户管理系统"));
        QCOMPARE(editor.ComboBox1->currentText(), QStringLiteral("软件"));
        QCOMPARE(editor.LabeledEdit5->text(), QStringLiteral("599.9"));
        // Clearing LabeledEdit4 is what empties the code; the update stores it as NULL.
        editor.LabeledEdit4->clear();
        chooseItem(editor.ComboBox1, QStringLiteral("服务"));
        QTest::mouseClick(editor.btnSaveAndClose, Qt::LeftButton);
        QCOMPARE(editor.result(), int(QDialog::Accepted));
        QCOMPARE(scalar("SELECT quote(ProductCode), ProductType, ProductName FROM Product WHERE ProductID = 1"),
                 QStringLiteral("NULL|3|客户管理系统"));
        // Its own name is no duplicate; a refusal of the database is told with its reason.
        exec("CREATE TRIGGER keep BEFORE UPDATE ON Product BEGIN SELECT RAISE(ABORT, 'kept by test'); END;");
        TfrmInfoProductProperty again;
        again.LoadRecord(1);
        again.show();
        QTest::mouseClick(again.btnSaveAndClose, Qt::LeftButton);
        QVERIFY(again.isVisible());
        QVERIFY2(Prompt::lastText().contains(QStringLiteral("kept by test")), qPrintable(Prompt::lastText()));
    }

    void productListViewsSearchAndDelete()
    {
        TfrmInfoProduct window;
        window.resize(1000, 600);
        window.show();
        TListView* list = window.listView();
        // Going to tab 1 and back makes tab 0 run its tab-change handling.
        clickTab(window.TabControl1, 1);
        clickTab(window.TabControl1, 0);
        QCOMPARE(list->itemCount(), 5);
        QVERIFY(!window.cbxSelection->isVisible());
        // One without a category is listed with an empty one.
        QVERIFY(rowTexts(list).contains(QStringLiteral("|O'Brien 工具|OB||个|10|2|")));
        QCOMPARE(m_status, QStringLiteral("选择了 0 个产品对象（共 5 个产品对象）"));

        // By category: the categories alone, the first chosen.
        clickTab(window.TabControl1, 1);
        QVERIFY(window.cbxSelection->isVisible());
        // The combo box offers only the three fixture categories. The first one, 软件, is chosen at
        // once and lists its two products.
        QCOMPARE(window.cbxSelection->count(), 3);
        QCOMPARE(columnTexts(list, 1), (QStringList{"客户管理系统", "%系统"}));
        chooseItem(window.cbxSelection, QStringLiteral("硬件"));
        QCOMPARE(columnTexts(list, 1), (QStringList{"Router", "'一' OR '1'='1"}));

        // The summary follows the row at once.
        clickRow(list, 0);
        QCOMPARE(window.lblName->text(), QStringLiteral("Router"));
        QCOMPARE(window.lblMode->text(), QStringLiteral("R-10"));
        QCOMPARE(window.lblType->text(), QStringLiteral("硬件"));
        QVERIFY(window.acnEdit->isEnabled() && window.acnDelete->isEnabled() && !window.acnPrint->isEnabled());

        // Searches: what is typed is found as typed.
        auto search = [&](const std::function<void(TfrmInfoProductSearch*)>& fill) {
            whenModal(this, [fill](QDialog* d) {
                auto* s = qobject_cast<TfrmInfoProductSearch*>(d);
                QVERIFY(s);
                fill(s);
                s->btnSearchAdavanced->click();
            });
            clickTab(window.TabControl1, 2);
            if (window.ViewKind != TfrmInfoProduct::SearchKind)
                return QStringList{QStringLiteral("<not the search view>")};
            QStringList names = columnTexts(list, 1);
            names.sort();
            clickTab(window.TabControl1, 0);
            return names;
        };
        // A typed "%" or "_" is a wildcard, as in every search of the program.
        QCOMPARE(search([](auto* s) { s->edtSubject->setText(QStringLiteral("%系统")); }), (QStringList{"%系统", "客户管理系统"}));
        QCOMPARE(search([](auto* s) { s->edtSubject->setText(QStringLiteral("户_理")); }), QStringList{"客户管理系统"});
        // A lower-case o'brien finds O'Brien, so the match ignores case and the quote is kept
        // literally.
        QCOMPARE(search([](auto* s) { s->edtSubject->setText(QStringLiteral("o'brien")); }), QStringList{"O'Brien 工具"});
        QCOMPARE(search([](auto* s) { s->edtSubject->setText(QStringLiteral("' OR '1'='1")); }),
                 QStringList{"'一' OR '1'='1"});
        QCOMPARE(search([](auto* s) { s->LabeledEdit4->setText(QStringLiteral("R-")); }), QStringList{"Router"});
        // A price counts only with 全字匹配.
        QCOMPARE(int(search([](auto* s) { s->LabeledEdit3->setText(QStringLiteral("10")); }).size()), 5);
        // With whole-word match only the products priced exactly 10 come back: IDs 3 and 4.
        QCOMPARE(search([](auto* s) {
                     s->LabeledEdit3->setText(QStringLiteral("10"));
                     s->cbxFull->setChecked(true);
                 }),
                 (QStringList{"%系统", "O'Brien 工具"}));
        // With any-relation, category 软件 (products 1 and 3) or subject Router (product 2) gives
        // three names.
        QCOMPARE(search([](auto* s) {
                     chooseItem(s->cbxType, QStringLiteral("软件"));
                     s->edtSubject->setText(QStringLiteral("Router"));
                     s->rbnRelationAny->setChecked(true);
                 }),
                 (QStringList{"%系统", "Router", "客户管理系统"}));
        // Cancel drops the last search: every product.
        whenModal(this, [](QDialog* d) { d->reject(); });
        clickTab(window.TabControl1, 2);
        QCOMPARE(list->itemCount(), 5);

        // Delete: one question naming them, one statement; a refusal keeps the rows.
        clickRow(list, IndexOfText(QStringLiteral("Router"), columnTexts(list, 1)));
        clickRow(list, IndexOfText(QStringLiteral("%系统"), columnTexts(list, 1)), Qt::ControlModifier);
        // The names are gathered in selection order to build the expected question text.
        const QStringList picked = [&] {
            QStringList n;
            for (int row : list->selectedRows())
                n << list->itemText(row, 1);
            return n;
        }();
        // Only the delete of ID 3 is aborted. Because both rows go in one statement, Router stays
        // too, and the count is still 5.
        exec("CREATE TRIGGER keep BEFORE DELETE ON Product WHEN OLD.ProductID = 3 BEGIN SELECT RAISE(ABORT, 'kept by test'); END;");
        Prompt::clearShown();
        Prompt::queueAnswer(Prompt::Answer::Yes);
        window.acnDelete->trigger();
        QCOMPARE(Prompt::shown().first().caption, QStringLiteral("提示"));
        QCOMPARE(Prompt::shown().first().text, QStringLiteral("您确定要删除产品: %1 吗？").arg(picked.join(QLatin1Char(','))));
        QVERIFY2(Prompt::lastText().contains(QStringLiteral("kept by test")), qPrintable(Prompt::lastText()));
        QCOMPARE(list->itemCount(), 5);
        QCOMPARE(scalar("SELECT COUNT(*) FROM Product"), QStringLiteral("5"));
        exec("DROP TRIGGER keep;");
        // After the trigger is dropped, the same selection is deleted, leaving IDs 1, 4 and 5.
        Prompt::queueAnswer(Prompt::Answer::Yes);
        window.acnDelete->trigger();
        QCOMPARE(list->itemCount(), 3);
        QCOMPARE(column("SELECT ProductID FROM Product ORDER BY ProductID"), (QStringList{"1", "4", "5"}));
    }

    // The test starts in tab 1, the by-category view. It checks that a category added from inside
    // the product editor becomes the editor's choice and then appears as a fourth category in the
    // list's combo box.
    void productListEditorAndCategoriesFromTheList()
    {
        TfrmInfoProduct window;
        window.show();
        clickTab(window.TabControl1, 1);
        // 新建 -> 编辑分类 adds a category, which the editor selects and the list offers; then the product.
        whenModal(this, [this](QDialog* d) {
            auto* editor = qobject_cast<TfrmInfoProductProperty*>(d);
            QVERIFY(editor);
            whenModal(this, [](QDialog* c) {
                auto* categories = qobject_cast<TfrmInfoTypeProperty*>(c);
                QVERIFY(categories);
                categories->LabeledEdit1->setText(QStringLiteral("耗材"));
                categories->btnSaveAndClose->click();
            });
            editor->btnEditType->click();
            QCOMPARE(editor->ComboBox1->currentText(), QStringLiteral("耗材"));
            editor->LabeledEdit2->setText(QStringLiteral("硒鼓"));
            editor->LabeledEdit1->setText(QStringLiteral("T-1"));
            editor->LabeledEdit5->setText(QStringLiteral("80"));
            editor->LabeledEdit6->setText(QStringLiteral("7"));
            editor->btnSaveAndClose->click();
        });
        window.acnNew->trigger();
        QCOMPARE(window.cbxSelection->count(), 4);
        chooseItem(window.cbxSelection, QStringLiteral("耗材"));
        QCOMPARE(columnTexts(window.listView(), 1), QStringList{"硒鼓"});
    }

    void productPickerHandsOverTheRowsInDisplayedOrder()
    {
        // Multi-select mode is what lets the Ctrl-clicks below add rows and fills SelectedIds.
        TfrmProductLookForList picker;
        picker.SetMultiSelect(true);
        picker.show();
        QCOMPARE(picker.windowTitle(), QStringLiteral("产品查找列表"));
        auto* list = picker.findChild<TListView*>(QStringLiteral("lvwAll"));
        // The picker lists nothing until a find is run. An empty find lists all five products.
        QCOMPARE(list->itemCount(), 0);
        findInPicker(&picker, QStringLiteral("管%统"));
        QCOMPARE(columnTexts(list, 1), QStringList{"客户管理系统"});
        findInPicker(&picker, QString());
        QCOMPARE(list->itemCount(), 5);
        // Sorted by name descending, then three rows picked from the bottom up.
        ListViewColumnClick(list, 1);
        SortListView(list);
        const QStringList shown = columnTexts(list, 1);
        // The rows are picked in the order 3, 0, 1. SelectedName follows the last click, but
        // SelectedIds come back in displayed order 0, 1, 3.
        clickRow(list, 3);
        clickRow(list, 0, Qt::ControlModifier);
        clickRow(list, 1, Qt::ControlModifier);
        QCOMPARE(picker.SelectedName, shown.at(1));
        picker.findChild<QToolButton*>(QStringLiteral("tbnOk"))->click();
        QCOMPARE(picker.result(), int(QDialog::Accepted));
        QCOMPARE(picker.SelectedIds,
                 (QStringList{QString::number(list->itemId(0)), QString::number(list->itemId(1)), QString::number(list->itemId(3))}));

        // A single pick: the product's own name, unit and price.
        TfrmProductLookForList single;
        single.show();
        findInPicker(&single, QStringLiteral("客户"));
        auto* singleList = single.findChild<TListView*>(QStringLiteral("lvwAll"));
        doubleClickRow(singleList, 0);
        QCOMPARE(single.result(), int(QDialog::Accepted));
        QCOMPARE(single.SelectedId, 1);
        QCOMPARE(single.SelectedName, QStringLiteral("客户管理系统"));
        QCOMPARE(single.SelectedUnit, QStringLiteral("套"));
        QCOMPARE(single.SelectedPrice, QStringLiteral("599.9"));
    }

private:
    // Holds the folder with the test database. It is filled by openFreshDatabase and reset last in
    // cleanup.
    QScopedPointer<TestProgramFolder> m_folder;
    // The latest status text, written by the sink set in init.
    QString m_status;
};

KELVRAY_TEST_MAIN(TestProductCatalogue)
#include "tst_ProductCatalogue.moc"
