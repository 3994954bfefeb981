/*
 * Tests the template workflow against a real database and a temporary program folder: the
 * open/save picker, the template manager with its property editor, and the composition window's
 * use-template and save-as-template commands. init builds a fresh folder, fixes the clock at one
 * instant and seeds four classes and six templates with matching files, so every test starts from
 * the same rows, names and timestamps. The composition window creates its picker through the
 * window registry, which initTestCase points at ScriptedPicker, so a per-test script can act as
 * the user while the dialog runs modally. Prompt runs in test mode: answers are queued before an
 * action and the shown texts are read back after it.
 */
#include "ActionTemplateManager.h"
#include "ActionTemplateProperty.h"
#include "Clock.h"
#include "CommunicationTools.h"
#include "ListView.h"
#include "MessagingWindows.h"
#include "NavBar.h"
#include "Prompt.h"
#include "SharedDialogs.h"
#include "TemplateCommon.h"
#include "TemplateOpen.h"
#include "TemplateStore.h"
#include "TestDb.h"
#include "TestMain.h"
#include "TestProgramFolder.h"
#include "TextFiles.h"
#include "WindowRegistry.h"
#include "dmeDatabase.h"

#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QAbstractItemView>
#include <QtTest>

#include <functional>

// The real picker with a scripted user: exec() shows it, runs the script and answers how the
// script left it.
class ScriptedPicker : public TfrmTemplateOpen {
    Q_OBJECT
public:
    // Static, so the instance the registry creates inside the composition window runs the script
    // the test set; cleanup clears it so a later test's picker never runs a stale one, and while
    // it is null exec only shows and hides.
    static std::function<void(TfrmTemplateOpen*)> script;
    using TfrmTemplateOpen::TfrmTemplateOpen;
    // Stands in for the modal loop: returns whatever accept or reject the script caused, or
    // QDialog's initial result of 0 (Rejected) when the script closes nothing.
    int exec() override
    {
        // Shown first so that checks such as isVisible inside the script see an open dialog, as
        // savingNeedsAnOpenClass relies on.
        show();
        if (script)
            script(this);
        // Hidden afterwards, as a modal dialog is closed when exec returns.
        hide();
        return result();
    }
};
std::function<void(TfrmTemplateOpen*)> ScriptedPicker::script;

using Folder = TfrmTemplateOpen::Folder;

// Types a template name as the user does.
template <class P>
void typeName(const P& picker, const QString& name)
{
    // setText alone does not emit textEdited, which Qt sends only for user edits, so the signal is
    // emitted by hand to let the picker react as it does to typing; P may be a smart or a raw
    // pointer.
    picker->edtTemplateName->setText(name);
    emit picker->edtTemplateName->textEdited(name);
}

// Templates against a real business database and template folder: the picker, the manager and
// its editor, and the composition window's template commands.
class TestTemplates : public QObject {
    Q_OBJECT

    std::unique_ptr<TestProgramFolder> m_folder;
    std::unique_ptr<TdmeDatabase> m_db;

