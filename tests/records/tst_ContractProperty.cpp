#include "Clock.h"
#include "ContractProduct.h"
#include "ContractProperty.h"
#include "DateField.h"
#include "ListViewCommon.h"
#include "ProductLookForList.h"
#include "Prompt.h"
#include "RecordsTestKit.h"
#include "RecordsWindows.h"
#include "SharedDialogs.h"
#include "TestMain.h"
#include "TestProgramFolder.h"
#include "UpDown.h"
#include "WindowRegistry.h"

#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QWheelEvent>

using namespace RecordsTestKit;

// The contract editor: its fields and save with the payment arithmetic, and the product lines
// with the dialog that keeps price, quantity and amount consistent.
class TestContractProperty : public QObject {
    Q_OBJECT

    TfrmContractProperty* m_editor = nullptr;

    TListView* lines() { return m_editor->findChild<TListView*>(QStringLiteral("lvwProduct")); }
    QToolButton* button(const char* name) { return m_editor->findChild<QToolButton*>(QLatin1String(name)); }

    // Pastes text over the whole field, as one change.
    static void paste(QLineEdit* edit, const QString& text)
    {
        edit->selectAll();
        edit->insert(text);
    }

    // Picks, in the product picker shown next, the product found by name; then acts on the
    // product line dialog when one follows.
    void pickProductNext(const QString& name, std::function<void(TfrmContractProduct*)> then = {})
    {
        whenModalOf<TfrmProductLookForList>(this, [name](TfrmProductLookForList* picker) {
            findInPicker(picker, name);
            doubleClickRow(picker->findChild<TListView*>(QStringLiteral("lvwAll")), 0);
        });
        if (then)
            whenModalOf<TfrmContractProduct>(this, std::move(then));
    }

private slots:
    void initTestCase() { RegisterRecordsWindows(); }

    void init()
    {
        openFreshDatabase(m_folder, QDateTime(QDate(2026, 3, 10), QTime(15, 20, 30)));
        if (QTest::currentTestFailed())
            return;
        exec("INSERT INTO Customer(ID, Name, Type, Trade, Area) VALUES(1, '甲公司', 1, 1, 1), (2, '乙公司', 1, 1, 1);"
             "INSERT INTO Project(ID, Subject, Customer, Process, Type) VALUES(1, '办公系统', 1, 2, 1), (2, '机房改造', 2, 2, 1);"
             "INSERT INTO Contract(ID, Subject, Code, Type, Customer, Project, PayMethod, TotalMoney, Payed, SignDate) VALUES"
             "(1, '办公系统一期', 'HT-001', 2, 1, 1, 3, 2000, 300, '2026-02-10 09:15:00'),"
             "(2, '机房合同', 'HT-002', 3, 2, 2, 2, 800, NULL, '2026-02-11 00:00:00');"
             "INSERT INTO Product(ProductID, ProductType, ProductName, ProductModel, ProductCode, ProductUnit, ProductPrice) VALUES"
             "(1, 1, '客户管理', 'V1', 'KH', '套', 100), (2, 1, '进销存', 'V2', 'JXC', '台', 250), (3, 1, '旧产品', 'V0', 'OLD', '个', 10);"
             "INSERT INTO ContractProduct(Contract, Product, ProductName, OldPrice, Price, Quantity, Unit, TotalMoney, Remark) VALUES"
             "(1, 2, '进销存', 250, 240, 2, '台', 480, '打折'), (2, 2, '进销存', 250, 250, 1, '台', 250, NULL),"
             "(1, 3, '旧产品（停售）', 10, 10, 5, '个', 50, NULL);"
             "DELETE FROM Product WHERE ProductID = 3;");
        m_editor = new TfrmContractProperty;
        m_editor->resize(1000, 640);
        m_editor->show();
        // Its first activation (which reads the record again) comes before the user's input.
        QVERIFY(QTest::qWaitForWindowActive(m_editor));
    }
    void cleanup()
    {
        delete m_editor;
        m_editor = nullptr;
        SharedDialogs::FreeAll();
        deleteTopLevelWindows();
        delete dmeDatabase;
        dmeDatabase = nullptr;
        Clock::reset();
        m_folder.reset();
    }

