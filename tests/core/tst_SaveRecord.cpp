/*
 * Runs the save methods and the keyword and city lookups against a business database file that
 * init opens anew before every test, with the clock fixed so stamped times are known. Each test
 * passes "Name=value" lines and a key, where -1 asks for a new row, then checks the key written
 * back, the lines the save appended, and the stored rows through SQL helpers. Two tests go below
 * the save methods: one counts statement compilations through an SQLite authorizer, the other
 * makes a separate Python process hold the write lock on the same file.
 */
#include "Clock.h"
#include "RecordValues.h"
#include "TestDb.h"
#include "TestMain.h"
#include "TestProgramFolder.h"
#include "dmeDatabase.h"

#include <QProcess>
#include <QtTest>

#include <sqlite3.h>

// The save family against real database files.
class TestSaveRecord : public QObject {
    Q_OBJECT

    QString scalar(const QString& sql) { return TestDb::scalar(&m_db->ADOConnection1, sql); }
    // Rows of table that match where; the default "1=1" counts every row.
    int count(const QString& table, const QString& where = QStringLiteral("1=1"))
    {
        return TestDb::count(&m_db->ADOConnection1, table, where);
    }

private slots:
    void init()
    {
        QString why;
        QVERIFY2(TestDb::openBusinessDatabase(m_folder, m_db, &why), qPrintable(why));
        // Each stamp written by a save in these tests reads "2026-03-01 09:30:15" until a test
        // sets the clock again.
        Clock::setFixed(QDateTime(QDate(2026, 3, 1), QTime(9, 30, 15)));
    }
    void cleanup()
    {
        // The database object goes before the folder object that gives it its file path.
        m_db.reset();
        m_folder.reset();
    }

    void keysAndTimestamps_data()
    {
        QTest::addColumn<QList<int>>("existing");
        QTest::addColumn<int>("deleteKey");
        QTest::addColumn<int>("expected");
        // A new key is one above the highest existing key, so an empty table yields 1 and keys 1,
        // 2 and 7 yield 8.
        QTest::newRow("first key of an empty table") << QList<int>{} << 0 << 1;
        QTest::newRow("after 1, 2 and 7 comes 8") << QList<int>{1, 2, 7} << 0 << 8;
        // The deleted highest key is never handed out again: rows that still point at it must not
        // become the new record's.
        QTest::newRow("deleted highest key not reused") << QList<int>{1, 2, 7} << 7 << 8;
    }
    void keysAndTimestamps()
    {
        QFETCH(QList<int>, existing);
        QFETCH(int, deleteKey);
        QFETCH(int, expected);
        for (int k : existing)
            QVERIFY(m_db->ADOConnection1.executeScript(QStringLiteral("INSERT INTO Project(ID, Subject) VALUES(%1, 's')").arg(k)));
        // A deleteKey of 0 means nothing is deleted.
        if (deleteKey)
            QVERIFY(m_db->ADOConnection1.executeScript(QStringLiteral("DELETE FROM Project WHERE ID=%1").arg(deleteKey)));

        // On success the save writes the new record's key back into key.
        int key = -1;
        // Lines named like the key and the timestamps never reach the statement.
        QStringList values{"ID=99", "Subject=新项目", "CreatedTime=2000-01-01", "UpdatedTime=2000-01-01"};
        QVERIFY2(m_db->SaveProject(key, values), qPrintable(m_db->lastError()));
        QCOMPARE(key, expected);
        QCOMPARE(scalar(QStringLiteral("SELECT CreatedTime FROM Project WHERE ID=%1").arg(key)), QStringLiteral("2026-03-01 09:30:15"));
        QCOMPARE(scalar(QStringLiteral("SELECT UpdatedTime FROM Project WHERE ID=%1").arg(key)), QStringLiteral("2026-03-01 09:30:15"));
        // The ID=99 line did not become the row's key.
        QCOMPARE(count(QStringLiteral("Project"), QStringLiteral("ID=99")), 0);

        // An update stamps UpdatedTime alone, even with nothing else to set.
        Clock::setFixed(QDateTime(QDate(2026, 3, 2), QTime(10, 0, 0)));
        // Both lines are skipped, yet the save still succeeds because UpdatedTime is always set.
        QStringList onlySkipped{"ID=5", "CreatedTime=2000-01-01"};
        QVERIFY(m_db->SaveProject(key, onlySkipped));
        QCOMPARE(key, expected);
        QCOMPARE(scalar(QStringLiteral("SELECT CreatedTime FROM Project WHERE ID=%1").arg(key)), QStringLiteral("2026-03-01 09:30:15"));
        QCOMPARE(scalar(QStringLiteral("SELECT UpdatedTime FROM Project WHERE ID=%1").arg(key)), QStringLiteral("2026-03-02 10:00:00"));
    }

