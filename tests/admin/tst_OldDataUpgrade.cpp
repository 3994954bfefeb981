#include "AdminWindows.h"
#include "Clock.h"
#include "DatabaseBackup.h"
#include "DatabaseFiles.h"
#include "DatabaseUseLock.h"
#include "OldDataUpgrade.h"
#include "OldDatabase.h"
#include "Prompt.h"
#include "TestDb.h"
#include "TestMain.h"
#include "TestProgramFolder.h"
#include "TerminationSignals.h"
#include "UpgradeOldData.h"
#include "UpgradePrompt.h"
#include "WaitPrompt.h"
#include "dmeDatabase.h"
#include "Main.h"

#include <QCryptographicHash>
#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace {

// A 1.x database as its users have it after converting it to SQLite: its own keyword keys, yes/no
// values as words, a contact whose customer is gone, a method the new version does not know.
const char* const OldDatabaseSql = R"SQL(
CREATE TABLE CustomerType (ID INTEGER, Name TEXT, Remark TEXT);
INSERT INTO CustomerType VALUES (1, '', NULL), (7, '正式客户', NULL), (8, ' 经销商 ', NULL);
CREATE TABLE Trade (ID INTEGER, Name TEXT);
INSERT INTO Trade VALUES (1, ''), (3, '制造业');
CREATE TABLE Area (ID INTEGER, Name TEXT);
INSERT INTO Area VALUES (1, ''), (2, '华东');
CREATE TABLE Province (ID INTEGER, Name TEXT);
INSERT INTO Province VALUES (1, ''), (9, '江苏');
CREATE TABLE City (ID INTEGER, Name TEXT);
INSERT INTO City VALUES (1, ''), (4, '苏州');
CREATE TABLE Customer (ID INTEGER, Name TEXT, Type INTEGER, Trade INTEGER, Area INTEGER, Province INTEGER,
                       City INTEGER, Remark TEXT, CreatedTime TEXT, UpdatedTime TEXT);
INSERT INTO Customer VALUES (5, ' 甲公司 ', 7, 3, 2, 9, 4, 'TRUE', '2001-05-06 07:08:09', NULL),
                            (6, '乙公司', 8, 1, 1, 1, NULL, '  ', NULL, NULL),
                            (5, '重复的甲公司', 7, 1, 1, 1, 1, '', NULL, NULL);
CREATE TABLE Title (ID INTEGER, Name TEXT);
INSERT INTO Title VALUES (1, ''), (2, '先生');
CREATE TABLE Department (ID INTEGER, Name TEXT);
INSERT INTO Department VALUES (1, '');
CREATE TABLE Rank (ID INTEGER, Name TEXT);
INSERT INTO Rank VALUES (1, ''), (5, '总经理');
CREATE TABLE CorrMan (ID INTEGER, Name TEXT, Customer INTEGER, Title INTEGER, Department INTEGER, Rank INTEGER,
                      Main TEXT, Remark TEXT);
INSERT INTO CorrMan VALUES (3, ' 张三 ', 5, 2, 1, 5, 'True', ' 老朋友 '), (4, '李四', 99, 1, 1, 1, 'FALSE', NULL);
CREATE TABLE ProjectType (ID INTEGER, Name TEXT);
INSERT INTO ProjectType VALUES (1, '');
CREATE TABLE ProjectProcess (ID INTEGER, Name TEXT);
INSERT INTO ProjectProcess VALUES (1, '未启动'), (2, '进行中');
CREATE TABLE Probability (ID INTEGER, Name TEXT);
INSERT INTO Probability VALUES (1, ''), (2, '20%');
CREATE TABLE Project (ID INTEGER, Subject TEXT, Customer INTEGER, CorrMan INTEGER, Type INTEGER, Process INTEGER,
                      Probability INTEGER);
INSERT INTO Project VALUES (2, '项目A', 5, 4, 1, 2, 2);
CREATE TABLE ContractType (ID INTEGER, Name TEXT);
INSERT INTO ContractType VALUES (1, '');
CREATE TABLE PayMethod (ID INTEGER, Name TEXT);
INSERT INTO PayMethod VALUES (1, ''), (2, '支票');
CREATE TABLE Contract (ID INTEGER, Subject TEXT, Customer INTEGER, Project INTEGER, Type INTEGER, PayMethod INTEGER,
                       OldNote TEXT);
INSERT INTO Contract VALUES (8, '合同A', 6, 77, 1, 2, '旧备注');
CREATE TABLE ActionImportance (ID INTEGER, Name TEXT);
INSERT INTO ActionImportance VALUES (1, ''), (3, '高');
CREATE TABLE ActionMethod (ID INTEGER, Name TEXT);
INSERT INTO ActionMethod VALUES (1, ''), (2, '电话'), (3, '拜访');
CREATE TABLE Action_1 (ID INTEGER, Subject TEXT, Customer INTEGER, CorrMan INTEGER, Project INTEGER,
                       Contract INTEGER, Importance INTEGER, Method INTEGER, Finished TEXT, DoDate TEXT,
                       RedoMode INTEGER, FatherID INTEGER, WarningSpace INTEGER);
INSERT INTO Action_1 VALUES (10, '打电话', 5, 3, 2, 8, 3, 2, 'True', '2002-03-04 00:00:00', 0, -1, 0),
                            (11, '拜访客户', 6, NULL, NULL, NULL, 1, 3, 'False', '2002-03-05 00:00:00', 0, -1, 0);
)SQL";

// The texts the labels it watches showed each time they were painted.
class LabelPaints : public QObject {
public:
    QStringList texts(const QLabel* label) const { return m_texts.value(label); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            if (const auto* label = qobject_cast<QLabel*>(watched))
                m_texts[label] << label->text();
        return false;
    }

private:
    QHash<const QLabel*, QStringList> m_texts;
};

} // namespace

// Carrying a 1.x database into a fresh installation.
class TestOldDataUpgrade : public QObject {
    Q_OBJECT

    std::unique_ptr<TestProgramFolder> m_folder;
    std::unique_ptr<TdmeDatabase> m_db;
    QTemporaryDir m_oldFolder;

