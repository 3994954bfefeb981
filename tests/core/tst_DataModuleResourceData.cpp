/*
 * Checks the reference data module and the helpers that fill widgets from it. Each test runs on
 * fresh copies of the reference files made by init(). Data sets and their connections are looked
 * up by object name. Connections open lazily, on first use. The helpers report argument mistakes
 * through Prompt, which the tests read back with Prompt::shownTexts(). Database refusals go to the
 * module's lastError() instead. StubCategoryEditor is registered under the form name that
 * EditCategoryTable creates. It records what the editor was handed, without showing any window.
 */
#include "DataModuleResourceData.h"
#include "ResourceDataControls.h"
#include "EditCategoryTable.h"
#include "Prompt.h"
#include "TestDb.h"
#include "TestMain.h"
#include "TestProgramFolder.h"
#include "TestWidgets.h"
#include "WindowInterfaces.h"
#include "WindowRegistry.h"

#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

// The category editor's place, taken by a stub that records what it was handed.
class StubCategoryEditor : public QDialog, public ICategoryEditor {
    Q_OBJECT
public:
    using QDialog::QDialog;
    // Static so that the values outlive the dialog that EditCategoryTable creates and deletes. The
    // test reads them after the call returns. The map is never cleared, so later runs overwrite
    // its keys.
    static inline QVariantMap received;
    // Keeps a copy of the table description until exec() reads it.
    void SetCategoryTable(const Table& table) override { m_table = table; }
    QString EditText() const override { return m_editText; }
    // Records each field of the table together with the window title, then sets the text that
    // EditText() will return. It answers Accepted without ever showing the dialog.
    int exec() override
    {
        // Pointers are stored as QObject* so the test can compare them with the module's own
        // members.
        received.insert(QStringLiteral("Connection"), QVariant::fromValue<QObject*>(m_table.connection));
        received.insert(QStringLiteral("ConnectionString"), m_table.connectionString);
        received.insert(QStringLiteral("TableName"), m_table.tableName);
        received.insert(QStringLiteral("NameFieldName"), m_table.nameFieldName);
        received.insert(QStringLiteral("DataSet"), QVariant::fromValue<QObject*>(m_table.dataSet));
        received.insert(QStringLiteral("LabelCaption"), m_table.labelCaption);
        received.insert(QStringLiteral("title"), windowTitle());
        m_editText = QStringLiteral("新分类");
        return QDialog::Accepted;
    }

private:
    Table m_table;
    QString m_editText;
};

// The reference data module on fresh copies of the shipped reference files.
class TestDataModuleResourceData : public QObject {
    Q_OBJECT

    QString scalar(TLazyConnection& connection, const QString& sql)
    {
        // Connects on demand, because connections open lazily. A connection that cannot open
        // yields the text "<closed>", so a QCOMPARE then fails and shows a readable value.
        if (!connection.Connect())
            return QStringLiteral("<closed>");
        return TestDb::scalar(&connection, sql);
    }

private slots:
    void init()
    {
        QVERIFY(TestDb::makeReferenceDataModule(m_folder, m_module));
    }
    void cleanup()
    {
        m_module.reset();
        m_folder.reset();
    }

    // Each row names a data set, the connection it must use, and a column its result must have.
    void referenceFilesOpenOnFirstUse_data()
    {
        QTest::addColumn<QString>("dataSet");
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("column");
        QTest::newRow("trains") << "ADOQuery_TrainNumber" << "ADOConnection_Train" << "TrainNumber";
        QTest::newRow("flights") << "ADOQuery_AeroTime" << "ADOConnection_Aero" << "PlaneNumber";
        QTest::newRow("postal codes") << "ADOQuery_PostalCode" << "ADOConnection_PostalCode" << "PostalCode";
        QTest::newRow("mobile numbers") << "ADOQuery_MobileTelephone" << "ADOConnection_MobileTelephone" << "MobileTelephoneCode";
        QTest::newRow("bus lines") << "ADOQuery_Bus" << "ADOConnection_Bus" << "Name";
        QTest::newRow("business database") << "ADOQuery_ProductType" << "ADOConnection_Main" << "Name";
    }
    void referenceFilesOpenOnFirstUse()
    {
        QFETCH(QString, dataSet);
        QFETCH(QString, connection);
        QFETCH(QString, column);
        TDataSetModel* ds = nullptr;
        TLazyConnection* conn = nullptr;
        // Matches on objectName() over the list from moduleObjects(), so every member must carry
        // its own name as its object name.
        for (QObject* o : moduleObjects()) {
            if (o->objectName() == dataSet)
                ds = qobject_cast<TDataSetModel*>(o);
            if (o->objectName() == connection)
                conn = qobject_cast<TLazyConnection*>(o);
        }
        QVERIFY(ds && conn);
        // The data set must be bound to exactly the connection named in the row.
        QCOMPARE(ds->connection(), conn);
        // The connection stays closed until the data set first needs it. Opening the data set
        // opens it.
        QVERIFY(!conn->isOpen());
        QVERIFY2(ds->open(), qPrintable(ds->lastError()));
        QVERIFY(conn->isOpen());
        QVERIFY(ds->fieldIndex(column) >= 0);
        // The business database has no ProductType rows, as openDataSetHoldsNoLock shows, so only
        // the reference files must return records.
        if (connection != QLatin1String("ADOConnection_Main"))
            QVERIFY(ds->recordCount() > 0);
    }