    // The linkage, step after step from a line of price 0.00, quantity 1 and amount 0.00 (or of
    // price 10, quantity 1 and amount 10): "price=", "count=", "money=" paste a text, "up" steps
    // the quantity with its arrow.
    void linkage_data()
    {
        QTest::addColumn<bool>("tenStart");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("expected"); // price|quantity|amount
        QTest::newRow("12.5 x 3 = 37.50") << false << QStringList{"price=12.5", "count=3"} << "12.5|3|37.50";
        QTest::newRow("the amount 40 sets the price, not back") << false << QStringList{"price=12.5", "count=3", "money=40"}
                                                                << "13.33|3|40";
        QTest::newRow("0.004 off stays as typed") << true << QStringList{"money=10.004"} << "10|1|10.004";
        QTest::newRow("0.006 off is replaced") << true << QStringList{"money=10.006"} << "10.01|1|10.006";
        QTest::newRow("quantity 0, then an amount") << false << QStringList{"price=5", "count=0", "money=7"} << "5|0|7";
        QTest::newRow("a letter stops the linkage") << false << QStringList{"price=5", "count=2a"} << "5|2a|5.00";
        QTest::newRow("a number again resumes it") << false << QStringList{"price=5", "count=2a", "count=2"} << "5|2|10.00";
        QTest::newRow("halves round away from zero") << false << QStringList{"price=0.125"} << "0.125|1|0.13";
        QTest::newRow("negative halves too") << false << QStringList{"price=-0.125"} << "-0.125|1|-0.13";
        QTest::newRow("1.005 is a half") << false << QStringList{"price=1.005"} << "1.005|1|1.01";
        QTest::newRow("the arrow steps the quantity") << true << QStringList{"up", "up"} << "10|3|30.00";
    }
    void linkage()
    {
        QFETCH(bool, tenStart);
        QFETCH(QStringList, steps);
        QFETCH(QString, expected);
        TfrmContractProduct dialog;
        dialog.ContractId = 1;
        dialog.show();
        const QString start = tenStart ? QStringLiteral("10") : QStringLiteral("0.00");
        dialog.Linking = true;
        dialog.edtRealPrice->setText(start);
        dialog.edtCount->setText(QStringLiteral("1"));
        dialog.edtMoney->setText(start);
        dialog.Linking = false;
        for (const QString& step : steps) {
            if (step == QLatin1String("up")) {
                QTest::mouseClick(dialog.UpDown1->findChild<QToolButton*>(QStringLiteral("btnUp")), Qt::LeftButton);
                continue;
            }
            const QString field = step.section(QLatin1Char('='), 0, 0);
            QLineEdit* edit = field == QLatin1String("price") ? dialog.edtRealPrice
                              : field == QLatin1String("count") ? dialog.edtCount
                                                                : dialog.edtMoney;
            paste(edit, step.section(QLatin1Char('='), 1));
        }
        QCOMPARE(QStringList({dialog.edtRealPrice->text(), dialog.edtCount->text(), dialog.edtMoney->text()}).join('|'), expected);
    }

    // A stored line whose amount is not price x quantity shows as stored, on every use.
    void loadingShowsTheLineAsStored()
    {
        exec("UPDATE ContractProduct SET TotalMoney = 500 WHERE Contract = 1 AND Product = 2");
        TfrmContractProduct dialog;
        dialog.ContractId = 1;
        for (int use = 0; use < 2; ++use) {
            dialog.LoadLine(2);
            dialog.show();
            QCOMPARE(QStringList({dialog.edtProduct->text(), dialog.edtPrice->text(), dialog.edtRealPrice->text(),
                                  dialog.edtCount->text(), dialog.edtUnit->text(), dialog.edtMoney->text(),
                                  dialog.mmoRemark->toPlainText()})
                         .join('|'),
                     QStringLiteral("进销存|250|240|2|台|500|打折"));
            dialog.hide();
        }
    }

