#include "ActionProperty.h"
#include "ActionSearch.h"
#include "ActionSetTimeRange.h"
#include "Check.h"
#include "CheckProperty.h"
#include "ChineseLocale.h"
#include "Clock.h"
#include "ContractProperty.h"
#include "DateField.h"
#include "DbConnection.h"
#include "FormNames.h"
#include "Main.h"
#include "ProgramWindows.h"
#include "DataModuleResourceData.h"
#include "Prompt.h"
#include "RelatedManProperty.h"
#include "SharedDialogs.h"
#include "TestDb.h"
#include "TestMain.h"
#include "TestProgramFolder.h"
#include "XInput.h"
#include "dmeDatabase.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QLabel>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMainWindow>
#include <QPushButton>
#include <QPointer>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

#include <memory>

// Every date and time field of the program, typed into with real keys and clicks through an X
// server, as a user does: a click into a part of the field and digits typed there replace that
// part; the whole field selected (Ctrl+A) and a date or time typed in full gives that date or time;
// Tab between the parts moves on once, also where the field moved on by itself; digits typed into
// a date field without a date give it one. The editors then store what was typed.
class TestDateFieldsTyped : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDb::ProgramData> m_data;
    QWidget* m_window = nullptr;

    // What the field holds, in the kind it edits.
    static QString held(const QDateTimeEdit* field)
    {
        return field->displayedSections() & QDateTimeEdit::TimeSections_Mask ? field->time().toString(QStringLiteral("HH:mm:ss"))
                                                                              : field->date().toString(Qt::ISODate);
    }

    // Presses the keys in xdotool's names ("Tab", "shift+Tab", "ctrl+a") and types the rest; what
    // no key makes ("年") comes from the input method.
    static bool press(const QStringList& keys, QString* error)
    {
        static const QRegularExpression keyName(QStringLiteral("^[A-Za-z+]{2,}$"));
        static const QRegularExpression typedRun(QStringLiteral("[\\x{20}-\\x{7e}]+|[^\\x{20}-\\x{7e}]"));
        for (const QString& k : keys) {
            if (keyName.match(k).hasMatch()) {
                if (!XInput::keys({k}, error))
                    return false;
                continue;
            }
            for (const QRegularExpressionMatch& run : typedRun.globalMatch(k)) {
                if (run.captured().at(0).unicode() < 0x80) {
                    if (!XInput::type(run.captured(), error))
                        return false;
                } else {
                    XInput::commit(run.captured());
                }
            }
        }
        return true;
    }

    // Makes the window and readies the field the way the user gets to it.
    QDateTimeEdit* openField(const QString& window, const QString& name)
    {
        if (window == QLatin1String("action")) {
            auto* editor = new TfrmActionProperty;
            m_window = editor;
            editor->LoadAction(-1);
            editor->findChild<QLineEdit*>(QStringLiteral("edtSubject"))->setText(QStringLiteral("回访"));
            if (name == QLatin1String("dtpDoTime"))
                editor->findChild<QCheckBox*>(QStringLiteral("cbxDoTime"))->click();
            if (name.startsWith(QLatin1String("dtpRedo"))) {
                editor->findChild<QRadioButton*>(QStringLiteral("rgpRedoMode_1"))->click();
                editor->findChild<QListWidget*>(QStringLiteral("clbRedoCondition"))->item(9)->setCheckState(Qt::Checked);
                editor->findChild<QTabWidget*>(QStringLiteral("pclAll"))->setCurrentIndex(1);
            }
            if (name == QLatin1String("dtpRedoEndDate"))
                editor->findChild<QRadioButton*>(QStringLiteral("rbnEndMode2"))->click();
        } else if (window == QLatin1String("search")) {
            auto* search = new TfrmActionSearch;
            m_window = search;
            search->findChild<QCheckBox*>(QStringLiteral("cbxDoDate"))->setChecked(true);
        } else if (window == QLatin1String("range")) {
            m_window = new TfrmActionSetTimeRange;
        } else if (window == QLatin1String("contract")) {
            dmeDatabase->ADOConnection1.executeScript(QStringLiteral("INSERT INTO Customer (ID, Name) VALUES (1, '甲公司');"));
            auto* editor = new TfrmContractProperty;
            m_window = editor;
            editor->LoadContract(-1);
            editor->PresetCustomer(1);
            editor->findChild<QLineEdit*>(QStringLiteral("edtSubject"))->setText(QStringLiteral("机房合同"));
        } else if (window == QLatin1String("contact")) {
            auto* editor = new TfrmRelatedManProperty;
            m_window = editor;
            editor->LoadContact(-1);
            editor->edtName->setText(QStringLiteral("王五"));
        } else if (window == QLatin1String("journal")) {
            auto* journal = new TfrmCheck;
            m_window = journal;
            journal->PageControl1->setCurrentIndex(0); // 查询
        } else if (window == QLatin1String("entry")) {
            m_window = new TfrmCheckProperty;
        }
        return m_window ? m_window->findChild<QDateTimeEdit*>(name) : nullptr;
    }

    // Saves the editor the field belongs to and reads back what the database holds for the field:
    // its date, or its time of day; a null text for a window that stores nothing.
    QString savedValue(const QString& window, const QString& field)
    {
        QString sql;
        if (auto* action = qobject_cast<TfrmActionProperty*>(m_window); action && window == QLatin1String("action")) {
            static const QMap<QString, QString> columns{{"dtpDoDate", "DoDate"},
                                                        {"dtpDoTime", "DoTime"},
                                                        {"dtpRedoBeginDate", "RedoBeginDate"},
                                                        {"dtpRedoEndDate", "RedoEndDate"}};
            Prompt::queueAnswer(Prompt::Answer::Yes); // no customer, no contact person: so be it
            if (!action->ValidateAndSaveAction())
                return QStringLiteral("<not saved>");
            sql = QStringLiteral("SELECT %1 FROM Action_1 WHERE ID = %2").arg(columns.value(field)).arg(action->ActionId);
        } else if (auto* contract = qobject_cast<TfrmContractProperty*>(m_window)) {
            if (!contract->ValidateAndSaveContract())
                return QStringLiteral("<not saved>");
            sql = QStringLiteral("SELECT SignDate FROM Contract WHERE ID = %1").arg(contract->ContractId());
        } else if (auto* contact = qobject_cast<TfrmRelatedManProperty*>(m_window)) {
            if (!contact->ValidateAndSaveContact())
                return QStringLiteral("<not saved>");
            sql = QStringLiteral("SELECT Birthday FROM CorrMan WHERE ID = %1").arg(contact->ContactId());
        } else {
            return QString();
        }
        const QString stored = TestDb::scalar(&dmeDatabase->ADOConnection1, sql);
        return field == QLatin1String("dtpDoTime") ? stored.mid(11) : stored.left(10);
    }

    // Clicks the field's text just before the character at `at`.
    static bool clickAt(QDateTimeEdit* field, int at, QString* error)
    {
        auto* edit = field->findChild<QLineEdit*>();
        edit->setCursorPosition(at);
        const QRect caret = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        // The click, not this, puts the caret there.
        edit->setCursorPosition(edit->text().size());
        return XInput::click(edit, error, QPoint(caret.center().x(), edit->height() / 2));
    }

    // The contract 2 of customer 1 and the contact person 3, signed and born on the date-time given
    // (none where it is empty).
    static bool insertDatedRecords(DbConnection* db, const QString& dated)
    {
        const QString value = dated.isEmpty() ? QStringLiteral("NULL") : QLatin1Char('\'') + dated + QLatin1Char('\'');
        return db->executeScript(
            QStringLiteral("INSERT INTO Customer (ID, Name) VALUES (1, '甲公司');"
                           "INSERT INTO Contract (ID, Subject, Customer, Type, PayMethod, SignDate) VALUES (2, '机房合同', 1, 1, 1, %1);"
                           "INSERT INTO CorrMan (ID, Name, Sex, Birthday, Main, Personal, Status, Title, Department, Rank) VALUES "
                           "(3, '王五', 0, %1, 0, 0, '有效', 1, 1, 1);")
                .arg(value));
    }

    // The widget of the main window's tool bar that stands for its command.
    static QWidget* toolButton(QWidget* main, const QString& name)
    {
        auto* command = main->findChild<QAction*>(name);
        if (!command)
            return nullptr;
        for (QToolBar* bar : main->findChildren<QToolBar*>())
            if (QWidget* button = bar->widgetForAction(command))
                return button;
        return nullptr;
    }

    // Right-clicks the field's text and chooses the item of the field's own menu whose text begins
    // with item ("全选", "剪切", "删除"); "Esc" closes the menu without a choice. The menu runs a loop
    // of its own while it is open: the choice is made from within it, once it is shown.
    static bool chooseFromFieldsMenu(QDateTimeEdit* field, const QString& item, QString* error)
    {
        auto* edit = field->findChild<QLineEdit*>();
        bool chosen = false;
        QString choiceError;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (chosen || !menu || !menu->isVisible())
                return;
            poll.stop();
            chosen = true;
            if (item == QLatin1String("Esc")) {
                XInput::keys({QStringLiteral("Escape")}, &choiceError);
                return;
            }
            QStringList texts;
            for (QAction* action : menu->actions()) {
                const QString text = action->text().remove(QLatin1Char('&'));
                if (text.startsWith(item) && action->isEnabled()) {
                    XInput::click(menu, &choiceError, menu->actionGeometry(action).center());
                    return;
                }
                texts << text;
            }
            choiceError = QStringLiteral("no item %1 to choose in the field's menu: %2").arg(item, texts.join(QLatin1Char('|')));
            menu->close();
        });
        poll.start();
        if (!XInput::rightClick(edit, error))
            return false;
        if (!QTest::qWaitFor([&chosen] { return chosen && !QApplication::activePopupWidget(); })) {
            *error = QStringLiteral("the field's menu did not open and close");
            return false;
        }
        *error = choiceError;
        return choiceError.isEmpty();
    }

    // What a user does to have the field read: 保存 on the main window's tool bar, 文件 > 保存 from
    // its menu, a dialog's button, a notch of the mouse wheel over the field.
    static bool readFieldAsUsersDo(QWidget* window, QDateTimeEdit* field, const QString& how, QString* error)
    {
        if (how == QStringLiteral("保存")) {
            QWidget* button = toolButton(window->window(), QStringLiteral("tbnSave"));
            if (!button || !button->isVisible()) {
                *error = QStringLiteral("no 保存 on the tool bar");
                return false;
            }
            return XInput::click(button, error);
        }
        if (how == QStringLiteral("文件>保存")) {
            auto* main = qobject_cast<QMainWindow*>(window->window());
            auto* file = main ? main->findChild<QMenu*>(QStringLiteral("mnuFile")) : nullptr;
            auto* save = main ? main->findChild<QAction*>(QStringLiteral("mnuSave")) : nullptr;
            if (!file || !save) {
                *error = QStringLiteral("no 文件 > 保存 in the menu");
                return false;
            }
            if (!XInput::click(main->menuBar(), error, main->menuBar()->actionGeometry(file->menuAction()).center()))
                return false;
            if (!QTest::qWaitFor([file] { return file->isVisible(); })) {
                *error = QStringLiteral("the menu 文件 did not open");
                return false;
            }
            return XInput::click(file, error, file->actionGeometry(save).center());
        }
        if (how == QLatin1String("wheel up"))
            return XInput::wheel(field, 1, error);
        static const QMap<QString, QString> buttons{{"保存并关闭", "btnSaveAndClose"}, {"确定", "bbnOk"}};
        auto* button = window->findChild<QPushButton*>(buttons.value(how));
        if (!button) {
            *error = QStringLiteral("no button %1").arg(how);
            return false;
        }
        return XInput::click(button, error);
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(XInput::available(&error), qPrintable(error));
        // The program's locale: its long date format is one of the fields' formats.
        InstallChineseLocale(qApp);
        RegisterProgramWindows();
    }

    void init()
    {
        m_data = std::make_unique<TestDb::ProgramData>();
        QVERIFY2(m_data->error().isEmpty(), qPrintable(m_data->error()));
        Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime(15, 20, 0)));
    }

    void cleanup()
    {
        delete m_window;
        m_window = nullptr;
        SharedDialogs::FreeAll();
        Prompt::clearReplies();
        m_data.reset();
        Clock::reset();
    }

    void typedDateOrTimeIsTaken_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("clickBefore");   // the character the click lands before
        QTest::addColumn<QString>("typedThere");
        QTest::addColumn<QString>("afterPart");
        QTest::addColumn<QString>("typedWhole"); // after Ctrl+A
        QTest::addColumn<QString>("afterWhole");
        QTest::addColumn<QString>("stored");     // the action's column and what it holds after a save

        // Today is 2026-03-10: a click into the month and "11" makes it November.
        QTest::newRow("action time") << "action" << "dtpDoTime" << 1 << "10" << "10:00:00" << "10:30:00" << "10:30:00"
                                     << "DoTime=2026-03-10 10:30:00";
        QTest::newRow("action date") << "action" << "dtpDoDate" << 6 << "11" << "2026-11-10" << "2031-05-06"
                                     << "2031-05-06" << "DoDate=2031-05-06 15:20:00";
        QTest::newRow("recurrence begin") << "action" << "dtpRedoBeginDate" << 6 << "11" << "2026-11-10" << "2026-04-06"
                                          << "2026-04-06" << "RedoBeginDate=2026-04-06 15:20:00";
        QTest::newRow("recurrence end") << "action" << "dtpRedoEndDate" << 6 << "11" << "2026-11-10" << "2026-05-06"
                                        << "2026-05-06" << "RedoEndDate=2026-05-06 15:20:00";
        QTest::newRow("action search from") << "search" << "dtpBeginDate" << 6 << "11" << "2026-11-10" << "2031-05-06"
                                            << "2031-05-06" << "";
        QTest::newRow("action search to") << "search" << "dtpEndDate" << 6 << "11" << "2026-11-10" << "2031-05-06"
                                          << "2031-05-06" << "";
        // "2026年3月10日": the month is the character after 年.
        QTest::newRow("time range from") << "range" << "dtpRangeFrom" << 5 << "11" << "2026-11-10" << "2031年5月6日"
                                         << "2031-05-06" << "";
        QTest::newRow("time range to") << "range" << "dtpRangeTo" << 5 << "11" << "2026-11-10" << "2031年5月6日"
                                       << "2031-05-06" << "";
        // "2026年3月10日星期二", the weekday following the date.
        QTest::newRow("contract sign date") << "contract" << "dtpSignDate" << 5 << "11" << "2026-11-10" << "2031年5月6日"
                                            << "2031-05-06" << "";
        QTest::newRow("birthday") << "contact" << "dtpBirthday" << 6 << "11" << "1990-11-01" << "1985-05-06"
                                  << "1985-05-06" << "";
        QTest::newRow("journal search from") << "journal" << "DateTimePicker2" << 6 << "11" << "2026-11-10" << "2025-05-06"
                                             << "2025-05-06" << "";
        QTest::newRow("journal search to") << "journal" << "DateTimePicker1" << 6 << "11" << "2026-11-10" << "2025-05-06"
                                           << "2025-05-06" << "";
        QTest::newRow("journal entry date") << "entry" << "DateTimePicker1" << 6 << "11" << "2026-11-10" << "2025-05-06"
                                            << "2025-05-06" << "";
    }
    void typedDateOrTimeIsTaken()
    {
        QFETCH(QString, window);
        QFETCH(QString, field);
        QFETCH(int, clickBefore);
        QFETCH(QString, typedThere);
        QFETCH(QString, afterPart);
        QFETCH(QString, typedWhole);
        QFETCH(QString, afterWhole);
        QFETCH(QString, stored);

        QDateTimeEdit* picker = openField(window, field);
        QVERIFY(picker);
        QString error;
        QVERIFY2(XInput::makeActive(m_window, &error), qPrintable(error));
        QVERIFY(picker->isVisible());
        QVERIFY(picker->isEnabled());
        auto* edit = picker->findChild<QLineEdit*>();

        QVERIFY2(clickAt(picker, clickBefore, &error), qPrintable(error));
        QTRY_VERIFY(picker->hasFocus());
        QVERIFY2(XInput::type(typedThere, &error), qPrintable(error));
        QTRY_COMPARE(held(picker), afterPart);

        QVERIFY2(XInput::keys({QStringLiteral("ctrl+a")}, &error), qPrintable(error));
        QTRY_COMPARE(edit->selectedText(), edit->text());
        QVERIFY2(XInput::type(typedWhole, &error), qPrintable(error));
        QTRY_COMPARE(held(picker), afterWhole);

        if (stored.isEmpty())
            return;
        auto* editor = qobject_cast<TfrmActionProperty*>(m_window);
        Prompt::queueAnswer(Prompt::Answer::Yes); // no customer, no contact person: so be it
        QVERIFY2(editor->ValidateAndSaveAction(), qPrintable(Prompt::shownTexts().join(QLatin1Char('\n'))));
        const QString column = stored.section(QLatin1Char('='), 0, 0);
        QCOMPARE(column + QLatin1Char('=')
                     + TestDb::scalar(&dmeDatabase->ADOConnection1,
                                      QStringLiteral("SELECT %1 FROM Action_1 WHERE ID = %2").arg(column).arg(editor->ActionId)),
                 stored);
    }

    // Typed part by part: once a part is full the field moves on by itself, and the Tab or the
    // separator the user presses then is that move, not another one. Elsewhere Tab and the
    // separators move as ever: on a part that is not full, back with Shift+Tab, out of the field
    // from its last part.
    void partsTypedOneByOne_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("preset"); // the field's time before, where it matters
        QTest::addColumn<int>("clickBefore");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("afterwards");
        QTest::addColumn<bool>("leaves"); // the last Tab leaves the field

        const QStringList date{"2024", "Tab", "06", "Tab", "15"};
        QTest::newRow("action time") << "action" << "dtpDoTime" << "" << 1 << QStringList{"08", "Tab", "30"} << "08:30:00" << false;
        QTest::newRow("part not full") << "action" << "dtpDoTime" << "" << 1 << QStringList{"1", "Tab", "30"} << "01:30:00" << false;
        QTest::newRow("back to the full part") << "action" << "dtpDoTime" << "" << 1 << QStringList{"08", "shift+Tab", "09"}
                                               << "09:00:00" << false;
        QTest::newRow("out from the last part") << "action" << "dtpDoTime" << "" << 1
                                                << QStringList{"08", "Tab", "30", "Tab", "45", "Tab"} << "08:30:45" << true;
        // The separator after the minutes the user clicked moves on to the seconds.
        QTest::newRow("separator on a chosen part") << "action" << "dtpDoTime" << "08:15:45" << 4 << QStringList{":5", "Tab"}
                                                    << "08:15:05" << true;
        QTest::newRow("action date") << "action" << "dtpDoDate" << "" << 1 << date << "2024-06-15" << false;
        QTest::newRow("separators after short parts") << "action" << "dtpDoDate" << "" << 1 << QStringList{"2024-6-7"}
                                                      << "2024-06-07" << false;
        QTest::newRow("recurrence begin") << "action" << "dtpRedoBeginDate" << "" << 1 << date << "2024-06-15" << false;
        QTest::newRow("recurrence end") << "action" << "dtpRedoEndDate" << "" << 1 << date << "2024-06-15" << false;
        QTest::newRow("action search from") << "search" << "dtpBeginDate" << "" << 1 << date << "2024-06-15" << false;
        QTest::newRow("action search to") << "search" << "dtpEndDate" << "" << 1 << date << "2024-06-15" << false;
        QTest::newRow("time range from") << "range" << "dtpRangeFrom" << "" << 1 << QStringList{"2026", "Tab", "12", "Tab", "16"}
                                         << "2026-12-16" << false;
        QTest::newRow("time range to") << "range" << "dtpRangeTo" << "" << 1 << QStringList{"2026", "Tab", "12", "Tab", "16"}
                                       << "2026-12-16" << false;
        QTest::newRow("contract sign date") << "contract" << "dtpSignDate" << "" << 1 << QStringList{"2025", "Tab", "3", "Tab", "12"}
                                            << "2025-03-12" << false;
        QTest::newRow("birthday") << "contact" << "dtpBirthday" << "" << 1 << QStringList{"1978", "Tab", "05", "Tab", "20"}
                                  << "1978-05-20" << false;
        QTest::newRow("journal search from") << "journal" << "DateTimePicker2" << "" << 1 << date << "2024-06-15" << false;
        QTest::newRow("journal search to") << "journal" << "DateTimePicker1" << "" << 1 << date << "2024-06-15" << false;
        QTest::newRow("journal entry date") << "entry" << "DateTimePicker1" << "" << 1 << date << "2024-06-15" << false;
    }
    void partsTypedOneByOne()
    {
        QFETCH(QString, window);
        QFETCH(QString, field);
        QFETCH(QString, preset);
        QFETCH(int, clickBefore);
        QFETCH(QStringList, keys);
        QFETCH(QString, afterwards);
        QFETCH(bool, leaves);

        QDateTimeEdit* picker = openField(window, field);
        QVERIFY(picker);
        if (!preset.isEmpty())
            picker->setTime(QTime::fromString(preset, QStringLiteral("HH:mm:ss")));
        QString error;
        QVERIFY2(XInput::makeActive(m_window, &error), qPrintable(error));
        QVERIFY2(clickAt(picker, clickBefore, &error), qPrintable(error));
        QTRY_VERIFY(picker->hasFocus());
        QVERIFY2(press(keys, &error), qPrintable(error));
        QTRY_COMPARE(held(picker), afterwards);
        if (leaves) {
            QTRY_VERIFY(!picker->hasFocus());
        } else {
            // No key went on to the next control.
            QVERIFY(picker->hasFocus());
            QVERIFY(m_window->isActiveWindow());
        }
    }

    // People type the separators they are used to, whatever the field shows between its parts: each
    // ends the part typed, and right after a full part it is the move the field made by itself. The
    // value is read once the field is left.
    void separatorsPeopleType_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("afterwards");

        const struct {
            const char* kind;
            const char* window;
            const char* field;
        } dates[] = {{"yyyy-MM-dd", "action", "dtpDoDate"},
                     {"年月日", "range", "dtpRangeFrom"},
                     {"long date", "contract", "dtpSignDate"}};
        for (const auto& d : dates) {
            for (const char* typed : {"2024/1/5", "2024.1.5", "2024 1 5", "2024年1月5日", "2024-1-5", "2024/01/05"})
                QTest::addRow("%s, %s", d.kind, typed)
                    << d.window << d.field << QStringList{QString::fromUtf8(typed), "Tab"} << "2024-01-05";
        }
        // The seconds are the last part: a Tab on them leaves the field.
        QTest::newRow("HH:mm:ss, 1.30") << "action" << "dtpDoTime" << QStringList{"1.30", "Tab", "Tab"} << "01:30:00";
        QTest::newRow("HH:mm:ss, 1 30") << "action" << "dtpDoTime" << QStringList{"1 30", "Tab", "Tab"} << "01:30:00";
        QTest::newRow("HH:mm:ss, 8:5:9") << "action" << "dtpDoTime" << QStringList{"8:5:9", "Tab"} << "08:05:09";
        QTest::newRow("HH:mm:ss, 08.30.15") << "action" << "dtpDoTime" << QStringList{"08.30.15", "Tab"} << "08:30:15";
        QTest::newRow("birthday, 2020/1/2") << "contact" << "dtpBirthday" << QStringList{"2020/1/2", "Tab"} << "2020-01-02";
        QTest::newRow("journal search, 2020.1.2") << "journal" << "DateTimePicker2" << QStringList{"2020.1.2", "Tab"}
                                                  << "2020-01-02";
        QTest::newRow("journal entry, 2020年1月2日") << "entry" << "DateTimePicker1" << QStringList{"2020年1月2日", "Tab"}
                                                   << "2020-01-02";
    }
    void separatorsPeopleType()
    {
        QFETCH(QString, window);
        QFETCH(QString, field);
        QFETCH(QStringList, keys);
        QFETCH(QString, afterwards);

        QDateTimeEdit* picker = openField(window, field);
        QVERIFY(picker);
        QString error;
        QVERIFY2(XInput::makeActive(m_window, &error), qPrintable(error));
        QVERIFY2(clickAt(picker, 1, &error), qPrintable(error));
        QTRY_VERIFY(picker->hasFocus());
        QVERIFY2(press(keys, &error), qPrintable(error));
        QTRY_VERIFY(!picker->hasFocus());
        QCOMPARE(held(picker), afterwards);
    }

    // The next (or previous) control that a Tab (or Shift+Tab) would give the focus to.
    static QWidget* neighbour(QDateTimeEdit* field, bool after)
    {
        QWidget* w = field;
        do {
            w = after ? w->nextInFocusChain() : w->previousInFocusChain();
        } while (w != field && (field->isAncestorOf(w) || !(w->focusPolicy() & Qt::TabFocus) || !w->isVisible()
                                || !w->isEnabled() || w->focusProxy()));
        return w != field ? w : nullptr;
    }

    // Values typed as people type them, into the five kinds of field, after the focus came in by a
    // click on the first part, by Tab from the control before or by Shift+Tab from the one after: a
    // whole value goes in from the first part; a year of two digits, 00 to 99, is the one nearest
    // today that ends in them, also where no year of four digits begins with them; a year of one or
    // three digits ended by a separator, a Tab or leaving the field is refused with a beep, and the
    // field shows its year again; a second separator, or one right after the field moved on, does
    // nothing more; a digit that cannot be in its part is refused with a beep, also one typed right
    // after the field moved on from a part by itself, in a value typed with separators. The field
    // then shows what it holds: once left, or where a key was refused, on the part refused, which
    // stays selected; the editors store it.
    void valuesTypedAsPeopleDo_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("entry"); // click, Tab or shift+Tab
        QTest::addColumn<QStringList>("keys"); // "leave": a click on another control of the window
        QTest::addColumn<QString>("afterwards");
        QTest::addColumn<int>("beeps");
        QTest::addColumn<bool>("stays"); // the last key was refused: the field keeps the focus

        const struct {
            const char* kind;
            const char* window;
            const char* field;
            const char* held; // the date before
        } kinds[] = {{"yyyy-MM-dd", "action", "dtpDoDate", "2026-03-10"},
                     {"年月日", "range", "dtpRangeFrom", "2026-03-10"},
                     {"long date", "contract", "dtpSignDate", "2026-03-10"},
                     {"birthday", "contact", "dtpBirthday", "1990-01-01"}};
        for (const auto& k : kinds) {
            auto row = [&](const char* name, const QString& entry, const QStringList& keys, const QString& afterwards,
                           int beeps = 0, bool stays = false) {
                QTest::addRow("%s, %s", k.kind, name) << k.window << k.field << entry << keys << afterwards << beeps << stays;
            };
            if (QLatin1String(k.window) != QLatin1String("contact")) {
                row("Shift+Tab in, a whole date", "shift+Tab", {"2024-01-05", "Tab"}, "2024-01-05");
                row("Tab in, a whole date", "Tab", {"2024/1/5", "Tab"}, "2024-01-05");
            }
            // Today is 2026-03-10: the two-digit years run from 1946 to 2045.
            row("00/1/1", "click", {"00/1/1", "Tab"}, "2000-01-01");
            row("05/3/4", "click", {"05/3/4", "Tab"}, "2005-03-04");
            row("07/5/20", "click", {"07/5/20", "Tab"}, "2007-05-20");
            row("09 Tab 12 Tab 31", "click", {"09", "Tab", "12", "Tab", "31", "Tab"}, "2009-12-31");
            row("10/3/5", "click", {"10/3/5", "Tab"}, "2010-03-05");
            row("16/1/7", "click", {"16/1/7", "Tab"}, "2016-01-07");
            row("17/1/7", "click", {"17/1/7", "Tab"}, "2017-01-07");
            row("24/1/7", "click", {"24/1/7", "Tab"}, "2024-01-07");
            row("45 Tab 1 Tab 2", "click", {"45", "Tab", "1", "Tab", "2", "Tab"}, "2045-01-02");
            row("46-1-2", "click", {"46-1-2", "Tab"}, "1946-01-02");
            row("47/5/20", "click", {"47/5/20", "Tab"}, "1947-05-20");
            row("78.5.6", "click", {"78.5.6", "Tab"}, "1978-05-06");
            row("99/12/31", "click", {"99/12/31", "Tab"}, "1999-12-31");
            // No year 165x lies in the field's range: the third digit is refused.
            row("165/1/7", "click", {"165/1/7", "Tab"}, "2016-01-07", 1);
            // One digit or three, ended: refused, the year as it was.
            row("2/", "click", {"2/"}, k.held, 1, true);
            row("2 Tab", "click", {"2", "Tab"}, k.held, 1, true);
            row("2 and out", "click", {"2", "leave"}, k.held, 1);
            row("202/", "click", {"202/"}, k.held, 1, true);
            row("202 Tab", "click", {"202", "Tab"}, k.held, 1, true);
            row("202 and out", "click", {"202", "leave"}, k.held, 1);
            row("2024//1/9", "click", {"2024//1/9", "Tab"}, "2024-01-09");
            row("2024,1,5", "click", {"2024,1,5", "Tab"}, "2024-01-05");
            row("2024，1，5", "click", {QString::fromUtf8("2024，1，5"), "Tab"}, "2024-01-05");
            row("2024/2/30", "click", {"2024/2/30", "Tab"}, "2024-02-03", 1);
            row("2024/13/5", "click", {"2024/13/5", "Tab"}, "2024-01-05", 1);
            row("2024/2/29", "click", {"2024/2/29", "Tab"}, "2024-02-29");
            // The month moved on by itself after its first digit, and the next digit is its second
            // one: refused where it makes the month impossible, never carried into the day. A
            // month or a day of 0 is refused too, with the separator that ends it. Without
            // separators the digits go on from part to part.
            const QString heldDay = QString::fromLatin1(k.held).right(2);
            row("2024/31/1", "click", {"2024/31/1", "Tab"}, "2024-03-01", 1);
            row("2024/20/5", "click", {"2024/20/5", "Tab"}, "2024-02-05", 1);
            row("2024/0/5", "click", {"2024/0/5", "Tab", "Tab"}, "2024-05-" + heldDay, 1);
            row("2024/3/0/", "click", {"2024/3/0/"}, "2024-03-" + heldDay, 1, true);
            row("2024315", "click", {"2024315", "Tab"}, "2024-03-15");
            row("20240315", "click", {"20240315", "Tab"}, "2024-03-15");
        }
        // Select all is no end of the year typed: the whole date typed then goes over it.
        QTest::newRow("yyyy-MM-dd, 2, Ctrl+A, a whole date") << "action" << "dtpDoDate" << "click"
                                                             << QStringList{"2", "ctrl+a", "2024-01-05", "Tab"} << "2024-01-05"
                                                             << 0 << false;
        // The year alone, left by Shift+Tab: the rest stays today's.
        QTest::newRow("yyyy-MM-dd, 24 and out") << "action" << "dtpDoDate" << "click" << QStringList{"24", "shift+Tab"}
                                                << "2024-03-10" << 0 << false;
        QTest::newRow("yyyy-MM-dd, 2020- 1- 2") << "entry" << "DateTimePicker1" << "click" << QStringList{"2020- 1- 2", "Tab"}
                                                << "2020-01-02" << 0 << false;
        QTest::newRow("journal search, 16/1/7") << "journal" << "DateTimePicker2" << "click" << QStringList{"16/1/7", "Tab"}
                                                << "2016-01-07" << 0 << false;
        QTest::newRow("journal entry, 05/3/4") << "entry" << "DateTimePicker1" << "click" << QStringList{"05/3/4", "Tab"}
                                               << "2005-03-04" << 0 << false;
        // The time is 00:00:00; the seconds are its last part.
        QTest::newRow("HH:mm:ss, Shift+Tab in, a whole time") << "action" << "dtpDoTime" << "shift+Tab"
                                                              << QStringList{"08:30:45", "Tab"} << "08:30:45" << 0 << false;
        QTest::newRow("HH:mm:ss, 1::30") << "action" << "dtpDoTime" << "click" << QStringList{"1::30", "Tab", "Tab"}
                                         << "01:30:00" << 0 << false;
        QTest::newRow("HH:mm:ss, 1,5,20") << "action" << "dtpDoTime" << "click" << QStringList{"1,5,20", "Tab"}
                                          << "01:05:20" << 0 << false;
        QTest::newRow("HH:mm:ss, 25.30") << "action" << "dtpDoTime" << "click" << QStringList{"25.30", "Tab", "Tab"}
                                         << "02:30:00" << 1 << false;
        // The minutes (the hour) moved on by themselves after "6" ("7", "3"): the next digit is
        // their second one, and refused, not put into the next part. The first Tab after it is the
        // move the field made.
        QTest::newRow("HH:mm:ss, 12:60") << "action" << "dtpDoTime" << "click" << QStringList{"12:60", "Tab", "Tab"}
                                         << "12:06:00" << 1 << false;
        QTest::newRow("HH:mm:ss, 9:75") << "action" << "dtpDoTime" << "click" << QStringList{"9:75", "Tab", "Tab"}
                                        << "09:07:00" << 1 << false;
        QTest::newRow("HH:mm:ss, 30:15") << "action" << "dtpDoTime" << "click" << QStringList{"30:15", "Tab", "Tab"}
                                         << "03:15:00" << 1 << false;
        QTest::newRow("HH:mm:ss, 093000") << "action" << "dtpDoTime" << "click" << QStringList{"093000", "Tab"}
                                          << "09:30:00" << 0 << false;
        QTest::newRow("HH:mm:ss, 930") << "action" << "dtpDoTime" << "click" << QStringList{"930", "Tab", "Tab"}
                                       << "09:30:00" << 0 << false;
    }
    void valuesTypedAsPeopleDo()
    {
        QFETCH(QString, window);
        QFETCH(QString, field);
        QFETCH(QString, entry);
        QFETCH(QStringList, keys);
        QFETCH(QString, afterwards);
        QFETCH(int, beeps);
        QFETCH(bool, stays);

        QDateTimeEdit* picker = openField(window, field);
        QVERIFY(picker);
        QString error;
        QVERIFY2(XInput::makeActive(m_window, &error), qPrintable(error));
        if (entry == QLatin1String("click")) {
            QVERIFY2(clickAt(picker, 1, &error), qPrintable(error));
        } else {
            QWidget* from = neighbour(picker, entry == QLatin1String("shift+Tab"));
            QVERIFY(from);
            from->setFocus(Qt::OtherFocusReason);
            QTRY_VERIFY(from->hasFocus());
            QVERIFY2(XInput::keys({entry}, &error), qPrintable(error));
        }
        QTRY_VERIFY(picker->hasFocus());
        Prompt::clearShown();
        const bool leave = keys.last() == QLatin1String("leave");
        if (leave)
            keys.removeLast();
        QVERIFY2(press(keys, &error), qPrintable(error));
        if (leave) {
            // A control that takes the focus from a click and does nothing more.
            static const QMap<QString, QString> others{{"action", "edtSubject"}, {"range", "dtpRangeTo"},
                                                       {"contract", "edtCode"}, {"contact", "edtName"}};
            QWidget* other = m_window->findChild<QWidget*>(others.value(window));
            QVERIFY(other);
            QVERIFY2(XInput::click(other, &error), qPrintable(error));
        }
        auto* edit = picker->findChild<QLineEdit*>();
        if (stays) {
            // On the part refused, selected for what comes next.
            QCOMPARE(edit->selectedText(), picker->sectionText(picker->currentSection()));
            QVERIFY(picker->hasFocus());
        } else {
            QTRY_VERIFY(!picker->hasFocus());
        }
        QCOMPARE(held(picker), afterwards);
        QCOMPARE(Prompt::beeps(), beeps);
        // What the field shows is what it holds, and what an editor stores.
        if (!(picker->displayedSections() & QDateTimeEdit::TimeSections_Mask))
            QCOMPARE(QDate::fromString(edit->text(), picker->displayFormat()), picker->date());
        const QString stored = savedValue(window, field);
        if (!stored.isNull())
            QCOMPARE(stored, afterwards);
    }

    // A year typed last and not left is taken before the editor reads the field: 保存 on the main
    // window's tool bar, which leaves the focus where it is, saves the year typed, and closing the
    // window asks about it (through the window's own close, or Ctrl+F4 of the main window). A year
    // of one digit is refused there as anywhere: a beep, the year shown again, nothing stored,
    // the window kept.
    void yearTypedLastIsTakenBeforeTheEditorReadsIt_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("stored"); // the date stored before; empty for none
        QTest::addColumn<QString>("typed");  // into the year
        QTest::addColumn<QString>("how");    // save (保存 on the tool bar), close or ctrl+F4
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("storedAfter");
        QTest::addColumn<int>("beeps");

        const QString signed2024 = QStringLiteral("2024-02-03 09:30:00");
        const QString born1990 = QStringLiteral("1990-01-01 00:00:00");
        QTest::newRow("sign date, 25, 保存") << "contract" << signed2024 << "25" << "save" << "2025-02-03"
                                           << "2025-02-03 09:30:00" << 0;
        QTest::newRow("sign date, 25, closed") << "contract" << signed2024 << "25" << "close" << "2025-02-03"
                                             << "2025-02-03 09:30:00" << 0;
        QTest::newRow("sign date, 16, Ctrl+F4") << "contract" << signed2024 << "16" << "ctrl+F4" << "2016-02-03"
                                              << "2016-02-03 09:30:00" << 0;
        // Today is 2026-03-10.
        QTest::newRow("no sign date, 25, 保存") << "contract" << "" << "25" << "save" << "2025-03-10" << "2025-03-10 00:00:00" << 0;
        QTest::newRow("sign date, 2, 保存") << "contract" << signed2024 << "2" << "save" << "2024-02-03" << signed2024 << 1;
        QTest::newRow("sign date, 2, closed") << "contract" << signed2024 << "2" << "close" << "2024-02-03" << signed2024 << 1;
        QTest::newRow("sign date, 202, Ctrl+F4") << "contract" << signed2024 << "202" << "ctrl+F4" << "2024-02-03"
                                               << signed2024 << 1;
        QTest::newRow("birthday, 07, 保存") << "contact" << born1990 << "07" << "save" << "2007-01-01" << "2007-01-01 00:00:00" << 0;
        QTest::newRow("birthday, 09, closed") << "contact" << born1990 << "09" << "close" << "2009-01-01"
                                            << "2009-01-01 00:00:00" << 0;
        QTest::newRow("birthday, 7, 保存") << "contact" << born1990 << "7" << "save" << "1990-01-01" << born1990 << 1;
    }
    void yearTypedLastIsTakenBeforeTheEditorReadsIt()
    {
        QFETCH(QString, form);
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(QString, how);
        QFETCH(QString, shown);
        QFETCH(QString, storedAfter);
        QFETCH(int, beeps);

        DbConnection* db = &dmeDatabase->ADOConnection1;
        QVERIFY(insertDatedRecords(db, stored));
        const bool contract = form == QLatin1String("contract");
        const QString table = contract ? QStringLiteral("Contract") : QStringLiteral("CorrMan");
        const QString column = contract ? QStringLiteral("SignDate") : QStringLiteral("Birthday");
        const int key = contract ? 2 : 3;
        auto storedNow = [&] {
            return TestDb::scalar(db, QStringLiteral("SELECT IFNULL(%1, '-') FROM %2 WHERE ID = %3").arg(column, table).arg(key));
        };

        auto* main = new TfrmMain;
        m_window = main;
        QString error;
        QVERIFY2(XInput::makeActive(main, &error), qPrintable(error));
        QPointer<QWidget> editor = main->OpenChildWindow(contract ? FormName::ContractProperty : FormName::RelatedManProperty);
        QVERIFY(editor);
        if (contract)
            QVERIFY(qobject_cast<TfrmContractProperty*>(editor)->LoadContract(key));
        else
            QVERIFY(qobject_cast<TfrmRelatedManProperty*>(editor)->LoadContact(key));
        QDateTimeEdit* picker = editor->findChild<QDateTimeEdit*>(contract ? QStringLiteral("dtpSignDate") : QStringLiteral("dtpBirthday"));
        QVERIFY(picker);
        auto* edit = picker->findChild<QLineEdit*>();
        QTRY_VERIFY(picker->isVisible());

        QVERIFY2(clickAt(picker, 1, &error), qPrintable(error));
        QTRY_VERIFY(picker->hasFocus());
        Prompt::clearShown();
        QVERIFY2(XInput::type(typed, &error), qPrintable(error));
        QTRY_VERIFY(edit->text().startsWith(typed + (contract ? QStringLiteral("年") : QStringLiteral("-"))));
        // No weekday beside a year still being typed: it would be the weekday of the date held.
        auto* weekday = picker->findChild<QLabel*>(QStringLiteral("lblWeekday"));
        QCOMPARE(weekday && weekday->isVisible(), false);

        const bool asks = how != QLatin1String("save") && beeps == 0;
        if (asks)
            Prompt::queueAnswer(Prompt::Answer::Yes); // to the question about the changes
        if (how == QLatin1String("save")) {
            QVERIFY(main->findChild<QAction*>(QStringLiteral("tbnSave"))->isEnabled());
            QWidget* button = toolButton(main, QStringLiteral("tbnSave"));
            QVERIFY(button && button->isVisible());
            QVERIFY2(XInput::click(button, &error), qPrintable(error));
        } else if (how == QLatin1String("close")) {
            editor->close();
        } else {
            QVERIFY2(XInput::keys({how}, &error), qPrintable(error));
        }
        QCOMPARE(storedNow(), storedAfter);
        QCOMPARE(Prompt::beeps(), beeps);
        const QString question = contract ? QStringLiteral("要保存对合同数据的修改操作吗？") : QStringLiteral("要保存对联系人数据的修改操作吗？");
        if (asks) {
            QCOMPARE(Prompt::shownTexts().size(), 1);
            QVERIFY(Prompt::shownTexts().first().contains(question));
            QTRY_VERIFY(!editor);
            return;
        }
        // Nothing more to say than the beep.
        QCOMPARE(Prompt::shownTexts(), QStringList());
        // The window stays, the field showing what it holds: the year typed, or the one refused
        // in its place again.
        QVERIFY(editor && editor->isVisible());
        QVERIFY(picker->hasFocus());
        QCOMPARE(held(picker), shown);
        QCOMPARE(QDate::fromString(edit->text(), picker->displayFormat()), picker->date());
        if (beeps > 0)
            QCOMPARE(edit->selectedText(), QString::number(picker->date().year()));
        if (weekday) {
            QVERIFY(weekday->isVisible());
            QCOMPARE(weekday->text(), QLocale(QLocale::Chinese, QLocale::China).dayName(picker->date().dayOfWeek()));
        }
    }

    // Every part still being typed, not only the year, is taken before anything reads the field: a
    // day or a month that may still get a second digit ("1985/6/2"), an hour, a minute. 保存 on the
    // tool bar and in the menu read the field with the focus still in it, 保存并关闭 and 确定 just
    // after their click took it; the wheel steps from what was typed. A part refused stops them: a
    // beep, the part shown again and selected, nothing stored. A year typed over a 29 February
    // changes the day only with a beep at the read, the day selected, the typing going on to the
    // month meanwhile. A field that held no date and refused what was typed into it holds none
    // again. A date erased, with keys or from the field's own menu, is no date when it is read. A
    // menu opened and closed over the field changes none of that.
    void partTypedLastIsTakenBeforeItIsRead_data()
    {
        QTest::addColumn<QString>("window");   // contact, contract (in the main window), entry, action
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("before");   // the value stored before; empty for none
        QTest::addColumn<QStringList>("keys"); // after a click into the field's first part
        QTest::addColumn<QString>("shown");    // what the field holds afterwards; empty: no date
        QTest::addColumn<QString>("selected"); // the part selected, the focus in the field; empty: not asked
        QTest::addColumn<QString>("stored");   // what the database holds afterwards; "-": nothing
        QTest::addColumn<int>("beeps");

        const QString born1990 = QStringLiteral("1990-01-01 00:00:00");
        QTest::newRow("birthday, 1985/6/2, 保存") << "contact" << "dtpBirthday" << born1990 << QStringList{"1985/6/2", "保存"}
                                                << "1985-06-02" << "" << "1985-06-02 00:00:00" << 0;
        QTest::newRow("birthday, 2001/12/3, 保存") << "contact" << "dtpBirthday" << born1990 << QStringList{"2001/12/3", "保存"}
                                                 << "2001-12-03" << "" << "2001-12-03 00:00:00" << 0;
        QTest::newRow("birthday, 2001/1, 文件>保存") << "contact" << "dtpBirthday" << "1990-05-20 00:00:00"
                                                 << QStringList{"2001/1", "文件>保存"} << "2001-01-20" << ""
                                                 << "2001-01-20 00:00:00" << 0;
        QTest::newRow("birthday, 24, wheel, 保存") << "contact" << "dtpBirthday" << "2007-01-01 00:00:00"
                                                 << QStringList{"24", "wheel up", "保存"} << "2025-01-01" << ""
                                                 << "2025-01-01 00:00:00" << 0;
        QTest::newRow("birthday, 2, wheel") << "contact" << "dtpBirthday" << "2007-01-01 00:00:00" << QStringList{"2", "wheel up"}
                                            << "2007-01-01" << "2007" << "2007-01-01 00:00:00" << 1;
        QTest::newRow("birthday, 25 over 29 February, 保存") << "contact" << "dtpBirthday" << "2024-02-29 00:00:00"
                                                         << QStringList{"25", "保存"} << "2025-02-28" << "28"
                                                         << "2024-02-29 00:00:00" << 1;
        QTest::newRow("birthday, 25 Tab over 29 February, 保存") << "contact" << "dtpBirthday" << "2024-02-29 00:00:00"
                                                             << QStringList{"25", "Tab", "保存"} << "2025-02-28" << "28"
                                                             << "2024-02-29 00:00:00" << 1;
        QTest::newRow("birthday, 2025 over 29 February, 保存") << "contact" << "dtpBirthday" << "2024-02-29 00:00:00"
                                                           << QStringList{"2025", "保存"} << "2025-02-28" << "28"
                                                           << "2024-02-29 00:00:00" << 1;
        QTest::newRow("birthday, 2025/3/1 over 29 February, 保存") << "contact" << "dtpBirthday" << "2024-02-29 00:00:00"
                                                               << QStringList{"2025/3/1", "保存"} << "2025-03-01" << ""
                                                               << "2025-03-01 00:00:00" << 0;
        QTest::newRow("birthday, 2024/4 over the 31st, 保存") << "contact" << "dtpBirthday" << "2024-03-31 00:00:00"
                                                          << QStringList{"2024/4", "保存"} << "2024-04-30" << "30"
                                                          << "2024-03-31 00:00:00" << 1;
        QTest::newRow("birthday, 2024/4/5 over the 31st, 保存") << "contact" << "dtpBirthday" << "2024-03-31 00:00:00"
                                                            << QStringList{"2024/4/5", "保存"} << "2024-04-05" << ""
                                                            << "2024-04-05 00:00:00" << 0;
        QTest::newRow("sign date, 2025/3/1, 保存") << "contract" << "dtpSignDate" << "2024-02-03 09:30:00"
                                                 << QStringList{"2025/3/1", "保存"} << "2025-03-01" << "" << "2025-03-01 09:30:00" << 0;
        QTest::newRow("no sign date, 2 Tab, 保存") << "contract" << "dtpSignDate" << "" << QStringList{"2", "Tab", "保存"} << ""
                                                 << "" << "-" << 1;
        QTest::newRow("no sign date, 2, 保存") << "contract" << "dtpSignDate" << "" << QStringList{"2", "保存"} << "" << "" << "-" << 1;
        QTest::newRow("journal entry, 2024/3/1, 保存并关闭") << "entry" << "DateTimePicker1" << "" << QStringList{"2024/3/1", "保存并关闭"}
                                                        << "2024-03-01" << "" << "2024-03-01 15:20:00" << 0;
        QTest::newRow("journal entry, 2, 保存并关闭") << "entry" << "DateTimePicker1" << "" << QStringList{"2", "保存并关闭"}
                                                 << "2026-03-10" << "2026" << "-" << 1;
        QTest::newRow("action time, 9:3, 确定") << "action" << "dtpDoTime" << "" << QStringList{"9:3", "确定"} << "09:03:00" << ""
                                              << "2026-03-10 09:03:00" << 0;
        QTest::newRow("action date, 2024/3/5, 确定") << "action" << "dtpDoDate" << "" << QStringList{"2024/3/5", "确定"}
                                                   << "2024-03-05" << "" << "2024-03-05 15:20:00" << 0;
        QTest::newRow("action date, 2, 确定") << "action" << "dtpDoDate" << "" << QStringList{"2", "确定"} << "2026-03-10" << "2026"
                                            << "-" << 1;
        // A year of two digits taken at its separator goes on to the month, whatever day the year
        // has; the day changed to fit is judged at the read, as under a year of four digits.
        const QString signedLeapDay = QStringLiteral("2024-02-29 09:30:00");
        QTest::newRow("sign date, 25/3/1 over 29 February, 保存") << "contract" << "dtpSignDate" << signedLeapDay
                                                             << QStringList{"25/3/1", "保存"} << "2025-03-01" << ""
                                                             << "2025-03-01 09:30:00" << 0;
        QTest::newRow("birthday, 25/3/1 over 29 February, 保存") << "contact" << "dtpBirthday" << "2024-02-29 00:00:00"
                                                            << QStringList{"25/3/1", "保存"} << "2025-03-01" << ""
                                                            << "2025-03-01 00:00:00" << 0;
        QTest::newRow("sign date, 25/ over 29 February, 保存") << "contract" << "dtpSignDate" << signedLeapDay
                                                          << QStringList{"25/", "保存"} << "2025-02-28" << "28" << signedLeapDay
                                                          << 1;
        // A date erased with the mouse, from the field's own menu, is no date when it is read, as one
        // erased with keys; a field that cannot be empty shows its date again.
        const QString signed2024 = QStringLiteral("2024-02-03 09:30:00");
        QTest::newRow("sign date, 全选 and 剪切 from its menu, 保存")
            << "contract" << "dtpSignDate" << signed2024 << QStringList{"右键>全选", "右键>剪切", "保存"} << "" << "" << "-" << 0;
        QTest::newRow("sign date, Ctrl+A, 删除 from its menu, Tab, 保存")
            << "contract" << "dtpSignDate" << signed2024 << QStringList{"ctrl+a", "右键>删除", "Tab", "保存"} << "" << "" << "-" << 0;
        QTest::newRow("sign date, 全选 and 删除 from its menu, 文件>保存")
            << "contract" << "dtpSignDate" << signed2024 << QStringList{"右键>全选", "右键>删除", "文件>保存"} << "" << "" << "-" << 0;
        QTest::newRow("sign date, Ctrl+A, BackSpace, 保存")
            << "contract" << "dtpSignDate" << signed2024 << QStringList{"ctrl+a", "BackSpace", "保存"} << "" << "" << "-" << 0;
        QTest::newRow("action date, 全选 and 删除 from its menu, 确定")
            << "action" << "dtpDoDate" << "" << QStringList{"右键>全选", "右键>删除", "确定"} << "2026-03-10" << ""
            << "2026-03-10 15:20:00" << 0;
        // A menu opened and closed over the field, the main window's or the field's own, leaves what
        // the field holds as it was: 文件 > 保存 reads it as 保存 on the tool bar does.
        QTest::newRow("birthday, 2025 over 29 February, 文件>保存") << "contact" << "dtpBirthday" << "2024-02-29 00:00:00"
                                                                 << QStringList{"2025", "文件>保存"} << "2025-02-28" << "28"
                                                                 << "2024-02-29 00:00:00" << 1;
        QTest::newRow("birthday, 2025 over 29 February, its menu closed, 保存")
            << "contact" << "dtpBirthday" << "2024-02-29 00:00:00" << QStringList{"2025", "右键>Esc", "保存"} << "2025-02-28"
            << "28" << "2024-02-29 00:00:00" << 1;
        QTest::newRow("no sign date, 2, 文件>保存 twice") << "contract" << "dtpSignDate" << ""
                                                      << QStringList{"2", "文件>保存", "文件>保存"} << "" << "" << "-" << 1;
        QTest::newRow("no sign date, 2, its menu closed, 保存") << "contract" << "dtpSignDate" << ""
                                                           << QStringList{"2", "右键>Esc", "保存"} << "" << "" << "-" << 1;
    }
    void partTypedLastIsTakenBeforeItIsRead()
    {
        QFETCH(QString, window);
        QFETCH(QString, field);
        QFETCH(QString, before);
        QFETCH(QStringList, keys);
        QFETCH(QString, shown);
        QFETCH(QString, selected);
        QFETCH(QString, stored);
        QFETCH(int, beeps);

        DbConnection* db = &dmeDatabase->ADOConnection1;
        QVERIFY(insertDatedRecords(db, before));
        QVERIFY(db->executeScript(QStringLiteral("INSERT INTO IncomeAndExpensesType VALUES (1, '工资', '收入');")));
        static const QMap<QString, QString> storedBy{
            {"contact", "SELECT IFNULL(Birthday, '-') FROM CorrMan WHERE ID = 3"},
            {"contract", "SELECT IFNULL(SignDate, '-') FROM Contract WHERE ID = 2"},
            {"entry", "SELECT IFNULL(MAX(IncomeAndExpensesDate), '-') FROM Financing"},
            {"actiondtpDoDate", "SELECT IFNULL(MAX(DoDate), '-') FROM Action_1"},
            {"actiondtpDoTime", "SELECT IFNULL(MAX(DoTime), '-') FROM Action_1"}};
        const QString storedSql = storedBy.value(window == QLatin1String("action") ? window + field : window);

        QPointer<QWidget> host;
        QString error;
        if (window == QLatin1String("contact") || window == QLatin1String("contract")) {
            auto* main = new TfrmMain;
            m_window = main;
            QVERIFY2(XInput::makeActive(main, &error), qPrintable(error));
            const bool contract = window == QLatin1String("contract");
            host = main->OpenChildWindow(contract ? FormName::ContractProperty : FormName::RelatedManProperty);
            QVERIFY(host);
            if (contract)
                QVERIFY(qobject_cast<TfrmContractProperty*>(host)->LoadContract(2));
            else
                QVERIFY(qobject_cast<TfrmRelatedManProperty*>(host)->LoadContact(3));
        } else {
            QVERIFY(openField(window, field));
            host = m_window;
            if (auto* entry = qobject_cast<TfrmCheckProperty*>(m_window)) {
                entry->LabeledEdit2->setText(QStringLiteral("100"));
                entry->ComboBox1->setCurrentIndex(0);
            }
            Prompt::queueAnswer(Prompt::Answer::Yes); // the action without a customer: so be it
            QVERIFY2(XInput::makeActive(m_window, &error), qPrintable(error));
        }
        auto* picker = host->findChild<QDateTimeEdit*>(field);
        QVERIFY(picker);
        QTRY_VERIFY(picker->isVisible());
        auto* edit = picker->findChild<QLineEdit*>();
        QVERIFY(edit);
        if (before.isEmpty() && window == QLatin1String("contract"))
            QVERIFY2(XInput::click(edit, &error), qPrintable(error));
        else
            QVERIFY2(clickAt(picker, 1, &error), qPrintable(error));
        QTRY_VERIFY(picker->hasFocus());
        Prompt::clearShown();

        for (const QString& key : std::as_const(keys)) {
            static const QStringList reads{"保存", "文件>保存", "保存并关闭", "确定", "wheel up"};
            if (reads.contains(key))
                QVERIFY2(readFieldAsUsersDo(host, picker, key, &error), qPrintable(error));
            else if (key.startsWith(QStringLiteral("右键>")))
                QVERIFY2(chooseFromFieldsMenu(picker, key.mid(3), &error), qPrintable(error));
            else
                QVERIFY2(press({key}, &error), qPrintable(error));
        }
        QCOMPARE(TestDb::scalar(db, storedSql), stored);
        QCOMPARE(Prompt::beeps(), beeps);
        auto* dateField = qobject_cast<TDateField*>(picker);
        QCOMPARE(dateField && !dateField->hasDate() ? QString() : held(picker), shown);
        if (!selected.isEmpty()) {
            QVERIFY(host->isVisible());
            QVERIFY(picker->hasFocus());
            QCOMPARE(edit->selectedText(), selected);
        }
    }

    // The time range's 确定 is its default button: Enter in a field, or 确定's Alt+O, takes the year
    // typed there before the dialog reads its dates. A year of one digit is refused with the key: a
    // beep, the year shown again, the dialog still open.
    void yearTypedLastIsTakenBeforeTheDialogReadsIt_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("begin"); // RangeBegin once accepted; empty: still open
        QTest::addColumn<int>("beeps");

        QTest::newRow("24, Enter") << "24" << "Return" << "2024-03-10" << 0;
        QTest::newRow("16, Enter") << "16" << "Return" << "2016-03-10" << 0;
        QTest::newRow("05, Alt+O") << "05" << "alt+o" << "2005-03-10" << 0;
        QTest::newRow("2, Enter") << "2" << "Return" << "" << 1;
        QTest::newRow("202, Alt+O") << "202" << "alt+o" << "" << 1;
    }
    void yearTypedLastIsTakenBeforeTheDialogReadsIt()
    {
        QFETCH(QString, typed);
        QFETCH(QString, key);
        QFETCH(QString, begin);
        QFETCH(int, beeps);

        QDateTimeEdit* picker = openField(QStringLiteral("range"), QStringLiteral("dtpRangeFrom"));
        QVERIFY(picker);
        auto* dialog = qobject_cast<TfrmActionSetTimeRange*>(m_window);
        QVERIFY(dialog);
        QString error;
        QVERIFY2(XInput::makeActive(dialog, &error), qPrintable(error));
        QVERIFY2(clickAt(picker, 1, &error), qPrintable(error));
        QTRY_VERIFY(picker->hasFocus());
        Prompt::clearShown();
        bool accepted = false;
        connect(dialog, &QDialog::accepted, this, [&accepted] { accepted = true; });
        QVERIFY2(XInput::type(typed, &error), qPrintable(error));
        QVERIFY2(XInput::keys({key}, &error), qPrintable(error));
        QCOMPARE(Prompt::beeps(), beeps);
        if (!begin.isEmpty()) {
            QTRY_VERIFY(accepted);
            QCOMPARE(dialog->RangeBegin().date().toString(Qt::ISODate), begin);
            QCOMPARE(dialog->RangeEnd().date(), QDate(2026, 3, 10));
            return;
        }
        QVERIFY(!accepted);
        QVERIFY(dialog->isVisible());
        QCOMPARE(held(picker), QStringLiteral("2026-03-10"));
        auto* edit = picker->findChild<QLineEdit*>();
        QCOMPARE(edit->text(), QStringLiteral("2026年3月10日"));
        QCOMPARE(edit->selectedText(), QStringLiteral("2026"));
    }

    // The contract's sign date shows the weekday after the day, and no key or click lands on it: a
    // Tab after the day goes on to 合同类型, whose Down picks the next type, and a second Tab to the
    // amount. The contract stores what was typed.
    void weekdayOfTheSignDateTakesNoKeys_data()
    {
        QTest::addColumn<bool>("clickWeekday"); // else the year
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("weekday");
        QTest::addColumn<QString>("stored"); // SignDate|Type|TotalMoney

        QTest::newRow("Tab after a full day") << false << QStringList{"2025", "Tab", "03", "Tab", "12", "Tab", "Down", "Tab", "5000"}
                                              << "星期三" << "2025-03-12 15:20:00|2|5000";
        QTest::newRow("Tab after a short day") << false << QStringList{"2025", "Tab", "3", "Tab", "5", "Tab", "Tab", "5000"}
                                               << "星期三" << "2025-03-05 15:20:00|1|5000";
        // Today is 2026-03-10; a click on the weekday takes the day before it.
        QTest::newRow("click on the weekday") << true << QStringList{"9", "Tab", "Tab", "5000"} << "星期一"
                                              << "2026-03-09 15:20:00|1|5000";
    }
    void weekdayOfTheSignDateTakesNoKeys()
    {
        QFETCH(bool, clickWeekday);
        QFETCH(QStringList, keys);
        QFETCH(QString, weekday);
        QFETCH(QString, stored);

        DbConnection* db = &dmeDatabase->ADOConnection1;
        QVERIFY(db->executeScript(QStringLiteral("INSERT INTO Customer (ID, Name) VALUES (1, '甲公司');")));
        auto* editor = new TfrmContractProperty;
        m_window = editor;
        editor->LoadContract(-1);
        editor->PresetCustomer(1);
        editor->findChild<QLineEdit*>(QStringLiteral("edtSubject"))->setText(QStringLiteral("机房合同"));
        TDateField* picker = editor->dtpSignDate;
        auto* edit = picker->findChild<QLineEdit*>();
        QString error;
        QVERIFY2(XInput::makeActive(m_window, &error), qPrintable(error));
        // Today's weekday, 星期二, follows the date.
        const QFontMetrics metrics = edit->fontMetrics();
        const QPoint onWeekday(2 + metrics.horizontalAdvance(QStringLiteral("2026年3月10日"))
                                   + metrics.horizontalAdvance(QStringLiteral("星期二")) / 2,
                               edit->height() / 2);
        QVERIFY2(clickWeekday ? XInput::click(edit, &error, onWeekday) : clickAt(picker, 1, &error), qPrintable(error));
        QTRY_VERIFY(picker->hasFocus());
        QVERIFY2(press(keys, &error), qPrintable(error));
        QTRY_COMPARE(editor->edtMoney->text(), QStringLiteral("5000"));
        QVERIFY2(editor->ValidateAndSaveContract(), qPrintable(Prompt::shownTexts().join(QLatin1Char('\n'))));
        QCOMPARE(TestDb::scalar(db, QStringLiteral("SELECT SignDate || '|' || Type || '|' || TotalMoney FROM Contract")), stored);

        // The weekday of the date typed, right after the date on the field.
        auto* shownWeekday = picker->findChild<QLabel*>(QStringLiteral("lblWeekday"));
        QVERIFY(shownWeekday);
        QVERIFY(shownWeekday->isVisible());
        QCOMPARE(shownWeekday->text(), weekday);
        QCOMPARE(shownWeekday->x(), metrics.horizontalAdvance(edit->text()) + 2);
    }

    // What the sign date shows is what it holds: erased, it has no date. Closing then asks the save
    // question, and the contract is stored without one, also when it is saved with the field still
    // erased. A Tab leaves the erased field.
    void erasedSignDate_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("BackSpace, left") << QStringList{"ctrl+a", "BackSpace", "Tab"};
        QTest::newRow("Delete, left") << QStringList{"ctrl+a", "Delete", "Tab"};
        QTest::newRow("still in the field") << QStringList{"ctrl+a", "BackSpace"};
    }
    void erasedSignDate()
    {
        QFETCH(QStringList, keys);

        DbConnection* db = &dmeDatabase->ADOConnection1;
        QVERIFY(db->executeScript(QStringLiteral(
            "INSERT INTO Customer (ID, Name) VALUES (1, '甲公司');"
            "INSERT INTO Contract (ID, Subject, Customer, Type, PayMethod, SignDate) VALUES (2, '机房合同', 1, 1, 1, '2026-01-05 09:30:00');")));
        auto* editor = new TfrmContractProperty;
        m_window = editor;
        QVERIFY(editor->LoadContract(2));
        TDateField* picker = editor->dtpSignDate;
        auto* edit = picker->findChild<QLineEdit*>();
        QString error;
        QVERIFY2(XInput::makeActive(m_window, &error), qPrintable(error));
        QVERIFY2(XInput::click(edit, &error), qPrintable(error));
        QTRY_VERIFY(picker->hasFocus());
        QVERIFY2(press(keys, &error), qPrintable(error));
        if (keys.last() == QLatin1String("Tab"))
            QTRY_VERIFY(!picker->hasFocus());
        QCOMPARE(edit->text().trimmed(), QString());
        QVERIFY(!picker->hasDate());
        QVERIFY(!picker->findChild<QLabel*>(QStringLiteral("lblWeekday"))->isVisible());

        Prompt::clearShown();
        Prompt::queueAnswer(Prompt::Answer::Yes);
        QVERIFY(editor->close());
        QCOMPARE(Prompt::shownTexts().size(), 1);
        QVERIFY(Prompt::shownTexts().first().contains(QStringLiteral("要保存对合同数据的修改操作吗？")));
        QCOMPARE(TestDb::scalar(db, QStringLiteral("SELECT IFNULL(SignDate, '-') FROM Contract WHERE ID = 2")), QStringLiteral("-"));
    }

    // The calendar of a date field without a date opens on today, today marked, and leaves the
    // field without a date when it is closed with Esc.
    void calendarOfAnEmptyDateFieldMarksToday()
    {
        DbConnection* db = &dmeDatabase->ADOConnection1;
        QVERIFY(db->executeScript(QStringLiteral("INSERT INTO Customer (ID, Name) VALUES (1, '甲公司');"
                                                 "INSERT INTO Contract (ID, Subject, Customer, Type, PayMethod, SignDate) VALUES "
                                                 "(2, '导入的合同', 1, 1, 1, NULL);")));
        auto* editor = new TfrmContractProperty;
        m_window = editor;
        QVERIFY(editor->LoadContract(2));
        TDateField* picker = editor->dtpSignDate;
        QVERIFY(!picker->hasDate());
        QString error;
        QVERIFY2(XInput::makeActive(m_window, &error), qPrintable(error));
        QStyleOptionComboBox arrow;
        arrow.initFrom(picker);
        const QRect arrowRect = picker->style()->subControlRect(QStyle::CC_ComboBox, &arrow, QStyle::SC_ComboBoxArrow, picker);
        QVERIFY2(XInput::click(picker, &error, arrowRect.center()), qPrintable(error));
        QCalendarWidget* calendar = picker->calendarWidget();
        QTRY_VERIFY(calendar->isVisible());
        QCOMPARE(calendar->selectedDate(), QDate(2026, 3, 10));
        QCOMPARE(calendar->yearShown(), 2026);
        QCOMPARE(calendar->monthShown(), 3);
        // The day the keyboard is on, which the calendar marks.
        auto* days = calendar->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
        QVERIFY(days);
        QCOMPARE(days->currentIndex().data().toString(), QStringLiteral("10"));
        QVERIFY(!picker->hasDate());

        QVERIFY2(XInput::keys({QStringLiteral("Escape")}, &error), qPrintable(error));
        QTRY_VERIFY(!calendar->isVisible());
        QVERIFY(!picker->hasDate());
        QVERIFY(!editor->isModified());
    }

    // A date field without a date (a contract stored without a sign date, as an import leaves it,
    // or one whose text was erased) takes digits typed into it: from today's date, or from the
    // date it holds, the first part taking them. The contract then stores that date.
    void emptyDateFieldTakesTypedDigits_data()
    {
        QTest::addColumn<QString>("signDate"); // stored before; empty for none
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("afterwards");
        QTest::addColumn<QString>("stored");

        QTest::newRow("a date in full") << "" << QStringList{"20250312", "Tab"} << "2025-03-12" << "2025-03-12";
        QTest::newRow("the year alone") << "" << QStringList{"2025"} << "2025-03-10" << "2025-03-10";
        QTest::newRow("erased, then typed") << "2026-01-05 09:30:00" << QStringList{"ctrl+a", "BackSpace", "2024"} << "2024-01-05"
                                            << "2024-01-05 09:30:00";
    }
    void emptyDateFieldTakesTypedDigits()
    {
        QFETCH(QString, signDate);
        QFETCH(QStringList, keys);
        QFETCH(QString, afterwards);
        QFETCH(QString, stored);

        DbConnection* db = &dmeDatabase->ADOConnection1;
        QVERIFY(db->executeScript(QStringLiteral("INSERT INTO Customer (ID, Name) VALUES (1, '甲公司');"
                                                 "INSERT INTO Contract (ID, Subject, Customer, Type, PayMethod, SignDate) VALUES "
                                                 "(2, '导入的合同', 1, 1, 1, %1);")
                                      .arg(signDate.isEmpty() ? QStringLiteral("NULL") : QLatin1Char('\'') + signDate + QLatin1Char('\''))));
        auto* editor = new TfrmContractProperty;
        m_window = editor;
        QVERIFY(editor->LoadContract(2));
        TDateField* picker = editor->dtpSignDate;
        QCOMPARE(picker->hasDate(), !signDate.isEmpty());
        QString error;
        QVERIFY2(XInput::makeActive(m_window, &error), qPrintable(error));
        QVERIFY2(XInput::click(picker->findChild<QLineEdit*>(), &error), qPrintable(error));
        QTRY_VERIFY(picker->hasFocus());
        QVERIFY2(press(keys, &error), qPrintable(error));
        QTRY_COMPARE(held(picker), afterwards);
        QVERIFY(picker->hasDate());
        // Closing would ask about the change; saving stores the date typed.
        QVERIFY(editor->isModified());
        QVERIFY2(editor->ValidateAndSaveContract(), qPrintable(Prompt::shownTexts().join(QLatin1Char('\n'))));
        QCOMPARE(TestDb::scalar(db, QStringLiteral("SELECT SignDate FROM Contract WHERE ID = 2")), stored);
    }
};

KELVRAY_TEST_MAIN(TestDateFieldsTyped)
#include "tst_DateFieldsTyped.moc"
