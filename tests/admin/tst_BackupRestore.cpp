#include "AdminWindows.h"
#include "BackupRestore.h"
#include "DatabaseBackup.h"
#include "DatabaseFiles.h"
#include "DatabaseUseLock.h"
#include "ErrorReasons.h"
#include "FullDiskVfs.h"
#include "ListView.h"
#include "ListViewCommon.h"
#include "Main.h"
#include "Prompt.h"
#include "RefusedLocks.h"
#include "SessionLock.h"
#include "SettingsStore.h"
#include "TestDb.h"
#include "TestMain.h"
#include "TestProgramFolder.h"
#include "WaitPrompt.h"
#include "WindowRegistry.h"
#include "dmeDatabase.h"

#include <QAction>
#include <QCloseEvent>
#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cerrno>
#include <optional>

#include <unistd.h>

// Backup and restore of the local business database, with a second process on the same file.
namespace {
// A child window that will not close, as an editor whose save fails.
class KeepsItsWindow : public QWidget {
protected:
    void closeEvent(QCloseEvent* e) override { e->ignore(); }
};
} // namespace

class TestBackupRestore : public QObject {
    Q_OBJECT

    std::unique_ptr<TestProgramFolder> m_folder;
    std::unique_ptr<TdmeDatabase> m_db;

    static QByteArray fileHash(const QString& path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    }
    static int customersIn(const QString& path)
    {
        DbConnection c;
        if (!c.open(path))
            return -1;
        return TestDb::count(&c, QStringLiteral("Customer"));
    }
    static QString restoreFailedText(const QString& chosen)
    {
        return QStringLiteral("操作从文件“") + chosen
             + QStringLiteral("”恢复数据失败，可能是因为本软件的两个附属进程 Nudgel.exe 和 Quillet.exe 正在运行，请关闭这两个进程后重试.....！");
    }
    static QString backupFailedText(const QString& target)
    {
        return QStringLiteral("操作备份数据到文件“") + target + QStringLiteral("”失败，请重试.....！");
    }
    // The hidden copies a backup or restore writes beside its target before the rename.
    static QStringList copiesIn(const QString& folder)
    {
        return QDir(folder).entryList({QStringLiteral(".*.copy-*")}, QDir::Files | QDir::Hidden);
    }
    static bool writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }
    // The shipped reminder program, started on the test's program folder; it holds the database
    // while it runs. Answers once it has the database in use.
    bool startReminder(QProcess* process, QTemporaryDir* runtime)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VARQ_HOME"), m_folder->path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_folder->configFolder());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime->path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process->setProcessEnvironment(env);
        process->start(TestProgramFolder::shippedFolder() + QStringLiteral("/Nudgel"), {});
        if (!process->waitForStarted())
            return false;
        // This program's own shared lock is let go while the probe looks for the other's.
        DatabaseBackup::ReleaseSessionLock();
        DatabaseUseLock probe(DatabaseBackup::LocalDatabaseFile());
        bool taken = false;
        for (int i = 0; i < 100 && !taken; ++i) {
            taken = !probe.tryLock(DatabaseUseLock::Mode::Exclusive);
            probe.unlock();
            if (!taken)
                QTest::qWait(100);
        }
        return DatabaseBackup::HoldSessionLock() && taken;
    }
    // After a refusal or a failure the session goes on with its data: a customer is saved, the
    // customer list reads it, and the program holds its shared use lock again, so that no other
    // program can take the data alone.
    // A backup to restore from (chosen), then a customer the database has since, and the session's
    // lock let go. A failure fails the running test.
    void backupThenACustomerWithoutTheLock(const QString& chosen)
    {
        QString error;
        QVERIFY2(DatabaseBackup::Backup(chosen, &error), qPrintable(error));
        QVERIFY(m_db->ADOConnection1.executeScript(QStringLiteral("INSERT INTO Customer(ID, Name) VALUES(1, '甲公司')")));
        DatabaseBackup::ReleaseSessionLock();
    }

    void checkSessionGoesOn(const QString& name)
    {
        int key = -1;
        QStringList values{QStringLiteral("Name=") + name};
        QVERIFY2(m_db->SaveCustomer(key, values), qPrintable(m_db->lastError()));
        TListView list;
        QVERIFY2(FillListViewFromSql(SqlCondition(QStringLiteral("SELECT Name, ID FROM Customer")), &list, {dtString}, false),
                 qPrintable(m_db->lastError()));
        QStringList names;
        for (int row = 0; row < list.itemCount(); ++row)
            names << list.item(row).caption();
        QVERIFY2(names.contains(name), qPrintable(names.join(QLatin1Char(','))));
        DatabaseUseLock other(DatabaseBackup::LocalDatabaseFile());
        QVERIFY(!other.tryLock(DatabaseUseLock::Mode::Exclusive));
        QVERIFY(other.tryLock(DatabaseUseLock::Mode::Shared));
    }

