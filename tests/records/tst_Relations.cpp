/*
 * Tests the relation-definition dialog and the relation routines of the editors' pages against the
 * database. The dialog is taken from SharedDialogs in each init, given its public fields, then
 * shown, which fills its controls from those fields. Kind 0 works on customers and the
 * CustomerRelation tables, and kind 1 on contacts and the CorrManRelation tables. Both lookup
 * forms are replaced by StubPicker for the whole run, so the add buttons take whatever id nextId
 * holds. The rows helper reads tables back as text for exact comparison.
 */
#include "DbQuery.h"
#include "ListView.h"
#include "Prompt.h"
#include "RecordsTestKit.h"
#include "RecordsWindows.h"
#include "RelationDef.h"
#include "Relations.h"
#include "SharedDialogs.h"
#include "TestMain.h"
#include "TestProgramFolder.h"
#include "WindowInterfaces.h"
#include "WindowRegistry.h"
#include "dmeDatabase.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using RecordsTestKit::StubPicker;

namespace {
// Shown when the id picked for object one is already among the objects two.
const QString LoopWithObject2 =
    QStringLiteral("添加的对象在“对象二”中已经存在，从而将出现循环关系问题，因此不允许这样操作。请重试......");
// Shown when an object two being added equals object one.
const QString LoopWithObject1 =
    QStringLiteral("添加的对象在“对象一”中已经存在，从而将出现循环关系问题，因此不允许这样操作。请重试......");
} // namespace

// The relation dialog driven through its widgets, and the relation routines of the editors' pages,
// checked against the database.
class TestRelations : public QObject {
    Q_OBJECT

