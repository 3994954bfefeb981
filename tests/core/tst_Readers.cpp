/*
 * Checks the database module's readers, lookups and data-changing statements against a real
 * business database file. Each test gets a fresh program folder and database from init, seeded
 * with a few customers, contacts, projects and one contract. The test then calls TdmeDatabase or
 * the combo loaders and compares their text forms, fallbacks and failure results. Record reads
 * come back as name=value lines, which RecordValues looks up by field name. cleanup releases the
 * database before the folder that holds its file.
 */
#include "DbConversions.h"
#include "KeywordCombos.h"
#include "RecordValues.h"
#include "TestDb.h"
#include "TestMain.h"
#include "TestProgramFolder.h"
#include "dmeDatabase.h"

#include <QComboBox>
#include <QtTest>

// The reading half of the business data module against a real database file.
class TestReaders : public QObject {
    Q_OBJECT

    void run(const QString& sql) { QVERIFY2(m_db->ADOConnection1.executeScript(sql), qPrintable(sql)); }

private slots:
    // Runs before every test, so each test starts from the same seed rows and no test sees
    // another's changes; the failure message carries the reason the database could not be opened.
    void init()
    {
        QString why;
        QVERIFY2(TestDb::openBusinessDatabase(m_folder, m_db, &why), qPrintable(why));
        // The seed rows are chosen for edge cases: a padded name and status, an empty telephone, a
        // NULL status, a midnight date, a date with a time, yes/no flags, a currency value and a
        // NULL project process.
        run(QStringLiteral(
            "INSERT INTO Customer(ID, Name, Status, Telephone, CreatedTime) VALUES(1, '  华为技术  ', ' 正式 ', '', '2004-03-09 00:00:00');"
            "INSERT INTO Customer(ID, Name, Status) VALUES(2, '', NULL);"
            "INSERT INTO CorrMan(ID, Name, Customer, Main, Personal, Birthday) VALUES(1, '张三', 1, 1, 0, '1970-05-06 08:05:00');"
            "INSERT INTO CorrMan(ID, Name, Customer, Main, Personal) VALUES(2, '李四', 1, 0, 1);"
            "INSERT INTO Project(ID, Subject, Customer, Process, Premoney) VALUES(1, '网络改造', 1, 2, 599.9);"
            "INSERT INTO Project(ID, Subject, Customer, Process) VALUES(2, '空项目', 1, NULL);"
            "INSERT INTO Contract(ID, Subject, Customer) VALUES(1, '采购合同', 1);"
            "INSERT INTO ContractProduct(Contract, Product) VALUES(1, 7);"));
    }
    // The database object is reset before the folder object so that it is gone before its folder
    // is.
    void cleanup()
    {
        m_db.reset();
        m_folder.reset();
    }

    // The text forms every caller converts back from.
    void recordTextForms_data()
    {
        // sql holds an :ID placeholder that LoadRecordValues binds to id; name is the field to
        // look up and expected its text.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        const QString customer = QStringLiteral("SELECT * FROM Customer WHERE ID=:ID");
        const QString corrMan = QStringLiteral("SELECT * FROM CorrMan WHERE ID=:ID");
        QTest::newRow("text trimmed") << customer << 1 << "Name" << "华为技术";
        // Empty and NULL text both become a single blank, so a caller cannot tell them apart from
        // the text alone.
        QTest::newRow("empty text is one blank") << customer << 1 << "Telephone" << " ";
        QTest::newRow("NULL text is one blank") << customer << 2 << "Status" << " ";
        QTest::newRow("integer") << customer << 1 << "ID" << "1";
        // A date whose time is exactly midnight is written as the date only; the Birthday row
        // below keeps its 08:05:00.
        QTest::newRow("midnight leaves out the time") << customer << 1 << "CreatedTime" << "2004-03-09";
        QTest::newRow("empty date is one blank") << customer << 2 << "CreatedTime" << " ";
        QTest::newRow("date and time") << corrMan << 1 << "Birthday" << "1970-05-06 08:05:00";
        QTest::newRow("yes") << corrMan << 1 << "Main" << "True";
        QTest::newRow("no") << corrMan << 1 << "Personal" << "False";
        // 599.9 comes back as "599.9", with no trailing zero added.
        QTest::newRow("currency shortest form") << QStringLiteral("SELECT Premoney FROM Project WHERE ID=:ID") << 1 << "Premoney"
                                                << "599.9";
        // In a join the value is keyed by the bare column name, here Subject, not Project.Subject.
        QTest::newRow("joined columns keep their tables")
            << QStringLiteral("SELECT Customer.Name, Project.Subject FROM Customer, Project WHERE Project.Customer=Customer.ID "
                              "AND Project.ID=:ID")
            << 1 << "Subject" << "网络改造";
    }
    void recordTextForms()
    {
        QFETCH(QString, sql);
        QFETCH(int, id);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        // The list starts with a line that no query produces, to prove that LoadRecordValues
        // replaces the list instead of appending to it.
        QStringList values{QStringLiteral("Old=line")};
        QVERIFY2(m_db->LoadRecordValues(values, sql, id), qPrintable(m_db->lastError()));
        QVERIFY(!RecordValues::contains(values, QStringLiteral("Old")));
        QVERIFY2(RecordValues::contains(values, name), qPrintable(values.join(QLatin1Char('|'))));
        QCOMPARE(RecordValues::value(values, name), expected);
    }