    QStringList rows(const QString& sql) { return TestDb::rows(&m_db->ADOConnection1, sql); }
    QString scalar(const QString& sql) { return TestDb::scalar(&m_db->ADOConnection1, sql); }
    static QByteArray fileHash(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
    }
    // The old database as an SQLite file.
    QString makeOldSqliteDatabase()
    {
        const QString path = m_oldFolder.filePath(QStringLiteral("旧 版本/VARQ.mdb"));
        QDir().mkpath(QFileInfo(path).path());
        QFile(path).open(QIODevice::WriteOnly); // an empty file is an empty database
        DbConnection c;
        if (!c.open(path) || !c.executeScript(QString::fromUtf8(OldDatabaseSql)))
            qWarning("old database: %s", qPrintable(c.lastError()));
        return path;
    }
    // The keyword key of a name in the new database.
    QString keyOf(const QString& table, const QString& name)
    {
        return scalar(QStringLiteral("SELECT ID FROM %1 WHERE Name = '%2'").arg(table, name));
    }
    // What every test expects of the carried data, whichever way the old file was read.
    void checkCarriedData()
    {
        // Keywords by name: presets keep their keys, unknown names become new rows.
        QCOMPARE(rows(QStringLiteral("SELECT ID, Name, Type, Trade, Area, Province, City, Remark, CreatedTime FROM Customer ORDER BY ID")),
                 QStringList({QStringLiteral("5|甲公司|3|%1|4|11|%2|TRUE|2001-05-06 07:08:09")
                                  .arg(keyOf("Trade", "制造业"), keyOf("City", "苏州")),
                              QStringLiteral("6|乙公司|%1|1|1|1|1||%2")
                                  .arg(keyOf("CustomerType", "经销商"), scalar("SELECT CreatedTime FROM Customer WHERE ID = 6"))}));
        QVERIFY(keyOf("CustomerType", "经销商").toInt() > 5);
        // An old city lies in its customer's province, where the region page lists it.
        QCOMPARE(rows(QStringLiteral("SELECT p.Name FROM ProvinceCity pc LEFT JOIN Province p ON p.ID = pc.Parent "
                                     "WHERE pc.Child = %1").arg(keyOf("City", "苏州"))),
                 QStringList{"江苏"});
        // Contact persons keep their text as stored; a lost customer becomes NoneId; words become 1/0.
        QCOMPARE(rows(QStringLiteral("SELECT ID, Name, Customer, Title, Rank, Main, Remark FROM CorrMan ORDER BY ID")),
                 QStringList({"3| 张三 |5|2|3|True| 老朋友 ", "4|李四|100000000|1|1|False|"}));
        QCOMPARE(scalar(QStringLiteral("SELECT typeof(Main) || Main FROM CorrMan WHERE ID = 3")), QStringLiteral("integer1"));
        QCOMPARE(rows(QStringLiteral("SELECT ID, Customer, CorrMan, Process, Probability FROM Project")), QStringList({"2|5|4|2|2"}));
        QCOMPARE(rows(QStringLiteral("SELECT ID, Customer, Project, PayMethod FROM Contract")), QStringList({"8|6|100000000|3"}));
        // A method named like a preset takes the preset's key; an unknown one is a new row.
        const QString visit = keyOf("ActionMethod", "拜访");
        QVERIFY(visit.toInt() > 6);
        QCOMPARE(rows(QStringLiteral("SELECT ID, Customer, CorrMan, Project, Contract, Importance, Method, Finished FROM Action_1 ORDER BY ID")),
                 QStringList({"10|5|3|2|8|2|2|True", QStringLiteral("11|6|100000000|100000000|100000000|1|%1|False").arg(visit)}));
    }

    // The stand-in wrote its process ID into "pid" in folder: that process has ended and was
    // reaped (no process of that ID is left). A failure fails the running test.
    static void checkStandInEnded(const QString& folder)
    {
        QFile pidFile(folder + QStringLiteral("/pid"));
        QVERIFY(pidFile.open(QIODevice::ReadOnly));
        const pid_t pid = pid_t(pidFile.readAll().trimmed().toLongLong());
        QVERIFY(pid > 0);
        errno = 0;
        QCOMPARE(::kill(pid, 0), -1);
        QCOMPARE(errno, ESRCH);
    }