    void missingReferenceFileIsReportedAndNotCreated()
    {
        const QString bus = m_folder->databasePath(QStringLiteral("Bus.mdb"));
        QVERIFY(QFile::remove(bus));
        // Opening fails, and the error names the missing file.
        QVERIFY(!m_module->ADOQuery_Bus.open());
        QVERIFY2(m_module->ADOQuery_Bus.lastError().contains(QStringLiteral("Bus.mdb")),
                 qPrintable(m_module->ADOQuery_Bus.lastError()));
        // The failed open must not leave an empty Bus.mdb behind.
        QVERIFY(!QFile::exists(bus));
        // The other files are not affected.
        QVERIFY(m_module->ADOQuery_PostalCode.open());
    }

    void lookupsKeepRowsWithDanglingKeys()
    {
        TLazyConnection& aero = m_module->ADOConnection_Aero;
        QVERIFY(aero.Connect());
        // Station 99 has no Station row and the airline is NULL, so two look-ups of this row have
        // nothing to find.
        QVERIFY(aero.executeScript(QStringLiteral(
            "INSERT INTO AeroTime (AeroTimeID, PlaneNumber, BeginStation, EndStation, AirwaysID) VALUES (100, 'ZZ1', 99, 1, NULL)")));
        TDataSetModel& flights = m_module->ADOQuery_AeroTime;
        QVERIFY2(flights.open(), qPrintable(flights.lastError()));
        const int cz = flights.locate(QStringLiteral("PlaneNumber"), QStringLiteral("CZ6901"));
        QVERIFY(cz >= 0);
        // The look-up fields resolve the row's keys to the names in the look-up tables.
        QCOMPARE(flights.text(cz, QStringLiteral("up_beginstation")), QStringLiteral("深圳宝安"));
        QCOMPARE(flights.text(cz, QStringLiteral("up_endstation")), QStringLiteral("西安咸阳"));
        QCOMPARE(flights.text(cz, QStringLiteral("up_airways")), QStringLiteral("中国南方航空"));
        QCOMPARE(flights.text(cz, QStringLiteral("BeginStation")), QStringLiteral("5")); // a result column, not a field
        const int dangling = flights.locate(QStringLiteral("PlaneNumber"), QStringLiteral("ZZ1"));
        QVERIFY(dangling >= 0);
        // A dangling key gives empty text, but the row is still in the result and its other
        // look-up still resolves.
        QCOMPARE(flights.text(dangling, QStringLiteral("up_beginstation")), QString());
        QCOMPARE(flights.text(dangling, QStringLiteral("up_endstation")), QStringLiteral("北京首都"));
        QCOMPARE(flights.text(dangling, QStringLiteral("up_airways")), QString());
        // A look-up field has a header title of its own.
        QCOMPARE(flights.headerData(flights.fieldIndex(QStringLiteral("up_airways")), Qt::Horizontal).toString(),
                 QStringLiteral("航空公司"));

        // A look-up data set read again brings its new rows into the look-ups at once.
        QVERIFY(aero.executeScript(QStringLiteral("INSERT INTO Station (StationID, StationName) VALUES (99, '昆明长水')")));
        // Only the look-up data set is read again. The flight data set shows the new station name
        // without being reopened.
        QVERIFY(m_module->ADOQuery_AeroBeginStation.requery());
        QCOMPARE(flights.text(dangling, QStringLiteral("up_beginstation")), QStringLiteral("昆明长水"));
    }

