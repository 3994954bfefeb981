/*
 * Drives the system options dialog's envelope pages and the envelope style editor with Qt Test,
 * each test on a freshly opened business database. init sets the global dmeDatabase to that
 * database and adds a second style, keyed 2, of 400 x 200 with no sender items; cleanup undoes
 * this. The helpers look up controls by object name in the dialog held in m_dialog, so openDialog
 * must run before child, type, click, chooseStyle or checkedContent. Editors that open modally are
 * reached through onEditor, which must be queued before the click that opens them. Outcomes are
 * checked by reading PrintLetterSettings and PrintLetterStyle back with SQL.
 */
#include "AdminWindows.h"
#include "ListView.h"
#include "PrintLetterStyleEditor.h"
#include "Prompt.h"
#include "TestDb.h"
#include "TestMain.h"
#include "TestProgramFolder.h"
#include "TestWidgets.h"
#include "WindowInterfaces.h"
#include "WindowRegistry.h"
#include "dmeDatabase.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include <functional>

// The options dialog's envelope pages and the envelope style editor, against a real database.
class TestEnvelopeOptions : public QObject {
    Q_OBJECT

    std::unique_ptr<TestProgramFolder> m_folder;
    // Between init and cleanup the global dmeDatabase points at this object, so the dialog's code
    // works on the test database.
    std::unique_ptr<TdmeDatabase> m_db;
    // Owns the options dialog; opening it again or cleanup destroys the one before.
    QScopedPointer<QDialog> m_dialog;

    // QVERIFY2 returns only from this helper, so the calling test goes on after a failed script,
    // though QTest still records the failure with the SQL as its message.
    void exec(const QString& sql) { QVERIFY2(m_db->ADOConnection1.executeScript(sql), qPrintable(sql)); }
    QString scalar(const QString& sql) { return TestDb::scalar(&m_db->ADOConnection1, sql); }
    // The joined rows serve as a snapshot: comparing one taken before an action with one taken
    // after catches a change in any column.
    QString settingsRow()
    {
        return TestDb::rows(&m_db->ADOConnection1, QStringLiteral("SELECT * FROM PrintLetterSettings")).join(QLatin1Char('\n'));
    }

