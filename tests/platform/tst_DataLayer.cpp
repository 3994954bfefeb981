#include "AppPaths.h"
#include "DbConnection.h"
#include "DbQuery.h"
#include "ErrorReasons.h"
#include "FileSizeLimit.h"
#include "TestMain.h"
#include "TestProgramFolder.h"
#include "TextFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <sqlite3.h>

// The data layer against the shipped business database: conversions by declared column kind,
// result naming, parameters, and opening rules.
class TestDataLayer : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        m_folder.reset(new TestProgramFolder);
        QVERIFY(m_folder->isValid());
        QVERIFY2(m_db.open(m_folder->databasePath()), qPrintable(m_db.lastError()));
        DbQuery q(&m_db);
        q.setSql(QStringLiteral("INSERT INTO Customer(ID, Name) VALUES(1, 'x')"));
        QVERIFY2(q.exec(), qPrintable(q.lastError()));
        q.setSql(QStringLiteral("INSERT INTO CorrMan(ID, Name) VALUES(1, 'y')"));
        QVERIFY(q.exec());
        q.setSql(QStringLiteral("INSERT INTO Contract(ID, Subject) VALUES(1, 'z')"));
        QVERIFY(q.exec());
        q.setSql(QStringLiteral("INSERT INTO Product(ProductID, ProductName) VALUES(1, 'p')"));
        QVERIFY(q.exec());
        q.setSql(QStringLiteral("INSERT INTO Financing(FinancingID, Remark) VALUES(1, ' ')"));
        QVERIFY(q.exec());
    }
    void cleanup()
    {
        m_db.close();
        m_folder.reset();
    }

    void writeAndReadBack_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("readBack");

        const QString key = QStringLiteral("ID");
        QTest::newRow("integer") << "Customer" << "Type" << "12" << true << "12";
        QTest::newRow("integer padded") << "Customer" << "Type" << " 7 " << true << "7";
        QTest::newRow("integer negative") << "Customer" << "Type" << "-1" << true << "-1";
        QTest::newRow("integer from letters refused") << "Customer" << "Type" << "abc" << false << "";
        QTest::newRow("integer from fraction refused") << "Customer" << "Type" << "1.5" << false << "";
        QTest::newRow("integer empty is null") << "Customer" << "Type" << "" << true << "";
        QTest::newRow("integer <NULL> is null") << "Customer" << "Type" << "<NULL>" << true << "";
        QTest::newRow("text as given") << "Customer" << "Name" << "O'Brien 贸易" << true << "O'Brien 贸易";
        QTest::newRow("text keeps blanks") << "Customer" << "Remark" << " " << true << " ";
        QTest::newRow("date alone") << "CorrMan" << "Birthday" << "2024-02-29" << true << "2024-02-29";
        QTest::newRow("date and time") << "CorrMan" << "Birthday" << "2024-02-29 13:05:09" << true << "2024-02-29 13:05:09";
        QTest::newRow("slashes, short parts") << "CorrMan" << "Birthday" << "2024/3/5 8:07" << true << "2024-03-05 08:07:00";
        QTest::newRow("ISO with T") << "CorrMan" << "Birthday" << "2024-03-05T08:07:01" << true << "2024-03-05 08:07:01";
        QTest::newRow("time alone on the zero date") << "CorrMan" << "Birthday" << "12:30" << true << "1899-12-30 12:30:00";
        QTest::newRow("zero date") << "CorrMan" << "Birthday" << "1899-12-30 00:00:00" << true << "1899-12-30";
        QTest::newRow("impossible date refused") << "CorrMan" << "Birthday" << "2023-02-29" << false << "";
        QTest::newRow("word refused as date") << "CorrMan" << "Birthday" << "tomorrow" << false << "";
        QTest::newRow("yes/no True") << "CorrMan" << "Main" << "True" << true << "True";
        QTest::newRow("yes/no false any case") << "CorrMan" << "Main" << "fALSE" << true << "False";
        QTest::newRow("yes/no -1") << "CorrMan" << "Main" << "-1" << true << "True";
        QTest::newRow("yes/no 1") << "CorrMan" << "Main" << "1" << true << "True";
        QTest::newRow("yes/no 0") << "CorrMan" << "Main" << "0" << true << "False";
        QTest::newRow("yes/no word refused") << "CorrMan" << "Main" << "yes" << false << "";
        QTest::newRow("yes/no empty refused (never null)") << "CorrMan" << "Main" << "" << false << "";
        QTest::newRow("currency") << "Contract" << "TotalMoney" << "1000.1" << true << "1000.1";
        QTest::newRow("currency trailing zero") << "Contract" << "TotalMoney" << "599.90" << true << "599.9";
        QTest::newRow("currency rounded to 4 places") << "Contract" << "TotalMoney" << "0.30000000001" << true << "0.3";
        QTest::newRow("currency tiny rounds to 0") << "Contract" << "TotalMoney" << "0.00004" << true << "0";
        // 0.00015 x 10000 is 1.4999... in doubles: the half is taken on the decimal digits.
        QTest::newRow("currency half rounds up") << "Contract" << "TotalMoney" << "0.00015" << true << "0.0002";
        QTest::newRow("currency exponent form") << "Contract" << "TotalMoney" << "1e3" << true << "1000";
        QTest::newRow("currency with letters refused") << "Contract" << "TotalMoney" << "12abc" << false << "";
        QTest::newRow("number 15 significant digits") << "Product" << "ProductNumber" << "123456789012.3456" << true
                                                     << "123456789012.346";
        QTest::newRow("number small without exponent") << "Product" << "ProductNumber" << "0.0001" << true << "0.0001";
        QTest::newRow("number big without exponent") << "Product" << "ProductNumber" << "100000000000000" << true
                                                    << "100000000000000";
        // A running balance: exact beyond the 15 digits of a double, by the money rule.
        QTest::newRow("decimal beyond a double's digits") << "Financing" << "Balance" << "-12345678901234.5678" << true
                                                         << "-12345678901234.5678";
        QTest::newRow("decimal rounded to 4 places, half up") << "Financing" << "Balance" << "779999999999.99915" << true
                                                             << "779999999999.9992";
        QTest::newRow("decimal plain form") << "Financing" << "Balance" << " 1.2500e3 " << true << "1250";
        QTest::newRow("decimal empty is null") << "Financing" << "Balance" << "" << true << "";
        QTest::newRow("decimal beyond the largest sum refused") << "Financing" << "Balance" << "1e14" << false << "";
        QTest::newRow("decimal with letters refused") << "Financing" << "Balance" << "12abc" << false << "";
        Q_UNUSED(key);
    }

    void writeAndReadBack()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, input);
        QFETCH(bool, accepted);
        QFETCH(QString, readBack);
        const QString keyColumn = table == QLatin1String("Product")     ? QStringLiteral("ProductID")
                                  : table == QLatin1String("Financing") ? QStringLiteral("FinancingID")
                                                                        : QStringLiteral("ID");

        DbQuery before(&m_db);
        before.setSql(QStringLiteral("SELECT %1 FROM %2 WHERE %3=1").arg(column, table, keyColumn));
        QVERIFY(before.open());
        const QVariant old = before.value(0);

        DbQuery q(&m_db);
        q.setSql(QStringLiteral("UPDATE %1 SET %2=:%2 WHERE %3=1").arg(table, column, keyColumn));
        q.bindText(column, input);
        QCOMPARE(q.exec(), accepted);

        DbQuery r(&m_db);
        r.setSql(QStringLiteral("SELECT %1 FROM %2 WHERE %3=1").arg(column, table, keyColumn));
        QVERIFY(r.open());
        if (accepted) {
            QCOMPARE(r.text(0), readBack);
        } else {
            QVERIFY(!q.lastError().isEmpty());
            QCOMPARE(r.value(0), old); // a refused value changes nothing
        }
    }

    void duplicateResultNamesAreQualified()
    {
        DbQuery q(&m_db);
        q.setSql(QStringLiteral("SELECT Customer.Name, Trade.Name, Customer.ID FROM Customer, Trade WHERE Trade.ID = 1"));
        QVERIFY2(q.open(), qPrintable(q.lastError()));
        QCOMPARE(q.fieldName(0), QStringLiteral("Customer.Name"));
        QCOMPARE(q.fieldName(1), QStringLiteral("Trade.Name"));
        QCOMPARE(q.fieldName(2), QStringLiteral("ID"));
        QCOMPARE(q.text(QStringLiteral("Customer.Name")), QStringLiteral("x"));
    }

    void parametersByName()
    {
        DbQuery q(&m_db);
        // One name standing twice, in another letter case the second time.
        q.setSql(QStringLiteral("SELECT COUNT(*) FROM Customer WHERE ID=:ID OR ID=:id + 100"));
        q.bindInteger(QStringLiteral("ID"), 1);
        QVERIFY2(q.open(), qPrintable(q.lastError()));
        QCOMPARE(q.text(0), QStringLiteral("1"));

        q.setSql(QStringLiteral("SELECT * FROM Customer WHERE ID=:ID"));
        QVERIFY(!q.open()); // a parameter without a value fails the statement
        QVERIFY(q.lastError().contains(QStringLiteral("ID")));

        // Hostile text is only ever a value.
        q.setSql(QStringLiteral("SELECT COUNT(*) FROM Customer WHERE Name=:Name"));
        q.bindText(QStringLiteral("Name"), QStringLiteral("' OR '1'='1"));
        QVERIFY(q.open());
        QCOMPARE(q.text(0), QStringLiteral("0"));

        q.setSql(QStringLiteral("SELECT 1; DELETE FROM Customer"));
        QVERIFY(!q.open());
        q.setSql(QStringLiteral("SELECT COUNT(*) FROM Customer"));
        QVERIFY(q.open());
        QCOMPARE(q.text(0), QStringLiteral("1"));
    }

    // A bound text is converted by the column it is bound to: the one the statement compares it
    // with or inserts it into, or the one the caller names; never the first table of a join that
    // happens to have a column of the parameter's name.
    void boundTextFollowsItsColumn_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("parameter");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("column");  // stated by the caller, or empty
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("check");   // read afterwards; empty: the statement's own first value
        QTest::addColumn<QString>("expected");

        const QString join = QStringLiteral("SELECT COUNT(*) FROM Customer LEFT JOIN CorrMan ON CorrMan.Customer = Customer.ID ");
        // Customer.Type is an integer column: a conversion by the parameter's name refused "y".
        QTest::newRow("join: the compared column, not the parameter's name")
            << "SELECT COUNT(*) FROM CorrMan LEFT JOIN Customer ON Customer.ID = CorrMan.Customer WHERE CorrMan.Name = :Type"
            << "Type" << "y" << "" << true << "" << "1";
        // Customer.Name is text: the date went unconverted and matched nothing.
        QTest::newRow("join: a date compared with its column") << join + "WHERE CorrMan.Birthday >= :Name" << "Name"
                                                                << "2024/3/5" << "" << true << "" << "1";
        QTest::newRow("join: parameter before the column") << join + "WHERE :Name <= CorrMan.Birthday" << "Name"
                                                            << "2024/3/5" << "" << true << "" << "1";
        QTest::newRow("join: unqualified column only one table has") << join + "WHERE Birthday = :Name" << "Name"
                                                                      << "2024-03-05" << "" << true << "" << "1";
        QTest::newRow("join: alias of a table")
            << "SELECT COUNT(*) FROM Customer c LEFT JOIN CorrMan AS m ON m.Customer = c.ID WHERE m.Birthday = :Name"
            << "Name" << "2024/3/5" << "" << true << "" << "1";
        QTest::newRow("join: a value the compared column cannot take") << join + "WHERE CorrMan.Birthday >= :Name" << "Name"
                                                                        << "tomorrow" << "" << false << "" << "";
        QTest::newRow("join: compared with an expression, bound as given")
            << join + "WHERE CorrMan.Remark || '' = :Type" << "Type" << "abc" << "" << true << "" << "1";
        QTest::newRow("join: column stated by the caller") << join + "WHERE IFNULL(CorrMan.Main, 0) = :Name" << "Name"
                                                            << "True" << "CorrMan.Main" << true << "" << "1";
        QTest::newRow("insert: the column at the parameter's place")
            << "INSERT INTO CorrMan(ID, Name, Birthday) VALUES(2, 'n', :Name)" << "Name" << "2024/3/5" << "" << true
            << "SELECT Birthday FROM CorrMan WHERE ID = 2" << "2024-03-05";
    }

    void boundTextFollowsItsColumn()
    {
        QFETCH(QString, sql);
        QFETCH(QString, parameter);
        QFETCH(QString, value);
        QFETCH(QString, column);
        QFETCH(bool, accepted);
        QFETCH(QString, check);
        QFETCH(QString, expected);

        DbQuery setup(&m_db);
        setup.setSql(QStringLiteral("UPDATE CorrMan SET Customer = 1, Birthday = '2024-03-05 00:00:00', Main = 1, "
                                    "Remark = 'abc' WHERE ID = 1"));
        QVERIFY2(setup.exec(), qPrintable(setup.lastError()));

        DbQuery q(&m_db);
        q.setSql(sql);
        if (column.isEmpty())
            q.bindText(parameter, value);
        else
            q.bindText(parameter, value, column);
        const bool ran = check.isEmpty() ? q.open() : q.exec();
        QCOMPARE(ran, accepted);
        if (!accepted) {
            QVERIFY(!q.lastError().isEmpty());
            return;
        }
        if (!check.isEmpty()) {
            q.setSql(check);
            QVERIFY2(q.open(), qPrintable(q.lastError()));
        }
        QCOMPARE(q.text(0), expected);
    }

    // MONEYADD moves a balance by an amount exactly, whatever the operands' storage.
    void moneyAddsExactly_data()
    {
        QTest::addColumn<QString>("sum");
        QTest::addColumn<QString>("expected"); // "<error>": the statement fails
        QTest::newRow("texts beyond a double's digits") << "MONEYADD('779999999999.9989', '0.0003')" << "779999999999.9992";
        QTest::newRow("doubles as the decimals they stand for") << "MONEYADD(0.1, 0.2)" << "0.3";
        QTest::newRow("whole numbers") << "MONEYADD(5, -7)" << "-2";
        QTest::newRow("null stays null") << "MONEYADD(NULL, 1)" << "";
        QTest::newRow("up to the largest sum") << "MONEYADD('99999999999999.9998', '0.0001')" << "99999999999999.9999";
        QTest::newRow("beyond the largest sum") << "MONEYADD('99999999999999.9999', '0.0001')" << "<error>";
        QTest::newRow("no amount") << "MONEYADD('abc', 1)" << "<error>";
    }
    void moneyAddsExactly()
    {
        QFETCH(QString, sum);
        QFETCH(QString, expected);
        DbQuery q(&m_db);
        q.setSql(QStringLiteral("SELECT ") + sum);
        const bool ran = q.open();
        QCOMPARE(ran ? q.text(0) : QStringLiteral("<error>"), expected);
    }

    void openingNeverCreatesAFile()
    {
        m_db.close();
        const QDir dbDir(m_folder->filePath(QStringLiteral("Database")));
        const QStringList before = dbDir.entryList(QDir::Files);

        DbConnection c;
        QVERIFY(!c.open(dbDir.filePath(QStringLiteral("Missing.mdb"))));
        QVERIFY(!c.lastError().isEmpty());
        QCOMPARE(dbDir.entryList(QDir::Files), before);

        // A name in another letter case resolves to the shipped file.
        QCOMPARE(QFileInfo(AppPaths::resolveDatabaseFile(QStringLiteral("Varq.MDB"))).fileName(), QStringLiteral("VARQ.mdb"));
        QVERIFY(AppPaths::resolveDatabaseFile(QStringLiteral("Missing.mdb")).isEmpty());
        QCOMPARE(dbDir.entryList(QDir::Files), before);
    }

    void nestedTransactionsRollBackTheirOwnPart()
    {
        DbTransaction outer(&m_db);
        QVERIFY(outer.isActive());
        DbQuery q(&m_db);
        q.setSql(QStringLiteral("INSERT INTO Customer(ID, Name) VALUES(2, 'kept')"));
        QVERIFY(q.exec());
        {
            DbTransaction inner(&m_db);
            QVERIFY(inner.isActive());
            q.setSql(QStringLiteral("INSERT INTO Customer(ID, Name) VALUES(3, 'dropped')"));
            QVERIFY(q.exec());
        } // not committed: rolled back
        QVERIFY(outer.commit());
        q.setSql(QStringLiteral("SELECT ID FROM Customer ORDER BY ID"));
        QVERIFY(q.open());
        QStringList ids;
        for (; !q.eof(); q.next())
            ids << q.text(0);
        QCOMPARE(ids, QStringList({"1", "2"}));
    }

    // The stamp a list keeps to tell whether anything was written since it read: this
    // connection's own writes, another connection's commits and a reopening change it; reads do not.
    void dataStampTellsOfWrites()
    {
        const DbDataStamp first = m_db.dataStamp();
        QVERIFY(first.isValid());
        DbQuery q(&m_db);
        q.setSql(QStringLiteral("SELECT COUNT(*) FROM Customer"));
        QVERIFY(q.open());
        QVERIFY(m_db.dataStamp().sameAs(first));

        QVERIFY(m_db.executeScript(QStringLiteral("UPDATE Customer SET Name='own' WHERE ID=1")));
        const DbDataStamp afterOwn = m_db.dataStamp();
        QVERIFY(!afterOwn.sameAs(first));

        DbConnection other;
        QVERIFY(other.open(m_folder->databasePath()));
        QVERIFY(m_db.dataStamp().sameAs(afterOwn));
        QVERIFY(other.executeScript(QStringLiteral("UPDATE Customer SET Name='other' WHERE ID=1")));
        const DbDataStamp afterOther = m_db.dataStamp();
        QVERIFY(!afterOther.sameAs(afterOwn));

        m_db.close();
        QVERIFY(!m_db.dataStamp().isValid());
        QVERIFY(!m_db.dataStamp().sameAs(DbDataStamp()));
        QVERIFY(m_db.open(m_folder->databasePath()));
        QVERIFY(!m_db.dataStamp().sameAs(afterOther));

        // Another file renamed into the place of the one open (another program's restore): the
        // connection still reads the old one, whose commits stay as they were; the stamp tells.
        const DbDataStamp beforeReplaced = m_db.dataStamp();
        const QString copy = m_folder->databasePath() + QStringLiteral(".new");
        QVERIFY(QFile::copy(m_folder->databasePath(), copy));
        QVERIFY(std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(m_folder->databasePath()).constData()) == 0);
        QVERIFY(!m_db.dataStamp().sameAs(beforeReplaced));
        QVERIFY(m_db.fileReplaced());
    }

    // The keys of a list read without keeping rows; a value that is no key ends the read with
    // the keys before it.
    void readKeys()
    {
        QVERIFY(m_db.executeScript(QStringLiteral("INSERT INTO Customer(ID, Name, Remark) VALUES(2, 'a', ' 7 '), (3, 'b', 'x')")));
        DbQuery q(&m_db);
        QList<int> keys;
        q.setSql(QStringLiteral("SELECT ID FROM Customer WHERE ID >= :from ORDER BY ID DESC"));
        q.bindInteger(QStringLiteral("from"), 2);
        QVERIFY(q.readKeys(&keys));
        QCOMPARE(keys, (QList<int>{3, 2}));
        q.setSql(QStringLiteral("SELECT Remark FROM Customer WHERE ID > 1 ORDER BY ID"));
        QVERIFY(!q.readKeys(&keys));
        QCOMPARE(keys, QList<int>{7});
        QVERIFY(!q.lastError().isEmpty());
        q.setSql(QStringLiteral("SELECT 4294967296"));
        QVERIFY(!q.readKeys(&keys));
        QVERIFY(keys.isEmpty());
        // With the reference beside each key: an integer, or none where a join on an integer key
        // would find nothing.
        QList<qint64> references;
        q.setSql(QStringLiteral("SELECT 1, 5 UNION ALL SELECT 2, 5.0 UNION ALL SELECT 3, 5.5 UNION ALL SELECT 4, NULL "
                                "UNION ALL SELECT 5, 'x' UNION ALL SELECT 6, -9007199254740993"));
        QVERIFY(q.readKeys(&keys, &references));
        QCOMPARE(keys, (QList<int>{1, 2, 3, 4, 5, 6}));
        QCOMPARE(references, (QList<qint64>{5, 5, DbQuery::NoReference, DbQuery::NoReference, DbQuery::NoReference,
                                            -9007199254740993LL}));
    }

    // The columns of a statement as a statement around it names them, with their kinds.
    void describeColumns()
    {
        QStringList names;
        QList<ColumnKind> kinds;
        QVERIFY(m_db.describeColumns(QStringLiteral("SELECT * FROM (SELECT c.ID AS ID, c.Name, m.Name, c.CreatedTime, "
                                                    "c.Type + 1 FROM Customer c LEFT JOIN CorrMan m ON m.Customer = c.ID)"),
                                     &names, &kinds));
        QCOMPARE(names, (QStringList{"ID", "Name", "Name:1", "CreatedTime", "c.Type + 1"}));
        QCOMPARE(kinds, (QList<ColumnKind>{ColumnKind::Integer, ColumnKind::Text, ColumnKind::Text, ColumnKind::DateTime,
                                           ColumnKind::Unknown}));
        QVERIFY(!m_db.describeColumns(QStringLiteral("SELECT nonsense FROM Customer"), &names, &kinds));
    }

    // A statement run record after record is compiled once and then only bound and run again; the
    // engine consults the authorizer while it compiles a statement, never while it runs one.
    void statementRunManyTimesIsCompiledOnce()
    {
        int compiledInserts = 0;
        sqlite3_set_authorizer(
            m_db.handle(),
            [](void* count, int action, const char*, const char*, const char*, const char*) {
                if (action == SQLITE_INSERT)
                    ++*static_cast<int*>(count);
                return SQLITE_OK;
            },
            &compiledInserts);
        DbQuery q(&m_db);
        for (int i = 0; i < 20; ++i) {
            q.setSql(QStringLiteral("INSERT INTO CorrMan(ID, Name, Birthday) VALUES(:ID, :Name, :Birthday)"));
            q.bindInteger(QStringLiteral("ID"), 100 + i);
            q.bindText(QStringLiteral("Name"), QStringLiteral("联系人%1").arg(i));
            // Each run converts its own value by the column's kind.
            q.bindText(QStringLiteral("Birthday"), i % 2 ? QStringLiteral("2024/3/%1").arg(i) : QString());
            QVERIFY2(q.exec(), qPrintable(q.lastError()));
        }
        sqlite3_set_authorizer(m_db.handle(), nullptr, nullptr);
        QCOMPARE(compiledInserts, 1);
        q.setSql(QStringLiteral("SELECT ID, Birthday FROM CorrMan WHERE ID >= 100 AND Birthday IS NOT NULL ORDER BY ID"));
        QVERIFY(q.open());
        QCOMPARE(q.rowCount(), 10);
        QCOMPARE(q.text(0), QStringLiteral("101"));
        QCOMPARE(q.text(1), QStringLiteral("2024-03-01"));
    }

    // A column added after a statement on its table ran, by this connection or by another program,
    // is converted by its own kind like every other: what was learnt of the table is learnt again.
    void columnAddedLaterIsConvertedByItsKind_data()
    {
        QTest::addColumn<bool>("otherConnection");
        QTest::newRow("added by this connection") << false;
        QTest::newRow("added by another program") << true;
    }
    void columnAddedLaterIsConvertedByItsKind()
    {
        QFETCH(bool, otherConnection);
        DbQuery q(&m_db);
        q.setSql(QStringLiteral("UPDATE Customer SET Remark = :Remark WHERE ID = 1"));
        q.bindText(QStringLiteral("Remark"), QStringLiteral("r"));
        QVERIFY2(q.exec(), qPrintable(q.lastError()));

        const char* alter = "ALTER TABLE Customer ADD COLUMN Visited DATETIME";
        if (otherConnection) {
            sqlite3* other = nullptr;
            QCOMPARE(sqlite3_open_v2(m_db.filePath().toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
            const int rc = sqlite3_exec(other, alter, nullptr, nullptr, nullptr);
            sqlite3_close(other);
            QCOMPARE(rc, SQLITE_OK);
        } else {
            QVERIFY2(m_db.executeScript(QString::fromLatin1(alter)), qPrintable(m_db.lastError()));
        }

        q.setSql(QStringLiteral("UPDATE Customer SET Visited = :Visited WHERE ID = 1"));
        q.bindText(QStringLiteral("Visited"), QStringLiteral("not a date"));
        QVERIFY(!q.exec());
        q.bindText(QStringLiteral("Visited"), QStringLiteral("2024/3/5 8:07"));
        QVERIFY2(q.exec(), qPrintable(q.lastError()));
        q.setSql(QStringLiteral("SELECT Visited FROM Customer WHERE ID = 1"));
        QVERIFY(q.open());
        QCOMPARE(q.text(0), QStringLiteral("2024-03-05 08:07:00"));
    }

    // The engine's faults reach the user as the system's reason with the engine's text after it,
    // whichever way the statement ran. Each fault is real: the engine meets it in the file.
    void engineFaultsInTheSystemsWords_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("expected");
        QTest::newRow("disk full") << "full" << "INSERT INTO Customer(ID, Name, Remark) VALUES(2, 'a', hex(zeroblob(400000)))"
                                   << "磁盘已满，数据无法写入数据库。（database or disk is full）";
        QTest::newRow("read-only") << "read-only" << "INSERT INTO Customer(ID, Name) VALUES(2, 'a')"
                                   << "数据库文件只读，数据无法写入。（attempt to write a readonly database）";
        QTest::newRow("damaged file") << "damaged" << "SELECT * FROM Customer"
                                      << "数据库文件已损坏。（database disk image is malformed）";
        // The engine words it as read-only; the file is not.
        QTest::newRow("replaced by another program") << "replaced" << "INSERT INTO Customer(ID, Name) VALUES(2, 'a')"
                                                     << "数据库文件已经被替换，请重新启动程序";
        QTest::newRow("duplicate key") << "" << "INSERT INTO Customer(ID, Name) VALUES(1, 'again')"
                                       << "记录重复，数据库中已经有相同编号的数据。（UNIQUE constraint failed: Customer.ID）";
    }
    void engineFaultsInTheSystemsWords()
    {
        QFETCH(QString, fault);
        QFETCH(QString, statement);
        QFETCH(QString, expected);
        const auto number = [this](const char* sql) {
            DbQuery q(&m_db);
            q.setSql(QString::fromLatin1(sql));
            return q.open() && !q.eof() ? q.integer(0) : -1;
        };
        if (fault == QLatin1String("full")) {
            // The file may not grow: SQLite fails as it does on a full disk.
            QVERIFY(m_db.executeScript(QStringLiteral("PRAGMA max_page_count = %1").arg(number("PRAGMA page_count"))));
        } else if (fault == QLatin1String("read-only")) {
            // File modes do not stop root, so the connection itself is made read-only; the engine
            // refuses the write exactly as it does on a read-only file or folder.
            QVERIFY(m_db.executeScript(QStringLiteral("PRAGMA query_only = ON")));
        } else if (fault == QLatin1String("damaged")) {
            // The first page of the table's data overwritten, as a failing disk leaves it.
            const qint64 pageSize = number("PRAGMA page_size");
            const qint64 root = number("SELECT rootpage FROM sqlite_master WHERE name = 'Customer'");
            m_db.close();
            QFile f(m_folder->databasePath());
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.seek((root - 1) * pageSize));
            f.write(QByteArray(int(pageSize), '\xa5'));
            f.close();
            QVERIFY(m_db.open(m_folder->databasePath()));
        } else if (fault == QLatin1String("replaced")) {
            // Another file renamed into its place, as another program's restore does.
            const QString copy = m_folder->databasePath() + QStringLiteral(".new");
            QVERIFY(QFile::copy(m_folder->databasePath(), copy));
            QVERIFY(std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(m_folder->databasePath()).constData()) == 0);
        }
        DbQuery q(&m_db);
        q.setSql(statement);
        QVERIFY(!q.open());
        QCOMPARE(q.lastError(), expected);
        QCOMPARE(m_db.lastError(), expected);
        m_db.setLastError(QString());
        QVERIFY(!m_db.executeScript(statement));
        QCOMPARE(m_db.lastError(), expected);
    }

    // A file that is not a database (its header overwritten) cannot be opened, and says so.
    void damagedHeaderIsNamedOnOpening()
    {
        m_db.close();
        QFile f(m_folder->databasePath());
        QVERIFY(f.open(QIODevice::ReadWrite));
        f.write(QByteArray(100, '\xa5'));
        f.close();
        DbConnection c;
        QVERIFY(!c.open(m_folder->databasePath()));
        QVERIFY2(c.lastError().endsWith(QStringLiteral("：文件不是数据库文件，或者已经损坏。（file is not a database）")),
                 qPrintable(c.lastError()));
    }

    // Files: a full disk is named, and a write the system ended short is carried on until the
    // system says why (a short write says nothing, and would be reported as an unknown error).
    void fileWriteFaultsAreNamed()
    {
        QFile full(QStringLiteral("/dev/full"));
        QVERIFY(full.open(QIODevice::WriteOnly));
        QString error;
        QVERIFY(!ErrorReasons::WriteAll(&full, QByteArray(100, 'x'), &error));
        QVERIFY2(error.startsWith(QStringLiteral("磁盘已满，数据无法写入。（")), qPrintable(error));

        // A file size limit ends the write short, as a disk that fills up part-way does.
        QFile file(m_folder->filePath(QStringLiteral("Import/limited.log")));
        const bool opened = file.open(QIODevice::WriteOnly);
        bool written = true;
        {
            const FileSizeLimit limit(1000);
            QVERIFY(limit.isSet());
            written = ErrorReasons::WriteAll(&file, QByteArray(5000, 'x'), &error);
        }
        QVERIFY(opened);
        QVERIFY(!written);
        QVERIFY2(error.startsWith(QStringLiteral("写入文件时发生错误。（")) && !error.contains(QStringLiteral("Unknown")),
                 qPrintable(error));
        QCOMPARE(QFileInfo(file.fileName()).size(), 1000);
    }

    // A text file written whole or not at all: a write the system ends short (a disk that fills
    // up part-way) fails with the system's reason and leaves the file that stood there as it was,
    // whether the text waited in the buffer or went straight to the file.
    void textFileWriteFaultsAreNamed_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("a short text, buffered") << 200;
        QTest::newRow("a long text, written straight") << 100000;
    }
    void textFileWriteFaultsAreNamed()
    {
        QFETCH(int, size);
        const QString path = m_folder->filePath(QStringLiteral("Export/out.txt"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old content") == 11);
        old.close();
        QString error;
        bool written = true;
        {
            const FileSizeLimit limit(100);
            QVERIFY(limit.isSet());
            written = TextFiles::writeText(path, QString(size, QLatin1Char('x')), TextFiles::Encoding::Gb18030, true, &error);
        }
        QVERIFY(!written);
        QVERIFY2(error.startsWith(QStringLiteral("写入文件时发生错误。（")) && !error.contains(QStringLiteral("Unknown")),
                 qPrintable(error));
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old content"));
        QCOMPARE(QDir(m_folder->filePath(QStringLiteral("Export"))).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"out.txt"}); // no temporary file left beside it
    }

private:
    std::unique_ptr<TestProgramFolder> m_folder;
    DbConnection m_db;
};

KELVRAY_TEST_GUILESS_MAIN(TestDataLayer)
#include "tst_DataLayer.moc"