    // A query with no row succeeds with an empty list; a failing query also empties the list but
    // returns false and sets lastError.
    void recordWithoutRowOrFailing()
    {
        QStringList values{QStringLiteral("Old=line")};
        QVERIFY(m_db->LoadRecordValues(values, QStringLiteral("SELECT * FROM Customer WHERE ID=:ID"), 99));
        QVERIFY(values.isEmpty());
        values << QStringLiteral("Old=line");
        QVERIFY(!m_db->LoadRecordValues(values, QStringLiteral("SELECT * FROM NoSuchTable WHERE ID=:ID"), 1));
        QVERIFY(values.isEmpty());
        QVERIFY(!m_db->lastError().isEmpty());
    }

    void namesAndSingleValues()
    {
        QCOMPARE(m_db->GetCustomerName(1), QStringLiteral("华为技术"));
        // Customer 2 has an empty name, which reads as one blank, while a missing customer (99)
        // gives a null string.
        QCOMPARE(m_db->GetCustomerName(2), QStringLiteral(" "));
        QCOMPARE(m_db->GetCustomerName(99), QString());
        QCOMPARE(m_db->GetCorrManName(2), QStringLiteral("李四"));
        QCOMPARE(m_db->GetProjectSubject(1), QStringLiteral("网络改造"));
        QCOMPARE(m_db->GetContractSubject(1), QStringLiteral("采购合同"));

        // Project 2 has a NULL Process, yet it still reads as a named stage; an unknown project
        // gives an empty string.
        QCOMPARE(m_db->GetProjectProcessName(2), QStringLiteral("进行中"));
        QCOMPARE(m_db->GetProjectProcessName(99), QString());
        QVERIFY(m_db->ContractProductExists(1, 7));
        QVERIFY(!m_db->ContractProductExists(1, 8));
    }

    // A signature is what the settings hold, trimmed, and empty without one; one that cannot be
    // read is a failure, never an empty signature.
    void signatures()
    {
        run(QStringLiteral("UPDATE FaxSettings SET Name=' 销售部 ' WHERE ID=1; DELETE FROM ShortMessageSettings;"));
        QString signature = QStringLiteral("旧署名");
        // signature starts with an old value to show that a successful read overwrites it.
        QVERIFY(m_db->GetFaxSignature(signature));
        QCOMPARE(signature, QStringLiteral("销售部"));
        // ShortMessageSettings was emptied above, so this read succeeds with an empty signature.
        QVERIFY(m_db->GetShortMessageSignature(signature));
        QCOMPARE(signature, QString());
        // With the Name column renamed the read must fail rather than report an empty signature.
        run(QStringLiteral("ALTER TABLE FaxSettings RENAME COLUMN Name TO Sender;"));
        QVERIFY(!m_db->GetFaxSignature(signature));
        QVERIFY(!m_db->lastError().isEmpty());
    }

    void maxIdOf()
    {
        // The highest ID in a filled table, 0 for an empty table, and -1 when the query fails.
        QCOMPARE(m_db->MaxIdOf(QStringLiteral("Customer")), 2);
        QCOMPARE(m_db->MaxIdOf(QStringLiteral("Attachment")), 0);
        QCOMPARE(m_db->MaxIdOf(QStringLiteral("NoSuchTable")), -1);
    }