    // Creates the dialog by its registered class name and returns null if nothing comes back or it
    // is not a QDialog.
    QDialog* openDialog()
    {
        m_dialog.reset(qobject_cast<QDialog*>(WindowRegistry::create(QStringLiteral("TfrmSystemOption"))));
        if (!m_dialog)
            return nullptr;
        // Page 3 holds the envelope settings; roundTrip checks that PageControl1 opens on it.
        windowAs<IPagedDialog>(m_dialog.data())->SetActivePageIndex(3);
        m_dialog->show();
        return m_dialog.data();
    }
    // The search is recursive through the dialog's descendants, and a missing name yields null
    // after a warning.
    template <typename T> T* child(const QString& name)
    {
        T* w = m_dialog->findChild<T*>(name);
        if (!w)
            qWarning("no control %s", qPrintable(name));
        return w;
    }
    void type(const QString& name, const QString& text) { TestWidgets::typeInto(child<QLineEdit>(name), text); }
    // A button by its name, or "parent/button" for one inside a named control.
    void click(const QString& name)
    {
        const QStringList path = name.split(QLatin1Char('/'));
        // With "a/b", a is looked up in the dialog and b inside it; a name with any other number
        // of slashes is used whole.
        QAbstractButton* b = path.size() == 2 ? child<QWidget>(path.at(0))->findChild<QAbstractButton*>(path.at(1))
                                              : child<QAbstractButton>(name);
        QVERIFY(b);
        // A radio button or check box answers on its mark and caption, at its left.
        const bool marked = qobject_cast<QRadioButton*>(b) || qobject_cast<QCheckBox*>(b);
        // An empty QPoint makes QTest click the centre; the mark of a radio button or check box
        // sits at the left, 8 pixels in and halfway down.
        QTest::mouseClick(b, Qt::LeftButton, {}, marked ? QPoint(8, b->height() / 2) : QPoint());
    }
    void chooseStyle(int index)
    {
        auto* combo = child<QComboBox>(QStringLiteral("cbxPrintLetterStyle"));
        combo->setCurrentIndex(index);
        // setCurrentIndex emits only currentIndexChanged; activated is the signal Qt gives for a
        // user's pick, so it is emitted by hand.
        emit combo->activated(index); // as a choice of the user
    }
    // Encodes the ten content boxes as one character each: '1' checked and enabled, '!' checked
    // but disabled, '0' unchecked and enabled, '-' unchecked and disabled. For example
    // "10111-----" means box 2 is off and boxes 6 to 10 are off and cannot be chosen.
    QString checkedContent()
    {
        QString s;
        for (int i = 1; i <= 10; ++i) {
            auto* box = child<QCheckBox>(QStringLiteral("cbxContent%1").arg(i));
            s += box->isChecked() ? (box->isEnabled() ? QLatin1Char('1') : QLatin1Char('!')) : (box->isEnabled() ? QLatin1Char('0') : QLatin1Char('-'));
        }
        return s;
    }
    // Runs `act` on the style editor once it is shown modally.
    void onEditor(std::function<void(TfrmPrintLetterStyleEditor*)> act)
    {
        // The click that opens the editor blocks in its modal loop; a zero timer fires once that
        // loop runs, when the editor is the active modal widget.
        QTimer::singleShot(0, this, [act] {
            auto* editor = qobject_cast<TfrmPrintLetterStyleEditor*>(QApplication::activeModalWidget());
            QVERIFY(editor);
            act(editor);
        });
    }

private slots:
    // Registers the admin windows once, so "TfrmSystemOption" can be created by name.
    void initTestCase() { RegisterAdminWindows(); }
    void init()
    {
        QString why;
        // On failure `why` carries the reason into the failure message.
        QVERIFY2(TestDb::openBusinessDatabase(m_folder, m_db, &why), qPrintable(why));
        dmeDatabase = m_db.get();
        // Forgets the prompts of earlier tests, so lastText and shown refer only to this one.
        Prompt::clearShown();
        // A second style of 400 x 200 that has no sender items.
        exec(QStringLiteral(
            "INSERT INTO PrintLetterStyle (ID, Name, Content, ReceiverPostalCode, ReceiverAddress, ReceiverCompany, "
            "ReceiverDepartment, ReceiverNameTitle, SenderPostalCode, SenderAddress, SenderCompany, SenderDepartment, "
            "SenderNameTitle, WholeWidth, WholeHeight) VALUES (2, '小标签', '1111100000', '0010001000900030', "
            "'0010004003900080', '0010008003900100', '0010010003900120', '0100013003000180', '0000000000000000', "
            "'0000000000000000', '0000000000000000', '0000000000000000', '0000000000000000', 400, 200)"));
    }
    // The dialog goes first, since it works on the database; the global pointer is cleared before
    // the database is destroyed, and the folder last.
    void cleanup()
    {
        m_dialog.reset();
        dmeDatabase = nullptr;
        m_db.reset();
        m_folder.reset();
    }

