/*
 * Drives the action editor dialog TfrmActionProperty through its own widgets, as a user would, and
 * checks the rows it writes to Action_1 and the lookup tables, and the messages it shows through
 * Prompt. Before each test, init builds a fresh program folder and database, fixes the clock,
 * seeds customers, contact persons, a project, a contract and a template, then creates and shows
 * the dialog; cleanup undoes this in reverse. The helpers find controls by object name, read the
 * first row of a query as one string, and imitate clicks, typing and combo choices. Tests queue
 * answers and input texts on Prompt before acting, then compare the texts it recorded.
 */
#include "ActionProperty.h"
#include "Clock.h"
#include "DbQuery.h"
#include "ListView.h"
#include "Prompt.h"
#include "RecordsTestKit.h"
#include "RecordsWindows.h"
#include "TestMain.h"
#include "TestProgramFolder.h"
#include "WindowInterfaces.h"
#include "WindowRegistry.h"
#include "dmeDatabase.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QtTest>

using RecordsTestKit::StubPicker;

namespace {
// Asked when OK is pressed with neither a customer nor a contact person linked; the first test
// shows it comes before the subject check.
const QString QuestionNoLink = QStringLiteral(
    "活动可以不指定“客户”和“联系人”，但是这样将导致活动与系统中任何“客户”和“联系人”都没有关系，请确认是否这样做。\r\n\r\n"
    "确实要不为活动指定“客户”和“联系人”吗?");
// Asked when LoadAction is given a single occurrence of a recurring action; Yes loads that
// occurrence alone and No loads its master.
const QString QuestionOccurrence = QStringLiteral(
    "当前活动是循环活动中的一个活动，可以编辑/查看整个循环活动或者当前活动，如果单击“是”将只编辑当前活动，"
    "而对循环活动的其他活动没有任何影响。\r\n\r\n要只编辑当前活动，而不是整个循环活动吗？");
} // namespace

// The action editor driven through its widgets, checked against the database.
class TestActionProperty : public QObject {
    Q_OBJECT