    void sortOrdersRecordsAndIsForgottenOnClose()
    {
        TDataSetModel& codes = m_module->ADOQuery_PostalCode;
        QVERIFY(codes.open());
        const int n = codes.recordCount();
        const QString first = codes.text(0, QStringLiteral("City"));
        // setSort answers true and reorders the records. AreaCode "0757" comes first and "010"
        // last.
        QVERIFY(codes.setSort(QStringLiteral("AreaCode DESC")));
        QCOMPARE(codes.text(0, QStringLiteral("AreaCode")), QStringLiteral("0757"));
        QCOMPARE(codes.text(n - 1, QStringLiteral("AreaCode")), QStringLiteral("010"));
        // Sorting by ID brings back the record that was first when the data set opened.
        QVERIFY(codes.setSort(QStringLiteral("ID ASC")));
        QCOMPARE(codes.text(0, QStringLiteral("City")), first);
        // A sort on an unknown column is refused, and the sort that was set before stays.
        QVERIFY(!codes.setSort(QStringLiteral("Nothing DESC")));
        QCOMPARE(codes.sort(), QStringLiteral("ID ASC"));
        // Reading again forgets the sort, leaving an empty sort string.
        QVERIFY(codes.requery());
        QCOMPARE(codes.sort(), QString());
    }

    // Data sets read all their rows, so an open one never blocks a write through another connection.
    void openDataSetHoldsNoLock()
    {
        QVERIFY(m_module->ADOQuery_ProductType.open());
        QVERIFY(m_module->ADOQuery_WebURL.open());
        DbConnection other;
        // A second, independent connection on the main database file. The open data sets on the
        // module's connection must not block its insert.
        QVERIFY(other.open(DbConnectionSettings{m_folder->databasePath(), {}, 200}));
        QVERIFY2(other.executeScript(QStringLiteral("INSERT INTO ProductType (Name) VALUES ('硬件')")), qPrintable(other.lastError()));
        QVERIFY(m_module->ADOQuery_ProductType.requery());
        // One row after one insert shows that ProductType started empty.
        QCOMPARE(m_module->ADOQuery_ProductType.recordCount(), 1);
    }

    void mainConnectionFollowsTheDataSource()
    {
        QVERIFY(m_module->ADOQuery_ProductType.open());
        const QString other = m_folder->databasePath(QStringLiteral("Other.mdb"));
        // The copy of the main file gets a row of its own, so it can be told apart after the
        // switch.
        QVERIFY(QFile::copy(m_folder->databasePath(), other));
        DbConnection writer;
        QVERIFY(writer.open(other));
        QVERIFY(writer.executeScript(QStringLiteral("INSERT INTO ProductType (Name) VALUES ('别处的')")));
        writer.close();
        // Switching the main file closes the main connection and every data set on it. The next
        // open reads the new file.
        m_module->SetMainDatabaseFile(other);
        QVERIFY(!m_module->ADOQuery_ProductType.isOpen());
        QVERIFY(!m_module->ADOConnection_Main.isOpen());
        QVERIFY(m_module->ADOQuery_ProductType.open());
        QCOMPARE(m_module->ADOQuery_ProductType.text(0, QStringLiteral("Name")), QStringLiteral("别处的"));
        QVERIFY(m_module->ADOQuery_PostalCode.open()); // the reference files stay where they were
        QCOMPARE(m_module->ADOConnection_PostalCode.filePath(), m_folder->databasePath(QStringLiteral("PostalCode.mdb")));
    }