private slots:
    // The File menu's restore command (restoreEndsTheProgramOnlyWhenDone).
    void initTestCase() { RegisterAdminWindows(); }
    void init()
    {
        QString why;
        QVERIFY2(TestDb::openBusinessDatabase(m_folder, m_db, &why), qPrintable(why));
        dmeDatabase = m_db.get();
        // As the program does at start.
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
    }

    void backupWhileAnotherProcessWrites()
    {
        // The writer adds customers ten to a transaction as fast as it can; every backup must
        // hold whole transactions only and pass the integrity check.
        const QString script = QStringLiteral(
            "import sqlite3, sys, time\n"
            "db = sqlite3.connect(sys.argv[1], timeout=10, isolation_level=None)\n"
            "end = time.time() + 4\n"
            "n = 0\n"
            "while time.time() < end:\n"
            "    db.execute('BEGIN IMMEDIATE')\n"
            "    for i in range(10):\n"
            "        n += 1\n"
            "        db.execute('INSERT INTO Customer(ID, Name, Remark) VALUES(?, ?, ?)', (n, 'c%d' % n, 'x' * 2000))\n"
            "    db.execute('COMMIT')\n"
            "    time.sleep(0.02)\n"
            "print(n)\n");
        QProcess writer;
        writer.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, DatabaseBackup::LocalDatabaseFile()});
        QVERIFY(writer.waitForStarted());
        QTest::qWait(300);
        QList<int> counts;
        for (int i = 0; i < 6; ++i) {
            const QString target = m_folder->filePath(QStringLiteral("Export/backup%1.mdb").arg(i));
            QString error;
            QVERIFY2(DatabaseBackup::Backup(target, &error), qPrintable(error));
            QVERIFY2(DatabaseFiles::IsSoundDatabase(target, DatabaseBackup::BusinessTables(), &error), qPrintable(error));
            counts << customersIn(target);
            QTest::qWait(200);
        }
        if (writer.state() != QProcess::NotRunning)
            QVERIFY(writer.waitForFinished(30000));
        QVERIFY2(writer.exitStatus() == QProcess::NormalExit, writer.readAllStandardError().constData());
        QCOMPARE(writer.exitCode(), 0);
        const int written = writer.readAllStandardOutput().trimmed().toInt();
        QVERIFY(written > 0);
        for (int c : std::as_const(counts)) {
            QCOMPARE(c % 10, 0);
            QVERIFY(c >= 0 && c <= written);
        }
        // Some copies were taken while the writer was at work, not only before or after it.
        QVERIFY2(std::any_of(counts.cbegin(), counts.cend(), [written](int c) { return c > 0 && c < written; }),
                 qPrintable(QStringLiteral("%1 of %2").arg(QString::number(counts.value(0)), QString::number(written))));
    }

    // A backup or restore killed midway leaves its hidden copy and journal behind; the next start
    // removes them, from the database folder and from the folder of the backup that did not end,
    // but never a copy made after this program started, one another process is writing, or a
    // file of another name.
    void leftoverCopiesOfAKilledCopy()
    {
        const QDateTime startedAt = QDateTime::currentDateTime();
        const QDateTime before = startedAt.addSecs(-3600);
        const QString database = QFileInfo(DatabaseBackup::LocalDatabaseFile()).absolutePath();
        const QString elsewhere = m_folder->filePath(QStringLiteral("Export"));
        const auto make = [](const QString& path, const QDateTime& written) {
            QFile f(path);
            return f.open(QIODevice::WriteOnly) && f.write("SQLite format 3") > 0 && f.flush()
                && f.setFileTime(written, QFileDevice::FileModificationTime);
        };
        const QStringList gone{database + "/.VARQ.mdb.copy-0123abcd", database + "/.VARQ.mdb.copy-0123abcd-journal",
                               database + "/.VARQ.mdb.copy-00000000-journal", elsewhere + "/.备份.mdb.copy-1234abcd"};
        const QStringList kept{database + "/.VARQ.mdb.copy-fedcba98",     // written after the start
                               database + "/VARQ.mdb.copy-0123abcd",       // not hidden: the user's
                               database + "/.VARQ.mdb.copy-0123abcd.bak",  // another name
                               database + "/.VARQ.mdb.copy-012345"};       // another name
        for (const QString& path : gone)
            QVERIFY(make(path, before));
        for (const QString& path : kept)
            QVERIFY(make(path, path.contains("fedcba98") ? startedAt.addSecs(5) : before));

        // A copy that another program is writing right now: it holds SQLite's lock on it.
        const QString busy = database + QStringLiteral("/.VARQ.mdb.copy-5555aaaa");
        QProcess writer;
        writer.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"),
                      QStringLiteral("import sqlite3, sys\n"
                                     "db = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                                     "db.execute('CREATE TABLE t(x)')\n"
                                     "db.execute('BEGIN EXCLUSIVE')\n"
                                     "db.execute('INSERT INTO t VALUES(1)')\n"
                                     "print('ready', flush=True)\n"
                                     "sys.stdin.read()\n"),
                      busy});
        QVERIFY(writer.waitForStarted() && writer.waitForReadyRead(10000));
        QCOMPARE(writer.readLine().trimmed(), QByteArray("ready"));
        for (const QString& path : {busy, busy + QStringLiteral("-journal")}) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite) && f.setFileTime(before, QFileDevice::FileModificationTime));
        }

        // The backup that was killed had named its folder.
        QVERIFY(SettingsStore::setValue(QStringLiteral("Backup/CopyFolder"), elsewhere));
        QCOMPARE(DatabaseBackup::RemoveLeftoverCopies(startedAt), int(gone.size()));
        for (const QString& path : gone)
            QVERIFY2(!QFile::exists(path), qPrintable(path));
        for (const QString& path : kept + QStringList{busy, busy + QStringLiteral("-journal")})
            QVERIFY2(QFile::exists(path), qPrintable(path));
        QCOMPARE(SettingsStore::value(QStringLiteral("Backup/CopyFolder")), QString());
        writer.closeWriteChannel();
        QVERIFY(writer.waitForFinished(10000));

        // A backup that ends, well or not, leaves no folder to look into.
        QString error;
        QVERIFY2(DatabaseBackup::Backup(elsewhere + QStringLiteral("/b.mdb"), &error), qPrintable(error));
        QVERIFY(!DatabaseBackup::Backup(m_folder->filePath(QStringLiteral("none/b.mdb")), &error));
        QCOMPARE(SettingsStore::value(QStringLiteral("Backup/CopyFolder")), QString());
        QCOMPARE(QDir(elsewhere).entryList(QDir::Files | QDir::Hidden), QStringList{"b.mdb"});
    }

    void restoreRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        const QString notBackup = QStringLiteral("所选文件不是有效的数据备份文件，恢复操作已取消！");
        QTest::newRow("a text file") << "text" << notBackup;
        QTest::newRow("a damaged database") << "damaged" << notBackup;
        QTest::newRow("another kind of database") << "reference" << notBackup;
        QTest::newRow("the reminder program runs") << "reminder" << QString();
    }
    void restoreRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        const QString local = DatabaseBackup::LocalDatabaseFile();
        const QString chosen = m_folder->filePath(QStringLiteral("Export/chosen.mdb"));
        QString error;
        if (kind == QLatin1String("text")) {
            QVERIFY(writeFile(chosen, "这不是数据库\r\n"));
        } else if (kind == QLatin1String("reference")) {
            QVERIFY(QFile::copy(m_folder->databasePath(QStringLiteral("PostalCode.mdb")), chosen));
        } else {
            QVERIFY2(DatabaseBackup::Backup(chosen, &error), qPrintable(error));
            if (kind == QLatin1String("damaged")) {
                // Pages in the middle of the file overwritten.
                QFile f(chosen);
                QVERIFY(f.open(QIODevice::ReadWrite));
                QVERIFY(f.size() > 8192);
                f.seek(f.size() / 2);
                f.write(QByteArray(4096, '\xA5'));
            }
        }
        // Something the restore would take away if it went ahead.
        QVERIFY(m_db->ADOConnection1.executeScript(QStringLiteral("INSERT INTO Customer(ID, Name) VALUES(1, '甲公司')")));

        QProcess reminder;
        QTemporaryDir runtime;
        if (kind == QLatin1String("reminder"))
            QVERIFY2(startReminder(&reminder, &runtime), "the reminder program did not take the database");
        const QByteArray before = fileHash(local);

        Prompt::queueFileName(chosen);
        RestoreDataClick(nullptr);
        if (message.isEmpty())
            message = QStringLiteral("操作从文件“") + chosen
                    + QStringLiteral("”恢复数据失败，可能是因为本软件的两个附属进程 Nudgel.exe 和 Quillet.exe 正在运行，请关闭这两个进程后重试.....！");
        QCOMPARE(Prompt::lastText(), message);
        if (reminder.state() != QProcess::NotRunning) {
            reminder.kill();
            reminder.waitForFinished();
        }
        QCOMPARE(fileHash(local), before);
        QCOMPARE(customersIn(local), 1);
        checkSessionGoesOn(QStringLiteral("乙公司"));
    }

    // Where the use lock's file cannot be opened (a folder in its place), nobody can tell whether
    // another program has the database open: the restore is refused with that reason, without
    // blaming the reminder program, and touches nothing.
    void restoreWithoutALockFile()
    {
        const QString local = DatabaseBackup::LocalDatabaseFile();
        const QString chosen = m_folder->filePath(QStringLiteral("Export/chosen.mdb"));
        backupThenACustomerWithoutTheLock(chosen);
        if (QTest::currentTestFailed())
            return;
        QFile::remove(DatabaseUseLock::lockFileOf(local));
        QVERIFY(QDir().mkpath(DatabaseUseLock::lockFileOf(local)));
        QVERIFY(!DatabaseBackup::HoldSessionLock()); // as the start-up found it
        const QByteArray before = fileHash(local);

        Prompt::queueFileName(chosen);
        QVERIFY(!RestoreDataClick(nullptr));
        const QString shown = Prompt::lastText();
        QVERIFY2(shown.startsWith(QStringLiteral("操作从文件“") + chosen
                                  + QStringLiteral("”恢复数据失败，请重试.....！\r\n\r\n数据库的使用锁文件不能使用"))
                     && !shown.contains(QStringLiteral("Nudgel")),
                 qPrintable(shown));
        QCOMPARE(fileHash(local), before);
        QVERIFY(m_db->ADOConnection1.isOpen());
    }

    // A file system that locks no file (the system refuses the lock with another reason than a
    // lock held elsewhere): nobody can take the lock there, as where its file cannot be opened.
    // The session goes on without asking or waiting, and a restore is refused with that reason
    // and touches nothing.
    void lockRefusedByTheFileSystem_data()
    {
        QTest::addColumn<int>("failure");
        QTest::newRow("no locks") << ENOLCK;
        QTest::newRow("not supported") << EOPNOTSUPP;
        QTest::newRow("input/output error") << EIO;
    }
    void lockRefusedByTheFileSystem()
    {
        QFETCH(int, failure);
        const QString local = DatabaseBackup::LocalDatabaseFile();
        const QString chosen = m_folder->filePath(QStringLiteral("Export/chosen.mdb"));
        backupThenACustomerWithoutTheLock(chosen);
        if (QTest::currentTestFailed())
            return;
        const QByteArray before = fileHash(local);
        Prompt::clearShown();
        QString error;

        bool held = true;
        QString lockError;
        bool goesOn = false;
        auto restored = DatabaseBackup::RestoreResult::Done;
        QString restoreError;
        QVERIFY2(RunWhereLocksAreRefused(failure, [&] {
            held = DatabaseBackup::HoldSessionLock();
            lockError = DatabaseBackup::SessionLockError();
            goesOn = SessionLock::HoldOrWait();
            restored = DatabaseBackup::Restore(chosen, &restoreError);
        }, &error), qPrintable(error));

        QVERIFY(!held);
        const QString reason = ErrorReasons::System(failure);
        QVERIFY2(lockError.contains(reason), qPrintable(lockError));
        QVERIFY(goesOn);
        QCOMPARE(Prompt::shownTexts(), QStringList()); // neither asked nor told
        QCOMPARE(restored, DatabaseBackup::RestoreResult::NoLock);
        QVERIFY2(restoreError.startsWith(QStringLiteral("数据库的使用锁文件不能使用")) && restoreError.contains(reason),
                 qPrintable(restoreError));
        QCOMPARE(fileHash(local), before);
        QVERIFY(m_db->ADOConnection1.isOpen());
    }

    // A refused trade of the shared lock for the exclusive one can lose the shared lock when
    // another program takes the database alone meanwhile (here: the session's lock is let go and
    // another program holds the database alone as the restore is chosen). The session never runs
    // on without it: it says so and waits for the other program, or ends.
    void sessionThatLostItsLockWaitsForIt_data()
    {
        QTest::addColumn<bool>("wait");
        QTest::newRow("the user waits") << true;
        QTest::newRow("the user ends") << false;
    }
    void sessionThatLostItsLockWaitsForIt()
    {
        QFETCH(bool, wait);
        const QString chosen = m_folder->filePath(QStringLiteral("Export/备份.mdb"));
        QString error;
        QVERIFY2(DatabaseBackup::Backup(chosen, &error), qPrintable(error));
        DatabaseBackup::ReleaseSessionLock();
        DatabaseUseLock other(DatabaseBackup::LocalDatabaseFile());
        QVERIFY(other.tryLock(DatabaseUseLock::Mode::Exclusive));
        TfrmMain main;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        Prompt::clearShown();
        Prompt::queueFileName(chosen);
        Prompt::queueAnswer(wait ? Prompt::Answer::Yes : Prompt::Answer::No);
        QTimer release;
        connect(&release, &QTimer::timeout, this, [&] {
            if (frmPrompt()->isVisible() && frmPrompt()->lblCaption->text() == SessionLock::WaitingText) {
                release.stop();
                other.unlock();
            }
        });
        release.start(10);

        main.findChild<QAction*>(QStringLiteral("mnuRestore"))->trigger();

        QVERIFY(Prompt::shownTexts().contains(SessionLock::TakenAloneText));
        QCOMPARE(main.IsEnding(), !wait);
        QCOMPARE(main.isVisible(), wait);
        QCOMPARE(DatabaseBackup::SessionLockHeld(), wait);
        if (wait)
            checkSessionGoesOn(QStringLiteral("乙公司"));
    }

    // A copy that fails says why after the failure text: a full disk, a folder that is not there.
    // The database is as it was and nothing of the attempt is left beside the target.
    void failedCopyGivesItsReason_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("reason");
        QTest::newRow("backup onto a full disk") << "backup" << "full" << "磁盘已满，数据无法写入数据库。";
        QTest::newRow("backup into a missing folder") << "backup" << "missing" << "找不到文件或者文件夹。";
        QTest::newRow("restore onto a full disk") << "restore" << "full" << "磁盘已满，数据无法写入数据库。";
    }
    void failedCopyGivesItsReason()
    {
        QFETCH(QString, command);
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        const bool backup = command == QLatin1String("backup");
        const QString local = DatabaseBackup::LocalDatabaseFile();
        const QString exportFolder = m_folder->filePath(QStringLiteral("Export"));
        QString target = exportFolder + QStringLiteral("/备份.mdb");
        if (!backup) {
            QString error;
            QVERIFY2(DatabaseBackup::Backup(target, &error), qPrintable(error));
        } else if (fault == QLatin1String("missing")) {
            target = m_folder->filePath(QStringLiteral("no such folder/备份.mdb"));
        }
        QVERIFY(m_db->ADOConnection1.executeScript(QStringLiteral("INSERT INTO Customer(ID, Name) VALUES(1, '甲公司')")));
        const QByteArray before = fileHash(local);
        const QString fullFolder = backup ? exportFolder : QFileInfo(local).absolutePath();

        std::optional<FullDiskVfs> fullDisk;
        if (fault == QLatin1String("full"))
            fullDisk.emplace(fullFolder, 8192);
        Prompt::queueFileName(target);
        if (backup)
            BackupDataClick(nullptr);
        else
            RestoreDataClick(nullptr);
        fullDisk.reset();

        const QString shown = Prompt::lastText();
        QVERIFY2(shown.startsWith((backup ? backupFailedText(target) : restoreFailedText(target)) + QStringLiteral("\r\n\r\n"))
                     && shown.contains(reason),
                 qPrintable(shown));
        QCOMPARE(fileHash(local), before);
        QCOMPARE(copiesIn(fullFolder), QStringList());
        if (backup)
            QVERIFY(!QFileInfo::exists(target));
        checkSessionGoesOn(QStringLiteral("乙公司"));
    }

    // Backup and restore write the copy to the disk, rename it over the target and write the
    // folder to the disk before they report success, so a power cut soon after cannot bring the
    // old file back. A disk that fails either write fails the command, with its reason.
    void copyReachesTheDiskBeforeSuccess_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("failing"); // which write to the disk fails
        for (const char* command : {"backup", "restore"})
            for (const char* failing : {"none", "file", "folder"})
                QTest::addRow("%s, %s failing", command, failing) << command << failing;
    }
    void copyReachesTheDiskBeforeSuccess()
    {
        QFETCH(QString, command);
        QFETCH(QString, failing);
        const bool backup = command == QLatin1String("backup");
        const QString local = DatabaseBackup::LocalDatabaseFile();
        const QString chosen = m_folder->filePath(QStringLiteral("Export/备份.mdb"));
        if (!backup) {
            QString error;
            QVERIFY2(DatabaseBackup::Backup(chosen, &error), qPrintable(error));
            QVERIFY(m_db->ADOConnection1.executeScript(QStringLiteral("INSERT INTO Customer(ID, Name) VALUES(1, '甲公司')")));
        }
        const QString target = backup ? chosen : local;
        const QString folder = QFileInfo(target).absolutePath();
        const QByteArray before = fileHash(target);

        struct Call {
            QString path;
            bool targetReplaced;
        };
        QList<Call> calls;
        DatabaseFiles::SetSyncCall([&](int descriptor, const QString& path) {
            calls << Call{path, fileHash(target) != before};
            const bool isFolder = QFileInfo(path).isDir();
            if ((failing == QLatin1String("file") && !isFolder) || (failing == QLatin1String("folder") && isFolder))
                return EIO;
            return ::fsync(descriptor) == 0 ? 0 : errno;
        });
        Prompt::queueFileName(chosen);
        bool restored = false;
        if (backup)
            BackupDataClick(nullptr);
        else
            restored = RestoreDataClick(nullptr);
        DatabaseFiles::SetSyncCall({});

        // The copy under its hidden name before the rename, then the folder after it.
        QVERIFY(!calls.isEmpty());
        QCOMPARE(QFileInfo(calls.at(0).path).absolutePath(), folder);
        QVERIFY2(QFileInfo(calls.at(0).path).fileName().startsWith(QLatin1Char('.') + QFileInfo(target).fileName() + QStringLiteral(".copy-")),
                 qPrintable(calls.at(0).path));
        QVERIFY(!calls.at(0).targetReplaced);
        if (failing == QLatin1String("file")) {
            QCOMPARE(calls.size(), 1);
            QCOMPARE(fileHash(target), before);
        } else {
            QCOMPARE(calls.size(), 2);
            QCOMPARE(calls.at(1).path, folder);
            QVERIFY(calls.at(1).targetReplaced);
        }
        QCOMPARE(copiesIn(folder), QStringList());
        const QString shown = Prompt::lastText();
        // A restore whose file was renamed into place happened, even where its folder could not be
        // written afterwards: it says so, warns with the reason, and the program ends on the new file.
        const bool renamedRestore = !backup && failing != QLatin1String("file");
        QCOMPARE(restored, renamedRestore);
        if (failing == QLatin1String("none") || renamedRestore) {
            QVERIFY2(shown.startsWith(backup ? QStringLiteral("成功备份数据到文件“") : QStringLiteral("成功从文件“")), qPrintable(shown));
            QCOMPARE(shown.contains(QStringLiteral("读写磁盘时发生错误。")), failing == QLatin1String("folder"));
            if (!backup)
                QVERIFY(!m_db->ADOConnection1.isOpen());
        } else {
            QVERIFY2(shown.startsWith((backup ? backupFailedText(chosen) : restoreFailedText(chosen)) + QStringLiteral("\r\n\r\n"))
                         && shown.contains(QStringLiteral("读写磁盘时发生错误。")),
                     qPrintable(shown));
        }
    }

    // Once the data were restored the open windows hold what was replaced: the program ends after
    // the message that says it must be started again. A refused restore leaves it running.
    void restoreEndsTheProgramOnlyWhenDone_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("ends");
        QTest::newRow("restored") << "restored" << true;
        QTest::newRow("not a backup") << "text" << false;
        QTest::newRow("another program uses the data") << "in use" << false;
    }
    void restoreEndsTheProgramOnlyWhenDone()
    {
        QFETCH(QString, how);
        QFETCH(bool, ends);
        const QString chosen = m_folder->filePath(QStringLiteral("Export/备份.mdb"));
        QString error;
        if (how == QLatin1String("text"))
            QVERIFY(writeFile(chosen, "这不是数据库\r\n"));
        else
            QVERIFY2(DatabaseBackup::Backup(chosen, &error), qPrintable(error));
        DatabaseUseLock other(DatabaseBackup::LocalDatabaseFile());
        if (how == QLatin1String("in use"))
            QVERIFY(other.tryLock(DatabaseUseLock::Mode::Shared));
        TfrmMain main;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        // An editor that would keep its window (unsaved changes whose save fails) does not keep the
        // program once the data it showed are replaced.
        WindowRegistry::registerForm(QStringLiteral("TfrmStubEditor"), WindowRegistry::Kind::Child,
                                     [](QWidget*) { return new KeepsItsWindow; });
        QVERIFY(main.OpenChildWindow(QStringLiteral("TfrmStubEditor")));
        Prompt::clearShown();
        Prompt::queueFileName(chosen);

        QTimer::singleShot(0, &main, [&main] { main.findChild<QAction*>(QStringLiteral("mnuRestore"))->trigger(); });
        // A program that goes on is ended here after a while, with another code.
        QTimer::singleShot(ends ? 20000 : 500, qApp, [] { QCoreApplication::exit(99); });
        const int code = QCoreApplication::exec();

        WindowRegistry::unregisterForm(QStringLiteral("TfrmStubEditor"));
        QCOMPARE(code, ends ? 0 : 99);
        QCOMPARE(main.isVisible(), !ends);
        QCOMPARE(Prompt::lastText().startsWith(QStringLiteral("成功从文件“")), ends);
    }

    void backupThenRestore()
    {
        const QString backup = m_folder->filePath(QStringLiteral("Export/我的备份.mdb"));
        QVERIFY(writeFile(backup, "an older file of that name"));
        Prompt::queueFileName(backup);
        BackupDataClick(nullptr);
        QCOMPARE(Prompt::lastText(), QStringLiteral("成功备份数据到文件“") + backup + QStringLiteral("”！"));
        QString error;
        QVERIFY2(DatabaseFiles::IsSoundDatabase(backup, DatabaseBackup::BusinessTables(), &error), qPrintable(error));

        int key = -1;
        QStringList values{QStringLiteral("Name=乙公司")};
        QVERIFY2(m_db->SaveCustomer(key, values), qPrintable(m_db->lastError()));

        Prompt::queueFileName(backup);
        RestoreDataClick(nullptr);
        QCOMPARE(Prompt::lastText(), QStringLiteral("成功从文件“") + backup
                                         + QStringLiteral("”恢复数据！\r\n\r\n注意：必须重新启动程序才能够读入恢复数据并正确运行！"));
        // The program runs without its business connection until it is started again.
        QVERIFY(!m_db->ADOConnection1.isOpen());
        TdmeDatabase restarted;
        restarted.DataModuleCreate();
        QVERIFY2(restarted.openError().isEmpty(), qPrintable(restarted.openError()));
        QCOMPARE(TestDb::count(&restarted.ADOConnection1, QStringLiteral("Customer")), 0);
        QVERIFY(!QFileInfo::exists(DatabaseBackup::LocalDatabaseFile() + QStringLiteral("-journal")));

        // A backup that cannot be written says so.
        const QString nowhere = m_folder->filePath(QStringLiteral("no such folder/backup.mdb"));
        Prompt::queueFileName(nowhere);
        BackupDataClick(nullptr);
        QVERIFY2(Prompt::lastText().startsWith(backupFailedText(nowhere) + QStringLiteral("\r\n\r\n")), qPrintable(Prompt::lastText()));
        // Nor is the database copied over itself, which would leave the open connections on a
        // file that is gone.
        const QString local = DatabaseBackup::LocalDatabaseFile();
        Prompt::queueFileName(local);
        BackupDataClick(nullptr);
        QCOMPARE(Prompt::lastText(), backupFailedText(local) + QStringLiteral("\r\n\r\n不能备份到数据库文件本身。"));
        QVERIFY(restarted.ADOConnection1.executeScript(QStringLiteral("INSERT INTO Customer(ID, Name) VALUES(50, '丙公司')")));
        QCOMPARE(customersIn(local), 1);
        // Cancelled dialogs do nothing.
        Prompt::clearShown();
        BackupDataClick(nullptr);
        RestoreDataClick(nullptr);
        QCOMPARE(Prompt::shownTexts().size(), 2); // the two file dialogs only
    }
};

KELVRAY_TEST_MAIN(TestBackupRestore)
#include "tst_BackupRestore.moc"