    template <typename T>
    T* child(const char* name)
    {
        // Looks the control up by object name. A missing name aborts the whole run, so callers may
        // dereference the result without checking it.
        T* w = m_form->findChild<T*>(QLatin1String(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
    // The fields of the first row, each in its text form, joined by "|".
    QString scalar(const QString& sql)
    {
        DbQuery q(&dmeDatabase->ADOConnection1);
        q.setSql(sql);
        if (!q.open() || q.eof())
            return QStringLiteral("<none>");
        QStringList fields;
        for (int i = 0; i < q.fieldCount(); ++i)
            fields << q.text(i);
        return fields.join(QLatin1Char('|'));
    }
    // A script the database rejects is reported as a failure carrying the SQL text itself.
    void exec(const QString& sql) { QVERIFY2(dmeDatabase->ADOConnection1.executeScript(sql), qPrintable(sql)); }
    // What QComboBox does when the user picks an item from its list.
    static void choose(QComboBox* combo, int index)
    {
        // setCurrentIndex alone does not emit activated, and the editor reacts to activated
        // (opening pickers or the "new" dialogs), so the signal is raised by hand as well.
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    // The item data of these combos holds the record key, so this reads the key behind the current
    // entry.
    static int keyAt(QComboBox* combo) { return combo->currentData().toInt(); }
    // Clicks a check box on its indicator (a wide box does not react to clicks right of its label).
    static void tick(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }
    void clickOk() { QTest::mouseClick(child<QPushButton>("bbnOk"), Qt::LeftButton); }
    // Types text key by key, Chinese included (QTest::keyClicks takes Latin-1 only).
    static void typeText(QWidget* widget, const QString& text)
    {
        // Each QChar goes out as its own key event that carries the character as text, so
        // validators and editors see real typing.
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    static void typeInto(QLineEdit* edit, const QString& text)
    {
        // Clearing through select-all and Backspace also goes through the widget; typing an empty
        // text then leaves the field empty, which the "count empty" and "step empty" rows rely on.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        typeText(edit, text);
    }
    void chooseMode(int mode)
    {
        // The redo mode buttons are on the tab at index 1, which is made current first. Mode n
        // clicks rgpRedoMode_n; the tests show 0 as no recurrence and 2 as weekly.
        child<QTabWidget>("pclAll")->setCurrentIndex(1);
        QTest::mouseClick(child<QRadioButton>(qPrintable(QStringLiteral("rgpRedoMode_%1").arg(mode))), Qt::LeftButton);
    }
    // An action row with the columns a test cares about; the rest as the editor writes them.
    int insertAction(const QString& extraColumns = {}, const QString& extraValues = {})
    {
        // Next key is the largest ID plus one, so 1 on an empty table.
        const int key = scalar("SELECT COALESCE(MAX(ID), 0) + 1 FROM Action_1").toInt();
        // extraColumns and extraValues are appended after FatherID and its -1, so each must begin
        // with a comma, e.g. ", Finished" and ", 1". 100000000 is what the tests further down read
        // back for an unlinked customer or contact person, FatherID -1 marks a master, and DoTime
        // '1899-12-30' is what a save without a time of day writes.
        exec(QStringLiteral("INSERT INTO Action_1(ID, Subject, DoDate, DoTime, WarningSpace, Importance, Method, Customer, CorrMan, "
                            "Project, Contract, Template, RedoMode, RedoStep, RedoCondition, RedoEndMode, RedoMaxTime, FatherID%1) "
                            "VALUES(%2, '拜访', '2026-03-04 00:00:00', '1899-12-30 00:00:00', 0, 2, 2, 1, 100000000, 100000000, "
                            "100000000, -1, 0, 1, '', 0, 1, -1%3)")
                 .arg(extraColumns)
                 .arg(key)
                 .arg(extraValues));
        return key;
    }

private slots:
    // Registers the records windows once for the whole run; openedThroughTheRegistry creates the
    // editor by name through this registration.
    void initTestCase() { RegisterRecordsWindows(); }
    // Runs before every test, so each one starts from an empty Action_1 and a new dialog.
    void init()
    {
        // The program folder is made, and checked, before the database is created.
        m_folder.reset(new TestProgramFolder);
        QVERIFY(m_folder->isValid());
        dmeDatabase = new TdmeDatabase;
        dmeDatabase->DataModuleCreate();
        QVERIFY2(dmeDatabase->openError().isEmpty(), qPrintable(dmeDatabase->openError()));
        // Monday 2 March 2026, 09:30: a new action defaults to this date.
        Clock::setFixed(QDateTime(QDate(2026, 3, 2), QTime(9, 30, 0)));
        // Customer 1 has contact persons 11 and 12, project 21 and contract 31; customer 2 has
        // only contact person 13. Template 41 is the only template.
        exec("INSERT INTO Customer(ID, Name) VALUES(1, '甲公司'), (2, '乙公司');"
             "INSERT INTO CorrMan(ID, Name, Customer) VALUES(11, '张三', 1), (12, '李四', 1), (13, '王五', 2);"
             "INSERT INTO Project(ID, Subject, Customer) VALUES(21, '新厂房', 1);"
             "INSERT INTO Contract(ID, Subject, Customer) VALUES(31, '设备合同', 1);"
             "INSERT INTO ActionTemplate(ID, Name, Path) VALUES(41, '报价函', 'quote.txt')");
        // The StubPicker fields are static and outlive a test, so they are reset here: nextId -1
        // and no picker opened yet.
        StubPicker::nextId = -1;
        StubPicker::opened = 0;
        m_form.reset(new TfrmActionProperty);
        // Shown so that tests can tell from isVisible whether OK closed the dialog.
        m_form->show();
    }
    void cleanup()
    {
        // Teardown mirrors init in reverse: dialog first, then the stub picker registrations made
        // by relatedCombosFromPickersAndPresets, then the database, then the folder.
        m_form.reset();
        for (const char* f : {"TfrmCustomerLookForList", "TfrmRelatedManLookForList"})
            WindowRegistry::unregisterForm(QLatin1String(f));
        delete dmeDatabase;
        m_folder.reset();
    }

    // A key of -1 loads a new, empty action; the checks below are its defaults, with the time of
    // day, warning and recurrence off.
    void newActionAsksAboutLinksThenSubject()
    {
        QVERIFY(m_form->LoadAction(-1));
        QCOMPARE(m_form->windowTitle(), QStringLiteral("新建   活动"));
        QCOMPARE(child<QDateTimeEdit>("dtpDoDate")->date(), QDate(2026, 3, 2));
        QVERIFY(!child<QCheckBox>("cbxDoTime")->isChecked());
        QVERIFY(!child<QTimeEdit>("dtpDoTime")->isEnabled());
        QVERIFY(!child<QCheckBox>("cbxWarningSpace")->isChecked());
        QCOMPARE(child<QComboBox>("cbxWarningSpaceUnit")->currentText(), QStringLiteral("分钟"));
        QVERIFY(child<QRadioButton>("rgpRedoMode_0")->isChecked());
        QVERIFY(!child<QGroupBox>("gbxRedoOptions")->isVisibleTo(m_form.get()));
        QCOMPARE(child<QLineEdit>("edtRedoStep")->text(), QStringLiteral("1"));
        QCOMPARE(child<QLineEdit>("edtRedoMaxTime")->text(), QStringLiteral("1"));
        QCOMPARE(child<QComboBox>("cbxCustomer")->currentText(), QStringLiteral("-- 选择 --"));

        // No link: the question comes first; No stops there.
        clickOk();
        // Nothing was queued, and the dialog stays open, so the unanswered question acts as No.
        QCOMPARE(Prompt::shownTexts(), QStringList{QuestionNoLink});
        QVERIFY(m_form->isVisible());
        Prompt::clearShown();
        Prompt::queueAnswer(Prompt::Answer::Yes);
        clickOk();
        // With Yes the link question passes and the empty subject is refused next; the shown list
        // keeps both texts in that order.
        QCOMPARE(Prompt::shownTexts(), (QStringList{QuestionNoLink, QStringLiteral("必须为活动指定“主题”，请重试...")}));
        QCOMPARE(scalar("SELECT COUNT(*) FROM Action_1"), QStringLiteral("0"));

        Prompt::queueAnswer(Prompt::Answer::Yes);
        // The surrounding spaces are trimmed on save, while "&" is kept as typed, as the row below
        // shows.
        typeText(child<QLineEdit>("edtSubject"), QStringLiteral("  回访(A&B)  "));
        clickOk();
        QVERIFY(!m_form->isVisible());
        // ActionId takes the new row's key, 1 since the table was empty.
        QCOMPARE(m_form->ActionId, 1);
        QCOMPARE(scalar("SELECT Subject, Customer, DoTime, WarningSpace, RedoMode, "
                        "FatherID, Template FROM Action_1"),
                 QStringLiteral("回访(A&B)|100000000|1899-12-30|0|0|-1|-1"));
    }

    // A save the database refuses keeps the dialog and its input, and says why.
    void refusedSaveSaysWhy()
    {
        // SQLite's RAISE(ABORT) makes every insert into Action_1 fail with this text as its error.
        exec("CREATE TRIGGER refuse BEFORE INSERT ON Action_1 BEGIN SELECT RAISE(ABORT, '不许新建'); END;");
        QSignalSpy saved(m_form.get(), &TfrmActionProperty::OnSaved);
        QVERIFY(m_form->LoadAction(-1));
        m_form->PresetCustomer(1);
        typeText(child<QLineEdit>("edtSubject"), QStringLiteral("回访"));
        // The editor must log a warning matching this pattern; the test fails if it does not.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^save failed: .*不许新建")));
        clickOk();
        // The message names the action's subject and ends with the database's own error text.
        QCOMPARE(Prompt::shownTexts(), QStringList{QStringLiteral("保存活动“回访”的数据时发生错误，请重试......\r\n\r\n不许新建")});
        QVERIFY(m_form->isVisible());
        QCOMPARE(child<QLineEdit>("edtSubject")->text(), QStringLiteral("回访"));
        QCOMPARE(saved.count(), 0);
        QCOMPARE(scalar("SELECT COUNT(*) FROM Action_1"), QStringLiteral("0"));
    }

    // One row per input the save must refuse, plus rows at the edges that must pass. mode 0 means
    // no recurrence, a positive mode also ticks condition item 1, and a negative one ticks
    // nothing. A null warning leaves the warning off, unit indexes cbxWarningSpaceUnit, and an
    // empty message means the save must succeed.
    void refusals_data()
    {
        QTest::addColumn<QString>("setupSql");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("count");
        QTest::addColumn<int>("endDayOffset"); // -999: end by count
        QTest::addColumn<QString>("warning");
        QTest::addColumn<int>("unit");
        QTest::addColumn<QString>("message");
        const QString none;
        // Emptied before the load, so the combo has no priority to offer.
        QTest::newRow("empty priority table") << "DELETE FROM ActionImportance" << 0 << "1" << "1" << -999 << none << 0
                                              << "必须为活动指定“优先级”，请重试...";
        // An empty method table leaves the combo on "-- 新建 --" without opening the method dialog.
        QTest::newRow("empty method table") << "DELETE FROM ActionMethod" << 0 << "1" << "1" << -999 << none << 0
                                            << "必须为活动指定“活动方式”，请重试...";
        QTest::newRow("no flag") << none << -2 << "1" << "1" << -999 << none << 0
                                 << "没有选择任何循环可执行的条件，这样将导致循环失效，请重试......";
        // Begin is 4 March 18:00 and the end is 3 March 08:00, one day earlier.
        QTest::newRow("end day before begin day") << none << 2 << "1" << "1" << -1 << none << 0
                                                  << "循环的起始日期大于结束日期，这样将导致循环失效，请重试......";
        // Weekly with Monday ticked, so only the count is wrong.
        QTest::newRow("count 0") << none << 2 << "1" << "0" << -999 << none << 0
                                 << "循环的总次数小于一次，这样将导致循环失效，请重试......";
        QTest::newRow("count empty") << none << 2 << "1" << "" << -999 << none << 0
                                     << "循环的总次数小于一次，这样将导致循环失效，请重试......";
        // The count is capped the way an end date is: past the cap the editor says where it lies.
        QTest::newRow("count past the cap") << none << 2 << "1" << "1025" << -999 << none << 0 << "循环的总次数不能超过 1024 次，请重试......";
        QTest::newRow("count far past the cap") << none << 2 << "1" << "50000" << -999 << none << 0
                                                << "循环的总次数不能超过 1024 次，请重试......";
        // 1024 itself is accepted; 1025 is the first count refused.
        QTest::newRow("count at the cap") << none << 2 << "1" << "1024" << -999 << none << 0 << "";
        QTest::newRow("step 0") << none << 3 << "0" << "2" << -999 << none << 0 << "循环的间隔小于一，这样将导致循环失效，请重试......";
        QTest::newRow("step empty") << none << 3 << "" << "2" << -999 << none << 0
                                    << "循环的间隔小于一，这样将导致循环失效，请重试......";
        // 2147483648 is one past the largest signed 32-bit int.
        QTest::newRow("step too large") << none << 1 << "2147483648" << "2" << -999 << none << 0 << "循环的间隔太大，请重试......";
        // Unit index 2 is stored as 1440 minutes per unit. 1491309 days is 2147484960 minutes,
        // past 2147483647, while 1491308 days, the "largest warning" row, is 2147483520 minutes
        // and fits.
        QTest::newRow("warning too long") << none << 0 << "1" << "1" << -999 << "1491309" << 2 << "警告时间太长，请重试......";
        QTest::newRow("warning beyond any number") << none << 0 << "1" << "1" << -999 << "99999999999999999999" << 0
                                                   << "警告时间太长，请重试......";
        // A count that no integer type holds gets the same message as a count just past the cap.
        QTest::newRow("count beyond any number") << none << 2 << "1" << "99999999999999999999" << -999 << none << 0
                                                 << "循环的总次数不能超过 1024 次，请重试......";
        // The largest warning that fits is taken.
        QTest::newRow("largest warning") << none << 0 << "1" << "1" << -999 << "1491308" << 2 << "";
        // The end picker's time of day does not matter: the end day itself counts.
        QTest::newRow("end on the begin day") << none << 2 << "1" << "1" << 0 << none << 0 << "";
    }
    // Fills in the new-action form from one row of refusals_data, presses OK, then checks either
    // the single refusal message or a saved row.
    void refusals()
    {
        QFETCH(QString, setupSql);
        QFETCH(int, mode);
        QFETCH(QString, step);
        QFETCH(QString, count);
        QFETCH(int, endDayOffset);
        QFETCH(QString, warning);
        QFETCH(int, unit);
        QFETCH(QString, message);
        // Runs before LoadAction, so the load sees the emptied tables.
        if (!setupSql.isEmpty())
            exec(setupSql);
        QTimer guard; // a modal dialog opened by the load would hang the test: close it and fail
        bool modalOpened = false;
        // Timer slots still run inside the event loop of a modal dialog, so a dialog opened during
        // the load is seen and closed here instead of blocking forever.
        connect(&guard, &QTimer::timeout, this, [&] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                modalOpened = true;
                w->close();
            }
        });
        // Polls every 50 ms; the timer stops when guard goes out of scope at the end of the test.
        guard.start(50);
        QVERIFY(m_form->LoadAction(-1));
        QVERIFY(!modalOpened);
        // Even with no methods the combo stays enabled, so the refusal comes from the save check
        // and not from a disabled control.
        QCOMPARE(child<QComboBox>("cbxActionMethod")->isEnabled(), true);

        m_form->PresetCustomer(1);
        typeInto(child<QLineEdit>("edtSubject"), QStringLiteral("检查"));
        if (mode != 0) {
            chooseMode(qAbs(mode));
            if (mode > 0)
                child<QListWidget>("clbRedoCondition")->item(1)->setCheckState(Qt::Checked);
            typeInto(child<QLineEdit>("edtRedoStep"), step);
            // Begins 4 March at 18:00, late in the day, so an end date of 4 March 08:00 shows that
            // only the day is compared.
            child<QDateTimeEdit>("dtpRedoBeginDate")->setDateTime(QDateTime(QDate(2026, 3, 4), QTime(18, 0)));
            if (endDayOffset == -999) {
                QTest::mouseClick(child<QRadioButton>("rbnEndMode1"), Qt::LeftButton);
                typeInto(child<QLineEdit>("edtRedoMaxTime"), count);
            } else {
                // Ending by date disables the count field, which the next line checks.
                QTest::mouseClick(child<QRadioButton>("rbnEndMode2"), Qt::LeftButton);
                QVERIFY(!child<QLineEdit>("edtRedoMaxTime")->isEnabled());
                child<QDateTimeEdit>("dtpRedoEndDate")->setDateTime(QDateTime(QDate(2026, 3, 4).addDays(endDayOffset), QTime(8, 0)));
            }
        }
        if (!warning.isNull()) {
            tick(child<QCheckBox>("cbxWarningSpace"));
            typeInto(child<QLineEdit>("edtWarningSpace"), warning);
            child<QComboBox>("cbxWarningSpaceUnit")->setCurrentIndex(unit);
        }
        clickOk();
        // Success: no prompt at all and at least one row, since a recurrence writes more than one.
        if (message.isEmpty()) {
            QVERIFY2(Prompt::shownTexts().isEmpty(), qPrintable(Prompt::shownTexts().join('\n')));
            QVERIFY(scalar("SELECT COUNT(*) FROM Action_1").toInt() >= 1);
            if (!warning.isNull())
                QCOMPARE(scalar("SELECT WarningSpace FROM Action_1"), QString::number(qint64(warning.toLongLong()) * 1440));
        } else {
            // Exactly one message, nothing written, and the dialog still open with its input.
            QCOMPARE(Prompt::shownTexts(), QStringList{message});
            QCOMPARE(scalar("SELECT COUNT(*) FROM Action_1"), QStringLiteral("0"));
            QVERIFY(m_form->isVisible());
        }
    }

    // stored is WarningSpace in minutes; shown and unit are what the editor displays. The rows
    // show the largest unit that divides evenly: 2880 gives 2 days, 120 gives 2 hours, 1500 gives
    // 25 hours, since 1500 is a multiple of 60 but not of 1440, and 90 stays in minutes. 0 leaves
    // the box unticked.
    void warningTimeRoundTrip_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<bool>("on");
        QTest::newRow("2880 minutes") << 2880 << "2" << "天" << true;
        QTest::newRow("90 minutes") << 90 << "90" << "分钟" << true;
        QTest::newRow("120 minutes") << 120 << "2" << "小时" << true;
        QTest::newRow("1500 minutes") << 1500 << "25" << "小时" << true;
        QTest::newRow("45 minutes") << 45 << "45" << "分钟" << true;
        QTest::newRow("none") << 0 << "0" << "分钟" << false;
    }
    void warningTimeRoundTrip()
    {
        QFETCH(int, stored);
        QFETCH(QString, shown);
        QFETCH(QString, unit);
        QFETCH(bool, on);
        const int key = insertAction();
        // A time of day in DoTime ticks cbxDoTime on load. CycFinished is set to 1 so the save can
        // be seen to write it back as False.
        exec(QStringLiteral("UPDATE Action_1 SET WarningSpace=%1, DoTime='2026-03-04 14:30:00', CycFinished=1 WHERE ID=%2").arg(stored).arg(key));
        QVERIFY(m_form->LoadAction(key));
        QCOMPARE(m_form->windowTitle(), QStringLiteral("活动  属性"));
        QCOMPARE(child<QLineEdit>("edtWarningSpace")->text(), shown);
        QCOMPARE(child<QComboBox>("cbxWarningSpaceUnit")->currentText(), unit);
        QCOMPARE(child<QCheckBox>("cbxWarningSpace")->isChecked(), on);
        QCOMPARE(child<QLineEdit>("edtWarningSpace")->isEnabled(), on);
        QVERIFY(child<QCheckBox>("cbxDoTime")->isChecked());
        QCOMPARE(child<QTimeEdit>("dtpDoTime")->time(), QTime(14, 30));
        clickOk();
        QVERIFY(Prompt::shownTexts().isEmpty());
        // The minutes round-trip unchanged, whatever unit was displayed.
        QCOMPARE(scalar(QStringLiteral("SELECT WarningSpace, DoTime, CycFinished FROM Action_1 WHERE ID=%1").arg(key)),
                 QStringLiteral("%1|2026-03-04 14:30:00|False").arg(stored));
    }

    void emptyWarningIsNone()
    {
        const int key = insertAction();
        QVERIFY(m_form->LoadAction(key));
        tick(child<QCheckBox>("cbxWarningSpace"));
        child<QLineEdit>("edtWarningSpace")->selectAll();
        QTest::keyClick(child<QLineEdit>("edtWarningSpace"), Qt::Key_Backspace);
        // QTest::keyClicks is fine here because the text is Latin-1; neither character is
        // accepted.
        QTest::keyClicks(child<QLineEdit>("edtWarningSpace"), QStringLiteral("x-"));
        QCOMPARE(child<QLineEdit>("edtWarningSpace")->text(), QString()); // digits only
        // The warning box is ticked but the field is empty, and the save still stores 0.
        clickOk();
        QCOMPARE(scalar(QStringLiteral("SELECT WarningSpace FROM Action_1 WHERE ID=%1").arg(key)), QStringLiteral("0"));
    }

    void occurrenceOrWholeRecurrence()
    {
        // A weekly master (Mondays and Fridays from Wednesday 4 March, 4 times) made through the editor.
        QVERIFY(m_form->LoadAction(-1));
        m_form->PresetCustomer(1);
        typeInto(child<QLineEdit>("edtSubject"), QStringLiteral("周例会"));
        child<QDateTimeEdit>("dtpDoDate")->setDate(QDate(2026, 3, 4));
        chooseMode(2);
        // Choosing weekly retitles the options group and fills seven day flags starting with
        // Sunday.
        QCOMPARE(child<QGroupBox>("gbxRedoOptions")->title(), QStringLiteral("按“周”执行选项(&O)"));
        QCOMPARE(child<QLabel>("lblRedoStep")->text(), QStringLiteral("周执行下面选定的几次活动："));
        auto* flags = child<QListWidget>("clbRedoCondition");
        QCOMPARE(flags->count(), 7);
        QCOMPARE(flags->item(0)->text(), QStringLiteral("星期日"));
        flags->item(1)->setCheckState(Qt::Checked);
        flags->item(5)->setCheckState(Qt::Checked);
        child<QDateTimeEdit>("dtpRedoBeginDate")->setDate(QDate(2026, 3, 4));
        typeInto(child<QLineEdit>("edtRedoMaxTime"), QStringLiteral("4"));
        // The master is the first row, so its key is 1.
        clickOk();
        QCOMPARE(m_form->ActionId, 1);
        // The save writes five single occurrences, with RedoMode 0, under master 1 for this weekly
        // rule with a count of 4.
        QCOMPARE(scalar("SELECT COUNT(*) FROM Action_1 WHERE FatherID=1 AND RedoMode=0"), QStringLiteral("5"));
        // One character per flag, from Sunday on: items 1 (Monday) and 5 (Friday) give "0100010".
        QCOMPARE(scalar("SELECT RedoCondition FROM Action_1 WHERE ID=1"), QStringLiteral("0100010"));
        // The Monday 9 March occurrence.
        const int occurrence = scalar("SELECT ID FROM Action_1 WHERE FatherID=1 AND date(DoDate)='2026-03-09'").toInt();

        // No: the whole recurrence opens.
        m_form->show();
        Prompt::queueAnswer(Prompt::Answer::No);
        QVERIFY(m_form->LoadAction(occurrence));
        QCOMPARE(Prompt::shownTexts(), QStringList{QuestionOccurrence});
        // Answering No switches the editor to the master: key 1, no father, and its weekly
        // settings.
        QCOMPARE(m_form->ActionId, 1);
        QCOMPARE(m_form->FatherId, -1);
        QVERIFY(child<QRadioButton>("rgpRedoMode_2")->isChecked());
        QCOMPARE(child<QLineEdit>("edtRedoMaxTime")->text(), QStringLiteral("4"));
        QCOMPARE(flags->item(1)->checkState(), Qt::Checked);
        QCOMPARE(flags->item(2)->checkState(), Qt::Unchecked);
        QCOMPARE(child<QDateTimeEdit>("dtpRedoBeginDate")->date(), QDate(2026, 3, 4));

        // Yes: that occurrence alone, still an occurrence after its save.
        Prompt::clearShown();
        Prompt::queueAnswer(Prompt::Answer::Yes);
        QVERIFY(m_form->LoadAction(occurrence));
        // Answering Yes keeps the occurrence's own key and its father, shown without recurrence.
        QCOMPARE(m_form->ActionId, occurrence);
        QCOMPARE(m_form->FatherId, 1);
        QVERIFY(child<QRadioButton>("rgpRedoMode_0")->isChecked());
        typeInto(child<QLineEdit>("edtSubject"), QStringLiteral("周例会（改到下午）"));
        clickOk();
        QCOMPARE(scalar(QStringLiteral("SELECT FatherID, Subject FROM Action_1 WHERE ID=%1").arg(occurrence)),
                 QStringLiteral("1|周例会（改到下午）"));
        // Master plus five occurrences: editing one occurrence adds no rows.
        QCOMPARE(scalar("SELECT COUNT(*) FROM Action_1"), QStringLiteral("6"));

        // Switched to a recurrence of its own, the occurrence becomes a master.
        m_form->show();
        Prompt::queueAnswer(Prompt::Answer::Yes);
        QVERIFY(m_form->LoadAction(occurrence));
        chooseMode(1);
        // Mode 1 offers 24 flags; item 8 is ticked and the count set to 2.
        QCOMPARE(flags->count(), 24);
        flags->item(8)->setCheckState(Qt::Checked);
        typeInto(child<QLineEdit>("edtRedoMaxTime"), QStringLiteral("2"));
        clickOk();
        // Giving the occurrence a recurrence of its own detaches it from master 1 and writes three
        // rows under it.
        QCOMPARE(scalar(QStringLiteral("SELECT FatherID, RedoMode FROM Action_1 WHERE ID=%1").arg(occurrence)),
                 QStringLiteral("-1|1"));
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM Action_1 WHERE FatherID=%1").arg(occurrence)), QStringLiteral("3"));
    }

    void finishedActionKeepsItsResult()
    {
        // A finished action with a result text.
        const int key = insertAction(", Finished, FinishedResult", ", 1, '客户已签字'");
        QVERIFY(m_form->LoadAction(key));
        // A finished action is locked: these groups are disabled, and the subject and content are
        // read-only.
        for (const char* group : {"gbxTime", "gbxRelated", "gbxMethod", "rgpRedoMode"})
            QVERIFY2(!child<QGroupBox>(group)->isEnabled(), group);
        QVERIFY(child<QLineEdit>("edtSubject")->isReadOnly());
        QVERIFY(child<QPlainTextEdit>("mmoContent")->isReadOnly());
        // OK is still accepted, and the save leaves Finished and its result as they were.
        clickOk();
        QCOMPARE(scalar(QStringLiteral("SELECT Finished, FinishedResult FROM Action_1 WHERE ID=%1").arg(key)),
                 QStringLiteral("True|客户已签字"));

        // The dialog is reused: the next action is editable again.
        QVERIFY(m_form->LoadAction(-1));
        QVERIFY(child<QGroupBox>("gbxTime")->isEnabled());
        QVERIFY(!child<QLineEdit>("edtSubject")->isReadOnly());
    }

    void missingKeywordKeysAreKept()
    {
        const int key = insertAction();
        // Keys 77 and 88 are written straight into the row, and 41 is the seeded template.
        exec(QStringLiteral("UPDATE Action_1 SET Importance=77, Method=88, Template=41 WHERE ID=%1").arg(key));
        QVERIFY(m_form->LoadAction(key));
        // The combos still report the stored keys after the load.
        QCOMPARE(keyAt(child<QComboBox>("cbxImportance")), 77);
        QCOMPARE(keyAt(child<QComboBox>("cbxActionMethod")), 88);
        QCOMPARE(child<QLabel>("lblTemplateName")->text(), QStringLiteral("报价函"));
        clickOk();
        QVERIFY(Prompt::shownTexts().isEmpty());
        // Saving without touching them writes the same keys back, with no message.
        QCOMPARE(scalar(QStringLiteral("SELECT Importance, Method, Template FROM Action_1 WHERE ID=%1").arg(key)),
                 QStringLiteral("77|88|41"));
    }

    void methodRulesForTemplatesAndAutoexecution()
    {
        QVERIFY(m_form->LoadAction(-1));
        m_form->PresetCustomer(1);
        typeInto(child<QLineEdit>("edtSubject"), QStringLiteral("寄报价"));
        auto* method = child<QComboBox>("cbxActionMethod");
        auto* useTemplate = child<QCheckBox>("cbxUseTemplate");
        auto* setTemplate = child<QPushButton>("btnSetTemplate");
        auto* autoexecute = child<QCheckBox>("cbxAutoexecute");
        // The method a new action starts with allows neither templates nor automatic execution.
        QVERIFY(!useTemplate->isEnabled());
        QVERIFY(!autoexecute->isEnabled());

        choose(method, method->findData(5)); // e-mail: templates and automatic execution
        QVERIFY(useTemplate->isEnabled());
        QVERIFY(autoexecute->isEnabled());
        // The template button waits for cbxUseTemplate to be ticked.
        QVERIFY(!setTemplate->isEnabled());
        tick(useTemplate);
        QVERIFY(setTemplate->isEnabled());
        QCOMPARE(child<QLabel>("lblTemplateName")->text(), QStringLiteral("（没有设置模板）"));
        auto pickTemplate = [this] {
            // Clicking btnSetTemplate opens a modal picker and does not return until it closes, so
            // the steps inside it are queued first; they run from the picker's own event loop.
            QTimer::singleShot(0, this, [] {
                auto* picker = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                QVERIFY(picker);
                QCOMPARE(picker->windowTitle(), QStringLiteral("模板查找列表"));
                QTest::mouseClick(picker->findChild<QToolButton*>("tbnFind"), Qt::LeftButton);
                auto* list = picker->findChild<TListView*>("lvwAll");
                // The only seeded template, 41, is the single row found.
                QCOMPARE(list->itemCount(), 1);
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
                QTest::mouseClick(picker->findChild<QToolButton*>("tbnOk"), Qt::LeftButton);
            });
            QTest::mouseClick(child<QPushButton>("btnSetTemplate"), Qt::LeftButton);
        };
        pickTemplate();
        QCOMPARE(child<QLabel>("lblTemplateName")->text(), QStringLiteral("报价函"));
        QCOMPARE(m_form->TemplateId, 41);
        tick(autoexecute);
        QVERIFY(autoexecute->isChecked());

        // A method without templates or automatic execution drops both.
        choose(method, method->findData(2));
        // Switching to a method without these features clears the template key and its label and
        // unticks automatic execution.
        QCOMPARE(m_form->TemplateId, -1);
        QCOMPARE(child<QLabel>("lblTemplateName")->text(), QString());
        QVERIFY(!setTemplate->isEnabled());
        QVERIFY(!autoexecute->isEnabled());
        QVERIFY(!autoexecute->isChecked());

        choose(method, method->findData(5));
        pickTemplate();
        tick(autoexecute);
        QVERIFY(autoexecute->isChecked());
        clickOk();
        // The template and automatic execution chosen under method 5 are saved with it.
        QCOMPARE(scalar("SELECT Method, Template, Autoexecute FROM Action_1"), QStringLiteral("5|41|True"));
    }

    void newMethodAndPriorityFromTheCombos()
    {
        QVERIFY(m_form->LoadAction(-1));
        auto* method = child<QComboBox>("cbxActionMethod");
        const int methods = method->count();
        // The last combo entry opens a modal "new method" dialog, so, as with the template picker,
        // its input is queued before the choice that opens it.
        QTimer::singleShot(0, this, [] {
            QWidget* dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("新建  活动方式"));
            typeText(dialog->findChild<QLineEdit*>("edtMethodName"), QStringLiteral("  上门拜访  "));
            QTest::mouseClick(dialog->findChild<QPushButton*>("bbnOk"), Qt::LeftButton);
        });
        choose(method, methods - 1);
        // The new method goes in just above the last entry, so it takes index methods - 1 and the
        // combo grows by one.
        QCOMPARE(method->count(), methods + 1);
        QCOMPARE(method->currentText(), QStringLiteral("上门拜访"));
        QCOMPARE(method->currentIndex(), methods - 1);
        // The name is stored trimmed, and a method made this way allows neither templates nor
        // automatic execution, so cbxUseTemplate stays disabled.
        QCOMPARE(scalar(QStringLiteral("SELECT Name, CanUseTemplate, CanAutoexecute FROM ActionMethod WHERE ID=%1")
                            .arg(keyAt(method))),
                 QStringLiteral("上门拜访|False|False"));
        QVERIFY(!child<QCheckBox>("cbxUseTemplate")->isEnabled());

        // Cancelled: back to the first method.
        QTimer::singleShot(0, this, [] { QApplication::activeModalWidget()->findChild<QPushButton*>("bbnCancel")->click(); });
        choose(method, method->count() - 1);
        QCOMPARE(method->currentIndex(), 0);

        auto* importance = child<QComboBox>("cbxImportance");
        const int priorities = importance->count();
        // Priorities ask through a Prompt input instead of a dialog; the queued text is trimmed
        // before it is stored.
        Prompt::queueInput(QStringLiteral(" 紧急 "));
        choose(importance, priorities - 1);
        QCOMPARE(importance->currentText(), QStringLiteral("紧急"));
        QCOMPARE(scalar(QStringLiteral("SELECT Name FROM ActionImportance WHERE ID=%1").arg(keyAt(importance))), QStringLiteral("紧急"));
        QCOMPARE(Prompt::shown().last().caption, QStringLiteral("新建"));
        QCOMPARE(Prompt::shown().last().text, QStringLiteral("请输入新的“活动优先级”值，然后单击“确定”..."));
        Prompt::queueInput(QStringLiteral("高"));
        choose(importance, importance->count() - 1);
        QCOMPARE(importance->currentText(), QStringLiteral("高"));
        QCOMPARE(importance->count(), priorities + 1);
        // No input is queued this time, which the editor treats as cancelled, going back to index
        // 0.
        choose(importance, importance->count() - 1); // cancelled
        QCOMPARE(importance->currentIndex(), 0);
    }

    void relatedCombosFromPickersAndPresets()
    {
        // Stub pickers stand in for the customer and contact person lookups: each one returns
        // StubPicker::nextId and nextName and counts how often it opened.
        for (const char* f : {"TfrmCustomerLookForList", "TfrmRelatedManLookForList"})
            WindowRegistry::registerForm(QLatin1String(f), WindowRegistry::Kind::Dialog, [](QWidget* p) { return new StubPicker(p); });
        QVERIFY(m_form->LoadAction(-1));
        auto* customer = child<QComboBox>("cbxCustomer");
        auto* corrMan = child<QComboBox>("cbxCorrMan");
        auto* project = child<QComboBox>("cbxProject");

        StubPicker::nextId = 1;
        StubPicker::nextName = QStringLiteral("甲公司");
        // Index 0 is "-- 选择 --" on a new action, so this opens the customer picker, which returns
        // customer 1.
        choose(customer, 0);
        QCOMPARE(StubPicker::opened, 1);
        QCOMPARE(customer->currentText(), QStringLiteral("甲公司"));
        QCOMPARE(customer->itemText(customer->count() - 1), QStringLiteral("-- 选择 --"));
        // The customer's contact persons and projects come in; the last one read is on top.
        QCOMPARE(corrMan->count(), 3);
        QCOMPARE(corrMan->currentText(), QStringLiteral("李四"));
        QCOMPARE(project->currentText(), QStringLiteral("新厂房"));
        // Choosing a linked record again opens nothing.
        choose(customer, 0);
        QCOMPARE(StubPicker::opened, 1);

        // Delete drops the contact person.
        corrMan->setFocus();
        QTest::keyClick(corrMan, Qt::Key_Delete);
        QCOMPARE(corrMan->currentText(), QStringLiteral("-- 选择 --"));
        typeInto(child<QLineEdit>("edtSubject"), QStringLiteral("签约"));
        clickOk();
        // Customer 1's project 21 and contract 31 came in with it, while the dropped contact
        // person is written as 100000000.
        QCOMPARE(scalar("SELECT Customer, CorrMan, Project, Contract FROM Action_1"),
                 QStringLiteral("1|100000000|21|31"));

        // A picker that is not part of the build opens nothing.
        WindowRegistry::unregisterForm(QStringLiteral("TfrmProjectLookForList"));
        m_form->show();
        QVERIFY(m_form->LoadAction(-1));
        // With the project picker no longer registered, choosing "-- 选择 --" leaves the combo where
        // it was.
        choose(project, 0);
        QCOMPARE(project->currentText(), QStringLiteral("-- 选择 --"));

        // Presets of the calling windows.
        m_form->PresetCorrMan(13);
        QCOMPARE(customer->currentText(), QStringLiteral("乙公司"));
        QCOMPARE(corrMan->currentText(), QStringLiteral("王五"));
        QVERIFY(m_form->LoadAction(-1));
        m_form->PresetCustomer(1);
        // A preset customer is the combo's only entry, with no "-- 选择 --".
        QCOMPARE(customer->count(), 1);
        QCOMPARE(keyAt(customer), 1);
        QCOMPARE(corrMan->currentText(), QStringLiteral("李四"));
        QVERIFY(m_form->LoadAction(-1));
        m_form->PresetCustomer(-1);
        QCOMPARE(customer->currentText(), QStringLiteral("-- 选择 --"));
        // A preset of -1 leaves "-- 选择 --" selected, whose key is NoneId.
        QCOMPARE(keyAt(customer), NoneId);
        m_form->SetDoDate(QDate(2026, 5, 1));
        QCOMPARE(child<QDateTimeEdit>("dtpDoDate")->date(), QDate(2026, 5, 1));
        // Presetting a contact person with no key asks the picker, as choosing "-- 选择 --" does.
        StubPicker::nextId = 11;
        StubPicker::nextName = QStringLiteral("张三");
        // The picker returns contact person 11, and customer 1 is filled in from it.
        m_form->PresetCorrMan(-1);
        QCOMPARE(StubPicker::opened, 2);
        QCOMPARE(corrMan->currentText(), QStringLiteral("张三"));
        QCOMPARE(customer->currentText(), QStringLiteral("甲公司"));
    }

    void enterMovesOnExceptInTheMemo()
    {
        QVERIFY(m_form->LoadAction(-1));
        // Keyboard focus only moves within the active window, so the dialog is made active first.
        QApplication::setActiveWindow(m_form.get());
        auto* subject = child<QLineEdit>("edtSubject");
        subject->setFocus();
        // Return in the subject moves focus on and neither closes nor saves the dialog.
        QTest::keyClick(subject, Qt::Key_Return);
        QVERIFY(!subject->hasFocus());
        QVERIFY(m_form->isVisible());
        auto* content = child<QPlainTextEdit>("mmoContent");
        content->setFocus();
        typeText(content, QStringLiteral("第一行"));
        // In the content memo, Return makes a new line instead.
        QTest::keyClick(content, Qt::Key_Return);
        typeText(content, QStringLiteral("第二行"));
        QCOMPARE(content->toPlainText(), QStringLiteral("第一行\n第二行"));
        QVERIFY(Prompt::shownTexts().isEmpty());
        // None of the Return presses saved anything or raised a message.
        QCOMPARE(scalar("SELECT COUNT(*) FROM Action_1"), QStringLiteral("0"));
    }

    void openedThroughTheRegistry()
    {
        const int key = insertAction();
        // The editor is made by name through the registry, apart from the dialog owned by the
        // fixture, and is deleted when w goes out of scope.
        std::unique_ptr<QWidget> w(WindowRegistry::create(QStringLiteral("TfrmActionProperty")));
        QVERIFY(w);
        auto* record = windowAs<IRecordWindow>(w.get());
        auto* notify = windowAs<ISavedNotify>(w.get());
        auto* editor = qobject_cast<TfrmActionProperty*>(w.get());
        QVERIFY(record && notify && editor);
        // The registry's LoadRecord loads the same action as LoadAction, setting ActionId.
        QVERIFY(record->LoadRecord(key));
        QCOMPARE(editor->ActionId, key);
        int saved = 0;
        notify->SetOnSaved([&saved] { ++saved; });
        // The callback given to SetOnSaved runs once for one successful save.
        QVERIFY(editor->ValidateAndSaveAction());
        QCOMPARE(saved, 1);
        // An empty callback clears it again.
        notify->SetOnSaved({});

        // A row that has gone: a message, and the dialog does not open.
        exec(QStringLiteral("DELETE FROM Action_1 WHERE ID=%1").arg(key));
        // LoadRecord returns false for a key whose row has gone, after showing the message below.
        QVERIFY(!record->LoadRecord(key));
        QCOMPARE(Prompt::shownTexts(), QStringList{QStringLiteral("无法读取这个活动的数据，它可能已经被删除。")});
        // exec on the unloaded dialog ends as Rejected and returns without waiting for user input.
        QCOMPARE(static_cast<QDialog*>(w.get())->exec(), int(QDialog::Rejected));
    }

private:
    // The temporary program folder the database is created in, renewed for each test.
    QScopedPointer<TestProgramFolder> m_folder;
    // The dialog under test, created in init and destroyed in cleanup.
    std::unique_ptr<TfrmActionProperty> m_form;
};

// Runs the test class through the project's test main; the moc include that follows is needed
// because Q_OBJECT is declared in this .cpp file.
KELVRAY_TEST_MAIN(TestActionProperty)
#include "tst_ActionProperty.moc"