    void comboBoxLoadData()
    {
        QComboBox combo;
        TLazyConnection* pc = &m_module->ADOConnection_PostalCode;
        // Name and value: each distinct pair once (苏州 and 昆山 share 江苏省 and 0512).
        QVERIFY(ComboBoxLoadData(*m_module, &combo, pc, {}, QStringLiteral("PostalCode"), QStringLiteral("Province"), true,
                                           QStringLiteral("AreaCode"), false, QStringLiteral(" where Province = :Province"),
                                           {{QStringLiteral("Province"), QStringLiteral("江苏省")}}));
        // 苏州 and 昆山 share a name and a value, so three cities give three items. All of them show
        // the province name.
        QCOMPARE(TestWidgets::comboItems(combo), (QStringList{"江苏省", "江苏省", "江苏省"}));
        QCOMPARE(TestWidgets::comboItems(combo, true), (QStringList{"025", "0512", "0510"}));
        // Loading leaves no item chosen.
        QCOMPARE(combo.currentIndex(), -1);

        // Name only: distinct names, each with an empty value.
        QVERIFY(ComboBoxLoadData(*m_module, &combo, pc, {}, QStringLiteral("PostalCode"), QStringLiteral("Province"), false,
                                           {}, false, {}));
        // Without value fields, each province appears once, which gives 11 items with empty data.
        QCOMPARE(combo.count(), 11);
        QCOMPARE(combo.findText(QStringLiteral("江苏省")) >= 0, true);
        QCOMPARE(combo.itemData(0).toString(), QString());

        // Value only, through a connection string (a temporary connection on the file).
        QVERIFY(ComboBoxLoadData(*m_module, &combo, nullptr, m_folder->databasePath(QStringLiteral("AeroTime.mdb")),
                                           QStringLiteral("Airways"), {}, false, QStringLiteral("AirwaysID"), false,
                                           QStringLiteral(" order by AirwaysID")));
        QCOMPARE(TestWidgets::comboItems(combo, true), (QStringList{"1", "2", "3", "4"}));
        QCOMPARE(TestWidgets::comboItems(combo), (QStringList{"", "", "", ""}));

        // A statement the database refuses leaves the combo as it was and names the reason.
        QVERIFY(!ComboBoxLoadData(*m_module, &combo, pc, {}, QStringLiteral("NoSuchTable"), QStringLiteral("Name"), false,
                                            {}, false, {}));
        QVERIFY(!m_module->lastError().isEmpty());
        // The failed load leaves the four items from the previous load.
        QCOMPARE(combo.count(), 4);
        // A database error goes to lastError() and shows no prompt.
        QVERIFY(Prompt::shownTexts().isEmpty());
    }

    void missingArgumentsShowTheirMessages_data()
    {
        // The number picks a case in the switch below. The message is the only text the prompt
        // must show.
        QTest::addColumn<int>("call");
        QTest::addColumn<QString>("message");
        QTest::newRow("combo without table") << 0 << "ComboBoxLoadData函数的DataTable参数值为空！";
        QTest::newRow("combo without fields") << 1 << "ComboBoxLoadData函数的DataNameField、DataValueField参数都为空！";
        QTest::newRow("combo without connection") << 2 << "ComboBoxLoadData函数参数填写不完整！";
        QTest::newRow("list without connection") << 3 << "ListViewLoadData函数的数据查询设置参数填写不完整！";
        QTest::newRow("update without connection") << 4 << "UpdateData函数的数据查询设置参数填写不完整！";
        QTest::newRow("unique name without connection") << 5 << "程序遇到功能调用错误，建议重新启动本程序后重试！";
    }
    void missingArgumentsShowTheirMessages()
    {
        QFETCH(int, call);
        QFETCH(QString, message);
        QComboBox combo;
        combo.addItem(QStringLiteral("保留"));
        QTreeWidget list;
        TLazyConnection* pc = &m_module->ADOConnection_PostalCode;
        const QString t = QStringLiteral("PostalCode");
        const QString f = QStringLiteral("City");
        bool ok = true;
        switch (call) {
        // Each case leaves out one argument: the table, both fields, or the connection.
        case 0: ok = ComboBoxLoadData(*m_module, &combo, pc, {}, {}, f, false, {}, false, {}); break;
        case 1: ok = ComboBoxLoadData(*m_module, &combo, pc, {}, t, {}, false, {}, false, {}); break;
        case 2: ok = ComboBoxLoadData(*m_module, &combo, nullptr, {}, t, f, false, {}, false, {}); break;
        case 3: ok = ListViewLoadData(*m_module, &list, nullptr, {}, QStringLiteral("select 1"), 0); break;
        case 4: ok = m_module->UpdateData(nullptr, {}, QStringLiteral("delete from PostalCode")); break;
        case 5: ok = m_module->AddUniqueNameRow(nullptr, {}, QStringLiteral("ProductType"), QStringLiteral("Name"), QStringLiteral("x")); break;
        }
        // Every case fails with a prompt only. lastError() stays empty and the combo keeps its one
        // item.
        QVERIFY(!ok);
        QCOMPARE(Prompt::shownTexts(), QStringList{message});
        QCOMPARE(m_module->lastError(), QString());
        QCOMPARE(combo.count(), 1);
        // 22 rows still, so case 4's delete never ran.
        QCOMPARE(scalar(m_module->ADOConnection_PostalCode, QStringLiteral("select count(*) from PostalCode")), QStringLiteral("22"));
    }