    // On failure QVERIFY2 records the error and returns from this helper only, so the calling test
    // goes on running.
    void exec(const QString& sql)
    {
        QVERIFY2(m_db->ADOConnection1.executeScript(sql), qPrintable(m_db->ADOConnection1.lastError()));
    }
    QString scalar(const QString& sql) { return TestDb::scalar(&m_db->ADOConnection1, sql); }
    // With no condition given, every row of the table is counted.
    int count(const QString& table, const QString& where = QStringLiteral("1=1"))
    {
        return TestDb::count(&m_db->ADOConnection1, table, where);
    }
    // Template files live in the "Template" subfolder of the program folder.
    QString templateFile(const QString& name) const { return m_folder->filePath(QStringLiteral("Template/") + name); }
    static QByteArray bytes(const QString& path)
    {
        QFile f(path);
        // An unreadable or absent file yields a marker rather than empty bytes, so it can never
        // match expected content.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    static QByteArray gbk(const QString& text)
    {
        // The expected on-disk form of a template: line feeds turned to CR LF, then GB18030 bytes.
        return TextFiles::encode(TextFiles::toCrLf(text), TextFiles::Encoding::Gb18030);
    }
    // kinds is a bit mask in which bit k allows kind k (0 e-mail, 1 short message, 2 fax): 6
    // allows short message and fax, and the picker then opens on kind 1.
    std::unique_ptr<TfrmTemplateOpen> picker(int kinds, bool saveMode = false)
    {
        auto p = std::make_unique<TfrmTemplateOpen>();
        p->SetSaveMode(saveMode);
        p->SetAllowedTypes(kinds);
        p->show();
        return p;
    }
    // Gives -1 when no row has the name; callers pass the result straight on.
    static int rowNamed(const TfrmTemplateOpen* p, const QString& name)
    {
        for (int r = 0; r < p->RowCount(); ++r)
            if (p->RowName(r) == name)
                return r;
        return -1;
    }

private slots:
    // Prompts are answered from the queue instead of being shown; an unqueued question is answered
    // No, as the tests that say "answered No" rely on.
    void initTestCase()
    {
        Prompt::setTestMode(true);
        RegisterMessagingWindows();
        // Registered after RegisterMessagingWindows, so this factory is the one the composition
        // window uses for its picker.
        WindowRegistry::registerForm(QStringLiteral("TfrmTemplateOpen"), WindowRegistry::Kind::Dialog,
                                     [](QWidget* p) { return new ScriptedPicker(p); });
    }

    void init()
    {
        // Queued replies and recorded texts are cleared, so each test sees only its own prompts.
        Prompt::clearReplies();
        Prompt::clearShown();
        m_folder.reset(new TestProgramFolder);
        QVERIFY(m_folder->isValid());
        // New template file names come from this instant: 2026-02-01 09:30:05 gives
        // "20260201093005".
        Clock::setFixed(QDateTime(QDate(2026, 2, 1), QTime(9, 30, 5)));
        m_db.reset(new TdmeDatabase);
        m_db->DataModuleCreate();
        QVERIFY2(m_db->openError().isEmpty(), qPrintable(m_db->openError()));
        // The forms reach the database through this global, so it must be set before any form is
        // built.
        dmeDatabase = m_db.get();
        // Two e-mail classes, one short-message and one fax class, each with templates.
        exec(QStringLiteral(
            "INSERT INTO ActionTClass (ID, Name, Type, CreatedTime, UpdatedTime) VALUES "
            "(1, '促销', 0, '2026-01-01 08:00:00', '2026-01-01 08:00:00'),"
            "(2, '节日', 0, '2026-01-02 08:00:00', '2026-01-02 08:00:00'),"
            "(3, '短信', 1, '2026-01-03 08:00:00', '2026-01-03 08:00:00'),"
            "(4, '传真', 2, '2026-01-04 08:00:00', '2026-01-04 08:00:00');"
            "INSERT INTO ActionTemplate (ID, Name, ClassID, Path, Remark, CreatedTime, UpdatedTime) VALUES "
            "(1, '春季', 1, 'spring.txt', '春季备注', '2026-01-05 08:00:00', '2026-01-05 08:00:00'),"
            "(2, '夏季', 1, 'summer.txt', '', '2026-01-05 08:00:00', '2026-01-05 08:00:00'),"
            "(3, '秋季', 1, 'autumn.txt', '', '2026-01-05 08:00:00', '2026-01-05 08:00:00'),"
            "(4, '元旦', 2, 'newyear.txt', '', '2026-01-05 08:00:00', '2026-01-05 08:00:00'),"
            "(5, '短信一', 3, 'sms.txt', '', '2026-01-05 08:00:00', '2026-01-05 08:00:00'),"
            "(6, '传真一', 4, 'fax.txt', '', '2026-01-05 08:00:00', '2026-01-05 08:00:00');"));
        // Each file holds its own name as text, so reading template 1 shows "spring.txt" and
        // reveals which file was read.
        for (const char* name : {"spring.txt", "summer.txt", "autumn.txt", "newyear.txt", "sms.txt", "fax.txt"})
            QVERIFY(TextFiles::writeText(templateFile(QString::fromLatin1(name)), QString::fromLatin1(name)));
        // Save mode copies a new template's file from "NullTemplate"; pickerSaves checks the
        // copy's bytes.
        QVERIFY(TextFiles::writeText(templateFile(QStringLiteral("NullTemplate")), QStringLiteral("空模板")));
    }
    void cleanup()
    {
        // Cleanup runs in this order: the script is dropped, shared dialogs are freed, the global
        // database pointer is cleared, and only then are the database, the folder and the fixed
        // clock released.
        ScriptedPicker::script = nullptr;
        SharedDialogs::FreeAll();
        dmeDatabase = nullptr;
        m_db.reset();
        m_folder.reset();
        Clock::reset();
    }

    // ---- picker ----

    void pickerNavigation_data()
    {
        QTest::addColumn<int>("kinds");
        // "kind:n" clicks outlook item n, "class:id" picks that class in the drop-down,
        // "open:name" double-clicks a row, and "back" and "up" press those buttons.
        QTest::addColumn<QStringList>("steps"); // "kind:n", "class:id", "back", "up"
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("classId");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<bool>("back");
        QTest::addColumn<bool>("up");
        // Outlook item of the kind expected to be checked, or -1 for none.
        QTest::addColumn<int>("highlighted"); // kind of the outlook item lit, -1 none

        // Kinds 6 (bits 1 and 2) open on kind 1, whose only class is 短信, with kind item 1 lit.
        QTest::newRow("opens on first allowed kind") << 6 << QStringList{} << 1 << -1 << QStringList{"短信"} << false << false << 1;
        QTest::newRow("kind lists its classes") << 1 << QStringList{"kind:0"} << 0 << -1
                                                << QStringList{"促销", "节日"} << true << false << 0;
        QTest::newRow("class lists its templates") << 1 << QStringList{"class:1"} << 0 << 1
                                                   << QStringList{"夏季", "春季", "秋季"} << true << true << -1;
        // With only e-mail allowed, the fax kind still lists its class, but (next row) a
        // short-message class shows none of its templates.
        QTest::newRow("classes of a kind not allowed are listed") << 1 << QStringList{"kind:2"} << 2 << -1
                                                                  << QStringList{"传真"} << true << false << 2;
        QTest::newRow("templates of a kind not allowed are not") << 1 << QStringList{"class:3"} << 1 << 3
                                                                 << QStringList{} << true << true << -1;
        QTest::newRow("up from a fax class shows the fax kind") << 7 << QStringList{"class:4", "up"} << 2 << -1
                                                                << QStringList{"传真"} << true << false << 2;
        QTest::newRow("back to the folder before") << 7 << QStringList{"class:1", "class:4", "back"} << 0 << 1
                                                   << QStringList{"夏季", "春季", "秋季"} << true << true << -1;
        // Back returns to the first folder in history, after which Back itself is disabled.
        QTest::newRow("back to the first folder") << 4 << QStringList{"class:4", "back"} << 2 << -1
                                                  << QStringList{"传真"} << false << false << 2;
        QTest::newRow("double-click a class opens it") << 2 << QStringList{"open:短信"} << 1 << 3
                                                       << QStringList{"短信一"} << true << true << -1;
    }
    void pickerNavigation()
    {
        QFETCH(int, kinds);
        QFETCH(QStringList, steps);
        auto p = picker(kinds);
        // A reference into the picker's class list, valid while the picker lives.
        const QList<TTemplateClass>& classes = p->Classes();
        for (const QString& step : steps) {
            const QString arg = step.section(QLatin1Char(':'), 1);
            if (step.startsWith(QLatin1String("kind:"))) {
                // Group 0 of the outlook bar holds one item per kind, at the index of the kind.
                p->fcOutlookBar1->items(0).at(arg.toInt())->click();
            } else if (step.startsWith(QLatin1String("class:"))) {
                const int id = arg.toInt();
                const auto c = std::find_if(classes.begin(), classes.end(), [id](const TTemplateClass& x) { return x.ClassId == id; });
                QVERIFY(c != classes.end());
                // As the user chooses it in the drop-down.
                int at = -1;
                // Drop-down texts are matched after trimming, since items may carry leading
                // spaces; the last match wins.
                for (int i = 0; i < p->cbxSearchRange->count(); ++i)
                    if (p->cbxSearchRange->itemText(i).trimmed() == c->Name)
                        at = i;
                QVERIFY(at >= 0);
                p->cbxSearchRange->setCurrentIndex(at);
                // setCurrentIndex does not emit activated, so the signal is sent by hand as for a
                // user's choice.
                emit p->cbxSearchRange->activated(at);
            } else if (step == QLatin1String("back")) {
                p->tbnBack->click();
            } else if (step == QLatin1String("up")) {
                p->tbnUp->click();
            } else if (step.startsWith(QLatin1String("open:"))) {
                // rowNamed gives -1 for an unknown name, which is passed on unchanged.
                p->RowDoubleClicked(rowNamed(p.get(), arg));
            }
        }
        QFETCH(int, type);
        QFETCH(int, classId);
        QFETCH(QStringList, rows);
        QFETCH(bool, back);
        QFETCH(bool, up);
        QFETCH(int, highlighted);
        QCOMPARE(p->CurrentFolder(), (Folder{type, classId}));
        QStringList shown;
        for (int r = 0; r < p->RowCount(); ++r)
            shown << p->RowName(r);
        QCOMPARE(shown, rows);
        QCOMPARE(p->tbnBack->isEnabled(), back);
        QCOMPARE(p->tbnUp->isEnabled(), up);
        // New makes classes, so it is enabled only at kind level, where no class is open (classId
        // < 0).
        QCOMPARE(p->tbnNew->isEnabled(), classId < 0);
        for (int k = 0; k < 3; ++k)
            QCOMPARE(p->fcOutlookBar1->items(0).at(k)->isChecked(), k == highlighted);
        // The drop-down shows the kind's name unless a class is open, in which case it shows the
        // class name.
        QString folderName = QStringList{"邮件模板", "短消息模板", "传真模板"}.at(type);
        for (const TTemplateClass& c : p->Classes())
            if (c.ClassId == classId)
                folderName = c.Name;
        QCOMPARE(p->cbxSearchRange->currentText().trimmed(), folderName);
    }

    void pickerAllowedKindsText_data()
    {
        QTest::addColumn<int>("kinds");
        QTest::addColumn<QString>("text");
        // With no kind allowed, the picker has a special text and (below) starts with an empty
        // history.
        QTest::newRow("none") << 0 << QStringLiteral("模板（无可选模版）");
        QTest::newRow("e-mail") << 1 << QStringLiteral("模板（邮件模板）");
        QTest::newRow("short message and fax") << 6 << QStringLiteral("模板（短消息模板，传真模板）");
        QTest::newRow("all") << 7 << QStringLiteral("模板（邮件模板，短消息模板，传真模板）");
    }
    void pickerAllowedKindsText()
    {
        QFETCH(int, kinds);
        auto p = picker(kinds);
        QCOMPARE(p->cbxTemplateTypes->count(), 1);
        QTEST(p->cbxTemplateTypes->currentText(), "text");
        // Any allowed kind puts the starting folder in history as its one entry.
        QCOMPARE(p->HistoryCount(), kinds ? 1 : 0);
    }

    // The five icon buttons tell a screen reader what they are: each its own name, the hint as
    // its description.
    void pickerToolButtonsHaveNames()
    {
        auto p = picker(7);
        QStringList names;
        for (QToolButton* b : {p->tbnBack, p->tbnUp, p->tbnNew, p->tbnDelete, p->tbnView}) {
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(b);
            QVERIFY(a);
            QVERIFY2(!a->text(QAccessible::Name).trimmed().isEmpty(), qPrintable(b->objectName()));
            QCOMPARE(a->text(QAccessible::Description), b->toolTip());
            names << a->text(QAccessible::Name);
        }
        // After duplicates are removed, five names remain only if all five buttons were named
        // differently.
        names.removeDuplicates();
        QCOMPARE(names.size(), 5);
    }

    // Open mode: a template row answers at once, without a question; the name box is read only.
    void pickerOpensTemplate()
    {
        auto p = picker(1);
        QCOMPARE(p->windowTitle(), QStringLiteral("打开模板"));
        QVERIFY(p->edtTemplateName->isReadOnly());
        p->ShowFolder(Folder{0, 1});
        p->SelectRow(rowNamed(p.get(), QStringLiteral("春季")));
        QCOMPARE(p->edtTemplateName->text(), QStringLiteral("春季"));
        QVERIFY(p->btnOpen->isEnabled());
        QVERIFY(p->tbnDelete->isEnabled());
        // In open mode a double-click on a template row accepts at once and sets ChosenTemplate
        // from the row.
        p->RowDoubleClicked(p->SelectedRow());
        QCOMPARE(p->result(), int(QDialog::Accepted));
        QCOMPARE(p->ChosenTemplate.TemplateId, 1);
        QCOMPARE(p->ChosenTemplate.Path, QStringLiteral("spring.txt"));
        QVERIFY(Prompt::shown().isEmpty());
    }

    // Save mode: an existing name asks before replacing (No stays open); a new name makes a row
    // and a file copied from "NullTemplate"; two new templates in one second get two files.
    void pickerSaves()
    {
        auto p = picker(1, true);
        QCOMPARE(p->windowTitle(), QStringLiteral("保存模板"));
        QCOMPARE(p->btnOpen->text(), QStringLiteral("保存(&S)"));
        p->ShowFolder(Folder{0, 1});
        p->SelectRow(rowNamed(p.get(), QStringLiteral("夏季")));
        // The answer is queued before the click, because the question is asked inside it.
        Prompt::queueAnswer(Prompt::Answer::No);
        p->btnOpen->click();
        QCOMPARE(Prompt::lastText(), QStringLiteral("模板“夏季”已经存在，请确认是否要替换该模板。\r\n要替换选择的模板吗？"));
        QVERIFY(p->isVisible());
        // Answering No leaves nothing chosen and the dialog open.
        QCOMPARE(p->ChosenTemplate.TemplateId, 0);
        Prompt::queueAnswer(Prompt::Answer::Yes);
        p->btnOpen->click();
        QCOMPARE(p->result(), int(QDialog::Accepted));
        QCOMPARE(p->ChosenTemplate.TemplateId, 2);
        // Replacing reuses template 2's row, so the count stays at the six seeded.
        QCOMPARE(count(QStringLiteral("ActionTemplate")), 6);

        QStringList paths;
        // Both saves happen at the same fixed instant, so the second file name gets the suffix
        // "_2".
        for (int i = 0; i < 2; ++i) {
            auto q = picker(1, true);
            q->ShowFolder(Folder{0, 2});
            // The spaces around the typed name are trimmed before it is stored, as the query below
            // expects.
            typeName(q, QStringLiteral("  新年问候  "));
            q->btnOpen->click();
            QCOMPARE(q->result(), int(QDialog::Accepted));
            const TActionTemplate t = q->ChosenTemplate;
            QVERIFY(t.TemplateId > 6);
            QCOMPARE(scalar(QStringLiteral("SELECT Name || '|' || ClassID || '|' || Path FROM ActionTemplate WHERE ID = %1")
                                .arg(t.TemplateId)),
                     QStringLiteral("新年问候|2|") + t.Path);
            // The new file holds a copy of "NullTemplate", written in GB18030 with CR LF.
            QCOMPARE(bytes(templateFile(t.Path)), gbk(QStringLiteral("空模板")));
            paths << t.Path;
        }
        // File names made in the picker carry no extension, unlike the editor's ".txt" names.
        QCOMPARE(paths, (QStringList{"20260201093005", "20260201093005_2"}));
    }

    // A class made here is saved, shown for renaming and put in the drop-down; renaming saves.
    void pickerNewAndRenameClass()
    {
        // Kinds 2 open on the short-message kind, so New makes a class of Type 1.
        auto p = picker(2);
        p->tbnNew->click();
        // Seeded class IDs run from 1 to 4, so an ID above 4 finds the one just made.
        const QString made = scalar(QStringLiteral("SELECT Name FROM ActionTClass WHERE Type = 1 AND ID > 4"));
        QVERIFY2(made.startsWith(QStringLiteral("新建 短消息模板分类")), qPrintable(made));
        // 2026-02-01 09:30:05 is day 46054 and 0.39589... of the next: 4605439589 x 10^-5 days.
        QCOMPARE(made, QStringLiteral("新建 短消息模板分类4605439589"));
        // The short-message kind now lists 短信 and the new class.
        QCOMPARE(p->RowCount(), 2);
        const int row = rowNamed(p.get(), made);
        QCOMPARE(p->SelectedRow(), row);
        // The new class appears in the drop-down right after 短信.
        QCOMPARE(p->cbxSearchRange->itemText(p->cbxSearchRange->findText(QStringLiteral("短信"), Qt::MatchEndsWith) + 1).trimmed(),
                 made);

        p->RenameRow(row, QStringLiteral("客户关怀"));
        QCOMPARE(scalar(QStringLiteral("SELECT Name FROM ActionTClass WHERE Type = 1 AND ID > 4")), QStringLiteral("客户关怀"));
        QVERIFY(p->cbxSearchRange->findText(QStringLiteral("客户关怀"), Qt::MatchEndsWith) >= 0);

        // Reassigning destroys the first picker before the second is made.
        p = picker(1);
        p->ShowFolder(Folder{0, 1});
        p->RenameRow(rowNamed(p.get(), QStringLiteral("春季")), QStringLiteral("春季特惠"));
        QCOMPARE(scalar(QStringLiteral("SELECT Name FROM ActionTemplate WHERE ID = 1")), QStringLiteral("春季特惠"));
    }

    // Deleting a class with three templates takes the four rows and the drop-down item; the files
    // stay. No to the question deletes nothing.
    void pickerDeletesClass()
    {
        auto p = picker(1);
        p->SelectRow(rowNamed(p.get(), QStringLiteral("促销")));
        // Nothing is queued, so the question gets No and all four classes remain.
        p->tbnDelete->click(); // answered No
        QCOMPARE(count(QStringLiteral("ActionTClass")), 4);
        QCOMPARE(Prompt::lastText(),
                 QStringLiteral("即将删除模板分类“促销”以及该分类的所有模板，一旦删除将无法恢复，请确认是否要这样操作。"
                                "\r\n要删除选择的模板分类及其所有模板吗？"));
        Prompt::queueAnswer(Prompt::Answer::Yes);
        p->tbnDelete->click();
        QCOMPARE(count(QStringLiteral("ActionTClass"), QStringLiteral("ID = 1")), 0);
        QCOMPARE(count(QStringLiteral("ActionTemplate"), QStringLiteral("ClassID = 1")), 0);
        // Three of the six templates belonged to class 1, so three are left.
        QCOMPARE(count(QStringLiteral("ActionTemplate")), 3);
        // Only class 节日 is left at kind level.
        QCOMPARE(p->RowCount(), 1);
        QCOMPARE(p->cbxSearchRange->findText(QStringLiteral("促销"), Qt::MatchEndsWith), -1);
        QVERIFY(QFile::exists(templateFile(QStringLiteral("spring.txt"))));

        // Class 2 holds one template, 元旦, at row 0.
        p->ShowFolder(Folder{0, 2});
        p->SelectRow(0);
        Prompt::queueAnswer(Prompt::Answer::Yes);
        p->tbnDelete->click();
        QCOMPARE(Prompt::lastText(), QStringLiteral("即将删除模板“元旦”，一旦删除将无法恢复，请确认是否要这样操作。\r\n要删除选择的模板吗？"));
        QCOMPARE(count(QStringLiteral("ActionTemplate"), QStringLiteral("ID = 4")), 0);
        QCOMPARE(p->RowCount(), 0);
    }

    // Templates kept in data that may only be viewed (a LAN client's) are chosen, not changed: the
    // picker makes, renames and deletes nothing, and the composition window saves no template.
    void templatesOfDataOnlyViewed()
    {
        // Reopened read-only, as data that may only be viewed.
        QVERIFY(m_db->OpenDatabaseFile(m_db->ADOConnection1.filePath(), DbAccess::ReadOnly));
        auto p = picker(1);
        QVERIFY(!p->tbnNew->isEnabled());
        const int row = rowNamed(p.get(), QStringLiteral("促销"));
        p->SelectRow(row);
        QVERIFY(!p->tbnDelete->isEnabled());
        auto* list = p->findChild<QAbstractItemView*>(QStringLiteral("lvwDetails"));
        list->setFocus();
        // F2 would start renaming in place; with read-only data no editor widget appears and the
        // name stays.
        QTest::keyClick(list, Qt::Key_F2); // the key that renames in place
        QVERIFY(!list->indexWidget(list->currentIndex()));
        QCOMPARE(p->RowName(row), QStringLiteral("促销"));

        // Using a template stays enabled on channel 0; saving one does not.
        TfrmCommunicationTools compose;
        compose.SetChannel(0);
        QVERIFY(compose.acnUseTemplate[0]->isEnabled());
        QVERIFY(!compose.acnSaveTemplate[0]->isEnabled());

        // The template manager opens a template to be looked at, and makes or deletes none; its
        // editor shows the template with only 取消 to close it.
        TfrmActionTemplateManager manager;
        manager.show();
        QCOMPARE(manager.lvwActionTemplate->itemCount(), 6);
        manager.lvwActionTemplate->selectItem(0);
        QVERIFY(!manager.acnNew->isEnabled());
        QVERIFY(!manager.acnDelete->isEnabled());
        QVERIFY(manager.acnEdit->isEnabled());
        TfrmActionTemplateProperty* editor = manager.Editor();
        // The editor shows "spring.txt" because that is the text of template 1's file.
        QVERIFY(editor->LoadTemplate(1));
        QCOMPARE(editor->edtSubject->text(), QStringLiteral("春季"));
        QCOMPARE(editor->RichEdit2->toPlainText(), QStringLiteral("spring.txt"));
        QVERIFY(editor->edtSubject->isReadOnly());
        QVERIFY(editor->RichEdit2->isReadOnly());
        QVERIFY(!editor->bbnOk->isEnabled());
        QVERIFY(!editor->btnInsertCustomerName->isEnabled());
        QVERIFY(editor->bbnCancel->isEnabled());
        // Viewing read-only data raises no question or message.
        QCOMPARE(Prompt::shownTexts(), QStringList());
    }

    // A record routine that fails is reported, and the picker does not close as if it saved.
    void pickerReportsFailedSave()
    {
        auto p = picker(1, true);
        p->ShowFolder(Folder{0, 1});
        // Dropping the table makes the record routine fail after the file has been made.
        exec(QStringLiteral("DROP TABLE ActionTemplate;"));
        typeName(p, QStringLiteral("新模板"));
        p->btnOpen->click();
        QVERIFY(p->isVisible());
        QVERIFY2(Prompt::lastText().startsWith(QStringLiteral("不能保存模板")), qPrintable(Prompt::lastText()));
        // The file made for it went away again.
        QCOMPARE(QDir(m_folder->filePath(QStringLiteral("Template"))).entryList({"2026*"}, QDir::Files), QStringList());
    }

    // ---- stored file names ----

    void hostilePathRefused_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("parent folder") << QStringLiteral("../VARQ.mdb");
        QTest::newRow("absolute") << QStringLiteral("/etc/passwd");
        QTest::newRow("folder part") << QStringLiteral("sub/a.txt");
        QTest::newRow("backslash") << QStringLiteral("..\\Template.ini");
        QTest::newRow("dot dot") << QStringLiteral("..");
        // "outside.txt" is made below as a link inside the template folder that points outside it.
        QTest::newRow("link leaving the folder") << QStringLiteral("outside.txt");
    }
    void hostilePathRefused()
    {
        QFETCH(QString, path);
        // The target lies in the program folder, outside "Template", and must keep its content.
        const QString outside = m_folder->filePath(QStringLiteral("secret.txt"));
        QVERIFY(TextFiles::writeText(outside, QStringLiteral("机密")));
        QVERIFY(QFile::link(outside, templateFile(QStringLiteral("outside.txt"))));
        QString error;
        // Each refused name gives an empty path and fills the error text.
        QCOMPARE(TemplateStore::filePath(path, &error), QString());
        QVERIFY(!error.isEmpty());

        // The editor neither shows nor writes the file of such a row.
        exec(QStringLiteral("UPDATE ActionTemplate SET Path = '%1' WHERE ID = 1").arg(QString(path).replace('\'', "''")));
        TfrmActionTemplateProperty editor;
        QVERIFY(!editor.LoadTemplate(1));
        // The editor reports the same error text that TemplateStore gave.
        QCOMPARE(Prompt::lastText(), error);
        QVERIFY(editor.RichEdit2->toPlainText().isEmpty());
        QCOMPARE(bytes(outside), gbk(QStringLiteral("机密")));

        // Nor does the composition window, reading or writing.
        ScriptedPicker::script = [](TfrmTemplateOpen* p) {
            p->ShowFolder(Folder{0, 1});
            p->SelectRow(rowNamed(p, QStringLiteral("春季")));
            p->btnOpen->click();
        };
        TfrmCommunicationTools compose;
        compose.SetChannel(0);
        compose.retEmailContent->setPlainText(QStringLiteral("原文"));
        // The refused file is not read, so the composition text stays as it was.
        compose.UseTemplate(0);
        QCOMPARE(compose.retEmailContent->toPlainText(), QStringLiteral("原文"));
        // The save replaces the existing 春季, whose file name is then refused, so the outside file
        // is unchanged.
        Prompt::queueAnswer(Prompt::Answer::Yes); // replace the template
        compose.SaveAsTemplate(0);
        QCOMPARE(bytes(outside), gbk(QStringLiteral("机密")));
        QCOMPARE(Prompt::lastText(), error);
    }