    void productPage()
    {
        QVERIFY(m_editor->LoadContract(1));
        m_editor->pclRelated->setCurrentIndex(2);
        // The catalogue's name, this contract's own price, quantity and amount; a product that
        // left the catalogue shows the name stored with its line.
        QCOMPARE(rowTexts(lines()),
                 (QStringList{QStringLiteral("进销存|V2|JXC|%1|%2|2|台|%3|打折")
                                  .arg(FormatCellValue("250", dtMoney), FormatCellValue("240", dtMoney),
                                       FormatCellValue("480", dtMoney)),
                              QStringLiteral("旧产品（停售）|||%1|%1|5|个|%2|")
                                  .arg(FormatCellValue("10", dtMoney), FormatCellValue("50", dtMoney))}));
        QVERIFY(!button("tbnEditProduct")->isEnabled() && !button("tbnDeleteProduct")->isEnabled());

        // A new line starts from the catalogue: one unit at its price.
        pickProductNext(QStringLiteral("客户管理"), [](TfrmContractProduct* d) {
            QCOMPARE(QStringList({d->edtProduct->text(), d->edtPrice->text(), d->edtRealPrice->text(), d->edtCount->text(),
                                  d->edtUnit->text(), d->edtMoney->text()})
                         .join('|'),
                     QStringLiteral("客户管理|100|100|1|套|100"));
            paste(d->edtCount, QStringLiteral("3"));
            QTest::mouseClick(d->BitBtn1, Qt::LeftButton);
        });
        QTest::mouseClick(button("tbnAddProduct"), Qt::LeftButton);
        QCOMPARE(scalar("SELECT ProductName, OldPrice, Price, Quantity, Unit, TotalMoney FROM ContractProduct "
                        "WHERE Contract = 1 AND Product = 1"),
                 QStringLiteral("客户管理|100|100|3|套|300"));
        QCOMPARE(lines()->itemCount(), 3);

        // The same product again is refused; the dialog is left without a product, which saving refuses.
        Prompt::clearShown();
        pickProductNext(QStringLiteral("客户管理"), [](TfrmContractProduct* d) {
            QCOMPARE(d->ProductId, -1);
            QCOMPARE(d->edtProduct->text(), QString());
            QTest::mouseClick(d->BitBtn1, Qt::LeftButton);
            QCOMPARE(Prompt::lastText(), QStringLiteral("还没有选择产品，请首先选择产品，然后重试......"));
            QTest::mouseClick(d->BitBtn2, Qt::LeftButton);
        });
        QTest::mouseClick(button("tbnAddProduct"), Qt::LeftButton);
        QCOMPARE(Prompt::shownTexts().first(), QStringLiteral("选定的产品 “客户管理” 在当前合同中已经存在，请选择其他产品！"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM ContractProduct WHERE Contract = 1"), QStringLiteral("3"));

        // Another product chosen in an existing line's dialog: the contract then has both lines.
        clickRow(lines(), int(columnTexts(lines()).indexOf(QStringLiteral("旧产品（停售）"))));
        whenModalOf<TfrmContractProduct>(this, [this](TfrmContractProduct* line) {
            QCOMPARE(line->edtProduct->text(), QStringLiteral("旧产品（停售）"));
            pickProductNext(QStringLiteral("进销存"));
            QTest::mouseClick(line->SpeedButton1, Qt::LeftButton);
            QCOMPARE(Prompt::lastText(), QStringLiteral("选定的产品 “进销存” 在当前合同中已经存在，请选择其他产品！"));
            QCOMPARE(line->ProductId, 3);
            QTest::mouseClick(line->BitBtn2, Qt::LeftButton);
        });
        QTest::mouseClick(button("tbnEditProduct"), Qt::LeftButton);

        // Deleting one line removes only this contract's line of that product.
        clickRow(lines(), int(columnTexts(lines()).indexOf(QStringLiteral("进销存"))));
        Prompt::clearShown();
        Prompt::queueAnswer(Prompt::Answer::Yes);
        QTest::mouseClick(button("tbnDeleteProduct"), Qt::LeftButton);
        QCOMPARE(Prompt::shownTexts().first(),
                 QStringLiteral("正在删除当前选中的 1 条合同与产品的关联信息，如果删除这些关联，它们将永久丢失与该合同的关联。\r\n\r\n"
                                "确实要删除这些选中的产品关联吗？"));
        QCOMPARE(column("SELECT Contract || ':' || Product FROM ContractProduct ORDER BY Contract, Product"),
                 (QStringList{"1:1", "1:3", "2:2"}));
        QCOMPARE(columnTexts(lines()), (QStringList{"旧产品（停售）", "客户管理"}));
    }

    // A line amount the money columns cannot hold exactly is refused before anything is written;
    // the price is not derived from it.
    void productLineAmountBeyondWhatIsKept()
    {
        TfrmContractProduct dialog;
        dialog.ContractId = 1;
        dialog.show();
        dialog.LoadLine(2);
        QCOMPARE(dialog.edtRealPrice->text(), QStringLiteral("240"));
        paste(dialog.edtMoney, QStringLiteral("99999999999999999999"));
        QCOMPARE(dialog.edtRealPrice->text(), QStringLiteral("240"));
        Prompt::clearShown();
        QVERIFY(!dialog.ValidateAndSaveLine());
        QCOMPARE(Prompt::lastText(), QStringLiteral("“成交金额”超出了可以准确保存的范围：金额必须在 -99999999999.9999 和 "
                                                    "99999999999.9999 之间，请输入正确的金额并重试......"));
        QCOMPARE(scalar("SELECT Price, TotalMoney FROM ContractProduct WHERE Contract = 1 AND Product = 2"),
                 QStringLiteral("240|480"));
    }

    // 增加 opens the product picker before the product line dialog is shown: the picker stands
    // centred over the editor whose page opened it.
    void productPickerOverTheEditor()
    {
        QVERIFY(m_editor->LoadContract(1));
        m_editor->pclRelated->setCurrentIndex(2);
        // Centred low on the test screen (800 x 600), where a picker centred over it fits.
        m_editor->resize(600, 360);
        m_editor->move(m_editor->pos() + QPoint(400, 380) - m_editor->frameGeometry().center());
        QVERIFY(QTest::qWaitForWindowExposed(m_editor));
        const QPoint editorCentre = m_editor->frameGeometry().center();
        QRect pickerFrame;
        whenModalOf<TfrmProductLookForList>(this, [&pickerFrame](TfrmProductLookForList* picker) {
            pickerFrame = picker->frameGeometry();
            QTest::mouseClick(picker->findChild<QToolButton*>(QStringLiteral("ToolButton1")), Qt::LeftButton);
        });
        whenModalOf<TfrmContractProduct>(this, [](TfrmContractProduct* line) { QTest::mouseClick(line->BitBtn2, Qt::LeftButton); });
        QTest::mouseClick(button("tbnAddProduct"), Qt::LeftButton);
        QVERIFY(pickerFrame.isValid());
        QVERIFY2((pickerFrame.center() - editorCentre).manhattanLength() <= 2,
                 qPrintable(QStringLiteral("picker %1,%2 %3x%4, editor centre %5,%6")
                                .arg(pickerFrame.x()).arg(pickerFrame.y()).arg(pickerFrame.width()).arg(pickerFrame.height())
                                .arg(editorCentre.x()).arg(editorCentre.y())));
    }

    // A new contract's lines wait for its first save; a save that fails adds nothing.
    void addingToANewContract()
    {
        QVERIFY(m_editor->LoadContract(-1));
        QCOMPARE(m_editor->windowTitle(), QStringLiteral("新建  合同"));
        m_editor->pclRelated->setCurrentIndex(2);
        QTest::mouseClick(button("tbnAddProduct"), Qt::LeftButton);
        QCOMPARE(scalar("SELECT COUNT(*) FROM ContractProduct"), QStringLiteral("3"));
        typeText(m_editor->edtSubject, QStringLiteral("新合同"));
        Prompt::clearShown();
        QTest::mouseClick(button("tbnAddProduct"), Qt::LeftButton);
        QCOMPARE(Prompt::shownTexts(), (QStringList{QStringLiteral("必须为合同指定“客户”，请重试..."),
                                                    QStringLiteral("保存合同 “ 新合同 ” 的数据时发生错误，请重试......")}));
        QCOMPARE(scalar("SELECT COUNT(*) FROM Contract"), QStringLiteral("2"));
    }

    void loadShowsTheStoredContract()
    {
        QVERIFY(m_editor->LoadContract(1));
        QCOMPARE(m_editor->windowTitle(), QStringLiteral("合同  属性"));
        QCOMPARE(QStringList({m_editor->edtSubject->text(), m_editor->edtCode->text(), m_editor->edtMoney->text(),
                              m_editor->edtPayed->text(), m_editor->edtNewPaying->text(), m_editor->cbxType->currentText(),
                              m_editor->cbxPayMethod->currentText(), m_editor->cbxCustomer->currentText(),
                              m_editor->cbxProject->currentText()})
                     .join('|'),
                 QStringLiteral("办公系统一期|HT-001|2000|300|0.00|销售合同|支票|甲公司|办公系统"));
        QCOMPARE(m_editor->dtpSignDate->date(), QDate(2026, 2, 10));
        QVERIFY(m_editor->edtNewPaying->isEnabled() && !m_editor->isModified());
        // A received amount never filled reads 0.
        QVERIFY(m_editor->LoadContract(2));
        QCOMPARE(m_editor->edtPayed->text(), QStringLiteral("0"));
    }

    // 新增付款 is added to what the contract has received, once.
    void saveAddsThePayment()
    {
        QVERIFY(m_editor->LoadContract(1));
        paste(m_editor->edtNewPaying, QStringLiteral("200"));
        QVERIFY(m_editor->isModified());
        QVERIFY(m_editor->ValidateAndSaveContract());
        QCOMPARE(scalar("SELECT Payed, SignDate FROM Contract WHERE ID = 1"), QStringLiteral("500|2026-02-10 09:15:00"));
        QVERIFY(m_editor->ValidateAndSaveContract());
        QCOMPARE(scalar("SELECT Payed FROM Contract WHERE ID = 1"), QStringLiteral("500"));
        m_editor->RefreshData();
        QCOMPARE(m_editor->edtPayed->text(), QStringLiteral("500"));
        QCOMPARE(m_editor->edtNewPaying->text(), QStringLiteral("0.00"));
        // Emptied, the field stays empty while the user is in it, and counts as 0: nothing is added.
        m_editor->edtNewPaying->setFocus();
        m_editor->edtNewPaying->selectAll();
        QTest::keyClick(m_editor->edtNewPaying, Qt::Key_Backspace);
        QCOMPARE(m_editor->edtNewPaying->text(), QString());
        QVERIFY(m_editor->ValidateAndSaveContract());
        QCOMPARE(scalar("SELECT Payed FROM Contract WHERE ID = 1"), QStringLiteral("500"));
    }

    // Select all, Backspace, type: the field holds what was typed, never a refilled "0.00" with
    // the typing appended; left empty, it shows its zero when the user moves on.
    void amountTypedIntoAnEmptiedField_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("zero");
        QTest::addColumn<QString>("stored"); // TotalMoney|Payed after typing 200 and saving
        QTest::newRow("新增付款") << "edtNewPaying" << "0.00" << "2000|500";
        QTest::newRow("合同金额") << "edtMoney" << "0" << "200|300";
    }
    void amountTypedIntoAnEmptiedField()
    {
        QFETCH(QString, field);
        QFETCH(QString, zero);
        QFETCH(QString, stored);
        QVERIFY(m_editor->LoadContract(1));
        auto* edit = m_editor->findChild<QLineEdit*>(field);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(edit->text(), QString());
        QTest::keyClicks(edit, QStringLiteral("200"));
        QCOMPARE(edit->text(), QStringLiteral("200"));
        QVERIFY(m_editor->ValidateAndSaveContract());
        QCOMPARE(scalar("SELECT TotalMoney, Payed FROM Contract WHERE ID = 1"), stored);

        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        m_editor->edtSubject->setFocus();
        QCOMPARE(edit->text(), zero);
    }

    void saveRefusals_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("no subject") << "subject" << "" << "合同主题不允许为空，请输入合同主题并重试......";
        QTest::newRow("an amount with two points") << "money" << "1.2.3" << "“合同金额”必须是一个数字，请输入正确的金额并重试......";
        QTest::newRow("a payment with two points") << "paying" << "1..2" << "“新增付款”必须是一个数字，请输入正确的金额并重试......";
        // The fields take no minus sign: their range starts at 0, and a negative amount that
        // reaches them otherwise is refused.
        QTest::newRow("an amount beyond what is kept exactly") << "money" << "99999999999999999999"
                                                               << "“合同金额”超出了可以准确保存的范围：金额必须在 0 "
                                                                  "和 99999999999.9999 之间，请输入正确的金额并重试......";
        QTest::newRow("a payment beyond it") << "paying" << "100000000000"
                                             << "“新增付款”超出了可以准确保存的范围：金额必须在 0 "
                                                "和 99999999999.9999 之间，请输入正确的金额并重试......";
        QTest::newRow("a negative amount") << "money" << "-5" << "“合同金额”不能是负数，请输入正确的金额并重试......";
        QTest::newRow("a negative payment") << "paying" << "-1" << "“新增付款”不能是负数，请输入正确的金额并重试......";
        QTest::newRow("a payment taking the received amount beyond it")
            << "paying" << "99999999999.9"
            << "“已付金额加上新增付款”超出了可以准确保存的范围：金额必须在 -99999999999.9999 "
               "和 99999999999.9999 之间，请输入正确的金额并重试......";
    }
    void saveRefusals()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        QVERIFY(m_editor->LoadContract(1));
        QLineEdit* edit = field == QLatin1String("subject") ? m_editor->edtSubject
                          : field == QLatin1String("money") ? m_editor->edtMoney
                                                            : m_editor->edtNewPaying;
        edit->setText(text);
        Prompt::clearShown();
        QVERIFY(!m_editor->ValidateAndSaveContract());
        QCOMPARE(Prompt::lastText(), message);
        QCOMPARE(scalar("SELECT Subject, TotalMoney, Payed FROM Contract WHERE ID = 1"), QStringLiteral("办公系统一期|2000|300"));
    }

    // A save the database refuses writes neither the fields nor the payment.
    void failedSaveChangesNothing()
    {
        QVERIFY(m_editor->LoadContract(1));
        paste(m_editor->edtSubject, QStringLiteral("改名"));
        paste(m_editor->edtNewPaying, QStringLiteral("200"));
        exec("CREATE TRIGGER keep BEFORE UPDATE OF Payed ON Contract BEGIN SELECT RAISE(ABORT, 'kept by test'); END;");
        Prompt::clearShown();
        m_editor->SaveData();
        QCOMPARE(Prompt::lastText(), QStringLiteral("保存合同“改名”的数据时发生错误，请重试......\r\n\r\nkept by test"));
        QCOMPARE(scalar("SELECT Subject, Payed FROM Contract WHERE ID = 1"), QStringLiteral("办公系统一期|300"));
        QCOMPARE(m_editor->edtNewPaying->text(), QStringLiteral("200"));
        QVERIFY(m_editor->isModified());
    }

    // A contract stored without a sign date keeps none until the user sets one (a new contract
    // is signed now, see below).
    void emptySignDateKeptUntilSet()
    {
        exec("UPDATE Contract SET SignDate = NULL WHERE ID = 2");
        QVERIFY(m_editor->LoadContract(2));
        QCOMPARE(m_editor->dtpSignDate->text().trimmed(), QString());
        paste(m_editor->edtSubject, QStringLiteral("机房合同（改）"));
        QVERIFY(m_editor->ValidateAndSaveContract());
        QCOMPARE(scalar("SELECT Subject, IFNULL(SignDate, '-') FROM Contract WHERE ID = 2"), QStringLiteral("机房合同（改）|-"));
        m_editor->RefreshData();
        QCOMPARE(m_editor->dtpSignDate->text().trimmed(), QString());
        // Its calendar opens on this month, not on the picker's smallest date.
        QDateTimeEdit* picker = m_editor->dtpSignDate;
        QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(picker->width() - 6, picker->height() / 2)); // its arrow
        QCalendarWidget* calendar = m_editor->dtpSignDate->calendarWidget();
        QTRY_VERIFY(calendar->isVisible());
        QCOMPARE(QDate(calendar->yearShown(), calendar->monthShown(), 1), QDate(2026, 3, 1));
        calendar->window()->hide();
        QVERIFY(!m_editor->isModified());

        m_editor->dtpSignDate->setDate(QDate(2026, 3, 1));
        QVERIFY(m_editor->isModified());
        QVERIFY(m_editor->ValidateAndSaveContract());
        QCOMPARE(scalar("SELECT SignDate FROM Contract WHERE ID = 2"), QStringLiteral("2026-03-01"));
    }

    // Stepping a sign date that is empty starts from today, whatever the step: the keys, the
    // wheel; the date stepped to is what a save stores. A second step goes on from today.
    void emptySignDateSteppedFromToday_data()
    {
        QTest::addColumn<int>("key"); // 0: the wheel
        QTest::addColumn<int>("wheel");
        QTest::newRow("Up") << int(Qt::Key_Up) << 0;
        QTest::newRow("Down") << int(Qt::Key_Down) << 0;
        QTest::newRow("Page Up") << int(Qt::Key_PageUp) << 0;
        QTest::newRow("Page Down") << int(Qt::Key_PageDown) << 0;
        QTest::newRow("wheel up") << 0 << 120;
        QTest::newRow("wheel down") << 0 << -120;
    }
    void emptySignDateSteppedFromToday()
    {
        QFETCH(int, key);
        QFETCH(int, wheel);
        exec("UPDATE Contract SET SignDate = NULL WHERE ID = 2");
        QVERIFY(m_editor->LoadContract(2));
        TDateField* picker = m_editor->dtpSignDate;
        QVERIFY(!picker->hasDate());
        picker->setFocus();
        auto step = [&] {
            if (key) {
                QTest::keyClick(picker, Qt::Key(key));
                return;
            }
            const QPoint at(picker->width() / 2, picker->height() / 2);
            QWheelEvent event(at, picker->mapToGlobal(at), QPoint(), QPoint(0, wheel), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(picker, &event);
        };
        step();
        QCOMPARE(picker->date(), Clock::today());
        QVERIFY(m_editor->isModified());
        QVERIFY(m_editor->ValidateAndSaveContract());
        QCOMPARE(scalar("SELECT SignDate FROM Contract WHERE ID = 2"), QStringLiteral("2026-03-10"));

        step();
        QVERIFY2(picker->date() != Clock::today() && qAbs(picker->date().daysTo(Clock::today())) <= 366,
                 qPrintable(picker->date().toString(Qt::ISODate)));
    }

    // A new contract: the customer is required, the project is not; a picked project brings its customer.
    void newContractAndItsLinks()
    {
        QVERIFY(m_editor->LoadContract(-1));
        QCOMPARE(m_editor->dtpSignDate->date(), Clock::today());
        typeText(m_editor->edtSubject, QStringLiteral("新合同"));
        whenModal(this, [](QDialog* picker) {
            findInPicker(picker, QStringLiteral("乙"));
            doubleClickRow(picker->findChild<TListView*>(QStringLiteral("lvwAll")), 0);
        });
        // The combo holds "-- 选择 --" alone: the user clicks it in the drop-down list.
        emit m_editor->cbxCustomer->activated(0);
        QCOMPARE(m_editor->cbxCustomer->currentText(), QStringLiteral("乙公司"));
        // The customer's project is offered first; a contract may go without one.
        QCOMPARE(m_editor->cbxProject->currentText(), QStringLiteral("机房改造"));
        QTest::keyClick(m_editor->cbxProject, Qt::Key_Delete);
        QCOMPARE(m_editor->cbxProject->currentText(), QStringLiteral("-- 选择 --"));
        paste(m_editor->edtNewPaying, QStringLiteral("0.1"));
        QVERIFY(m_editor->ValidateAndSaveContract());
        const QString id = QString::number(m_editor->ContractId());
        QCOMPARE(scalar("SELECT Customer, Project, Payed, SignDate FROM Contract WHERE ID = " + id),
                 QStringLiteral("2|%1|0.1|2026-03-10 15:20:30").arg(NoneId));

        // A project of another customer makes that customer the contract's.
        whenModal(this, [](QDialog* picker) {
            findInPicker(picker, QStringLiteral("办公"));
            doubleClickRow(picker->findChild<TListView*>(QStringLiteral("lvwAll")), 0);
        });
        chooseItem(m_editor->cbxProject, QStringLiteral("-- 选择 --"));
        QCOMPARE(m_editor->cbxCustomer->currentText(), QStringLiteral("甲公司"));
        paste(m_editor->edtNewPaying, QStringLiteral("0.2"));
        QVERIFY(m_editor->ValidateAndSaveContract());
        QCOMPARE(scalar("SELECT Customer, Project, Payed FROM Contract WHERE ID = " + id), QStringLiteral("1|1|0.3"));
    }

private:
    QScopedPointer<TestProgramFolder> m_folder;
};

KELVRAY_TEST_MAIN(TestContractProperty)
#include "tst_ContractProperty.moc"