    void listViewLoadData()
    {
        QTreeWidget list;
        // Passing 2 means the first two result columns go into the item's UserRole data, each
        // followed by "#@#@". The remaining columns become the texts. With ID, Province, City and
        // AreaCode, the texts are the city and the area code.
        list.setColumnCount(2);
        list.addTopLevelItem(new QTreeWidgetItem(QStringList{"旧的"}));
        QVERIFY(ListViewLoadData(*m_module, &list, &m_module->ADOConnection_PostalCode, {},
                                           QStringLiteral("select ID, Province, City, AreaCode from PostalCode "
                                                          "where City = :City or City = ' 不修剪 '"),
                                           2, {{QStringLiteral("City"), QStringLiteral("青岛")}}));
        // The old item is replaced. Only 青岛 matches, because no city equals ' 不修剪 '.
        QCOMPARE(list.topLevelItemCount(), 1);
        const QTreeWidgetItem* item = list.topLevelItem(0);
        QCOMPARE(item->text(0), QStringLiteral("青岛"));
        QCOMPARE(item->text(1), QStringLiteral("0532"));
        // 17 is the row's ID and 山东省 its province, each with the separator after it.
        QCOMPARE(item->data(0, Qt::UserRole).toString(), QStringLiteral("17#@#@山东省#@#@"));

        // Values are not trimmed.
        QVERIFY(ListViewLoadData(*m_module, &list, &m_module->ADOConnection_PostalCode, {},
                                           QStringLiteral("select 'a', ' b ', 'c', 'd'"), 2));
        QCOMPARE(list.topLevelItem(0)->text(0), QStringLiteral("c"));
        QCOMPARE(list.topLevelItem(0)->text(1), QStringLiteral("d"));
        // ' b ' keeps its spaces in the data, and 'c' and 'd' become the two texts.
        QCOMPARE(list.topLevelItem(0)->data(0, Qt::UserRole).toString(), QStringLiteral("a#@#@ b #@#@"));

        QVERIFY(!ListViewLoadData(*m_module, &list, &m_module->ADOConnection_PostalCode, {}, QStringLiteral("select nonsense from"), 0));
        QVERIFY(!m_module->lastError().isEmpty());
        // A refused statement leaves the list with the item of the previous load.
        QCOMPARE(list.topLevelItemCount(), 1);
    }

    void getComboSelectedValue()
    {
        QComboBox combo;
        // The combo is editable, so the value is looked up from the typed text rather than from
        // the current index.
        combo.setEditable(true);
        combo.addItem(QStringLiteral("T101"), QStringLiteral("1"));
        combo.addItem(QStringLiteral("K51"), QStringLiteral("3"));
        combo.setEditText(QString());
        // Empty text answers "-1" and shows no prompt.
        QCOMPARE(GetComboSelectedValue(&combo, QStringLiteral("不存在！")), QStringLiteral("-1"));
        QVERIFY(Prompt::shownTexts().isEmpty());

        combo.setEditText(QStringLiteral("T10"));
        // A partial match counts as no match. The answer is "-1", and the given message is shown.
        QCOMPARE(GetComboSelectedValue(&combo, QStringLiteral("不存在！")), QStringLiteral("-1"));
        QCOMPARE(Prompt::shownTexts(), QStringList{"不存在！"});

        combo.setEditText(QStringLiteral("k51")); // letter case does not matter
        // A case-insensitive match selects the item and returns its data. No second prompt
        // appears.
        QCOMPARE(GetComboSelectedValue(&combo, QStringLiteral("不存在！")), QStringLiteral("3"));
        QCOMPARE(combo.currentIndex(), 1);
        QCOMPARE(Prompt::shownTexts().size(), 1);
    }