    void roundTrip()
    {
        // Style 2 with a mask that has box 2 off, labels (destination 1) 3 across 8 down, language
        // 1, paper style 2 at 18.4 x 26, a padded sender company, a blank name title and a
        // two-line English sender address joined by char(10).
        exec(QStringLiteral(
            "UPDATE PrintLetterSettings SET Style = 2, Content = '1011100000', Destination = 1, XCountPerPage = 3, "
            "YCountPerPage = 8, LetterLanguage = 1, PageStyle = 2, PageWidth = 18.4, PageHeight = 26, "
            "SenderCompany = ' 发信公司 ', SenderNameTitle = '   ', ESenderAddress = 'Line 1' || char(10) || 'Line 2'"));
        QVERIFY(openDialog());
        QCOMPARE(child<QTabWidget>(QStringLiteral("PageControl1"))->currentIndex(), 3);
        QCOMPARE(child<QComboBox>(QStringLiteral("cbxPrintLetterStyle"))->currentText(), QStringLiteral("小标签"));
        // The stored mask 1011100000 applies to style 2, whose sender items are off, so boxes 6 to
        // 10 are unchecked and disabled.
        QCOMPARE(checkedContent(), QStringLiteral("10111-----"));
        QVERIFY(child<QRadioButton>(QStringLiteral("rbxPrintLetterDestination1"))->isChecked());
        QVERIFY(child<QRadioButton>(QStringLiteral("rgpPrintLetterLanguage1"))->isChecked());
        QCOMPARE(child<QLineEdit>(QStringLiteral("edtXCountPerPage"))->text(), QStringLiteral("3"));
        QVERIFY(child<QLineEdit>(QStringLiteral("edtXCountPerPage"))->isEnabled());
        // Paper style 2 is a standard size, so its width and height edits are disabled but still
        // show its numbers.
        QCOMPARE(child<QComboBox>(QStringLiteral("cbxPageType"))->currentText(), QStringLiteral("16 开（18.4×26厘米）"));
        QVERIFY(!child<QLineEdit>(QStringLiteral("edtPageWidth"))->isEnabled());
        QCOMPARE(child<QLineEdit>(QStringLiteral("edtPageWidth"))->text(), QStringLiteral("18.4"));
        // The stored " 发信公司 " comes back without its surrounding spaces.
        QCOMPARE(child<QLineEdit>(QStringLiteral("edtSenderCompany"))->text(), QStringLiteral("发信公司"));
        QCOMPARE(child<QPlainTextEdit>(QStringLiteral("mmoESenderAddress"))->toPlainText(), QStringLiteral("Line 1\nLine 2"));

        // The user chooses A5 labels 2 across 7 down in Chinese, and types the sender's company.
        click(QStringLiteral("rgpPrintLetterLanguage0"));
        // Index 1 is the paper saved as style 1 at 14.8 x 21.
        auto* paper = child<QComboBox>(QStringLiteral("cbxPageType"));
        paper->setCurrentIndex(1);
        emit paper->activated(1);
        type(QStringLiteral("edtXCountPerPage"), QStringLiteral("2"));
        // The down button inside udYCountPerPage takes the count from 8 to 7.
        click(QStringLiteral("udYCountPerPage/btnDown"));
        QCOMPARE(child<QLineEdit>(QStringLiteral("edtYCountPerPage"))->text(), QStringLiteral("7"));
        // The sender fields are on page 4.
        child<QTabWidget>(QStringLiteral("PageControl1"))->setCurrentIndex(4);
        type(QStringLiteral("edtSenderCompany"), QStringLiteral("新公司"));
        click(QStringLiteral("cbxContent2"));
        // BitBtn2 saves and hides the dialog.
        click(QStringLiteral("BitBtn2"));
        QVERIFY(!m_dialog->isVisible());
        // Traced: style 2 is kept, box 2 is now on (1111100000), destination 1, 2 x 7, language 0
        // from the radio button, paper style 1 at 14.8 x 21, and the typed company.
        QCOMPARE(scalar(QStringLiteral("SELECT Style || '|' || Content || '|' || Destination || '|' || XCountPerPage || '|' || "
                                       "YCountPerPage || '|' || LetterLanguage || '|' || PageStyle || '|' || PageWidth || '|' || "
                                       "PageHeight || '|' || SenderCompany FROM PrintLetterSettings")),
                 QStringLiteral("2|1111100000|1|2|7|0|1|14.8|21|新公司"));

        // A fresh dialog reads the saved row, showing the new company and the new mask.
        QVERIFY(openDialog());
        QCOMPARE(child<QLineEdit>(QStringLiteral("edtSenderCompany"))->text(), QStringLiteral("新公司"));
        QCOMPARE(checkedContent(), QStringLiteral("11111-----"));
    }