    void plainNameAccepted()
    {
        // Spaces around a plain name are trimmed before it is joined to the template folder.
        QCOMPARE(TemplateStore::filePath(QStringLiteral(" spring.txt ")), templateFile(QStringLiteral("spring.txt")));
        QCOMPARE(TemplateStore::filePath(QStringLiteral("20260201093005")), templateFile(QStringLiteral("20260201093005")));
    }

    // ---- manager and editor ----

    // A new template gets a time-named ".txt" file in GB18030 with CR LF and no class; editing keeps
    // its file; a new one after it starts empty; an empty subject saves nothing.
    void editorSaves()
    {
        TfrmActionTemplateManager manager;
        manager.show();
        QCOMPARE(manager.lvwActionTemplate->itemCount(), 6);
        // With nothing selected, only New is enabled.
        QVERIFY(manager.acnNew->isEnabled());
        QVERIFY(!manager.acnEdit->isEnabled());
        QVERIFY(!manager.acnDelete->isEnabled());

        TfrmActionTemplateProperty* editor = manager.Editor();
        // The user fills the new template while the editor runs modally, and presses OK twice:
        // first with an empty subject, which keeps the editor open.
        QString title, afterEmpty;
        bool groupEnabled = true;
        // A zero-delay timer runs once the modal loop that acnNew starts is processing events;
        // triggering first would block in the editor's exec with no one to fill it.
        QTimer::singleShot(0, editor, [&] {
            title = editor->windowTitle();
            groupEnabled = editor->RadioGroup1->isEnabled();
            // The first OK has an empty subject, so it only shows a message and the editor stays
            // open.
            editor->bbnOk->click();
            afterEmpty = Prompt::lastText();
            editor->edtSubject->setText(QStringLiteral(" 春节问候 "));
            editor->RichEdit2->setPlainText(QStringLiteral("尊敬的：\n新春快乐"));
            QTextCursor caret = editor->RichEdit2->textCursor();
            caret.setPosition(3);
            // In "尊敬的：\n新春快乐" the selection runs from 3 to 5, over "：" and the line break; the
            // field lands at 5, before 新, and the selected text stays.
            caret.setPosition(5, QTextCursor::KeepAnchor); // a selection is kept, not replaced
            editor->RichEdit2->setTextCursor(caret);
            editor->btnInsertContactName->click();
            editor->mmoRemark->setPlainText(QStringLiteral("春节用"));
            editor->bbnOk->click();
        });
        manager.acnNew->trigger();
        QCOMPARE(title, QStringLiteral("新建   模板"));
        // The class choice is disabled for a new template, which is saved with no class (ClassID
        // NULL, shown as none).
        QVERIFY(!groupEnabled);
        QCOMPARE(afterEmpty, QStringLiteral("模板的标题不允许为空，请重试......"));
        QCOMPARE(editor->result(), int(QDialog::Accepted));
        const int id = editor->TemplateId;
        QCOMPARE(editor->FileName, QStringLiteral("20260201093005.txt"));
        QCOMPARE(scalar(QStringLiteral("SELECT Name || '|' || Path || '|' || Type || '|' || Remark || '|' || "
                                       "coalesce(ClassID, 'none') FROM ActionTemplate WHERE ID = %1").arg(id)),
                 QStringLiteral("春节问候|20260201093005.txt|0|春节用|none"));
        // On disk the line break is CR LF and the text is GB18030.
        QCOMPARE(bytes(templateFile(editor->FileName)), gbk(QStringLiteral("尊敬的：\r\n<%联系人姓名%>新春快乐")));
        QCOMPARE(manager.lvwActionTemplate->itemCount(), 7); // OnSaved refreshed the list

        QVERIFY(editor->LoadTemplate(id));
        QCOMPARE(editor->windowTitle(), QStringLiteral("模板  属性"));
        // Read back into the editor, the line break is a single line feed again.
        QCOMPARE(editor->RichEdit2->toPlainText(), QStringLiteral("尊敬的：\n<%联系人姓名%>新春快乐"));
        editor->RichEdit2->setPlainText(QStringLiteral("新的正文"));
        // Saving an existing template rewrites its file under the same name and adds no row.
        QVERIFY(editor->SaveTextTemplate());
        QCOMPARE(editor->FileName, QStringLiteral("20260201093005.txt"));
        QCOMPARE(bytes(templateFile(QStringLiteral("20260201093005.txt"))), gbk(QStringLiteral("新的正文")));
        QCOMPARE(count(QStringLiteral("ActionTemplate")), 7);

        // -1 loads a blank new template.
        QVERIFY(editor->LoadTemplate(-1));
        QVERIFY(editor->RichEdit2->toPlainText().isEmpty());
        QVERIFY(editor->edtSubject->text().isEmpty());
        editor->edtSubject->setText(QStringLiteral("同一秒的另一个"));
        QVERIFY(editor->SaveTextTemplate());
        // The first name at this instant is taken, so the suffix "_2" is added and the earlier
        // file is left alone.
        QCOMPARE(editor->FileName, QStringLiteral("20260201093005_2.txt"));
        QCOMPARE(bytes(templateFile(QStringLiteral("20260201093005.txt"))), gbk(QStringLiteral("新的正文")));
    }