    void addUniqueNameRow()
    {
        TLazyConnection& main = m_module->ADOConnection_Main;
        // The first row in an empty table gets key 1.
        QVERIFY(m_module->AddUniqueNameRow(&main, {}, QStringLiteral("ProductType"), QStringLiteral("Name"), QStringLiteral("软件")));
        QCOMPARE(scalar(main, QStringLiteral("select ID from ProductType where Name = '软件'")), QStringLiteral("1"));
        QVERIFY(main.executeScript(QStringLiteral("DELETE FROM ProductType")));
        // The key after a deleted one is new, and a name that exists is refused.
        QVERIFY(m_module->AddUniqueNameRow(&main, {}, QStringLiteral("ProductType"), QStringLiteral("Name"), QStringLiteral("服务")));
        // Key 2 after the only row was deleted shows that deleted keys are not reused.
        QCOMPARE(scalar(main, QStringLiteral("select ID from ProductType where Name = '服务'")), QStringLiteral("2"));
        // A duplicate name is refused with a prompt naming it, and no row is added.
        QVERIFY(!m_module->AddUniqueNameRow(&main, {}, QStringLiteral("ProductType"), QStringLiteral("Name"), QStringLiteral("服务")));
        QCOMPARE(Prompt::shownTexts(), QStringList{"添加的产品类型“服务”已经存在！"});
        QCOMPARE(scalar(main, QStringLiteral("select count(*) from ProductType")), QStringLiteral("1"));

        // A category table keyed by a column named after it.
        TLazyConnection& mobile = m_module->ADOConnection_MobileTelephone;
        // This table's name column has the table's own name, and its key is MobileTelephoneTypeID.
        // The next key here is 5.
        QVERIFY(m_module->AddUniqueNameRow(&mobile, {}, QStringLiteral("MobileTelephoneType"), QStringLiteral("MobileTelephoneType"),
                                           QStringLiteral("大众卡")));
        QCOMPARE(scalar(mobile, QStringLiteral("select MobileTelephoneTypeID from MobileTelephoneType where MobileTelephoneType = '大众卡'")),
                 QStringLiteral("5"));
    }

    void nextIdOf_data()
    {
        // Keys inserted into Product, a key to delete afterwards (0 deletes nothing), and the key
        // NextIdOf must give.
        QTest::addColumn<QList<int>>("existing");
        QTest::addColumn<int>("deleteKey");
        QTest::addColumn<int>("expected");
        QTest::newRow("empty table") << QList<int>{} << 0 << 1;
        QTest::newRow("after 3 and 9") << QList<int>{3, 9} << 0 << 10;
        QTest::newRow("deleted highest key not reused") << QList<int>{3, 9} << 9 << 10;
    }
    void nextIdOf()
    {
        QFETCH(QList<int>, existing);
        QFETCH(int, deleteKey);
        QFETCH(int, expected);
        TLazyConnection& main = m_module->ADOConnection_Main;
        QVERIFY(main.Connect());
        for (int k : existing)
            QVERIFY(main.executeScript(QStringLiteral("INSERT INTO Product (ProductID, ProductName) VALUES (%1, 'p')").arg(k)));
        if (deleteKey)
            QVERIFY(main.executeScript(QStringLiteral("DELETE FROM Product WHERE ProductID = %1").arg(deleteKey)));
        // -5 is never a valid answer, so it shows whether the call wrote id.
        int id = -5;
        QVERIFY(m_module->NextIdOf(&main, QStringLiteral("Product"), QStringLiteral("ProductID"), &id));
        QCOMPARE(id, expected);
    }