    void keywordReferencesFilledOnInsertOnly()
    {
        // Remove the empty-named rows so the save has to create them.
        QVERIFY(m_db->ADOConnection1.executeScript(QStringLiteral("DELETE FROM CustomerType WHERE Name=''; DELETE FROM Area WHERE Name=''")));
        // The Area row the save creates is expected one above this maximum.
        const int areaMax = scalar(QStringLiteral("SELECT MAX(ID) FROM Area")).toInt();
        int key = -1;
        // On an insert, an empty Area or City and a missing Type are replaced by keys of
        // empty-named rows, found or created.
        QStringList values{"Name=甲公司", "Area=", "Province=1", "City="};
        QVERIFY2(m_db->SaveCustomer(key, values), qPrintable(m_db->lastError()));
        const QString type = RecordValues::value(values, QStringLiteral("Type"));
        // Index 4 is right after the four given lines at 0 to 3.
        QCOMPARE(RecordValues::indexOf(values, QStringLiteral("Type")), 4); // appended after the given lines
        QCOMPARE(scalar(QStringLiteral("SELECT Name FROM CustomerType WHERE ID=%1").arg(type)), QString());
        QCOMPARE(RecordValues::value(values, QStringLiteral("Area")), QString::number(areaMax + 1));
        QCOMPARE(scalar(QStringLiteral("SELECT Type FROM Customer WHERE ID=%1").arg(key)), type);
        // The empty City became the empty-named city of the province, linked to it.
        const QString city = RecordValues::value(values, QStringLiteral("City"));
        QCOMPARE(count(QStringLiteral("ProvinceCity"), QStringLiteral("Parent=1 AND Child=%1").arg(city)), 1);

        // A second new customer finds the same rows instead of creating more.
        int key2 = -1;
        QStringList values2{"Name=乙公司", "Province=1"};
        QVERIFY(m_db->SaveCustomer(key2, values2));
        QCOMPARE(RecordValues::value(values2, QStringLiteral("Type")), type);
        QCOMPARE(RecordValues::value(values2, QStringLiteral("City")), city);
        QCOMPARE(count(QStringLiteral("CustomerType"), QStringLiteral("Name=''")), 1);

        // An existing customer's empty references stay as they are.
        QStringList update{"Area=", "Name=乙公司"};
        // key2 now names an existing row, so empty references are stored as empty and no Type line
        // is added.
        QVERIFY(m_db->SaveCustomer(key2, update));
        QCOMPARE(scalar(QStringLiteral("SELECT Area FROM Customer WHERE ID=%1").arg(key2)), QString());
        QVERIFY(!RecordValues::contains(update, QStringLiteral("Type")));
    }

    void cityNeedsAWholeProvinceNumber()
    {
        int key = -1;
        // "abc" is not a whole number, so no city can be resolved under it.
        QStringList values{"Name=丙公司", "Province=abc"};
        QVERIFY(!m_db->SaveCustomer(key, values));
        QCOMPARE(key, -1); // the caller's key changes only on success
        QCOMPARE(count(QStringLiteral("Customer")), 0);
    }