    void keyListsAndColumns()
    {
        // LoadCorrManIds appends to the list, so "kept" stays in front of the IDs 1 and 2.
        QStringList ids{QStringLiteral("kept")};
        QVERIFY(m_db->LoadCorrManIds(ids, QStringLiteral("SELECT ID FROM CorrMan WHERE Customer=1 ORDER BY ID")));
        QCOMPARE(ids, (QStringList{"kept", "1", "2"}));

        QStringList idColumn;
        // LoadIdColumn takes the column named ID wherever it stands in the select list, and fails
        // when no such column is selected.
        QVERIFY(m_db->LoadIdColumn(idColumn, QStringLiteral("SELECT Name, ID FROM CorrMan ORDER BY ID DESC")));
        QCOMPARE(idColumn, (QStringList{"2", "1"}));
        QVERIFY(!m_db->LoadIdColumn(idColumn, QStringLiteral("SELECT Name FROM CorrMan")));

        // The statement may carry bound values.
        SqlCondition byName(QStringLiteral("SELECT ID FROM Customer WHERE Name LIKE "));
        // addText binds "%华为%" as a value, and append adds its placeholder after LIKE.
        byName.append(byName.addText(QStringLiteral("%华为%")));
        QStringList found;
        QVERIFY(m_db->LoadFirstColumn(found, byName));
        QCOMPARE(found, QStringList{"1"});

        QStringList names, customers;
        // Each list in the initializer receives one result column, in select-list order.
        QVERIFY(m_db->LoadColumnsInto({&names, &customers}, QStringLiteral("SELECT Name, Customer FROM CorrMan ORDER BY ID")));
        QCOMPARE(names, (QStringList{"张三", "李四"}));
        QCOMPARE(customers, (QStringList{"1", "1"}));
        QVERIFY(!m_db->LoadFirstColumn(found, QStringLiteral("SELECT nonsense FROM")));
    }

    void lastCustomerAction()
    {
        QString method = QStringLiteral("unchanged"), subject = QStringLiteral("unchanged");
        QDateTime date = QDateTime::currentDateTime();
        // With no actions the call returns false, sets date to the zero date time and leaves
        // method as it was.
        QVERIFY(!m_db->GetLastCustomerAction(method, date, subject, 1));
        QCOMPARE(date, DbConversions::zeroDateTime());
        QCOMPARE(method, QStringLiteral("unchanged"));

        run(QStringLiteral("INSERT INTO Action_1(ID, Subject, DoDate, Method, Customer) VALUES(1, '初次拜访', '2004-03-01 00:00:00', 3, 1);"
                           "INSERT INTO Action_1(ID, Subject, DoDate, Method, Customer) VALUES(2, ' 报价 ', '2004-03-09 00:00:00', 2, 1);"
                           "INSERT INTO Action_1(ID, Subject, DoDate, Method, Customer) VALUES(3, '别的客户', '2005-01-01 00:00:00', 2, 2);"));
        // Action 2 has the customer's latest DoDate; action 3 is later but belongs to customer 2.
        // Method code 2 reads as "电话" and the subject is trimmed.
        QVERIFY(m_db->GetLastCustomerAction(method, date, subject, 1));
        QCOMPARE(method, QStringLiteral("电话"));
        QCOMPARE(subject, QStringLiteral("报价"));
        QCOMPARE(date, QDateTime(QDate(2004, 3, 9), QTime(0, 0)));
    }

    void topProjectPeople()
    {
        QString name = QStringLiteral("unchanged");
        // Without any ProjectCustomer or ProjectCorrMan rows both calls give their fixed fallback
        // text.
        m_db->GetTopProjectCustomer(1, name);
        QCOMPARE(name, QStringLiteral("没有重要影响客户"));
        m_db->GetTopProjectCorrMan(1, name);
        QCOMPARE(name, QStringLiteral("没有重要影响联系人"));

        run(QStringLiteral("INSERT INTO Customer(ID, Name) VALUES(3, '中兴');"
                           "INSERT INTO ProjectCustomer(Project, Customer, Importance) VALUES(1, 1, 5);"
                           "INSERT INTO ProjectCustomer(Project, Customer, Importance) VALUES(1, 3, 1);"
                           "INSERT INTO ProjectCorrMan(Project, CorrMan, Importance) VALUES(1, 2, 2);"));
        // Customer 3 has Importance 1 and customer 1 has 5, and customer 3 is returned, so the
        // lower Importance number ranks first.
        m_db->GetTopProjectCustomer(1, name);
        QCOMPARE(name, QStringLiteral("中兴"));
        m_db->GetTopProjectCorrMan(1, name);
        QCOMPARE(name, QStringLiteral("李四"));

        // A failed read leaves the customer's name as it was but gives the contact's fallback.
        run(QStringLiteral("DROP TABLE ProjectCustomer; DROP TABLE ProjectCorrMan;"));
        // name is reset so that the next comparison proves the failed customer read left it
        // untouched.
        name = QStringLiteral("unchanged");
        m_db->GetTopProjectCustomer(1, name);
        QCOMPARE(name, QStringLiteral("unchanged"));
        m_db->GetTopProjectCorrMan(1, name);
        QCOMPARE(name, QStringLiteral("没有重要影响联系人"));
    }