    // A key that cannot be read is an error, never a key 0 to insert.
    void nextIdOfFailure_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<bool>("removeFile");
        QTest::newRow("no such table") << "NoSuchTable" << "ID" << false;
        QTest::newRow("no such column") << "Product" << "NoSuchID" << false;
        QTest::newRow("database file missing") << "Product" << "ProductID" << true;
    }
    void nextIdOfFailure()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(bool, removeFile);
        if (removeFile)
            QVERIFY(QFile::remove(m_folder->databasePath()));
        int id = -5;
        QVERIFY(!m_module->NextIdOf(&m_module->ADOConnection_Main, table, column, &id));
        // On failure, id keeps its value.
        QCOMPARE(id, -5);
        QVERIFY(!m_module->lastError().isEmpty());
        // A null connection fails as well.
        QVERIFY(!m_module->NextIdOf(nullptr, table, column, &id));
    }

    void updateDataBindsValues()
    {
        TLazyConnection& pc = m_module->ADOConnection_PostalCode;
        // A value with a quote and a second statement. Stored as typed, it shows that values are
        // bound rather than pasted into the SQL.
        const QString tricky = QStringLiteral("O'Brien'); DROP TABLE PostalCode; --");
        // The update fails because PostalCode has no Remark column, and the database's message
        // reaches lastError().
        QVERIFY(m_module->UpdateData(&pc, {}, QStringLiteral("update PostalCode set Remark = 1 where City = :City"),
                                     {{QStringLiteral("City"), tricky}})
                == false); // no such column: the database's refusal reaches the caller
        QVERIFY(m_module->lastError().contains(QStringLiteral("Remark")));
        // Both parameters are bound. The city becomes the tricky text exactly, and the count of 22
        // shows that no DROP ran.
        QVERIFY(m_module->ExecuteSqlOn(&pc, QStringLiteral("update PostalCode set City = :City where ID = :ID"),
                                       {{QStringLiteral("City"), tricky}, {QStringLiteral("ID"), 1}}));
        QCOMPARE(scalar(pc, QStringLiteral("select City from PostalCode where ID = 1")), tricky);
        QCOMPARE(scalar(pc, QStringLiteral("select count(*) from PostalCode")), QStringLiteral("22"));
    }

    void editCategoryTable()
    {
        // EditCategoryTable creates its editor through this registration, so it gets the stub.
        WindowRegistry::registerForm(QStringLiteral("TfrmInfoTypeProperty"), WindowRegistry::Kind::Dialog,
                                     [](QWidget* parent) { return new StubCategoryEditor(parent); });
        TDataSetModel& types = m_module->ADOQuery_MobileTelephoneType;
        // The data set is closed before the call and open after it.
        QVERIFY(!types.isOpen());
        const QString text = EditCategoryTable(&m_module->ADOConnection_MobileTelephone, {}, QStringLiteral("SIM卡分类"),
                                               QStringLiteral("MobileTelephoneType"), QStringLiteral("MobileTelephoneType"), &types);
        QCOMPARE(text, QStringLiteral("新分类"));
        QVERIFY(types.isOpen());
        const QVariantMap& r = StubCategoryEditor::received;
        QCOMPARE(r.value(QStringLiteral("title")).toString(), QStringLiteral("SIM卡分类"));
        // The label caption is the title with "(&U)：" added.
        QCOMPARE(r.value(QStringLiteral("LabelCaption")).toString(), QStringLiteral("SIM卡分类(&U)："));
        QCOMPARE(r.value(QStringLiteral("TableName")).toString(), QStringLiteral("MobileTelephoneType"));
        QCOMPARE(r.value(QStringLiteral("NameFieldName")).toString(), QStringLiteral("MobileTelephoneType"));
        QCOMPARE(r.value(QStringLiteral("Connection")).value<QObject*>(), &m_module->ADOConnection_MobileTelephone);
        QCOMPARE(r.value(QStringLiteral("DataSet")).value<QObject*>(), &types);
        // With no form registered under the name, EditCategoryTable answers an empty string.
        WindowRegistry::unregisterForm(QStringLiteral("TfrmInfoTypeProperty"));
        QCOMPARE(EditCategoryTable(&m_module->ADOConnection_Main, {}, QStringLiteral("产品分类"), QStringLiteral("ProductType"),
                                   QStringLiteral("Name"), &m_module->ADOQuery_ProductType),
                 QString());
    }

private:
    // The six connections and six data sets searched by name in referenceFilesOpenOnFirstUse.
    QList<QObject*> moduleObjects()
    {
        TDataModuleResourceData* m = m_module.get();
        return {&m->ADOConnection_Train, &m->ADOConnection_Aero, &m->ADOConnection_PostalCode,
                &m->ADOConnection_MobileTelephone, &m->ADOConnection_Bus, &m->ADOConnection_Main,
                &m->ADOQuery_TrainNumber, &m->ADOQuery_AeroTime, &m->ADOQuery_PostalCode,
                &m->ADOQuery_MobileTelephone, &m->ADOQuery_Bus, &m->ADOQuery_ProductType};
    }

    // Replaced in init() and released in cleanup(), module first.
    std::unique_ptr<TestProgramFolder> m_folder;
    std::unique_ptr<TDataModuleResourceData> m_module;
};

KELVRAY_TEST_MAIN(TestDataModuleResourceData)
#include "tst_DataModuleResourceData.moc"