    // A file that cannot be written keeps the editor open and saves no row.
    void editorFailedFileSavesNoRow()
    {
        // The "Template" folder is replaced by a file of the same name, so no template file can be
        // written.
        QVERIFY(QDir(m_folder->filePath(QStringLiteral("Template"))).removeRecursively());
        QVERIFY(TextFiles::writeText(m_folder->filePath(QStringLiteral("Template")), QStringLiteral("不是文件夹")));
        TfrmActionTemplateProperty editor;
        QVERIFY(editor.LoadTemplate(-1));
        editor.edtSubject->setText(QStringLiteral("问候"));
        QVERIFY(!editor.SaveTextTemplate());
        QVERIFY2(Prompt::lastText().startsWith(QStringLiteral("不能保存模板文件，请重试......")), qPrintable(Prompt::lastText()));
        QCOMPARE(count(QStringLiteral("ActionTemplate")), 6);
        // The id stays -1, since no row was saved.
        QCOMPARE(editor.TemplateId, -1);
    }

    // Deleting three selected templates takes three rows in one statement, then their files.
    void managerDeletes()
    {
        TfrmActionTemplateManager manager;
        manager.show();
        TListView* list = manager.lvwActionTemplate;
        QStringList names;
        for (int r = 0; r < list->itemCount(); ++r)
            if (QStringList{"春季", "夏季", "短信一"}.contains(list->itemText(r, 0)))
                list->setItemSelected(r, true);
        QCOMPARE(list->selectedCount(), 3);
        QVERIFY(manager.acnDelete->isEnabled());
        // Edit needs exactly one selected item, so it is disabled with three.
        QVERIFY(!manager.acnEdit->isEnabled());
        manager.acnDelete->trigger(); // answered No
        QCOMPARE(count(QStringLiteral("ActionTemplate")), 6);
        // The question names how many templates are to be deleted.
        QVERIFY(Prompt::lastText().contains(QStringLiteral("3个模板")));
        Prompt::queueAnswer(Prompt::Answer::Yes);
        manager.acnDelete->trigger();
        QCOMPARE(count(QStringLiteral("ActionTemplate")), 3);
        QCOMPARE(count(QStringLiteral("ActionTemplate"), QStringLiteral("ID IN (1, 2, 5)")), 0);
        QCOMPARE(list->itemCount(), 3);
        // The files go only after the rows, and only for the deleted templates.
        for (const char* f : {"spring.txt", "summer.txt", "sms.txt"})
            QVERIFY(!QFile::exists(templateFile(QString::fromLatin1(f))));
        QVERIFY(QFile::exists(templateFile(QStringLiteral("autumn.txt"))));
    }