    // Envelopes print one per page: with destination 0 the count edits are disabled, and even a 0
    // forced into one is saved as 1 x 1.
    void envelopesAreOneByOne()
    {
        QVERIFY(openDialog());
        QVERIFY(child<QRadioButton>(QStringLiteral("rbxPrintLetterDestination0"))->isChecked());
        QVERIFY(!child<QLineEdit>(QStringLiteral("edtXCountPerPage"))->isEnabled());
        child<QLineEdit>(QStringLiteral("edtXCountPerPage"))->setText(QStringLiteral("0"));
        click(QStringLiteral("BitBtn2"));
        QCOMPARE(scalar(QStringLiteral("SELECT XCountPerPage || 'x' || YCountPerPage FROM PrintLetterSettings")),
                 QStringLiteral("1x1"));
    }

    // Each row names the edit, the text put into it and the prompt expected when saving is
    // refused.
    void unusableNumbersAreRefused_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("no labels across") << "edtXCountPerPage" << "0" << "每页的标签数必须是不小于 1 的整数！";
        QTest::newRow("labels down empty") << "edtYCountPerPage" << "" << "每页的标签数必须是不小于 1 的整数！";
        QTest::newRow("no paper width") << "edtPageWidth" << "0" << "纸张的宽度和高度必须是大于 0 的数字（厘米）！";
        QTest::newRow("height not a number") << "edtPageHeight" << "." << "纸张的宽度和高度必须是大于 0 的数字（厘米）！";
    }
    void unusableNumbersAreRefused()
    {
        QFETCH(QString, edit);
        QFETCH(QString, text);
        QFETCH(QString, message);
        // Destination 1 enables the count edits, so only the typed value decides the outcome.
        exec(QStringLiteral("UPDATE PrintLetterSettings SET Destination = 1, XCountPerPage = 2, YCountPerPage = 6"));
        // Snapshot of the settings, compared after the refused save to prove nothing was written.
        const QString before = settingsRow();
        QVERIFY(openDialog());
        child<QLineEdit>(edit)->setEnabled(true); // the custom size would enable the size edits
        type(edit, text);
        click(QStringLiteral("BitBtn2"));
        // A refused save shows the prompt, leaves the dialog open on the envelope page and writes
        // nothing.
        QCOMPARE(Prompt::lastText(), message);
        QVERIFY(m_dialog->isVisible());
        QCOMPARE(child<QTabWidget>(QStringLiteral("PageControl1"))->currentIndex(), 3);
        QCOMPARE(settingsRow(), before);
    }

    void styleSelectionAndSample()
    {
        QVERIFY(openDialog());
        // By the expected geometry the sample is centred in the preview area at (10, 5) of size
        // 335 x 111: x = 10 + (335 - 220) / 2 = 67 and y = 5 + (111 - 110) / 2 = 5, using integer
        // division.
        auto* panel = child<QWidget>(QStringLiteral("pnlPrintLetterStylePreview"));
        // The standard envelope, 440 x 220, shrinks to 220 x 110 in the 335 x 111 area.
        QCOMPARE(panel->geometry(), QRect(10 + (335 - 220) / 2, 5 + (111 - 110) / 2, 220, 110));
        // The stored settings start with all ten boxes on, for the standard style.
        QCOMPARE(checkedContent(), QStringLiteral("1111111111"));
        const QImage sample = child<QLabel>(QStringLiteral("imgPrintLetterStylePreview"))->pixmap().toImage();
        QCOMPARE(sample.size(), QSize(220, 110));
        // Something was drawn: not every pixel is the background's.
        QImage blank(sample.size(), sample.format());
        // A blank image of the corner pixel's colour; the sample differing from it shows something
        // was drawn.
        blank.fill(sample.pixel(0, 0));
        QVERIFY(sample != blank);
        click(QStringLiteral("cbxContent10"));
        QCOMPARE(checkedContent(), QStringLiteral("1111111110"));

        // A style without the sender's items: those boxes are off and cannot be chosen; a 400 x 200
        // style is shown 220 x 110, centred.
        chooseStyle(1);
        QCOMPARE(panel->size(), QSize(220, 110));
        QCOMPARE(checkedContent(), QStringLiteral("11111-----"));
        // The stored style brings back the stored choices.
        chooseStyle(0);
        // Going back to the stored style restores the stored choices, not the disabled state of
        // style 2.
        QCOMPARE(checkedContent(), QStringLiteral("1111111111"));
    }

    void orientationFollowsTheSize()
    {
        QVERIFY(openDialog());
        auto* paper = child<QComboBox>(QStringLiteral("cbxPageType"));
        // Index 5 is a paper whose width and height can be typed, as the enabled width edit shows.
        paper->setCurrentIndex(5);
        emit paper->activated(5);
        QVERIFY(child<QLineEdit>(QStringLiteral("edtPageWidth"))->isEnabled());
        type(QStringLiteral("edtPageWidth"), QStringLiteral("30"));
        type(QStringLiteral("edtPageHeight"), QStringLiteral("21"));
        // 30 wide and 21 high makes the landscape button, index 1, checked.
        QVERIFY(child<QRadioButton>(QStringLiteral("rgpPrintOrientation1"))->isChecked());
        // Choosing portrait swaps the two numbers so the height is the larger.
        click(QStringLiteral("rgpPrintOrientation0"));
        QCOMPARE(child<QLineEdit>(QStringLiteral("edtPageWidth"))->text(), QStringLiteral("21"));
        QCOMPARE(child<QLineEdit>(QStringLiteral("edtPageHeight"))->text(), QStringLiteral("30"));
        QVERIFY(child<QRadioButton>(QStringLiteral("rgpPrintOrientation0"))->isChecked());
        // Another destination lists its own papers and starts on the first.
        click(QStringLiteral("rbxPrintLetterDestination1"));
        // Destination 1 brings its own list of papers, starting at A4, and enables the count
        // edits.
        QCOMPARE(paper->itemText(0), QStringLiteral("A4"));
        QCOMPARE(paper->currentIndex(), 0);
        QVERIFY(child<QLineEdit>(QStringLiteral("edtXCountPerPage"))->isEnabled());
    }

    void deletingStyles()
    {
        QVERIFY(openDialog());
        // With style key 1 chosen, the delete is refused without a question.
        click(QStringLiteral("btnDeletePrintLetterStyle"));
        QCOMPARE(Prompt::lastText(), QStringLiteral("不允许删除这个样式！"));
        // The dialog is destroyed before the keys change, so the next one reads the renumbered
        // rows.
        m_dialog.reset();

        // Styles 5 and 6; the first is chosen and deleted: the new first is chosen and stored.
        exec(QStringLiteral("UPDATE PrintLetterStyle SET ID = 5 WHERE ID = 1; UPDATE PrintLetterStyle SET ID = 6 WHERE ID = 2;"
                            "UPDATE PrintLetterSettings SET Style = 5"));
        QVERIFY(openDialog());
        // A No answer to the confirmation leaves both rows.
        Prompt::queueAnswer(Prompt::Answer::No);
        click(QStringLiteral("btnDeletePrintLetterStyle"));
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM PrintLetterStyle")), QStringLiteral("2"));
        Prompt::queueAnswer(Prompt::Answer::Yes);
        // After a Yes the combo keeps only style 6, shows it as current, and the settings row is
        // moved to 6.
        click(QStringLiteral("btnDeletePrintLetterStyle"));
        QVERIFY(Prompt::lastText().startsWith(QStringLiteral("正在删除当前选中的信封样式")));
        auto* styles = child<QComboBox>(QStringLiteral("cbxPrintLetterStyle"));
        QCOMPARE(styles->count(), 1);
        QCOMPARE(styles->currentText(), QStringLiteral("小标签"));
        QCOMPARE(scalar(QStringLiteral("SELECT group_concat(ID) FROM PrintLetterStyle")), QStringLiteral("6"));
        QCOMPARE(scalar(QStringLiteral("SELECT Style FROM PrintLetterSettings")), QStringLiteral("6"));
        // Deleting the only style left is refused.
        click(QStringLiteral("btnDeletePrintLetterStyle"));
        QCOMPARE(Prompt::lastText(), QStringLiteral("不允许删除所有信封样式，如果要删除这个样式，请首先新建一个样式！"));
    }

    void renaming()
    {
        QVERIFY(openDialog());
        chooseStyle(1);
        // queueInput supplies the text the rename prompt returns; both the combo entry and row 2
        // take the new name.
        Prompt::queueInput(QStringLiteral("地址标签"));
        click(QStringLiteral("btnRenamePrintLetterStyle"));
        QCOMPARE(Prompt::shown().last().caption, QStringLiteral("修改打印样式名称"));
        QCOMPARE(Prompt::lastText(), QStringLiteral("请输入当前样式“小标签”的新样式名称....."));
        QCOMPARE(child<QComboBox>(QStringLiteral("cbxPrintLetterStyle"))->currentText(), QStringLiteral("地址标签"));
        QCOMPARE(scalar(QStringLiteral("SELECT Name FROM PrintLetterStyle WHERE ID = 2")), QStringLiteral("地址标签"));
    }

    void newStyleIsACopyOfTheFirst()
    {
        QVERIFY(openDialog());
        chooseStyle(1);
        // Though style 2 is chosen, the new style starts as a copy of the first, named with the
        // "复件 " prefix; Cancel adds no row.
        onEditor([](TfrmPrintLetterStyleEditor* editor) {
            QCOMPARE(editor->findChild<QLineEdit*>(QStringLiteral("edtName"))->text(), QStringLiteral("复件 标准信封（220×110毫米）"));
            QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("btnCancel")), Qt::LeftButton);
        });
        click(QStringLiteral("btnNewPrintLetterStyle"));
        QCOMPARE(child<QComboBox>(QStringLiteral("cbxPrintLetterStyle"))->count(), 2);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM PrintLetterStyle")), QStringLiteral("2"));

        onEditor([](TfrmPrintLetterStyleEditor* editor) {
            // Twice as wide in one change: every box's left and width double.
            editor->findChild<QLineEdit*>(QStringLiteral("edtWidth"))->setText(QStringLiteral("880"));
            QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("btnOk")), Qt::LeftButton);
        });
        // This time OK with width 880 adds a third entry after the selection, keyed above the
        // existing 1 and 2.
        click(QStringLiteral("btnNewPrintLetterStyle"));
        auto* styles = child<QComboBox>(QStringLiteral("cbxPrintLetterStyle"));
        QCOMPARE(styles->count(), 3);
        QCOMPARE(styles->currentIndex(), 1); // the selection stays
        const int key = styles->itemData(2).toInt();
        QVERIFY(key > 2);
        // Each box is stored as four four-digit numbers, left, top, right, bottom; doubling the
        // width doubles left and right and keeps top and bottom, as in 0080 0020 0312 0040 for the
        // postal code box.
        QCOMPARE(TestDb::rows(&m_db->ADOConnection1,
                              QStringLiteral("SELECT Name, Content, ReceiverPostalCode, ReceiverAddress, SenderNameTitle, WholeWidth, "
                                             "WholeHeight FROM PrintLetterStyle WHERE ID = %1").arg(key)),
                 QStringList{QStringLiteral("复件 标准信封（220×110毫米）|1111111111|0080002003120040|0080004807200084|"
                                            "0360019406600208|880|220")});
    }

    // The editor on its own: scaling, boxes that are off, and the format it saves.
    void styleEditor()
    {
        // The in-memory style is keyed 2, so OK overwrites that row. Items 0 to 4 are on, and item
        // i spans {i + 3, 10, i + 28, 30}, except item 0, at {20, 10, 33, 30}, 13 wide.
        TPrintLetterItemRect style;
        style.StyleId = 2;
        style.Name = QStringLiteral("小标签");
        style.WholeWidth = 100;
        style.WholeHeight = 100;
        for (int i = 0; i < 10; ++i) {
            style.ItemEnabled[i] = i < 5;
            style.ItemRect[i] = {i + 3, 10, i + 3 + 25, 30};
        }
        style.ItemRect[0] = {20, 10, 33, 30};
        TfrmPrintLetterStyleEditor editor;
        editor.setWindowState(Qt::WindowNoState);
        editor.SetStyle(style);
        editor.show();
        auto* list = editor.findChild<TListView*>(QStringLiteral("ListView1"));
        auto* width = editor.findChild<QLineEdit*>(QStringLiteral("edtWidth"));
        auto* left = editor.findChild<QLineEdit*>(QStringLiteral("edtLeft"));
        auto* boxWidth = editor.findChild<QLineEdit*>(QStringLiteral("edtRectWidth"));
        QCOMPARE(list->selectedRow(), 0);
        QCOMPARE(left->text(), QStringLiteral("20"));
        QCOMPARE(boxWidth->text(), QStringLiteral("13"));
        // A box 30 wide at left 20.
        TestWidgets::typeInto(boxWidth, QStringLiteral("30"));
        // Width 30 from left 20 puts the right edge at 50.
        QCOMPARE(editor.findChild<QLabel*>(QStringLiteral("pnlItem1"))->geometry(), QRect(20, 10, 30, 20));

        // Deleting the last digit of 100 scales by 10/100 at once; each change scales from the one
        // before, rounding down.
        width->setFocus();
        width->end(false);
        // Width 100 to 10 scales by a tenth: left 20 to 2 (column 1) and width 30 to 3 (column 3).
        QTest::keyClick(width, Qt::Key_Backspace); // 10
        QCOMPARE(list->itemText(0, 1), QStringLiteral("2"));
        QCOMPARE(list->itemText(0, 3), QStringLiteral("3"));
        QTest::keyClicks(width, QStringLiteral("0")); // 100 again: 2 x 10, 3 x 10
        QCOMPARE(list->itemText(0, 1), QStringLiteral("20"));
        QCOMPARE(list->itemText(0, 3), QStringLiteral("30"));
        // Item 1's left 4 becomes 0 at a tenth (0.4 rounded down), and stays 0 when multiplied by
        // 10.
        QCOMPARE(list->itemText(1, 1), QStringLiteral("0")); // 4 -> 0 -> 0
        TestWidgets::typeInto(width, QStringLiteral("5")); // too small: nothing changes
        QCOMPARE(list->itemText(0, 1), QStringLiteral("20"));
        // From 100 to 200 everything doubles: left 20 to 40, width 30 to 60.
        TestWidgets::typeInto(width, QStringLiteral("200"));
        QCOMPARE(list->itemText(0, 1), QStringLiteral("40"));
        QCOMPARE(list->itemText(0, 3), QStringLiteral("60"));
        QCOMPARE(left->text(), QStringLiteral("40"));

        // An item that is off shows no box and cannot be placed.
        list->selectItem(7);
        QVERIFY(!left->isEnabled());
        QVERIFY(!editor.findChild<QLabel*>(QStringLiteral("pnlItem8"))->isVisible());

        QTest::mouseClick(editor.findChild<QPushButton*>(QStringLiteral("btnOk")), Qt::LeftButton);
        QCOMPARE(editor.result(), int(QDialog::Accepted));
        // Traced: item 0 at left 40 width 60 gives 0040 0010 0100 0030; the sender address, item
        // 6, went from left 9 width 25 to 0 and 2 at a tenth, 0 and 20 back at 100, then 0 and 40,
        // giving 0000 0010 0040 0030.
        QCOMPARE(TestDb::rows(&m_db->ADOConnection1,
                              QStringLiteral("SELECT Content, ReceiverPostalCode, SenderAddress, WholeWidth FROM PrintLetterStyle "
                                             "WHERE ID = 2")),
                 QStringList{QStringLiteral("1111100000|0040001001000030|0000001000400030|200")});
    }

    // The draw area is the envelope: white paper with a black outline on the scroll box's grey;
    // each printed item is a sky-blue box framed in black, an item that is off shows nothing.
    void styleEditorColours()
    {
        // Item 5, the sender's postal code, is the only one off.
        TPrintLetterItemRect style;
        style.StyleId = 1;
        style.Name = QStringLiteral("普通信封");
        style.WholeWidth = 440;
        style.WholeHeight = 220;
        const TLetterBox boxes[10] = {{40, 20, 156, 40},   {40, 48, 360, 84},   {120, 84, 400, 100}, {120, 100, 400, 116},
                                      {80, 116, 320, 150}, {340, 194, 420, 208}, {180, 152, 420, 166}, {180, 166, 420, 180},
                                      {180, 180, 420, 194}, {180, 194, 330, 208}};
        for (int i = 0; i < 10; ++i) {
            style.ItemEnabled[i] = i != 5;
            style.ItemRect[i] = boxes[i];
        }
        TfrmPrintLetterStyleEditor editor;
        editor.setWindowState(Qt::WindowNoState);
        // The window is made large enough for the 440 x 220 area to be drawn whole.
        editor.resize(900, 500);
        editor.SetStyle(style);
        editor.show();
        // Grabbing before the window is exposed could capture nothing drawn yet.
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        // When KELVRAY_SHOTS names a folder, a picture of the editor is saved there for
        // inspection.
        if (!qEnvironmentVariableIsEmpty("KELVRAY_SHOTS"))
            editor.grab().save(qEnvironmentVariable("KELVRAY_SHOTS") + QStringLiteral("/style-editor.png"));
        QWidget* area = editor.findChild<QWidget*>(QStringLiteral("pnlDrawArea"));
        QVERIFY(area);
        const QImage envelope = area->grab().toImage();
        QCOMPARE(envelope.size(), QSize(440, 220));
        const auto at = [&envelope](int x, int y) { return QColor(envelope.pixel(x, y)); };
        // The sky blue is the colour expected inside each box that is on.
        const QColor white(Qt::white), black(Qt::black), sky(166, 202, 240);
        QCOMPARE(at(0, 110), black);     // the outline, left
        QCOMPARE(at(220, 219), black);   // and bottom
        QCOMPARE(at(430, 10), white);    // paper
        QCOMPARE(at(42, 22), sky);       // inside the first box
        QCOMPARE(at(40, 30), black);     // its frame
        QCOMPARE(at(398, 206), white);   // the sender's postal code is off: no box
        const QImage scroll = editor.findChild<QWidget*>(QStringLiteral("ScrollBox1"))->grab().toImage();
        // A lightness under 200 marks the scroll box's background as darker than the white paper.
        QVERIFY(QColor(scroll.pixel(scroll.width() - 5, scroll.height() - 5)).lightness() < 200); // grey around it
    }

    void styleEditorRefusesWhatTheFormatCannotHold()
    {
        TPrintLetterItemRect style;
        // Key -1 names no existing row; the row count checked at the end shows no row was added.
        style.StyleId = -1;
        style.Name = QStringLiteral("大");
        style.WholeWidth = 500;
        style.WholeHeight = 300;
        style.ItemEnabled.fill(true);
        TfrmPrintLetterStyleEditor editor;
        editor.SetStyle(style);
        editor.show();
        // Left 9990 with width 20 ends at 10010, past the largest four-digit number, so OK is
        // refused and the dialog is not accepted.
        TestWidgets::typeInto(editor.findChild<QLineEdit*>(QStringLiteral("edtLeft")), QStringLiteral("9990"));
        TestWidgets::typeInto(editor.findChild<QLineEdit*>(QStringLiteral("edtRectWidth")), QStringLiteral("20"));
        QTest::mouseClick(editor.findChild<QPushButton*>(QStringLiteral("btnOk")), Qt::LeftButton);
        QVERIFY(Prompt::lastText().contains(QStringLiteral("不能大于 9999")));
        QVERIFY(editor.result() != QDialog::Accepted);
        // An emptied height is then refused as an invalid integer, named in the prompt between the
        // empty quotes.
        TestWidgets::typeInto(editor.findChild<QLineEdit*>(QStringLiteral("edtHeight")), QString());
        TestWidgets::typeInto(editor.findChild<QLineEdit*>(QStringLiteral("edtLeft")), QStringLiteral("10"));
        QTest::mouseClick(editor.findChild<QPushButton*>(QStringLiteral("btnOk")), Qt::LeftButton);
        QCOMPARE(Prompt::lastText(), QStringLiteral("“”不是有效的整数！"));
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM PrintLetterStyle")), QStringLiteral("2"));
    }
};

KELVRAY_TEST_MAIN(TestEnvelopeOptions)
#include "tst_EnvelopeOptions.moc"