    // No free tool writes Jet files here, so mdbtools' export program is stood in for by a script
    // that answers as mdb-export does (text quoted, numbers bare, NULL empty) from the file
    // <table>.csv beside it, and records the arguments it was given. `after` runs once the table
    // was written, with the table's name in $last.
    static bool writeMdbExportStandIn(const QString& folder, const QByteArray& after = {})
    {
        QFile f(folder + QStringLiteral("/mdb-export"));
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write("#!/bin/sh\n"
                "dir=$(dirname \"$0\")\n"
                "printf '%s\\n' \"$@\" >> \"$dir/args.log\"\n"
                "for last; do :; done\n"
                "[ -f \"$dir/$last.csv\" ] || { echo \"no table $last\" >&2; exit 1; }\n"
                "cat \"$dir/$last.csv\"\n"
                + after);
        return f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    // The old database's tables as mdb-export writes them, the same data as OldDatabaseSql.
    static QMap<QString, QByteArray> oldTablesAsExported()
    {
        return {
            {"Customer", "ID,Name,Type,Trade,Area,Province,City,Remark,CreatedTime,UpdatedTime\n"
                         "5,\" 甲公司 \",7,3,2,9,4,\"TRUE\",2001-05-06 07:08:09,\n"
                         "6,\"乙公司\",8,1,1,1,,\"  \",,\n"},
            {"CustomerType", "ID,Name,Remark\n1,\"\",\n7,\"正式客户\",\n8,\" 经销商 \",\n"},
            {"Trade", "ID,Name\n1,\"\"\n3,\"制造业\"\n"},
            {"Area", "ID,Name\n1,\"\"\n2,\"华东\"\n"},
            {"Province", "ID,Name\n1,\"\"\n9,\"江苏\"\n"},
            {"City", "ID,Name\n1,\"\"\n4,\"苏州\"\n"},
            {"CorrMan", "ID,Name,Customer,Title,Department,Rank,Main,Remark\n"
                        "3,\" 张三 \",5,2,1,5,1,\" 老朋友 \"\n4,\"李四\",99,1,1,1,0,\n"},
            {"Title", "ID,Name\n1,\"\"\n2,\"先生\"\n"},
            {"Department", "ID,Name\n1,\"\"\n"},
            {"Rank", "ID,Name\n1,\"\"\n5,\"总经理\"\n"},
            {"Project", "ID,Subject,Customer,CorrMan,Type,Process,Probability\n2,\"项目A\",5,4,1,2,2\n"},
            {"ProjectType", "ID,Name\n1,\"\"\n"},
            {"ProjectProcess", "ID,Name\n1,\"未启动\"\n2,\"进行中\"\n"},
            {"Probability", "ID,Name\n1,\"\"\n2,\"20%\"\n"},
            {"Contract", "ID,Subject,Customer,Project,Type,PayMethod\n8,\"合同A\",6,77,1,2\n"},
            {"ContractType", "ID,Name\n1,\"\"\n"},
            {"PayMethod", "ID,Name\n1,\"\"\n2,\"支票\"\n"},
            {"Action_1", "ID,Subject,Customer,CorrMan,Project,Contract,Importance,Method,Finished,DoDate,RedoMode,FatherID,"
                         "WarningSpace\n"
                         "10,\"打电话\",5,3,2,8,3,2,1,2002-03-04 00:00:00,0,-1,0\n"
                         "11,\"拜访客户\",6,,,,1,3,0,2002-03-05 00:00:00,0,-1,0\n"},
            {"ActionImportance", "ID,Name\n1,\"\"\n3,\"高\"\n"},
            {"ActionMethod", "ID,Name\n1,\"\"\n2,\"电话\"\n3,\"拜访\"\n"},
        };
    }
    static bool writeTables(const QString& folder, const QMap<QString, QByteArray>& tables)
    {
        for (auto it = tables.cbegin(); it != tables.cend(); ++it) {
            QFile f(folder + QLatin1Char('/') + it.key() + QStringLiteral(".csv"));
            if (!f.open(QIODevice::WriteOnly) || f.write(it.value()) != it.value().size())
                return false;
        }
        return true;
    }
    static bool parseInPieces(const QByteArray& output, int piece, OldTable* table, QString* error)
    {
        *table = {};
        MdbTools::ExportParser parser;
        QList<QVariant> row;
        qsizetype given = 0;
        for (;;) {
            switch (parser.next(&row, error)) {
            case MdbTools::ExportParser::Step::Header:
                table->columns = parser.columns();
                break;
            case MdbTools::ExportParser::Step::Row:
                table->rows << row;
                break;
            case MdbTools::ExportParser::Step::NeedMore:
                if (given < output.size())
                    parser.append(output.mid(given, piece));
                else
                    parser.finish();
                given += piece;
                break;
            case MdbTools::ExportParser::Step::End:
                return true;
            case MdbTools::ExportParser::Step::Failed:
                return false;
            }
        }
    }
    // A file that starts as a Jet database does; its name has blanks and Chinese in it.
    QString makeJetFile()
    {
        const QString jetFile = m_oldFolder.filePath(QStringLiteral("旧 数据; rm -rf.mdb"));
        QFile f(jetFile);
        if (f.open(QIODevice::WriteOnly))
            f.write(QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20) + QByteArray(2028, '\0'));
        return jetFile;
    }

    // The write to the disk of the finished upgraded file, before it takes the database's place,
    // runs `act` first, which answers 0 or the error number the write fails with.
    static void onUpgradedFileWrite(const std::function<int()>& act)
    {
        DatabaseFiles::SetSyncCall([act](int descriptor, const QString& path) {
            if (QRegularExpression(QStringLiteral("^\\.VARQ\\.mdb\\.copy-[0-9a-f]{8}$")).match(QFileInfo(path).fileName()).hasMatch())
                if (const int failed = act())
                    return failed;
            return ::fsync(descriptor) == 0 ? 0 : errno;
        });
    }

    // Old customers of the keys from..to, named "客户<key>", with keyword references.
    static bool addOldCustomers(const QString& old, int from, int to)
    {
        DbConnection c;
        return c.open(old)
            && c.executeScript(QStringLiteral("INSERT INTO Customer(ID, Name, Type, Trade, Area, Province, City) "
                                              "WITH RECURSIVE n(i) AS (SELECT %1 UNION ALL SELECT i + 1 FROM n WHERE i < %2) "
                                              "SELECT i, '客户' || i, 7, 3, 2, 9, 4 FROM n")
                                   .arg(from)
                                   .arg(to));
    }

    // What the database folder holds besides the lock file that tells the other programs to wait.
    QStringList databaseFolderListing() const
    {
        QStringList names = QDir(m_folder->filePath(QStringLiteral("Database")))
                                .entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot);
        names.removeAll(QFileInfo(DatabaseUseLock::lockFileOf(DatabaseBackup::LocalDatabaseFile())).fileName());
        return names;
    }