    void nullValues_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("expected");
        // The contact person table stores a "<NULL>" value as one blank, while customer and
        // contract store an empty text.
        QTest::newRow("contact person: one blank") << "CorrMan" << " ";
        QTest::newRow("customer: empty") << "Customer" << "";
        QTest::newRow("contract: empty") << "Contract" << "";
    }
    void nullValues()
    {
        QFETCH(QString, table);
        QFETCH(QString, expected);
        int key = -1;
        QStringList values{"Remark=<NULL>"};
        // A customer save needs a whole Province number, as cityNeedsAWholeProvinceNumber shows.
        if (table == QLatin1String("Customer"))
            values << QStringLiteral("Province=1");
        bool ok = table == QLatin1String("CorrMan") ? m_db->SaveCorrMan(key, values)
                : table == QLatin1String("Customer") ? m_db->SaveCustomer(key, values)
                                                     : m_db->SaveContract(key, values);
        QVERIFY2(ok, qPrintable(m_db->lastError()));
        QCOMPARE(scalar(QStringLiteral("SELECT Remark FROM %1 WHERE ID=%2").arg(table).arg(key)), expected);
    }

    void membersWithoutTimestamps()
    {
        int product = -1;
        QStringList p{"ProductID=50", "ProductName=打印机", "ProductPrice=1000.1"};
        QVERIFY2(m_db->SaveProduct(product, p), qPrintable(m_db->lastError()));
        QCOMPARE(product, 1);
        QStringList nothing{"ProductID=1"};
        // ProductID is only the key, and products get no UpdatedTime, so there is nothing to set
        // and the save fails.
        QVERIFY(!m_db->SaveProduct(product, nothing)); // nothing to set

        int method = -1;
        QStringList m{"Name=拜访", "CanUseTemplate=False"};
        QVERIFY2(m_db->SaveActionMethod(method, m), qPrintable(m_db->lastError()));
        // The new method's key must lie above 6.
        QVERIFY(method > 6);
        // ID and UpdatedTime are both skipped, which leaves nothing to set.
        QStringList methodNothing{"ID=3", "UpdatedTime=2020-01-01"};
        QVERIFY(!m_db->SaveActionMethod(method, methodNothing));
    }

    // Saving record after record, new and changed, compiles each statement once: keys and values
    // travel as bound values, never as text of the statement. The engine consults the authorizer
    // only while it compiles.
    void savesCompileEachStatementOnce()
    {
        // Counts of compilations the authorizer sees for the Customer table.
        struct Compiled {
            int inserts = 0;
            int updates = 0;
        } compiled;
        // The authorizer is set on the raw SQLite handle, with compiled passed as its context
        // pointer.
        sqlite3_set_authorizer(
            m_db->ADOConnection1.handle(),
            [](void* counts, int action, const char* table, const char* column, const char*, const char*) {
                auto* c = static_cast<Compiled*>(counts);
                if (action == SQLITE_INSERT && QByteArrayView(table) == "Customer")
                    ++c->inserts;
                // Asked once per column an UPDATE sets; every save sets UpdatedTime.
                if (action == SQLITE_UPDATE && QByteArrayView(table) == "Customer" && QByteArrayView(column) == "UpdatedTime")
                    ++c->updates;
                // Allowing every action lets each statement compile as usual.
                return SQLITE_OK;
            },
            &compiled);
        QList<int> keys;
        // Ten new customers on an empty table get keys 1 to 10.
        for (int i = 0; i < 10; ++i) {
            int key = -1;
            QStringList values{QStringLiteral("Name=客户%1").arg(i), "Telephone=010-1", "Type=2"};
            QVERIFY2(m_db->SaveCustomer(key, values), qPrintable(m_db->lastError()));
            keys << key;
        }
        // Each of the ten rows is renamed through the same save method.
        for (int key : std::as_const(keys)) {
            QStringList values{QStringLiteral("Name=改名%1").arg(key), "Telephone=010-2", "Type=3"};
            QVERIFY2(m_db->SaveCustomer(key, values), qPrintable(m_db->lastError()));
        }
        // The authorizer is removed before the test returns, so SQLite no longer calls back with a
        // pointer to this function's local struct.
        sqlite3_set_authorizer(m_db->ADOConnection1.handle(), nullptr, nullptr);
        // A count of 1 for each kind means all ten inserts and all ten updates reused one compiled
        // statement.
        QCOMPARE(compiled.inserts, 1);
        QCOMPARE(compiled.updates, 1);
        QCOMPARE(keys, QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
        QCOMPARE(count(QStringLiteral("Customer"), QStringLiteral("Name LIKE '改名%' AND Type=3")), 10);
    }

    void contractProductLineInsertsThenUpdates()
    {
        // The Contract and Product pair names the line, so the second save of the same pair
        // updates it.
        QStringList line{"Contract=3", "Product=4", "ProductName=打印机", "Price=10", "Quantity=2", "TotalMoney=20"};
        QVERIFY2(m_db->SaveContractProduct(line), qPrintable(m_db->lastError()));
        RecordValues::setValue(line, QStringLiteral("Quantity"), QStringLiteral("3"));
        RecordValues::setValue(line, QStringLiteral("TotalMoney"), QStringLiteral("30"));
        QVERIFY(m_db->SaveContractProduct(line));
        QCOMPARE(count(QStringLiteral("ContractProduct")), 1);
        QCOMPARE(scalar(QStringLiteral("SELECT TotalMoney FROM ContractProduct WHERE Contract=3 AND Product=4")), QStringLiteral("30"));

        // A Contract that is not a number makes the save fail.
        QStringList bad{"Contract=x", "Product=4"};
        QVERIFY(!m_db->SaveContractProduct(bad));
    }

    void failedStatementLeavesNothingBehind()
    {
        // With the empty-named contract type gone, the insert must create one first.
        QVERIFY(m_db->ADOConnection1.executeScript(QStringLiteral("DELETE FROM ContractType WHERE Name=''")));
        const int typesBefore = count(QStringLiteral("ContractType"));
        int key = -1;
        // "很多" is no number, so the insert fails after the keyword row was made, and both are
        // undone.
        QStringList values{"Subject=合同", "TotalMoney=很多"};
        QVERIFY(!m_db->SaveContract(key, values));
        QCOMPARE(key, -1);
        QCOMPARE(count(QStringLiteral("Contract")), 0);
        // The keyword row made for the failed insert went with it.
        QCOMPARE(count(QStringLiteral("ContractType")), typesBefore);
        QVERIFY(!m_db->lastError().isEmpty());

        // A name that is no column of the table is refused before anything runs.
        QStringList injected{"Subject=x", "Subject) VALUES(1); DROP TABLE Contract; --=1"};
        QVERIFY(!m_db->SaveContract(key, injected));
        QCOMPARE(count(QStringLiteral("Contract")), 0);
    }

    void keywordLookups()
    {
        // The first call creates the Trade row and later calls find it, so all return the same
        // key.
        const int a = m_db->FindOrCreateKeyword(QStringLiteral("Trade"), QStringLiteral("制造业"));
        QVERIFY(a > 0);
        QCOMPARE(m_db->FindOrCreateKeyword(QStringLiteral("Trade"), QStringLiteral("制造业")), a);
        QCOMPARE(m_db->FindOrCreateKeyword(QStringLiteral("Trade"), QStringLiteral("制造业")), a);
        QCOMPARE(count(QStringLiteral("Trade"), QStringLiteral("Name='制造业'")), 1);
        // A table that does not exist gives -1.
        QCOMPARE(m_db->FindOrCreateKeyword(QStringLiteral("NoSuchTable"), QStringLiteral("x")), -1);

        // A city is looked up by both its name and its province.
        const int c1 = m_db->FindOrCreateCity(QStringLiteral("新城"), 2);
        const int c2 = m_db->FindOrCreateCity(QStringLiteral("新城"), 3);
        QVERIFY(c1 > 0 && c2 > 0 && c1 != c2); // same name under another province is another city
        QCOMPARE(m_db->FindOrCreateCity(QStringLiteral("新城"), 2), c1);
        // Each of the two cities has exactly one ProvinceCity link.
        QCOMPARE(count(QStringLiteral("ProvinceCity"), QStringLiteral("Child IN (%1, %2)").arg(c1).arg(c2)), 2);
    }

    void waitsForAnotherWriter_data()
    {
        // Seconds the other process keeps the write lock; the save's wait limit must lie between 2
        // and 7 for both rows to hold.
        QTest::addColumn<int>("holdSeconds");
        QTest::addColumn<bool>("saved");
        QTest::newRow("lock released within the timeout") << 2 << true;
        QTest::newRow("lock held past the timeout") << 7 << false;
    }
    void waitsForAnotherWriter()
    {
        QFETCH(int, holdSeconds);
        QFETCH(bool, saved);
        QProcess holder;
        // The script opens the same file, takes the write lock with BEGIN IMMEDIATE, writes one
        // row, prints "locked", sleeps for holdSeconds, then rolls back.
        holder.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"),
                      QStringLiteral("import sqlite3,sys,time\n"
                                     "c=sqlite3.connect(sys.argv[1],isolation_level=None)\n"
                                     "c.execute('BEGIN IMMEDIATE')\n"
                                     "c.execute(\"INSERT INTO Trade(ID,Name) VALUES(500,'held')\")\n"
                                     "print('locked',flush=True)\n"
                                     "time.sleep(float(sys.argv[2]))\n"
                                     "c.execute('ROLLBACK')\n"),
                      m_folder->databasePath(), QString::number(holdSeconds)});
        QVERIFY(holder.waitForStarted());
        // Reading "locked" first means the lock is held when the save begins.
        QVERIFY(holder.waitForReadyRead(10000));
        QCOMPARE(holder.readLine().trimmed(), QByteArray("locked"));

        int key = -1;
        QStringList values{"Subject=并发"};
        // The save waits on the lock and succeeds only if the lock is released in time.
        QCOMPARE(m_db->SaveProject(key, values), saved);
        QCOMPARE(count(QStringLiteral("Project")), saved ? 1 : 0);
        QCOMPARE(count(QStringLiteral("ProjectType"), QStringLiteral("ID > 1")), 0); // no partial rows
        // Waiting for the process to end keeps it from holding the file when cleanup runs.
        QVERIFY(holder.waitForFinished(15000));
    }

private:
    std::unique_ptr<TestProgramFolder> m_folder;
    std::unique_ptr<TdmeDatabase> m_db;
};

KELVRAY_TEST_GUILESS_MAIN(TestSaveRecord)
#include "tst_SaveRecord.moc"
