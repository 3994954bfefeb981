#include "Clock.h"
#include "DatabaseUseLock.h"
#include "DbConnection.h"
#include "DbQuery.h"
#include "MailSender.h"
#include "NudgelMain.h"
#include "Prompt.h"
#include "Reminding.h"
#include "SettingsStore.h"
#include "SingleInstance.h"
#include "TestDb.h"
#include "TestMain.h"
#include "TestProgramFolder.h"
#include "WatchedActions.h"
#include "dmeDatabase.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QToolButton>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <memory>

#include <unistd.h>

// The reminder program against a real database file, with stand-ins for the mail sender and the
// sound player in the temporary program folder and a second process writing the same file.
class TestNudgel : public QObject {
    Q_OBJECT

    std::unique_ptr<TestProgramFolder> m_folder;
    std::unique_ptr<DbConnection> m_db; // the main program's side of the file
    std::unique_ptr<Nudgel::TfrmMain> m_main;

    // The mail sender stand-in notes each start (its process id) beside itself; one that stays
    // runs until it is stopped, like the real one (the script itself stays, so that its process
    // shows it as the mail sender; its sleep holds no output that the test runner waits on).
    void writeMailSender(bool stays)
    {
        writeScript(m_folder->filePath(QStringLiteral("Quillet")),
                    QStringLiteral("echo $$ >> \"$(dirname \"$0\")/Quillet.starts\"\n") +
                        (stays ? QStringLiteral("trap 'kill $! 2>/dev/null; exit 0' TERM\nsleep 300 >/dev/null 2>&1 &\nwait\n")
                               : QStringLiteral("exit 0\n")));
    }
    // The reminder program itself, run as the desktop runs it, with its own runtime folder.
    void startProgram(QProcess* p, const QString& runtime)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p->setProcessEnvironment(env);
        p->start(QStringLiteral(KELVRAY_BIN_DIR "/Nudgel"), {});
        QVERIFY(p->waitForStarted());
    }
    static bool alive(qint64 pid) { return ::kill(pid_t(pid), 0) == 0; }
    static void writeScript(const QString& path, const QString& body)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("#!/bin/sh\n" + body.toUtf8());
        f.close();
        QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    QStringList linesOf(const QString& relative) const
    {
        QFile f(m_folder->filePath(relative));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QString scalar(const QString& sql) { return TestDb::scalar(m_db.get(), sql); }
    QStringList column(const QString& sql)
    {
        DbQuery q(m_db.get());
        q.setSql(sql);
        QStringList out;
        if (q.open())
            for (; !q.eof(); q.next())
                out << q.text(0);
        return out;
    }

    // An action as the action editor writes it: a single action due at 11:00 today with ten
    // minutes' warning, unless the extra columns say otherwise.
    qint64 addAction(const QString& subject, const QHash<QString, QString>& extra = {})
    {
        QHash<QString, QString> v{{"Subject", subject},      {"Content", "内容"},
                                  {"DoDate", "2026-03-10"},  {"DoTime", "2026-03-10 11:00:00"},
                                  {"WarningSpace", "10"},    {"Method", "2"},
                                  {"Importance", "1"},       {"Customer", QString::number(NoneId)},
                                  {"CorrMan", QString::number(NoneId)}, {"Project", QString::number(NoneId)},
                                  {"Contract", QString::number(NoneId)}, {"Finished", "False"},
                                  {"CycFinished", "False"},  {"RedoMode", "0"},
                                  {"FatherID", "-1"}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            v.insert(it.key(), it.value());
        QStringList names = v.keys();
        QStringList params;
        for (const QString& n : names)
            params << QLatin1Char(':') + n;
        DbQuery q(m_db.get());
        q.setSql(QStringLiteral("INSERT INTO Action_1 (%1) VALUES (%2)").arg(names.join(QLatin1Char(',')),
                                                                             params.join(QLatin1Char(','))));
        for (const QString& n : names)
            q.bindText(n, v.value(n));
        if (!q.exec())
            qWarning() << q.lastError();
        return q.lastInsertId();
    }

    Nudgel::TfrmMain* startMain()
    {
        m_main.reset(new Nudgel::TfrmMain);
        // The test runs each check itself.
        m_main->Timer_Nudgel.stop();
        return m_main.get();
    }
    QList<TfrmReminding*> reminders() const
    {
        return m_main ? m_main->findChildren<TfrmReminding*>() : QList<TfrmReminding*>();
    }
    bool reminded(qint64 id) { return scalar(QStringLiteral("SELECT CycFinished FROM Action_1 WHERE ID = %1").arg(id)) == "True"; }

    QString runPython(QProcess* p, const QString& script, const QStringList& args)
    {
        p->setProgram(QStringLiteral("/usr/bin/python3"));
        p->setArguments(QStringList{QStringLiteral("-c"), script} + args);
        p->start();
        return p->waitForStarted() ? QString() : p->errorString();
    }

private slots:
    void init()
    {
        m_folder.reset(new TestProgramFolder);
        QVERIFY(m_folder->isValid());
        writeMailSender(true);
        writeScript(m_folder->filePath(QStringLiteral("player.sh")),
                    QStringLiteral("echo \"$1\" >> \"$(dirname \"$0\")/player.log\"\n"));
        QVERIFY(SettingsStore::setValue(QStringLiteral("Programs/SoundPlayer"),
                                        QLatin1Char('"') + m_folder->filePath(QStringLiteral("player.sh")) + QLatin1Char('"')));
        m_db.reset(new DbConnection);
        QVERIFY2(m_db->open(m_folder->databasePath()), qPrintable(m_db->lastError()));
        Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime(12, 0, 0)));
    }
    void cleanup()
    {
        m_main.reset();
        m_db.reset();
        m_folder.reset();
    }

    // The check's query must be served by the partial index of watched rows: at a million actions
    // a full scan every second is what the user would feel.
    void checkReadsTheWatchedIndex()
    {
        DbQuery q(m_db.get());
        q.setSql(QStringLiteral("EXPLAIN QUERY PLAN ") + WatchedActionsSql());
        QVERIFY2(q.open(), qPrintable(q.lastError()));
        QStringList plan;
        for (; !q.eof(); q.next())
            plan << q.text(q.fieldIndex(QStringLiteral("detail")));
        QVERIFY2(plan.first().contains(QStringLiteral("USING INDEX Action_1_Watched")), qPrintable(plan.join('\n')));
    }

    void onlyWatchedDueActionsAreReminded()
    {
        const qint64 single = addAction(QStringLiteral("单次"));
        const qint64 finished = addAction(QStringLiteral("已完成"), {{"Finished", "True"}});
        addAction(QStringLiteral("已提醒"), {{"CycFinished", "True"}});
        const qint64 master = addAction(QStringLiteral("周期主记录"), {{"RedoMode", "2"}});
        const qint64 occurrence =
            addAction(QStringLiteral("周期事件"), {{"FatherID", QString::number(master)}});
        const qint64 noWarning = addAction(QStringLiteral("不提醒"), {{"WarningSpace", "0"}});
        const qint64 later = addAction(QStringLiteral("稍后"), {{"DoTime", "2026-03-10 15:00:00"}});

        auto* frm = startMain();
        frm->Timer_NudgelTimer();
        QVERIFY2(Prompt::shownTexts().isEmpty(), qPrintable(Prompt::shownTexts().join('\n')));
        QVERIFY(frm->Timer_Nudgel.isActive());

        QVERIFY(reminded(single));
        QVERIFY(reminded(occurrence));
        QVERIFY(!reminded(master));
        QVERIFY(!reminded(finished) && !reminded(noWarning) && !reminded(later));
        QStringList subjects;
        for (TfrmReminding* w : reminders())
            subjects << w->reminderText().section(QLatin1Char('\n'), 2, 2);
        QCOMPARE(subjects, (QStringList{"主题   ：单次", "主题   ：周期事件"}));

        // Reminded once: the next check finds nothing; the later one falls due at its time.
        frm->Timer_NudgelTimer();
        QCOMPARE(reminders().size(), 2);
        Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime(14, 50, 0)));
        frm->Timer_NudgelTimer();
        QCOMPARE(reminders().size(), 3);
        QVERIFY(reminded(later));
    }

    void emailActionsAreQueuedOnce()
    {
        const qint64 mail = addAction(QStringLiteral("发邮件"), {{"Method", "5"}});
        addAction(QStringLiteral("发传真"), {{"Method", "4"}});
        addAction(QStringLiteral("打电话"), {{"Method", "2"}});

        auto* frm = startMain();
        frm->Timer_NudgelTimer();
        frm->Timer_NudgelTimer();
        QCOMPARE(reminders().size(), 3);
        QCOMPARE(column(QStringLiteral("SELECT ActionID FROM EmailAction")), QStringList{QString::number(mail)});
        // The key is queued as text, the form the outside mail sender reads.
        QCOMPARE(column(QStringLiteral("SELECT typeof(ActionID) FROM EmailAction")), QStringList{QStringLiteral("text")});

        // Saving the action again in the editor arms its reminder again, and it is queued again.
        QVERIFY(m_db->executeScript(QStringLiteral("UPDATE Action_1 SET CycFinished = 0 WHERE ID = %1").arg(mail)));
        frm->Timer_NudgelTimer();
        QCOMPARE(column(QStringLiteral("SELECT ActionID FROM EmailAction")),
                 (QStringList{QString::number(mail), QString::number(mail)}));
    }

    void reminderWindow()
    {
        QVERIFY(m_db->executeScript(QStringLiteral(
            "INSERT INTO Customer (ID, Name) VALUES (1, '华联商厦');"
            "INSERT INTO CorrMan (ID, Name, Customer) VALUES (1, '王伟', 1);"
            "INSERT INTO Project (ID, Subject) VALUES (1, '二期扩建');")));
        addAction(QStringLiteral("回访"), {{"Content", "带上报价单"},
                                            {"Method", "3"},
                                            {"Importance", "2"},
                                            {"Customer", "1"},
                                            {"CorrMan", "1"},
                                            {"Project", "1"},
                                            {"DoTime", "2026-03-10 11:05:30"}});
        addAction(QStringLiteral("第二个"));

        auto* frm = startMain();
        frm->Timer_NudgelTimer();
        const QList<TfrmReminding*> windows = reminders();
        QCOMPARE(windows.size(), 2);
        TfrmReminding* w = windows.first();
        QCOMPARE(w->windowTitle(), QStringLiteral("提醒！"));
        QVERIFY(w->isVisible());
        QVERIFY(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(w->size(), QSize(444, 236));
        auto* memo = w->findChild<QPlainTextEdit*>(QStringLiteral("mmoReminding"));
        QVERIFY(memo);
        QVERIFY(memo->isReadOnly());
        QCOMPARE(memo->toPlainText(),
                 QStringLiteral("新提醒\n\n主题   ：回访\n执行时间：2026-03-10  11:05:30\n方式    ：会晤\n"
                                "优先级  ：高\n内容    ：带上报价单\n\n客户    ：华联商厦\n联系人  ：王伟\n\n"
                                "项目    ：二期扩建\n"));
        // Both stand at one place; the later one was shown last, so it lies on top.
        QCOMPARE(windows.at(1)->pos(), w->pos());
        w->grab().save(QDir::temp().filePath(QStringLiteral("Nudgel-reminder.png")));

        auto* close = w->findChild<QToolButton*>(QStringLiteral("ToolButton1"));
        QVERIFY(close);
        QCOMPARE(close->text(), QStringLiteral("  关闭  "));
        QPointer<TfrmReminding> guard(w);
        QTest::mouseClick(close, Qt::LeftButton);
        QTRY_VERIFY(guard.isNull());
        QCOMPARE(reminders().size(), 1);
    }

    // The tray and the reminder windows show the program's own icon, not a stock one.
    void programIcon()
    {
        const QImage own(QStringLiteral(":/icons/Nudgel.png"));
        QCOMPARE(own.size(), QSize(64, 64));
        startMain();
        const QImage shown = QApplication::windowIcon().pixmap(64, 64).toImage().convertToFormat(own.format());
        QCOMPARE(shown, own);
        if (m_main->TrayIcon)
            QCOMPARE(m_main->TrayIcon->icon().pixmap(64, 64).toImage().convertToFormat(own.format()), own);
    }

    void soundPlaysOncePerReminder()
    {
        addAction(QStringLiteral("一"));
        addAction(QStringLiteral("二"));
        auto* frm = startMain();
        frm->Timer_NudgelTimer();
        const QString wav = m_folder->filePath(QStringLiteral("Template/Remind.wav"));
        QVERIFY(QFileInfo(wav).isFile());
        QTRY_COMPARE(linesOf(QStringLiteral("player.log")), (QStringList{wav, wav}));
        QTRY_VERIFY(!frm->sound.isPlaying());

        // Without the sound file the player is not started, and the reminder still shows.
        QVERIFY(QFile::remove(wav));
        addAction(QStringLiteral("三"));
        frm->Timer_NudgelTimer();
        QCOMPARE(reminders().size(), 3);
        QTest::qWait(300);
        QCOMPARE(linesOf(QStringLiteral("player.log")).size(), 2);
        QVERIFY(!frm->sound.isPlaying());
    }

    // Several reminders at once: the windows show at once and the check returns at once, while
    // the sounds play one after another, each to its end.
    void soundsPlayWithoutHoldingUpTheProgram()
    {
        writeScript(m_folder->filePath(QStringLiteral("player.sh")),
                    QStringLiteral("echo start >> \"$(dirname \"$0\")/player.log\"\nsleep 1\n"
                                   "echo end >> \"$(dirname \"$0\")/player.log\"\n"));
        for (const char* subject : {"一", "二", "三"})
            addAction(QString::fromUtf8(subject));
        auto* frm = startMain();
        QElapsedTimer timer;
        timer.start();
        frm->Timer_NudgelTimer();
        QVERIFY2(timer.elapsed() < 800, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(reminders().size(), 3);
        QVERIFY(frm->sound.isPlaying());
        QTRY_COMPARE_WITH_TIMEOUT(linesOf(QStringLiteral("player.log")),
                                  (QStringList{"start", "end", "start", "end", "start", "end"}), 10000);
        QTRY_VERIFY(!frm->sound.isPlaying());
    }

    void checkErrorIsShownAndEndsTheChecks()
    {
        const qint64 first = addAction(QStringLiteral("第一"));
        const qint64 bad = addAction(QStringLiteral("坏日期"));
        const qint64 last = addAction(QStringLiteral("第三"));
        // Written past the data layer, as another program could.
        QVERIFY(m_db->executeScript(QStringLiteral("UPDATE Action_1 SET DoDate = '下周一' WHERE ID = %1").arg(bad)));

        auto* frm = startMain();
        frm->Timer_NudgelTimer();
        QVERIFY(reminded(first));
        QVERIFY(!reminded(bad) && !reminded(last));
        QCOMPARE(reminders().size(), 1);
        QCOMPARE(Prompt::shownTexts().size(), 1);
        QVERIFY2(Prompt::lastText().contains(QStringLiteral("下周一")), qPrintable(Prompt::lastText()));
        QVERIFY(!frm->Timer_Nudgel.isActive());
    }

    void missingDatabaseIsShownAndEndsTheChecks()
    {
        m_db.reset();
        QVERIFY(QFile::remove(m_folder->databasePath()));
        auto* frm = startMain();
        frm->Timer_NudgelTimer();
        QCOMPARE(Prompt::shownTexts().size(), 1);
        QVERIFY2(Prompt::lastText().contains(QStringLiteral("VARQ.mdb")), qPrintable(Prompt::lastText()));
        QVERIFY(!frm->Timer_Nudgel.isActive());
        QVERIFY(!QFileInfo::exists(m_folder->databasePath())); // opening never creates the file
    }

    // Either the action is marked and its mail queued, or neither: a failure between the two can
    // never queue the same mail again after a restart.
    void markAndQueueAreOneWrite_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::newRow("marking fails") << "CREATE TRIGGER refuse BEFORE UPDATE OF CycFinished ON Action_1 "
                                          "BEGIN SELECT RAISE(ABORT, '磁盘已满'); END";
        QTest::newRow("queueing fails") << "CREATE TRIGGER refuse BEFORE INSERT ON EmailAction "
                                           "BEGIN SELECT RAISE(ABORT, '磁盘已满'); END";
    }
    void markAndQueueAreOneWrite()
    {
        QFETCH(QString, trigger);
        const qint64 mail = addAction(QStringLiteral("发邮件"), {{"Method", "5"}});
        QVERIFY(m_db->executeScript(trigger));

        auto* frm = startMain();
        frm->Timer_NudgelTimer();
        QVERIFY2(Prompt::lastText().contains(QStringLiteral("磁盘已满")), qPrintable(Prompt::shownTexts().join('\n')));
        QVERIFY(!frm->Timer_Nudgel.isActive());
        QVERIFY(!reminded(mail));
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM EmailAction")), QStringLiteral("0"));
        QCOMPARE(reminders().size(), 0);

        // The program is started again once the fault is gone.
        QVERIFY(m_db->executeScript(QStringLiteral("DROP TRIGGER refuse")));
        frm = startMain();
        frm->Timer_NudgelTimer();
        QVERIFY(reminded(mail));
        QCOMPARE(column(QStringLiteral("SELECT ActionID FROM EmailAction")), QStringList{QString::number(mail)});
    }

    // A database the reminder may not write (a read-only program folder) is named in the system's
    // words, with the engine's text only as detail.
    void readOnlyDatabaseIsNamed()
    {
        auto* frm = startMain();
        frm->Timer_NudgelTimer(); // opens the connection; nothing is due yet
        // File modes do not stop root: the connection itself is made read-only, and the engine
        // refuses the write as it does on a read-only file or folder.
        QVERIFY(frm->ADOConnection_Nudgel.executeScript(QStringLiteral("PRAGMA query_only = ON")));
        const qint64 due = addAction(QStringLiteral("打电话"));
        frm->Timer_NudgelTimer();
        QCOMPARE(Prompt::shownTexts(), QStringList{QStringLiteral("数据库文件只读，数据无法写入。（attempt to write a readonly database）")});
        QVERIFY(!frm->Timer_Nudgel.isActive());
        QVERIFY(!reminded(due));
    }

    // The main program holding the file longer than the check waits is no error: the check gives
    // up quietly and the next one reminds.
    void busyDatabaseIsTriedAgain()
    {
        auto* frm = startMain();
        frm->Timer_NudgelTimer(); // opens the connection; nothing is due yet
        const qint64 mail = addAction(QStringLiteral("发邮件"), {{"Method", "5"}});
        m_db.reset();

        QProcess writer;
        const QString script = QStringLiteral(
            "import sqlite3, sys, time\n"
            "con = sqlite3.connect(sys.argv[1], timeout=10, isolation_level=None)\n"
            "con.execute('BEGIN EXCLUSIVE')\n"
            "con.execute(\"INSERT INTO Customer (Name) VALUES ('主程序写入')\")\n"
            "print('locked', flush=True)\n"
            "time.sleep(6.5)\n"
            "con.execute('COMMIT')\n");
        QCOMPARE(runPython(&writer, script, {m_folder->databasePath()}), QString());
        QVERIFY(writer.waitForReadyRead(10000));
        QCOMPARE(writer.readAll().trimmed(), QByteArray("locked"));

        QElapsedTimer waited;
        waited.start();
        frm->Timer_NudgelTimer();
        QVERIFY(waited.elapsed() >= 4500); // it waited for the writer before giving up
        QVERIFY2(Prompt::shownTexts().isEmpty(), qPrintable(Prompt::shownTexts().join('\n')));
        QVERIFY(frm->Timer_Nudgel.isActive());
        QCOMPARE(reminders().size(), 0);

        QVERIFY(writer.waitForFinished(15000));
        QCOMPARE(writer.exitCode(), 0);
        frm->Timer_NudgelTimer();
        QCOMPARE(reminders().size(), 1);

        m_db.reset(new DbConnection);
        QVERIFY(m_db->open(m_folder->databasePath()));
        QVERIFY(reminded(mail));
        QCOMPARE(column(QStringLiteral("SELECT ActionID FROM EmailAction")), QStringList{QString::number(mail)});
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM Customer WHERE Name = '主程序写入'")), QStringLiteral("1"));
    }

    // A second process keeps writing while the checks run: every row it wrote is kept, and each
    // of its due e-mail actions is reminded and queued exactly once.
    void concurrentWriterLosesNothing()
    {
        QVERIFY(SettingsStore::setValue(QStringLiteral("Programs/SoundPlayer"), QStringLiteral("true")));
        addAction(QStringLiteral("VARQ"), {{"Finished", "True"}});
        auto* frm = startMain();

        const int count = 100;
        QProcess writer;
        const QString script = QStringLiteral(
            "import sqlite3, sys, time\n"
            "con = sqlite3.connect(sys.argv[1], timeout=30, isolation_level=None)\n"
            "for k in range(int(sys.argv[2])):\n"
            "    con.execute('BEGIN IMMEDIATE')\n"
            "    con.execute(\"INSERT INTO Action_1 (Subject, Content, DoDate, DoTime, WarningSpace, Method, Importance,"
            " Customer, CorrMan, Project, Contract, Finished, CycFinished, RedoMode, FatherID) VALUES (?, '', "
            "'2026-03-10 00:00:00', '1899-12-30 00:00:00', 15, 5, 1, 100000000, 100000000, 100000000, 100000000, 0, 0, 0, "
            "-1)\", ('写入%d' % k,))\n"
            "    con.execute(\"UPDATE Action_1 SET Content = ? WHERE Subject = 'VARQ'\", (str(k),))\n"
            "    con.execute('COMMIT')\n"
            "    time.sleep(0.002)\n");
        QCOMPARE(runPython(&writer, script, {m_folder->databasePath(), QString::number(count)}), QString());
        int checks = 0;
        while (!writer.waitForFinished(3)) {
            frm->Timer_NudgelTimer();
            ++checks;
        }
        QCOMPARE(writer.exitStatus(), QProcess::NormalExit);
        QCOMPARE(writer.exitCode(), 0);
        frm->Timer_NudgelTimer();
        QVERIFY2(checks > 5, "the checks ran while the writer wrote");
        QVERIFY2(Prompt::shownTexts().isEmpty(), qPrintable(Prompt::shownTexts().join('\n')));

        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM Action_1 WHERE Subject LIKE '写入%'")), QString::number(count));
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM Action_1 WHERE Subject LIKE '写入%' AND CycFinished = 0")),
                 QStringLiteral("0"));
        QCOMPARE(scalar(QStringLiteral("SELECT Content FROM Action_1 WHERE Subject = 'VARQ'")), QString::number(count - 1));
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM EmailAction")), QString::number(count));
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(DISTINCT e.ActionID) FROM EmailAction e "
                                       "JOIN Action_1 a ON a.ID = e.ActionID WHERE a.Subject LIKE '写入%'")),
                 QString::number(count));
        QCOMPARE(reminders().size(), count);
    }

    // The mail sender is the one of the program folder, whatever folder the program started in, and
    // "退出" stops it.
    void mailSenderStartsFromProgramFolderAndStopsOnExit()
    {
        QTemporaryDir elsewhere;
        writeScript(elsewhere.filePath(QStringLiteral("Quillet")), QStringLiteral("touch \"$(dirname \"$0\")/wrong\"\n"));
        const QString oldCurrent = QDir::currentPath();
        QDir::setCurrent(elsewhere.path());
        auto* frm = startMain();
        QDir::setCurrent(oldCurrent);

        QTRY_COMPARE(linesOf(QStringLiteral("Quillet.starts")).size(), 1);
        QVERIFY(!QFile::exists(elsewhere.filePath(QStringLiteral("wrong"))));
        QVERIFY(Prompt::shownTexts().isEmpty());
        const pid_t pid = pid_t(linesOf(QStringLiteral("Quillet.starts")).first().toLongLong());
        QCOMPARE(::kill(pid, 0), 0);

        QVERIFY(frm->PopupMenu1);
        QCOMPARE(frm->mniExit->text(), QStringLiteral("退出"));
        QCOMPARE(frm->PopupMenu1->actions(), QList<QAction*>{frm->mniExit});
        frm->mniExit->trigger();
        QVERIFY(!frm->mailSender.isRunning());
        QCOMPARE(::kill(pid, 0), -1);
        QCOMPARE(errno, ESRCH);
        QVERIFY(!frm->Timer_Nudgel.isActive());
    }

    void missingMailSenderIsReportedAndQueueStillFilled()
    {
        QVERIFY(QFile::remove(m_folder->filePath(QStringLiteral("Quillet"))));
        const qint64 mail = addAction(QStringLiteral("发邮件"), {{"Method", "5"}});
        auto* frm = startMain();
        QCOMPARE(Prompt::shownTexts(),
                 QStringList{QStringLiteral("邮件发送组件缺失，系统无法完成全部提醒功能，请重新安装系统！")});
        frm->Timer_NudgelTimer();
        QCOMPARE(column(QStringLiteral("SELECT ActionID FROM EmailAction")), QStringList{QString::number(mail)});
    }

    // The end of the session (SIGHUP) or a shutdown (SIGTERM) ends the program as "退出" does:
    // the mail sender is stopped and its record goes.
    void quitSignalsStopTheMailSender_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    void quitSignalsStopTheMailSender()
    {
        QFETCH(int, signal);
        QTemporaryDir runtime;
        QProcess program;
        startProgram(&program, runtime.path());
        QTRY_COMPARE_WITH_TIMEOUT(linesOf(QStringLiteral("Quillet.starts")).size(), 1, 10000);
        const qint64 sender = linesOf(QStringLiteral("Quillet.starts")).first().toLongLong();
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(runtime.filePath(QStringLiteral("Quillet.pid"))), 5000);
        QVERIFY(alive(sender));

        QCOMPARE(::kill(pid_t(program.processId()), signal), 0);
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QTRY_VERIFY_WITH_TIMEOUT(!alive(sender), 5000);
        QVERIFY(!QFile::exists(runtime.filePath(QStringLiteral("Quillet.pid"))));
    }

    // Without the mail sender the program starts with its message waiting for OK. A session that
    // ends meanwhile (SIGHUP) or a shutdown (SIGTERM) closes it and ends the program, which lets
    // go of the database: a restore is no longer refused.
    void signalWhileTheMessageIsOpenEndsIt_data() { quitSignalsStopTheMailSender_data(); }
    void signalWhileTheMessageIsOpenEndsIt()
    {
        QFETCH(int, signal);
        QVERIFY(QFile::remove(m_folder->filePath(QStringLiteral("Quillet"))));
        QTemporaryDir runtime;
        QProcess program;
        startProgram(&program, runtime.path());
        // It holds the use lock from just before its message on.
        const auto databaseInUse = [] {
            DatabaseUseLock probe(Nudgel::TfrmMain::databaseFile());
            return !probe.tryLock(DatabaseUseLock::Mode::Exclusive);
        };
        QTRY_VERIFY_WITH_TIMEOUT(databaseInUse(), 10000);
        QCOMPARE(program.state(), QProcess::Running);

        QCOMPARE(::kill(pid_t(program.processId()), signal), 0);
        const bool ended = program.waitForFinished(10000);
        if (!ended) {
            program.kill();
            program.waitForFinished();
        }
        QVERIFY(ended);
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(!databaseInUse());
    }

    // A reminder program that was killed leaves its mail sender running: the next one takes it
    // over instead of starting a second sender on the same queue, and stops it when it ends. A
    // record naming a process that is not the mail sender (its number taken again) is no reason
    // to go without one.
    void formerMailSenderIsTakenOver()
    {
        QTemporaryDir runtime;
        QProcess first;
        startProgram(&first, runtime.path());
        QTRY_COMPARE_WITH_TIMEOUT(linesOf(QStringLiteral("Quillet.starts")).size(), 1, 10000);
        const qint64 sender = linesOf(QStringLiteral("Quillet.starts")).first().toLongLong();
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(runtime.filePath(QStringLiteral("Quillet.pid"))), 5000);
        first.kill();
        QVERIFY(first.waitForFinished(10000));
        QVERIFY(alive(sender));

        QProcess second;
        startProgram(&second, runtime.path());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(runtime.filePath(QStringLiteral("Nudgel.lock"))), 10000);
        QTest::qWait(1500);
        QCOMPARE(linesOf(QStringLiteral("Quillet.starts")).size(), 1);
        QCOMPARE(::kill(pid_t(second.processId()), SIGTERM), 0);
        QVERIFY(second.waitForFinished(10000));
        QTRY_VERIFY_WITH_TIMEOUT(!alive(sender), 5000);

        // The record names a live process of another program.
        QProcess other;
        other.start(QStringLiteral("sleep"), {QStringLiteral("30")});
        QVERIFY(other.waitForStarted());
        QFile record(runtime.filePath(QStringLiteral("Quillet.pid")));
        QVERIFY(record.open(QIODevice::WriteOnly));
        record.write(QByteArray::number(other.processId()) + '\n');
        record.close();
        QProcess third;
        startProgram(&third, runtime.path());
        QTRY_COMPARE_WITH_TIMEOUT(linesOf(QStringLiteral("Quillet.starts")).size(), 2, 10000);
        QCOMPARE(::kill(pid_t(third.processId()), SIGTERM), 0);
        QVERIFY(third.waitForFinished(10000));
        QCOMPARE(other.state(), QProcess::Running);
        other.kill();
        other.waitForFinished();
    }

    // The lock and the record live in a folder only this user can write: the runtime folder when
    // it is private, else a private folder in the user's cache folder, never a shared one.
    void privateRuntimeFolder_data()
    {
        QTest::addColumn<QString>("runtimeMode"); // "private", "open to others", "unset"
        QTest::addColumn<bool>("usesRuntime");
        QTest::newRow("private runtime folder") << "private" << true;
        QTest::newRow("runtime folder others can write") << "open to others" << false;
        QTest::newRow("no runtime folder") << "unset" << false;
    }
    void privateRuntimeFolder()
    {
        QFETCH(QString, runtimeMode);
        QFETCH(bool, usesRuntime);
        QTemporaryDir home;
        const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        const QByteArray oldCache = qgetenv("XDG_CACHE_HOME");
        const QString runtime = home.filePath(QStringLiteral("run"));
        QVERIFY(QDir().mkpath(runtime));
        QVERIFY(QFile::setPermissions(runtime, runtimeMode == QLatin1String("private")
                                                   ? QFile::Permissions(0x7700)
                                                   : QFile::Permissions(0x7777)));
        if (runtimeMode == QLatin1String("unset"))
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
        qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toUtf8());
        const QString lock = SingleInstance::lockFilePath();
        const QString record = MailSender::pidFile();
        qputenv("XDG_RUNTIME_DIR", oldRuntime);
        if (oldCache.isEmpty())
            qunsetenv("XDG_CACHE_HOME");
        else
            qputenv("XDG_CACHE_HOME", oldCache);

        const QString folder = usesRuntime ? runtime : home.filePath(QStringLiteral("cache/Kelvray-runtime"));
        QCOMPARE(lock, folder + QStringLiteral("/Nudgel.lock"));
        QCOMPARE(record, folder + QStringLiteral("/Quillet.pid"));
        QCOMPARE(QFileInfo(folder).permissions() & QFile::Permissions(0x0077), QFile::Permissions());
        QCOMPARE(QFileInfo(folder).ownerId(), uint(::getuid()));
    }

    // A cache folder of the name that is not the user's own private folder is not used.
    void foreignCacheFolderIsRefused()
    {
        QTemporaryDir home;
        const QString elsewhere = home.filePath(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkpath(elsewhere));
        QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("cache"))));
        // A link planted in the name's place, pointing at a folder that is not private.
        QVERIFY(QFile::link(elsewhere, home.filePath(QStringLiteral("cache/Kelvray-runtime"))));
        const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toUtf8());
        const QString lock = SingleInstance::lockFilePath();
        qputenv("XDG_RUNTIME_DIR", oldRuntime);
        qunsetenv("XDG_CACHE_HOME");
        QCOMPARE(lock, QString());
    }

    void secondCopyEndsAtOnce()
    {
        writeMailSender(false); // the stand-in ends by itself, so killing the program leaves nothing behind
        QTemporaryDir runtime;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        const QString program = QStringLiteral(KELVRAY_BIN_DIR "/Nudgel");

        QProcess first;
        first.setProcessEnvironment(env);
        first.start(program, {});
        QVERIFY(first.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(runtime.filePath(QStringLiteral("Nudgel.lock"))), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(linesOf(QStringLiteral("Quillet.starts")).size(), 1, 10000);
        // The first copy has been running for an hour: its lock still holds.
        QFile lock(runtime.filePath(QStringLiteral("Nudgel.lock")));
        QVERIFY(lock.open(QIODevice::ReadWrite));
        QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
        lock.close();

        QProcess second;
        second.setProcessEnvironment(env);
        second.start(program, {});
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);
        QCOMPARE(linesOf(QStringLiteral("Quillet.starts")).size(), 1); // the second copy started nothing

        first.kill();
        QVERIFY(first.waitForFinished(10000));
    }
};

KELVRAY_TEST_MAIN(TestNudgel)
#include "tst_Nudgel.moc"