    // A failed delete statement keeps every file.
    void managerFailedDeleteKeepsFiles()
    {
        TfrmActionTemplateManager manager;
        manager.show();
        manager.lvwActionTemplate->selectItem(0);
        // Column 1 holds the file name.
        const QString file = manager.lvwActionTemplate->itemText(0, 1);
        // The trigger aborts any delete on the table, so the statement fails.
        exec(QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON ActionTemplate BEGIN SELECT RAISE(ABORT, 'kept'); END;"));
        Prompt::queueAnswer(Prompt::Answer::Yes);
        manager.acnDelete->trigger();
        QVERIFY2(Prompt::lastText().startsWith(QStringLiteral("不能删除模板")), qPrintable(Prompt::lastText()));
        QCOMPARE(count(QStringLiteral("ActionTemplate")), 6);
        QCOMPARE(manager.lvwActionTemplate->itemCount(), 6);
        // The file stays, because files are deleted only after a successful statement.
        QVERIFY(QFile::exists(templateFile(file)));
    }

    // 另存为模板 saves into the class open in the picker only. Without one open (a fresh
    // installation has no class at all) 保存 says where to make or open one first, saves nothing
    // and leaves the picker open for it.
    void savingNeedsAnOpenClass_data()
    {
        // true wipes every class and template first.
        QTest::addColumn<bool>("fresh"); // no class of any kind
        QTest::addColumn<QString>("open"); // "kind" or "fax class": what the picker shows at 保存
        QTest::addColumn<QString>("told");
        const QString none = QStringLiteral("模板只能保存在模板分类中，“邮件模板”下还没有分类。请先单击“查找范围”右边的"
                                            "“新建分类”按钮，在“邮件模板”下建立一个分类，双击打开它，再保存模板。");
        const QString some = QStringLiteral("模板只能保存在模板分类中。请先在“邮件模板”下双击打开一个分类（或者单击“查找范围”"
                                            "右边的“新建分类”按钮建立一个），再保存模板。");
        QTest::newRow("fresh installation") << true << "kind" << none;
        QTest::newRow("classes, none open") << false << "kind" << some;
        QTest::newRow("class of another kind open") << false << "fax class" << some;
    }
    void savingNeedsAnOpenClass()
    {
        QFETCH(bool, fresh);
        QFETCH(QString, open);
        QFETCH(QString, told);
        if (fresh)
            exec(QStringLiteral("DELETE FROM ActionTemplate; DELETE FROM ActionTClass;"));
        const int templates = count(QStringLiteral("ActionTemplate"));
        bool stillOpen = false;
        ScriptedPicker::script = [&](TfrmTemplateOpen* p) {
            if (open == QLatin1String("fax class"))
                p->ShowFolder(Folder{2, 4});
            typeName(p, QStringLiteral("春节问候"));
            QVERIFY(p->btnOpen->isEnabled());
            p->btnOpen->click();
            // Read inside the script, before exec hides the dialog: open and not accepted.
            stillOpen = p->isVisible() && p->result() != QDialog::Accepted;
        };
        TfrmCommunicationTools compose;
        compose.SetChannel(0);
        compose.retEmailContent->setPlainText(QStringLiteral("正文"));
        compose.acnSaveTemplate[0]->trigger();
        // Exactly one message is shown, the one expected for the case.
        QCOMPARE(Prompt::shownTexts(), QStringList{told});
        QVERIFY(stillOpen);
        // Nothing is saved in any of the three cases.
        QCOMPARE(count(QStringLiteral("ActionTemplate")), templates);
    }

    // ---- composition window ----

    // A text with merge fields saved as "春节问候" in a new class "促销活动", opened later in another
    // composition window, edited in the manager, then merged for two recipients.
    void roundTripThroughCompositionWindow()
    {
        // Contact 7 belongs to customer 5 and contact 8 to customer 6.
        exec(QStringLiteral("INSERT INTO Customer (ID, Name) VALUES (5, '华星贸易'), (6, '远大公司');"
                            "INSERT INTO CorrMan (ID, Name, Customer, Email) VALUES "
                            "(7, '张伟', 5, 'zw@example.com'), (8, '李娜', 6, 'ln@example.com');"));
        const QString text = QStringLiteral("<%联系人姓名%>您好：\n<%客户名称%>祝您新春快乐！");
        int newClass = -1;
        ScriptedPicker::script = [&newClass](TfrmTemplateOpen* p) {
            QCOMPARE(p->SaveMode, true);
            QCOMPARE(p->AllowedKinds, 1);
            // New selects the class it made, and the rename names it 促销活动.
            p->tbnNew->click();
            const int row = p->SelectedRow();
            p->RenameRow(row, QStringLiteral("促销活动"));
            // The class just made is taken to be the last in the list.
            newClass = p->Classes().last().ClassId;
            // Opening the class lets a template be saved into it.
            p->RowDoubleClicked(row);
            typeName(p, QStringLiteral("春节问候"));
            p->btnOpen->click();
        };
        {
            TfrmCommunicationTools compose;
            compose.SetChannel(0);
            compose.retEmailContent->setPlainText(text);
            compose.acnSaveTemplate[0]->trigger();
        }
        QVERIFY(newClass > 4);
        const QString path = scalar(QStringLiteral("SELECT Path FROM ActionTemplate WHERE Name = '春节问候' AND ClassID = %1").arg(newClass));
        // Named from the fixed clock, with no extension, as the picker names files.
        QCOMPARE(path, QStringLiteral("20260201093005"));
        QCOMPARE(bytes(templateFile(path)), gbk(text));

        ScriptedPicker::script = [newClass](TfrmTemplateOpen* p) {
            QCOMPARE(p->SaveMode, false);
            p->ShowFolder(Folder{0, newClass});
            p->SelectRow(rowNamed(p, QStringLiteral("春节问候")));
            p->btnOpen->click();
        };
        {
            TfrmCommunicationTools compose;
            compose.SetChannel(0);
            compose.acnUseTemplate[0]->trigger();
            QCOMPARE(compose.retEmailContent->toPlainText(), text);
        }

        const int id = scalar(QStringLiteral("SELECT ID FROM ActionTemplate WHERE Name = '春节问候'")).toInt();
        TfrmActionTemplateProperty editor;
        QVERIFY(editor.LoadTemplate(id));
        // A new line with the customer-name field is added at the end.
        editor.RichEdit2->moveCursor(QTextCursor::End);
        editor.RichEdit2->insertPlainText(QStringLiteral("\n"));
        editor.btnInsertCustomerName->click();
        QVERIFY(editor.SaveTextTemplate());
        // Saving in the editor keeps the class the template was saved in.
        QCOMPARE(scalar(QStringLiteral("SELECT ClassID FROM ActionTemplate WHERE ID = %1").arg(id)), QString::number(newClass));
        QString saved;
        QVERIFY(TextFiles::readText(templateFile(path), &saved));
        // Contact 7 and customer 5 fill the fields, and line breaks are CR LF as read from the
        // file.
        QCOMPARE(MergeTemplate(RecipientCorrMan, 7, saved),
                 QStringLiteral("张伟您好：\r\n华星贸易祝您新春快乐！\r\n华星贸易"));
        QCOMPARE(MergeTemplate(RecipientCorrMan, 8, saved),
                 QStringLiteral("李娜您好：\r\n远大公司祝您新春快乐！\r\n远大公司"));
    }
};

// Builds the test program's entry point for this class.
KELVRAY_TEST_MAIN(TestTemplates)
#include "tst_Templates.moc"
