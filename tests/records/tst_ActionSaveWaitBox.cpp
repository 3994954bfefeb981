#include "ActionProperty.h"
#include "DbConnection.h"
#include "Prompt.h"
#include "RecordsTestKit.h"
#include "RecordsWindows.h"
#include "TestMain.h"
#include "WaitPrompt.h"
#include "XInput.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QScreen>
#include <QWindow>
#include <QtTest>

#include <sqlite3.h>

namespace {

// What the screen showed of the please-wait box at the moment the save wrote the action.
struct SeenDuringTheSave {
    bool called = false;
    bool visible = false;
    bool exposed = false;
    bool painted = false; // the screen shows the box as the box paints itself
    bool covered = false; // the editor's window lies over the whole of the box's place
    QString caption;
    QWidget* editor = nullptr;
};

void seeTheBox(sqlite3_context* context, int, sqlite3_value**)
{
    auto* seen = static_cast<SeenDuringTheSave*>(sqlite3_user_data(context));
    TfrmPrompt* box = frmPrompt();
    seen->called = true;
    seen->visible = box->isVisible();
    seen->exposed = box->windowHandle() && box->windowHandle()->isExposed();
    seen->caption = box->lblCaption->text();
    const QRect place(box->mapToGlobal(QPoint(0, 0)), box->size());
    seen->covered = seen->editor && seen->editor->frameGeometry().contains(place);
    if (seen->exposed) {
        // Nothing runs the event loop here: what the screen shows was painted before the save.
        // The screen's own pixels at the box's place: a box stacked under another window is
        // exposed nowhere there, whatever its own window holds.
        const QImage onScreen = box->screen()
                                    ->grabWindow(0, place.x(), place.y(), place.width(), place.height())
                                    .toImage()
                                    .convertToFormat(QImage::Format_RGB32);
        const QImage drawn = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
        seen->painted = !onScreen.isNull() && onScreen == drawn;
    }
    sqlite3_result_null(context);
}

} // namespace

// Saving an action (a recurring one writes all its occurrences, seconds on a slow disk) keeps the
// event loop from running: the please-wait box is on the real screen, exposed and painted, while
// the save runs, instead of a window the server never got to show over the question answered
// before. The X server has no window manager, which would keep a box that asks to stay on top
// above the others: the box, made by an earlier task, comes up over the modal editor that covers
// its place.
class TestActionSaveWaitBox : public QObject {
    Q_OBJECT

    QScopedPointer<TestProgramFolder> m_folder;

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(XInput::available(&error), qPrintable(error));
        RegisterRecordsWindows();
    }
    void init() { RecordsTestKit::openFreshDatabase(m_folder, QDateTime(QDate(2026, 3, 10), QTime(15, 0))); }
    void cleanup() { RecordsTestKit::closeWindowsAndDatabase(m_folder); }

    void pleaseWaitBoxIsOnScreenWhileTheSaveRuns()
    {
        SeenDuringTheSave seen;
        sqlite3* handle = dmeDatabase->ADOConnection1.handle();
        QCOMPARE(sqlite3_create_function_v2(handle, "SEE_THE_WAIT_BOX", 0, SQLITE_UTF8, &seen, seeTheBox, nullptr, nullptr,
                                            nullptr),
                 SQLITE_OK);
        // On this connection alone, the first occurrence written.
        RecordsTestKit::exec("CREATE TEMP TRIGGER SeeTheWaitBox AFTER INSERT ON main.Action_1 WHEN NEW.RedoMode = 0 "
                             "BEGIN SELECT SEE_THE_WAIT_BOX(); END");

        // An earlier task showed the box: its window is older than the editor's.
        frmPrompt()->ShowWhileBusy();
        frmPrompt()->hide();

        auto* editor = new TfrmActionProperty;
        seen.editor = editor;
        editor->setWindowModality(Qt::ApplicationModal); // as its exec() shows it
        editor->LoadAction(-1);
        editor->findChild<QLineEdit*>(QStringLiteral("edtSubject"))->setText(QStringLiteral("周会"));
        editor->findChild<QRadioButton*>(QStringLiteral("rgpRedoMode_1"))->click();
        editor->findChild<QListWidget*>(QStringLiteral("clbRedoCondition"))->item(9)->setCheckState(Qt::Checked);
        QString error;
        QVERIFY2(XInput::makeActive(editor, &error), qPrintable(error));
        QVERIFY(!frmPrompt()->isVisible());

        Prompt::queueAnswer(Prompt::Answer::Yes); // no customer, no contact person: so be it
        QVERIFY2(editor->ValidateAndSaveAction(), qPrintable(Prompt::shownTexts().join(QLatin1Char('\n'))));

        QVERIFY(seen.called);
        QCOMPARE(seen.caption, QStringLiteral("正在保存活动数据及循环活动，可能需要几秒钟，请稍候......"));
        QVERIFY(seen.visible);
        QVERIFY(seen.covered);
        QVERIFY(seen.exposed);
        QVERIFY(seen.painted);
        QVERIFY(!frmPrompt()->isVisible());
        QVERIFY(RecordsTestKit::scalar(QStringLiteral("SELECT COUNT(*) FROM Action_1 WHERE FatherID = %1").arg(editor->ActionId))
                    .toInt() > 0);
    }
};

KELVRAY_TEST_MAIN(TestActionSaveWaitBox)
#include "tst_ActionSaveWaitBox.moc"