    template <typename T>
    T* child(const char* name)
    {
        // A missing control stops the whole run with its name, instead of a null pointer being
        // used further on.
        T* w = m_form->findChild<T*>(QLatin1String(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
    // Every row of the statement, fields joined by "|", rows by ";".
    QString rows(const QString& sql)
    {
        // Reads through the dialog's own connection. Example: one row (5, 9, 2, 'a ') becomes
        // "5|9|2|a ". A failed open yields "<error>", which no expected value matches.
        DbQuery q(&dmeDatabase->ADOConnection1);
        q.setSql(sql);
        if (!q.open())
            return QStringLiteral("<error>");
        QStringList out;
        for (; !q.eof(); q.next()) {
            QStringList fields;
            for (int i = 0; i < q.fieldCount(); ++i)
                fields << q.text(i);
            out << fields.join(QLatin1Char('|'));
        }
        return out.join(QLatin1Char(';'));
    }
    // A failure is recorded with the statement, but QVERIFY2 returns only from this helper, not
    // from the calling test.
    void exec(const QString& sql) { QVERIFY2(dmeDatabase->ADOConnection1.executeScript(sql), qPrintable(sql)); }
    static QString listTexts(const TListView* list)
    {
        // Example item: texts 李四, 乙公司, 否, 职员 with id 12 give "李四|乙公司|否|职员#12"; items are joined
        // with ";".
        QStringList out;
        for (int row = 0; row < list->itemCount(); ++row)
            out << list->item(row).texts.join(QLatin1Char('|')) + QLatin1Char('#') + QString::number(list->itemId(row));
        return out.join(QLatin1Char(';'));
    }
    // Opens the dialog as an opener does: fields first, then show.
    void open(int kind, int object1, const QStringList& objects2, int relation = -1, const QString& remark = {})
    {
        // Hiding first means the later show fills the controls again, even when the dialog is
        // still visible from an earlier open in the same test.
        m_form->hide();
        m_form->RelationKind = kind;
        m_form->Object1Id = object1;
        m_form->Object2Ids = objects2;
        m_form->RelationId = relation;
        m_form->RemarkText = remark;
        m_form->show();
    }
    void chooseRelation(int key)
    {
        auto* combo = child<QComboBox>("cbxRelation");
        // findData looks the entry up by its relation key. Setting the index does not emit
        // activated, so the signal is emitted here as a user's choice would emit it.
        const int index = combo->findData(key);
        QVERIFY(index >= 0);
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    void setRemark(const QString& text)
    {
        // Select-all and Delete clear the memo. Each character is then sent as key text, so
        // Chinese characters arrive without any key code.
        auto* memo = child<QPlainTextEdit>("mmoRemark");
        memo->selectAll();
        QTest::keyClick(memo, Qt::Key_Delete);
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, memo, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    bool okEnabled() { return child<QPushButton>("btnOk")->isEnabled(); }
    void clickOk() { QTest::mouseClick(child<QPushButton>("btnOk"), Qt::LeftButton); }

private slots:
    // Runs once; cleanup never re-registers the real windows, so the stub pickers stay for every
    // test.
    void initTestCase()
    {
        RegisterRecordsWindows();
        for (const char* form : {"TfrmCustomerLookForList", "TfrmRelatedManLookForList"})
            WindowRegistry::registerForm(QLatin1String(form), WindowRegistry::Kind::Dialog,
                                         [](QWidget* p) { return new StubPicker(p); });
    }
    void init()
    {
        m_folder.reset(new TestProgramFolder);
        QVERIFY(m_folder->isValid());
        dmeDatabase = new TdmeDatabase;
        dmeDatabase->DataModuleCreate();
        QVERIFY2(dmeDatabase->openError().isEmpty(), qPrintable(dmeDatabase->openError()));
        // Customer 9 uses trade 1, which is not inserted here, while customer 7 is 无效; the two
        // contacts differ in Personal and Rank.
        exec("INSERT INTO Trade(ID, Name) VALUES(2, '机械');"
             "INSERT INTO Customer(ID, Name, Trade, Type, Status) VALUES(5, '甲公司', 2, 3, '有效'), (9, '乙公司', 1, 5, '有效'), "
             "(7, '丙公司', 2, 2, '无效');"
             "INSERT INTO CorrMan(ID, Name, Customer, Personal, Rank) VALUES(11, '张三', 5, 1, 4), (12, '李四', 9, 0, 6);");
        StubPicker::nextId = -1;
        // A new dialog for each test, since cleanup's FreeAll drops the one from the test before.
        m_form = qobject_cast<TfrmRelationDef*>(SharedDialogs::Get(QStringLiteral("TfrmRelationDef")));
        QVERIFY(m_form);
    }
    void cleanup()
    {
        SharedDialogs::FreeAll();
        delete dmeDatabase;
        dmeDatabase = nullptr;
        m_folder.reset();
    }

    void showFillsTheControlsFromTheFields()
    {
        open(0, 5, {"9", "7"}, 3, QStringLiteral("多年合作"));
        QCOMPARE(m_form->windowTitle(), QStringLiteral("关系定义"));
        auto* object1 = child<QComboBox>("cbxObject1");
        // Object one is the combo's only entry, carrying its key as data.
        QCOMPARE(object1->count(), 1);
        QCOMPARE(object1->currentText(), QStringLiteral("甲公司"));
        QCOMPARE(object1->currentData().toInt(), 5);
        auto* list = child<TListView>("lvwObject2");
        QCOMPARE(list->columnCount(), 4);
        QCOMPARE(list->columnCaption(2), QStringLiteral("类型"));
        QCOMPARE(list->columnAlignment(2), Qt::AlignHCenter);
        // Trade 1 is the empty keyword; the customers' types show by name.
        QCOMPARE(listTexts(list), QStringLiteral("乙公司||供应商|有效#9;丙公司|机械|潜在客户|无效#7"));
        auto* relation = child<QComboBox>("cbxRelation");
        QCOMPARE(relation->currentText(), QStringLiteral("子公司"));
        QCOMPARE(relation->itemText(relation->count() - 1), QStringLiteral("-- 新建 --"));
        QCOMPARE(child<QPlainTextEdit>("mmoRemark")->toPlainText(), QStringLiteral("多年合作"));
        QVERIFY(okEnabled());

        // Contact persons: other columns, the customer's name, 是/否 and the position's name.
        open(1, 11, {"12", "11"});
        QCOMPARE(object1->currentText(), QStringLiteral("张三"));
        QCOMPARE(list->columnCaption(0), QStringLiteral("姓名"));
        QCOMPARE(list->columnCaption(2), QStringLiteral("是否个人"));
        QCOMPARE(listTexts(list), QStringLiteral("李四|乙公司|否|职员#12;张三|甲公司|是|经理#11"));
        // Below 1: the first keyword of the contact relations.
        QCOMPARE(child<QComboBox>("cbxRelation")->currentIndex(), 0);
        QCOMPARE(child<QComboBox>("cbxRelation")->currentData().toInt(), 1);
    }

    void savingAPairTwiceKeepsOneRowWithTheLastValues()
    {
        QSignalSpy saved(m_form, &TfrmRelationDef::OnSaved);
        open(0, 5, {"9"});
        chooseRelation(2);
        setRemark(QStringLiteral("a"));
        clickOk();
        // A successful OK hides the dialog with result Accepted.
        QVERIFY(!m_form->isVisible());
        QCOMPARE(m_form->result(), int(QDialog::Accepted));
        QCOMPARE(saved.count(), 1);
        // The remark is stored with one blank after it.
        QCOMPARE(rows("SELECT ID1, ID2, Relation, Remark FROM CustomerRelation"), QStringLiteral("5|9|2|a "));

        // Saving the same pair again replaces its row instead of adding one; an empty remark is
        // stored as a single blank.
        open(0, 5, {"9"}, 2, QStringLiteral("a"));
        chooseRelation(4);
        setRemark(QString());
        clickOk();
        QCOMPARE(saved.count(), 2);
        QCOMPARE(rows("SELECT ID1, ID2, Relation, Remark FROM CustomerRelation"), QStringLiteral("5|9|4| "));
    }

    void bothDirectionsAreKeptApart()
    {
        // A relation stored as 9 to 5 is a separate row from 5 to 9, and saving 5's relations
        // leaves it untouched.
        exec("INSERT INTO CustomerRelation(ID1, ID2, Relation, Remark) VALUES(9, 5, 3, '控股 ')");
        open(0, 5, {"9", "7"});
        chooseRelation(2);
        setRemark(QStringLiteral("x"));
        clickOk();
        QCOMPARE(rows("SELECT ID1, ID2, Relation, Remark FROM CustomerRelation ORDER BY ID1, ID2"),
                 QStringLiteral("5|7|2|x ;5|9|2|x ;9|5|3|控股 "));

        // The editor's page: outgoing relations first, then incoming; the pair 5-9 shows twice,
        // each item keeping the other customer's key (rows in the order they were written).
        TListView list;
        QVERIFY(LoadCustomerRelations(&list, 5));
        QCOMPARE(listTexts(&list), QStringLiteral("乙公司|母公司|x#9;丙公司|母公司|x#7;乙公司|子公司|控股#9"));
        QVERIFY(LoadCustomerRelations(&list, 99)); // nothing related: nothing appended
        QCOMPARE(list.itemCount(), 3);

        // ReadRelation finds a pair whichever key comes first: asking for (7, 5) returns the
        // stored row 5 to 7 with its remark trimmed, while 9 and 7 have no row.
        RelationRow row;
        QVERIFY(ReadRelation(0, 9, 7, &row) == false);
        QVERIFY(ReadRelation(0, 7, 5, &row));
        QCOMPARE(row.id1, 5);
        QCOMPARE(row.id2, 7);
        QCOMPARE(row.relation, 2);
        QCOMPARE(row.remark, QStringLiteral("x"));

        // Deleting from 5's page removes both directions of 5-9 and nothing else.
        QVERIFY(DeleteRelations(0, 5, {9}));
        QCOMPARE(rows("SELECT ID1, ID2 FROM CustomerRelation"), QStringLiteral("5|7"));
    }

    void contactRelationsGoToTheirOwnTable()
    {
        // A CustomerRelation row with the same keys shows that the contact dialog neither reads
        // nor writes that table.
        exec("INSERT INTO CustomerRelation(ID1, ID2, Relation, Remark) VALUES(11, 12, 2, 'customer table ')");
        open(1, 11, {"12"});
        chooseRelation(6);
        clickOk();
        QCOMPARE(rows("SELECT ID1, ID2, Relation, Remark FROM CorrManRelation"), QStringLiteral("11|12|6| "));
        QCOMPARE(rows("SELECT Remark FROM CustomerRelation"), QStringLiteral("customer table "));
        TListView list;
        QVERIFY(LoadCorrManRelations(&list, 12));
        // 李四's page shows 张三 as the incoming side with the relation name 朋友 and an empty remark.
        QCOMPARE(listTexts(&list), QStringLiteral("张三|朋友|#11"));
        QVERIFY(DeleteRelations(1, 12, {11}));
        QCOMPARE(rows("SELECT COUNT(*) FROM CorrManRelation"), QStringLiteral("0"));
        QCOMPARE(rows("SELECT COUNT(*) FROM CustomerRelation"), QStringLiteral("1"));
    }

    void loopsAreRefused()
    {
        // Object two equal to object one.
        open(0, 5, {});
        // Picking object one's own key as an object two is refused and adds nothing, so OK stays
        // disabled.
        StubPicker::nextId = 5;
        QTest::mouseClick(child<QPushButton>("btnAdd2"), Qt::LeftButton);
        QCOMPARE(Prompt::shownTexts(), QStringList{LoopWithObject1});
        QCOMPARE(child<TListView>("lvwObject2")->itemCount(), 0);
        QVERIFY(!okEnabled());
        // Another customer is added, and may be added twice.
        StubPicker::nextId = 9;
        QTest::mouseClick(child<QPushButton>("btnAdd2"), Qt::LeftButton);
        // Adding 9 twice lists two rows, but Object2Ids holds "9" once, so only one row is
        // written.
        QTest::mouseClick(child<QPushButton>("btnAdd2"), Qt::LeftButton);
        QCOMPARE(child<TListView>("lvwObject2")->itemCount(), 2);
        QCOMPARE(m_form->Object2Ids, QStringList{QStringLiteral("9")});
        QVERIFY(okEnabled());
        clickOk();
        QCOMPARE(rows("SELECT ID1, ID2 FROM CustomerRelation"), QStringLiteral("5|9"));

        // Object one already listed as object two.
        Prompt::clearShown();
        // With object one -1 the combo is empty and OK is disabled until one is picked.
        open(0, -1, {"9"});
        QCOMPARE(child<QComboBox>("cbxObject1")->count(), 0);
        QVERIFY(!okEnabled());
        StubPicker::nextId = 9;
        QTest::mouseClick(child<QPushButton>("BitBtn1"), Qt::LeftButton);
        QCOMPARE(Prompt::shownTexts(), QStringList{LoopWithObject2});
        QCOMPARE(child<QComboBox>("cbxObject1")->count(), 0);
        StubPicker::nextId = 7;
        QTest::mouseClick(child<QPushButton>("BitBtn1"), Qt::LeftButton);
        QCOMPARE(child<QComboBox>("cbxObject1")->currentText(), QStringLiteral("丙公司"));
        QVERIFY(okEnabled());
        // A cancelled picker changes nothing.
        StubPicker::nextId = -1;
        QTest::mouseClick(child<QPushButton>("BitBtn1"), Qt::LeftButton);
        QCOMPARE(child<QComboBox>("cbxObject1")->currentText(), QStringLiteral("丙公司"));
    }

    void okNeedsObjectOneRelationAndObjectsTwo()
    {
        open(0, 5, {"9", "7"});
        QVERIFY(okEnabled());
        auto* relation = child<QComboBox>("cbxRelation");
        // The last entry is 新建, which is not a relation, so OK turns off while it is selected.
        relation->setCurrentIndex(relation->count() - 1);
        QVERIFY(!okEnabled());
        relation->setCurrentIndex(0);
        QVERIFY(okEnabled());
        auto* list = child<TListView>("lvwObject2");
        list->selectItem(0);
        QTest::mouseClick(child<QPushButton>("btnDelete2"), Qt::LeftButton);
        // After row 0 (customer 9) is deleted, the last item's id is 7.
        QCOMPARE(listTexts(list).section(QLatin1Char('#'), -1), QStringLiteral("7"));
        QVERIFY(okEnabled());
        list->selectItem(0);
        QTest::mouseClick(child<QPushButton>("btnDelete2"), Qt::LeftButton);
        QVERIFY(!okEnabled());
        // Deleting from the list writes nothing.
        QCOMPARE(rows("SELECT COUNT(*) FROM CustomerRelation"), QStringLiteral("0"));
    }

    // " 子公司 " is trimmed and matches the listed keyword, so it is selected and no row is created.
    // An empty answer selects an empty text and creates nothing.
    void newRelationKeyword_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<bool>("created");
        QTest::newRow("customer, new name") << 0 << "战略伙伴" << "战略伙伴" << true;
        QTest::newRow("customer, listed name") << 0 << " 子公司 " << "子公司" << false;
        QTest::newRow("customer, empty answer") << 0 << "" << "" << false;
        QTest::newRow("contact, new name") << 1 << "校友" << "校友" << true;
    }
    void newRelationKeyword()
    {
        QFETCH(int, kind);
        QFETCH(QString, typed);
        QFETCH(QString, selected);
        QFETCH(bool, created);
        const QString table = kind == 0 ? QStringLiteral("CustomerRelationDef") : QStringLiteral("CorrManRelationDef");
        const QString before = rows(QStringLiteral("SELECT COUNT(*) FROM ") + table);
        open(kind, kind == 0 ? 5 : 11, {kind == 0 ? "9" : "12"});
        auto* relation = child<QComboBox>("cbxRelation");
        // The count is taken before choosing, so the growth by one entry can be checked when a
        // keyword is created.
        const int count = relation->count();
        Prompt::queueInput(typed);
        relation->setCurrentIndex(count - 1);
        emit relation->activated(count - 1);
        // Choosing 新建 asks exactly once, with caption 新建 and the name of the keyword table in the
        // text.
        QCOMPARE(Prompt::shown().size(), 1);
        QCOMPARE(Prompt::shown().first().caption, QStringLiteral("新建"));
        QCOMPARE(Prompt::shown().first().text,
                 QStringLiteral("请输入新的“%1”值，然后单击“确定”...").arg(kind == 0 ? QStringLiteral("客户关系") : QStringLiteral("联系人关系")));
        QCOMPARE(relation->currentText(), selected);
        QCOMPARE(relation->count(), count + (created ? 1 : 0));
        // A new keyword is inserted ahead of 新建, which always stays the last entry.
        QCOMPARE(relation->itemText(relation->count() - 1), QStringLiteral("-- 新建 --"));
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt(), before.toInt() + (created ? 1 : 0));
        if (created) {
            // The selected entry's data is the id that the insert gave the new keyword row.
            QCOMPARE(relation->currentData().toInt(),
                     rows(QStringLiteral("SELECT ID FROM %1 WHERE Name='%2'").arg(table, typed)).toInt());
            QVERIFY(okEnabled());
        }
    }

    void aFailedReplaceKeepsTheOldRelationsAndTheDialog()
    {
        // The trigger refuses inserts with ID2 9, so the save fails on the second pair after the
        // first has already been written.
        exec("INSERT INTO CustomerRelation(ID1, ID2, Relation, Remark) VALUES(5, 7, 2, 'old7 '), (5, 9, 2, 'old9 ');"
             "CREATE TRIGGER refuse_9 BEFORE INSERT ON CustomerRelation WHEN NEW.ID2=9 BEGIN SELECT RAISE(ABORT, 'refused'); END;");
        QSignalSpy saved(m_form, &TfrmRelationDef::OnSaved);
        open(0, 5, {"7", "9"});
        chooseRelation(5);
        setRemark(QStringLiteral("new"));
        clickOk();
        // The database's own message follows the error text after a blank line. The dialog stays
        // open and OnSaved is not emitted.
        QCOMPARE(Prompt::shownTexts(), QStringList{QStringLiteral("保存关系数据时发生错误，请重试......\r\n\r\nrefused")});
        QVERIFY(m_form->isVisible());
        QCOMPARE(saved.count(), 0);
        // The pair 5-7 was already replaced when 5-9 failed: the whole change is undone.
        QCOMPARE(rows("SELECT ID1, ID2, Relation, Remark FROM CustomerRelation ORDER BY ID2"),
                 QStringLiteral("5|7|2|old7 ;5|9|2|old9 "));

        // The input is still there: once the cause is gone, OK writes it.
        exec("DROP TRIGGER refuse_9");
        // Pressing OK again, without reopening, writes the input kept in the dialog: both pairs
        // with relation 5 and remark "new ".
        clickOk();
        QVERIFY(!m_form->isVisible());
        QCOMPARE(saved.count(), 1);
        QCOMPARE(rows("SELECT ID1, ID2, Relation, Remark FROM CustomerRelation ORDER BY ID2"),
                 QStringLiteral("5|7|5|new ;5|9|5|new "));
    }

private:
    std::unique_ptr<TestProgramFolder> m_folder;
    // Owned by SharedDialogs and freed by its FreeAll in cleanup.
    TfrmRelationDef* m_form = nullptr;
};

KELVRAY_TEST_MAIN(TestRelations)
#include "tst_Relations.moc"