private slots:
    // The File menu's upgrade command (upgradeEndsTheProgram).
    void initTestCase() { RegisterAdminWindows(); }
    void init()
    {
        QString why;
        QVERIFY2(TestDb::openBusinessDatabase(m_folder, m_db, &why), qPrintable(why));
        dmeDatabase = m_db.get();
        // As the program does at start: the upgrade trades this lock for the exclusive one.
        QVERIFY(DatabaseBackup::HoldSessionLock());
        Prompt::clearShown();
        Prompt::clearReplies();
    }
    void cleanup()
    {
        DatabaseFiles::SetSyncCall({});
        DatabaseBackup::ReleaseSessionLock();
        dmeDatabase = nullptr;
        m_db.reset();
        m_folder.reset();
        MdbTools::setProgramFolder(QStringLiteral("/usr/bin"));
        Clock::reset();
        TerminationSignals::clearEndRequest();
    }

    void backupFileName_data()
    {
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QString>("name");
        QTest::newRow("day one") << QDateTime(QDate(1899, 12, 31), QTime(0, 0)) << "VARQ_backup_100000.mdb";
        QTest::newRow("quarter day") << QDateTime(QDate(1900, 1, 1), QTime(6, 0)) << "VARQ_backup_225000.mdb";
        // 0.5 s is 0.58 of a part: cut, not rounded.
        QTest::newRow("part of a part") << QDateTime(QDate(1900, 1, 1), QTime(0, 0, 0, 500)) << "VARQ_backup_200000.mdb";
        QTest::newRow("a recent day") << QDateTime(QDate(2026, 12, 14), QTime(12, 0)) << "VARQ_backup_4637050000.mdb";
    }
    void backupFileName()
    {
        QFETCH(QDateTime, moment);
        QFETCH(QString, name);
        QCOMPARE(OldDataUpgrade::BackupFileName(moment), name);
    }

    void upgradeFromSqliteFile()
    {
        const QString old = makeOldSqliteDatabase();
        // What the installation held before: it must be in the backup afterwards, and only there.
        QVERIFY(m_db->ADOConnection1.executeScript(QStringLiteral("INSERT INTO Customer(ID, Name) VALUES(1, '升级前的客户')")));
        SetUpgradePromptFlag(false);
        Clock::setFixed(QDateTime(QDate(2026, 12, 14), QTime(12, 0)));

        // Each write to the disk, with whether the database was the upgraded one by then.
        const QString local = DatabaseBackup::LocalDatabaseFile();
        const QByteArray current = fileHash(local);
        QList<QPair<QString, bool>> synced;
        DatabaseFiles::SetSyncCall([&](int descriptor, const QString& path) {
            synced.append({QFileInfo(path).fileName(), fileHash(local) != current});
            return ::fsync(descriptor) == 0 ? 0 : errno;
        });

        Prompt::queueAnswer(Prompt::Answer::Yes);
        Prompt::queueFileName(old);
        QVERIFY(UpgradeOldVersionData(nullptr));

        // The upgraded file reached the disk before it took the database's name, the folder after.
        QVERIFY2(synced.size() >= 2, qPrintable(QString::number(synced.size())));
        QVERIFY2(QRegularExpression(QStringLiteral("^\\.VARQ\\.mdb\\.copy-[0-9a-f]{8}$")).match(synced.at(synced.size() - 2).first).hasMatch(),
                 qPrintable(synced.at(synced.size() - 2).first));
        QVERIFY(!synced.at(synced.size() - 2).second);
        QCOMPARE(synced.last(), qMakePair(QStringLiteral("Database"), true));

        const QStringList shown = Prompt::shownTexts();
        QVERIFY2(shown.size() >= 4, qPrintable(shown.join('\n')));
        QVERIFY(shown.at(0).startsWith(QStringLiteral("即将升级本软件1.x版本的用户数据")));
        // The duplicate row is shown in the system's words and skipped; the column the new table
        // lacks is named once.
        QCOMPARE(shown.filter(QStringLiteral("UNIQUE")),
                 QStringList{QStringLiteral("记录重复，数据库中已经有相同编号的数据。（UNIQUE constraint failed: Customer.ID）")});
        QCOMPARE(shown.filter(QStringLiteral("OldNote")).size(), 1);
        // The success message names the backup of the data replaced.
        const QString backup = m_folder->databasePath(QStringLiteral("VARQ_backup_4637050000.mdb"));
        QCOMPARE(shown.last(), QStringLiteral("成功升级旧版本数据到2002.xx版本的数据库中，请单击“确定”按钮关闭程序，并重新启动以使升级操作生效！"
                                              "\r\n\r\n原有的数据已经备份到文件“%1”中。")
                                   .arg(QDir::toNativeSeparators(backup)));
        QVERIFY(!UpgradePromptWanted());
        // The business connections stay closed: nothing of this run writes into the new data.
        QVERIFY(!m_db->ADOConnection1.isOpen());
        QVERIFY(m_db->ADOConnection1.open(DatabaseBackup::LocalDatabaseFile()));
        QCOMPARE(QDir(m_folder->filePath(QStringLiteral("Database"))).entryList({QStringLiteral(".*copy*")}, QDir::Hidden | QDir::Files),
                 QStringList());

        checkCarriedData();
        QCOMPARE(scalar(QStringLiteral("SELECT Name FROM Customer WHERE ID = 5")), QStringLiteral("甲公司"));

        QString error;
        QVERIFY2(DatabaseFiles::IsSoundDatabase(backup, DatabaseBackup::BusinessTables(), &error), qPrintable(error));
        DbConnection before;
        QVERIFY(before.open(backup));
        QCOMPARE(TestDb::rows(&before, QStringLiteral("SELECT Name FROM Customer")), QStringList({"升级前的客户"}));
        // The shipped empty database is left as it was; the upgraded one has every index it has.
        DbConnection pristine;
        QVERIFY(pristine.open(m_folder->databasePath(QStringLiteral("VARQ_backup.mdb"))));
        QCOMPARE(TestDb::count(&pristine, QStringLiteral("Customer")), 0);
        const QString indexes = QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' ORDER BY name");
        QCOMPARE(rows(indexes), TestDb::rows(&pristine, indexes));
    }

    void upgradeFromJetFileThroughMdbTools()
    {
        QTemporaryDir tools;
        const QMap<QString, QByteArray> tables = oldTablesAsExported();
        QVERIFY(writeMdbExportStandIn(tools.path()));
        QVERIFY(writeTables(tools.path(), tables));
        MdbTools::setProgramFolder(tools.path());

        const QString jetFile = makeJetFile();
        QString error;
        std::unique_ptr<OldDatabase> old = OldDatabase::open(jetFile, &error);
        QVERIFY2(old, qPrintable(error));
        TOldDataUpgrade upgrade(*m_db, *old, {{}, {}, [](const QString& text) { qWarning("shown: %s", qPrintable(text)); }});
        QVERIFY2(upgrade.CopyOldVersionTables(), qPrintable(upgrade.lastError()));
        checkCarriedData();

        // Each run got the file and the table as arguments of their own, the dates in the
        // database's form.
        QFile log(tools.filePath(QStringLiteral("args.log")));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QStringList args = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'));
        QCOMPARE(args.mid(0, 8), QStringList({"-D", "%Y-%m-%d %H:%M:%S", "-T", "%Y-%m-%d %H:%M:%S", "-b", "strip", jetFile, "Customer"}));
        // Each table was exported once: the columns checked before the copy and the rows came
        // from the same run.
        for (const QString& table : tables.keys())
            QVERIFY2(args.count(table) == 1, qPrintable(QStringLiteral("%1: %2 runs").arg(table).arg(args.count(table))));

        // A table the old file lacks stops the copy with the tool's word for it.
        QFile::remove(tools.filePath(QStringLiteral("Action_1.csv")));
        QVERIFY(m_db->ADOConnection1.executeScript(QStringLiteral("DELETE FROM Customer; DELETE FROM CorrMan; DELETE FROM Project; DELETE FROM Contract;")));
        TOldDataUpgrade again(*m_db, *old, {});
        QVERIFY(!again.CopyOldVersionTables());
        QVERIFY2(again.lastError().contains(QStringLiteral("no table Action_1")), qPrintable(again.lastError()));
    }

    // mdb-export's output is read as it comes: a row reaches the copy while the program still
    // writes, and a copy that stops ends the program, which leaves no zombie behind.
    void jetExportIsReadAsItComes_data()
    {
        QTest::addColumn<bool>("stop");
        QTest::newRow("rows go on") << false;
        QTest::newRow("the copy stops at the first row") << true;
    }
    void jetExportIsReadAsItComes()
    {
        QFETCH(bool, stop);
        QTemporaryDir tools;
        // The program writes a row, then waits (20 s at most) until the copy has seen it; once
        // stopped, it would go on by itself only much later.
        const QByteArray script = "#!/bin/sh\n"
                                  "dir=$(dirname \"$0\")\n"
                                  "echo $$ > \"$dir/pid\"\n"
                                  "printf 'ID,Name\\n1,\"甲\"\\n'\n"
                                  "i=0\n"
                                  "while [ ! -e \"$dir/seen\" ] && [ $i -lt 400 ]; do sleep 0.05; i=$((i+1)); done\n"
                                  "[ -e \"$dir/seen\" ] && echo seen > \"$dir/result\" || echo unseen > \"$dir/result\"\n"
                                  "printf '2,\"乙\"\\n'\n"
                                  + QByteArray(stop ? "exec sleep 60\n" : "exit 0\n");
        QFile f(tools.filePath(QStringLiteral("mdb-export")));
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(script) == script.size());
        f.close();
        QVERIFY(f.setPermissions(f.permissions() | QFileDevice::ExeOwner));
        MdbTools::setProgramFolder(tools.path());
        QString error;
        std::unique_ptr<OldDatabase> old = OldDatabase::open(makeJetFile(), &error);
        QVERIFY2(old, qPrintable(error));

        QStringList rows;
        const bool read = old->eachRow(QStringLiteral("Customer"), [&](const QList<QVariant>& row) {
            rows << row.at(0).toString() + QLatin1Char('|') + row.at(1).toString();
            if (stop)
                return false;
            QFile(tools.filePath(QStringLiteral("seen"))).open(QIODevice::WriteOnly);
            return true;
        }, &error);

        QCOMPARE(read, !stop);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(rows, stop ? QStringList{"1|甲"} : QStringList({"1|甲", "2|乙"}));
        QFile result(tools.filePath(QStringLiteral("result")));
        if (stop) {
            // Ended while it still waited, and reaped.
            QVERIFY(!result.exists());
            checkStandInEnded(tools.path());
        } else {
            QVERIFY(result.open(QIODevice::ReadOnly));
            QCOMPARE(result.readAll().trimmed(), QByteArray("seen"));
        }
    }

    // The reasons a Jet table cannot be read, told in the system's words with the tool's own.
    void jetExportErrors_data()
    {
        QTest::addColumn<QByteArray>("script"); // empty: no mdb-export at all
        QTest::addColumn<QString>("reason");
        QTest::addColumn<int>("rowsBefore"); // rows handed over before the error
        QTest::newRow("mdbtools missing") << QByteArray() << "读取1.x版本数据库需要 mdbtools 工具" << 0;
        QTest::newRow("the program fails")
            << QByteArray("echo \"Couldn't open database.\" >&2\nexit 1\n")
            << "无法读取1.x版本数据表 Customer：Couldn't open database." << 0;
        QTest::newRow("it fails after some rows")
            << QByteArray("printf 'ID,Name\\n1,\"a\"\\n'\necho 'read error' >&2\nexit 3\n")
            << "无法读取1.x版本数据表 Customer：read error" << 1;
        QTest::newRow("no output: no such table") << QByteArray("exit 0\n") << "1.x版本数据库中没有数据表 Customer。" << 0;
        QTest::newRow("a row of another length")
            << QByteArray("printf 'ID,Name\\n1,\"a\"\\n2\\n3,\"c\"\\n'\n") << "1.x版本数据表的第 2 行有 1 个字段，应为 2 个。" << 1;
        QTest::newRow("a quote not ended")
            << QByteArray("printf 'ID,Name\\n1,\"a\\n'\n") << "1.x版本数据表的内容不完整（引号没有结束）。" << 0;
    }
    void jetExportErrors()
    {
        QFETCH(QByteArray, script);
        QFETCH(QString, reason);
        QFETCH(int, rowsBefore);
        QTemporaryDir tools;
        if (!script.isEmpty()) {
            QFile f(tools.filePath(QStringLiteral("mdb-export")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("#!/bin/sh\n" + script);
            f.close();
            QVERIFY(f.setPermissions(f.permissions() | QFileDevice::ExeOwner));
        }
        MdbTools::setProgramFolder(tools.path());
        QString error;
        std::unique_ptr<OldDatabase> old = OldDatabase::open(makeJetFile(), &error);
        QVERIFY2(old, qPrintable(error));
        int rows = 0;
        QVERIFY(!old->eachRow(QStringLiteral("Customer"), [&rows](const QList<QVariant>&) { return ++rows, true; }, &error));
        QVERIFY2(error.contains(reason), qPrintable(error));
        QCOMPARE(rows, rowsBefore);
    }

    void parseExport_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QStringList>("rows"); // fields joined by '|', NULL as <null>
        QTest::addColumn<bool>("ok");
        QTest::newRow("plain") << QByteArray("ID,Name\n1,\"甲\"\n") << QStringList({"1|甲"}) << true;
        QTest::newRow("unquoted text, no last line end")
            << QByteArray("ID,Name\n1,乙方\"x\"\n2,\"丙\"") << QStringList({"1|乙方\"x\"", "2|丙"}) << true;
        QTest::newRow("null and empty text") << QByteArray("ID,Name,Remark\n1,,\"\"\n") << QStringList({"1|<null>|"}) << true;
        QTest::newRow("comma, quote, lines")
            << QByteArray("ID,Name\r\n2,\"a,b \"\"c\"\"\nd\"\r\n") << QStringList({"2|a,b \"c\"\nd"}) << true;
        QTest::newRow("no rows") << QByteArray("ID,Name\n") << QStringList() << true;
        QTest::newRow("unfinished quote") << QByteArray("ID,Name\n1,\"abc\n") << QStringList() << false;
        QTest::newRow("short row") << QByteArray("ID,Name,Remark\n1,\"x\"\n") << QStringList() << false;
    }
    // The output whole, and in pieces as a pipe may hand it over: cut inside a character, a
    // doubled quote, a line end.
    void parseExport()
    {
        QFETCH(QByteArray, output);
        QFETCH(QStringList, rows);
        QFETCH(bool, ok);
        for (const int piece : {0, 1, 2, 3, 7}) {
            OldTable table;
            QString error;
            const bool parsed = piece == 0 ? MdbTools::ParseExport(output, &table, &error) : parseInPieces(output, piece, &table, &error);
            QVERIFY2(parsed == ok, qPrintable(QStringLiteral("pieces of %1: %2").arg(piece).arg(error)));
            if (!ok) {
                QVERIFY(!error.isEmpty());
                continue;
            }
            QCOMPARE(table.columns.first(), QStringLiteral("ID"));
            QStringList got;
            for (const QList<QVariant>& r : std::as_const(table.rows)) {
                QStringList fields;
                for (const QVariant& v : r)
                    fields << (v.isNull() ? QStringLiteral("<null>") : v.toString());
                got << fields.join(QLatin1Char('|'));
            }
            QCOMPARE(got, rows);
        }
    }

    void nothingChangesWhenDeclined_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("question answered No") << "no";
        QTest::newRow("file dialog cancelled") << "cancel";
        QTest::newRow("database in use") << "locked";
        QTest::newRow("lock file cannot be opened") << "no lock file";
    }
    void nothingChangesWhenDeclined()
    {
        QFETCH(QString, how);
        const QString local = DatabaseBackup::LocalDatabaseFile();
        const QByteArray before = fileHash(local);
        DatabaseUseLock other(local);
        if (how == QLatin1String("locked"))
            QVERIFY(other.tryLock(DatabaseUseLock::Mode::Shared));
        if (how == QLatin1String("no lock file")) {
            // A folder in the lock file's place: nobody can tell whether another program uses it.
            DatabaseBackup::ReleaseSessionLock();
            QFile::remove(DatabaseUseLock::lockFileOf(local));
            QVERIFY(QDir().mkpath(DatabaseUseLock::lockFileOf(local)));
        }

        Prompt::queueAnswer(how == QLatin1String("no") ? Prompt::Answer::No : Prompt::Answer::Yes);
        Prompt::queueFileName(how == QLatin1String("cancel") ? QString() : makeOldSqliteDatabase());
        QVERIFY(!UpgradeOldVersionData(nullptr));
        if (how == QLatin1String("locked"))
            QVERIFY2(Prompt::lastText().contains(QStringLiteral("Nudgel.exe")), qPrintable(Prompt::lastText()));
        if (how == QLatin1String("no lock file"))
            QVERIFY2(Prompt::lastText().startsWith(QStringLiteral("数据库的使用锁文件不能使用"))
                         && !Prompt::lastText().contains(QStringLiteral("Nudgel")),
                     qPrintable(Prompt::lastText()));
        QCOMPARE(fileHash(local), before);
        QVERIFY(m_db->ADOConnection1.isOpen());
        QCOMPARE(QDir(m_folder->filePath(QStringLiteral("Database"))).entryList({QStringLiteral("VARQ_backup_*")}), QStringList());
    }

    // Whatever fails, in the old file or on the way, the current data stay as they were, byte for
    // byte, nothing of the attempt is left in the database folder, and the program ends as its
    // failure message says.
    void failedUpgradeLeavesTheDataAsTheyWere_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("reason"); // a part of the message shown before the failure message
        QTest::newRow("not a database") << "text" << "不是1.x版本的数据库文件";
        QTest::newRow("damaged old file") << "damaged" << "1.x版本的数据库文件不能升级：数据库文件已损坏。（";
        QTest::newRow("old table missing") << "no Contract" << "1.x版本数据库中没有数据表 Contract。";
        QTest::newRow("old keyword table missing") << "no ActionMethod" << "1.x版本数据库中没有数据表 ActionMethod。";
        QTest::newRow("shipped empty database incomplete") << "pristine" << "数据表 Title 不存在。";
        QTest::newRow("backup cannot be made") << "backup" << "VARQ_backup_4637050000.mdb";
        QTest::newRow("upgraded file cannot reach the disk") << "sync" << "读写磁盘时发生错误。";
    }
    void failedUpgradeLeavesTheDataAsTheyWere()
    {
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        Clock::setFixed(QDateTime(QDate(2026, 12, 14), QTime(12, 0)));
        QVERIFY(m_db->ADOConnection1.executeScript(QStringLiteral("INSERT INTO Customer(ID, Name) VALUES(1, '升级前的客户')")));
        QString old = makeOldSqliteDatabase();
        if (fault == QLatin1String("text")) {
            old = m_oldFolder.filePath(QStringLiteral("notes.txt"));
            QFile f(old);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("客户名单\r\n");
        } else if (fault == QLatin1String("damaged")) {
            // A page in the middle of the file overwritten, as a failing disk leaves it.
            DbConnection c;
            QVERIFY(c.open(old));
            const int pageSize = TestDb::scalar(&c, QStringLiteral("PRAGMA page_size")).toInt();
            const int pages = TestDb::scalar(&c, QStringLiteral("PRAGMA page_count")).toInt();
            c.close();
            QFile f(old);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.seek(qint64(pages / 2) * pageSize));
            f.write(QByteArray(pageSize, '\xa5'));
        } else if (fault.startsWith(QLatin1String("no "))) {
            DbConnection c;
            QVERIFY(c.open(old));
            QVERIFY(c.executeScript(QStringLiteral("DROP TABLE %1").arg(fault.mid(3))));
        } else if (fault == QLatin1String("pristine")) {
            DbConnection c;
            QVERIFY(c.open(m_folder->databasePath(QStringLiteral("VARQ_backup.mdb"))));
            QVERIFY(c.executeScript(QStringLiteral("DROP TABLE Title")));
        } else if (fault == QLatin1String("backup")) {
            QVERIFY(QDir().mkpath(m_folder->databasePath(QStringLiteral("VARQ_backup_4637050000.mdb"))));
        } else if (fault == QLatin1String("sync")) {
            // The disk fails the write of the finished upgraded file.
            onUpgradedFileWrite([] { return EIO; });
        }
        const QString local = DatabaseBackup::LocalDatabaseFile();
        const QByteArray before = fileHash(local);
        const QStringList files = databaseFolderListing();

        Prompt::queueAnswer(Prompt::Answer::Yes);
        Prompt::queueFileName(old);
        const bool ran = UpgradeOldVersionData(nullptr);

        QCOMPARE(fileHash(local), before);
        QCOMPARE(databaseFolderListing(), files);
        QVERIFY(UpgradePromptWanted());
        QCOMPARE(TestDb::rows(&m_db->ADOConnection1, QStringLiteral("SELECT Name FROM Customer")), QStringList{"升级前的客户"});
        QVERIFY(ran);
        const QStringList shown = Prompt::shownTexts();
        QVERIFY2(shown.size() >= 3, qPrintable(shown.join('\n')));
        QCOMPARE(shown.last(), QStringLiteral("升级旧版本数据到2002.xx版本的数据库中时发生错误，请单击“确定”按钮关闭程序，并重新启动！"));
        const QString why = shown.at(shown.size() - 2);
        QVERIFY2(why.contains(reason) && why.endsWith(QStringLiteral("当前的数据没有改变。")), qPrintable(why));
    }

    // A disk that fills up while the old rows are copied stops the copy with the reason, instead
    // of refusing row after row.
    void fullDiskStopsTheCopy()
    {
        const QString old = makeOldSqliteDatabase();
        {
            // More old customers than the new file has room for.
            DbConnection c;
            QVERIFY(c.open(old));
            QVERIFY(c.executeScript(QStringLiteral("INSERT INTO Customer(ID, Name, Remark) "
                                                   "WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < 299) "
                                                   "SELECT i, '客户' || i, hex(zeroblob(1000)) FROM n")));
        }
        QString error;
        std::unique_ptr<OldDatabase> oldDb = OldDatabase::open(old, &error);
        QVERIFY2(oldDb, qPrintable(error));
        // The file may not grow past its present size: SQLite then fails as on a full disk.
        QVERIFY(m_db->ADOConnection1.executeScript(QStringLiteral("PRAGMA max_page_count = %1").arg(scalar("PRAGMA page_count"))));
        QStringList messages;
        TOldDataUpgrade upgrade(*m_db, *oldDb, {{}, {}, [&](const QString& text) { messages << text; }});
        QVERIFY(!upgrade.CopyOldVersionTables());
        QVERIFY2(upgrade.lastError().startsWith(QStringLiteral("磁盘已满，数据无法写入数据库。（database or disk is full）")),
                 qPrintable(upgrade.lastError()));
        QVERIFY2(messages.filter(QStringLiteral("disk is full")).isEmpty(), qPrintable(messages.join('\n')));
    }

    // The copy compiles its statements once and binds each row's values to them: a statement made
    // for every row costs a large old file more than the rows themselves. So the statements the
    // connection keeps do not grow with the rows copied.
    void copyStatementsDoNotGrowWithTheRows()
    {
        const QString old = makeOldSqliteDatabase();
        QList<int> kept;
        for (const int rows : {30, 300}) {
            QVERIFY(addOldCustomers(old, 1000 + kept.size() * 1000, 1000 + kept.size() * 1000 + rows - 1));
            // Each run into a fresh installation, on a connection that keeps no statement yet.
            cleanup();
            init();
            QString error;
            std::unique_ptr<OldDatabase> oldDb = OldDatabase::open(old, &error);
            QVERIFY2(oldDb, qPrintable(error));
            TOldDataUpgrade upgrade(*m_db, *oldDb, {});
            QVERIFY2(upgrade.CopyOldVersionTables(), qPrintable(upgrade.lastError()));
            QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM Customer WHERE ID >= 1000")).toInt(),
                     kept.isEmpty() ? 30 : 330);
            kept << m_db->ADOConnection1.keptStatementCount();
        }
        QCOMPARE(kept.last(), kept.first());
    }

    // SIGTERM or SIGHUP during the upgrade (the session ends) stops it at its next safe step:
    // the current data stay as they were, nothing of the attempt is left, a running mdb-export
    // is ended, and no message keeps the ending program open.
    void endOfProgramStopsTheUpgrade_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("SIGTERM while the rows of a Jet file are copied") << "signal";
        QTest::newRow("end requested as the upgraded file is written") << "before the swap";
    }
    void endOfProgramStopsTheUpgrade()
    {
        QFETCH(QString, how);
        QVERIFY(m_db->ADOConnection1.executeScript(QStringLiteral("INSERT INTO Customer(ID, Name) VALUES(1, '升级前的客户')")));
        QTemporaryDir tools;
        QString old;
        if (how == QLatin1String("signal")) {
            // The actions come in more than the pipes hold: the program raises SIGTERM only once
            // the copy of the actions has read most of them, and then keeps running.
            QMap<QString, QByteArray> tables = oldTablesAsExported();
            for (int id = 1000; id < 4000; ++id)
                tables["Action_1"] += QByteArray::number(id) + ",\"活动\",5,,,,1,2,0,2002-03-04 00:00:00,0,-1,0\n";
            QVERIFY(writeMdbExportStandIn(tools.path(), "if [ \"$last\" = Action_1 ]; then\n"
                                                        "  echo $$ > \"$dir/pid\"\n"
                                                        "  kill -TERM $PPID\n"
                                                        "  exec sleep 60\n"
                                                        "fi\n"));
            QVERIFY(writeTables(tools.path(), tables));
            MdbTools::setProgramFolder(tools.path());
            TerminationSignals::catchNow();
            old = makeJetFile();
        } else {
            old = makeOldSqliteDatabase();
            onUpgradedFileWrite([] {
                TerminationSignals::requestEnd();
                return 0;
            });
        }
        const QString local = DatabaseBackup::LocalDatabaseFile();
        const QByteArray before = fileHash(local);
        const QStringList files = databaseFolderListing();

        Prompt::queueAnswer(Prompt::Answer::Yes);
        Prompt::queueFileName(old);
        QVERIFY(UpgradeOldVersionData(nullptr));

        QVERIFY(TerminationSignals::endRequested());
        QCOMPARE(fileHash(local), before);
        QCOMPARE(databaseFolderListing(), files);
        QCOMPARE(TestDb::rows(&m_db->ADOConnection1, QStringLiteral("SELECT Name FROM Customer")), QStringList{"升级前的客户"});
        QVERIFY(UpgradePromptWanted());
        const QStringList shown = Prompt::shownTexts();
        QVERIFY2(shown.filter(QStringLiteral("旧版本数据到2002.xx版本的数据库中")).isEmpty(), qPrintable(shown.join('\n')));
        QVERIFY2(shown.filter(QStringLiteral("当前的数据没有改变")).isEmpty(), qPrintable(shown.join('\n')));
        if (how == QLatin1String("signal"))
            checkStandInEnded(tools.path());
    }

    // The copy looks for a request to end at every row, not only between its steps.
    void endRequestStopsTheCopyAtTheNextRow()
    {
        QString error;
        std::unique_ptr<OldDatabase> old = OldDatabase::open(makeOldSqliteDatabase(), &error);
        QVERIFY2(old, qPrintable(error));
        int named = 0;
        TOldDataUpgrade upgrade(*m_db, *old, {{}, [&named](const QString& text) {
                                                   if (!text.isEmpty() && ++named == 1)
                                                       TerminationSignals::requestEnd();
                                               },
                                              {}});
        QVERIFY(!upgrade.CopyOldVersionTables());
        QCOMPARE(named, 1);
        QCOMPARE(TestDb::count(&m_db->ADOConnection1, QStringLiteral("CorrMan")), 0);
        QCOMPARE(TestDb::count(&m_db->ADOConnection1, QStringLiteral("Action_1")), 0);
    }

    // The please-wait box is on the screen while the upgrade runs on the user-interface thread:
    // each step's line is painted as the step begins, and the rows' names a few times a second,
    // not once a row.
    void pleaseWaitBoxIsPaintedAsTheUpgradeGoes()
    {
        const QString old = makeOldSqliteDatabase();
        QVERIFY(addOldCustomers(old, 100, 20099));
        TfrmPrompt* box = frmPrompt();
        LabelPaints paints;
        box->lblCaption->installEventFilter(&paints);
        box->lblSubCaption->installEventFilter(&paints);
        Prompt::queueAnswer(Prompt::Answer::Yes);
        Prompt::queueFileName(old);
        QElapsedTimer running;
        running.start();
        QVERIFY(UpgradeOldVersionData(nullptr));
        const qint64 ms = running.elapsed();
        box->lblCaption->removeEventFilter(&paints);
        box->lblSubCaption->removeEventFilter(&paints);

        const QStringList captions = paints.texts(box->lblCaption);
        for (const char* line : {"正在升级1.x版本用户数据", "正在升级“客户”数据", "正在升级“联系人”数据", "正在升级“项目”数据",
                                 "正在升级“合同”数据", "正在升级“活动”数据"})
            QVERIFY2(!captions.filter(QString::fromUtf8(line)).isEmpty(), qPrintable(captions.join('\n')));
        const QStringList names = paints.texts(box->lblSubCaption);
        QVERIFY2(names.size() <= ms / TfrmPrompt::PaintIntervalMs + 30,
                 qPrintable(QStringLiteral("%1 paints in %2 ms").arg(names.size()).arg(ms)));
    }

    // After the upgrade ran, successful or not, the program ends: the message loop returns. A
    // declined upgrade shows the main window again and the program goes on.
    void upgradeEndsTheProgram_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("ends");
        QTest::newRow("succeeded") << "good" << true;
        QTest::newRow("failed") << "no Contract" << true;
        QTest::newRow("declined") << "no" << false;
    }
    void upgradeEndsTheProgram()
    {
        QFETCH(QString, how);
        QFETCH(bool, ends);
        const QString old = makeOldSqliteDatabase();
        if (how.startsWith(QLatin1String("no "))) {
            DbConnection c;
            QVERIFY(c.open(old));
            QVERIFY(c.executeScript(QStringLiteral("DROP TABLE %1").arg(how.mid(3))));
        }
        TfrmMain main;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        Prompt::clearShown();
        Prompt::queueAnswer(how == QLatin1String("no") ? Prompt::Answer::No : Prompt::Answer::Yes);
        Prompt::queueFileName(old);

        QTimer::singleShot(0, &main, [&main] { main.findChild<QAction*>(QStringLiteral("mnuUpgrade"))->trigger(); });
        // A program that goes on is ended here after a while, with another code.
        QTimer::singleShot(ends ? 20000 : 500, qApp, [] { QCoreApplication::exit(99); });
        const int code = QCoreApplication::exec();

        QCOMPARE(code, ends ? 0 : 99);
        QCOMPARE(main.isVisible(), !ends);
        QCOMPARE(Prompt::shownTexts().size() > 1, ends);
    }
};

KELVRAY_TEST_MAIN(TestOldDataUpgrade)
#include "tst_OldDataUpgrade.moc"