    void statementsThatChangeData()
    {
        run(QStringLiteral("INSERT INTO Action_1(ID, Subject, DoDate) VALUES(1, 'a', '2004-03-01 00:00:00');"
                           "INSERT INTO Action_1(ID, Subject, DoDate) VALUES(2, 'b', '2004-03-01 00:00:00');"
                           "INSERT INTO ActionTClass(ID, Name) VALUES(4, 'c');"
                           "INSERT INTO ActionTemplate(ID, Name, Path) VALUES(5, 't', ' x.txt ');"));
        SqlCondition onlyFirst(QStringLiteral("ID IN (1)"));
        // Only the actions matched by "ID IN (1)" move; action 2 keeps its date.
        QVERIFY(m_db->MoveActionsToDate(onlyFirst, QDateTime(QDate(2004, 4, 2), QTime(0, 0))));
        QStringList dates;
        QVERIFY(m_db->LoadFirstColumn(dates, QStringLiteral("SELECT DoDate FROM Action_1 ORDER BY ID")));
        // Both dates fall at midnight, so they read back as dates only.
        QCOMPARE(dates, (QStringList{"2004-04-02", "2004-03-01"}));

        QCOMPARE(m_db->GetActionTemplateName(5), QStringLiteral("t"));
        // The stored path " x.txt " comes back trimmed.
        QCOMPARE(m_db->GetActionTemplatePath(5), QStringLiteral("x.txt"));
        QVERIFY(m_db->DeleteActionTemplate(5));
        QCOMPARE(m_db->GetActionTemplateName(5), QString());
        QVERIFY(m_db->DeleteTemplateClass(4));
        // Template class 4 was the only row, so the empty table gives 0.
        QCOMPARE(m_db->MaxIdOf(QStringLiteral("ActionTClass")), 0);

        // A bad column or table gives false instead of an exception or a partial result.
        QVERIFY(!m_db->ExecuteSql(QStringLiteral("UPDATE Customer SET NoSuchColumn=1")));
        QVERIFY(!m_db->ExecuteSql(QStringLiteral("DELETE FROM NoSuchTable")));
        QVERIFY(m_db->ExecuteSql(QStringLiteral("DELETE FROM Contract")));
        QCOMPARE(m_db->GetContractSubject(1), QString());
    }

    void lookupCombos()
    {
        QComboBox combo;
        // The placeholder row carrying NoneId stays first, and the loaded rows are added after it.
        combo.addItem(QStringLiteral("-- 新建 --"), NoneId);
        QVERIFY(LoadKeywordCombo(&combo, TKeywordTable::Area, m_db.get()));
        // The area table holds eight rows in the seeded database; row 2 has ID 2.
        QCOMPARE(combo.count(), 1 + 8);
        QCOMPARE(combo.itemText(0), QStringLiteral("-- 新建 --"));
        QCOMPARE(combo.itemText(2), QStringLiteral("华北"));
        QCOMPARE(combo.itemData(2).toInt(), 2);
        // Loaded twice without clearing: every row twice.
        QVERIFY(LoadKeywordCombo(&combo, TKeywordTable::Area, m_db.get()));
        // LoadKeywordCombo never clears the combo, so a second load doubles the rows.
        QCOMPARE(combo.count(), 1 + 16);

        QComboBox customers;
        QVERIFY(LoadKeywordCombo(&customers, TKeywordTable::Customer, m_db.get()));
        QCOMPARE(customers.itemText(0), QStringLiteral("华为技术"));

        // FindOrCreateCity returns the ID of the city under province 2; the city under 10 must not
        // show up in province 2's list.
        const int beijing = m_db->FindOrCreateCity(QStringLiteral("海淀"), 2);
        m_db->FindOrCreateCity(QStringLiteral("浦东"), 10);
        QComboBox cities;
        QVERIFY(LoadCityCombo(&cities, 2, m_db.get()));
        QCOMPARE(cities.count(), 1);
        QCOMPARE(cities.itemText(0), QStringLiteral("海淀"));
        QCOMPARE(cities.itemData(0).toInt(), beijing);

        // After the table is dropped the load fails and adds no rows.
        run(QStringLiteral("DROP TABLE Rank"));
        QComboBox ranks;
        QVERIFY(!LoadKeywordCombo(&ranks, TKeywordTable::Rank, m_db.get()));
        QCOMPARE(ranks.count(), 0);
    }

private:
    // m_folder is declared before m_db, so even without cleanup the members would be destroyed in
    // the same order, the database first.
    std::unique_ptr<TestProgramFolder> m_folder;
    std::unique_ptr<TdmeDatabase> m_db;
};

KELVRAY_TEST_MAIN(TestReaders)
#include "tst_Readers.moc"
