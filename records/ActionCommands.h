#pragma once

#include <QList>

#include <functional>

class QDialog;
class QObject;
class QString;
class QWidget;
class TListView;

// The commands on actions that both the action list (TfrmAction) and the calendar (TfrmMyCalendar)
// carry, so that the two windows edit, delete, print and export actions in one way. Each takes the
// keys of the actions selected in whichever list the window works on. 完成 is shared with the
// record editors' action plans too.
namespace ActionCommands {

// The shared dialog of that form class, nullptr when it is not registered or is no dialog.
QDialog* SharedDialog(const QString& form);
// The shared action editor loaded with key (-1: a new action), then prepared (presets), run
// modally; while it runs each of its saves refreshes owner (IChildCommands).
void RunEditor(QObject* owner, int key, const std::function<void(QDialog*)>& prepare = {});
// Asks whether the actions should go and deletes them with one statement; true when they went.
bool AskAndDelete(const QList<int>& ids, QWidget* parent);
// The print window on one action.
void Print(int id);
// The export wizard on the actions; nothing without any.
void Export(const QList<int>& ids);

// 完成 on the action of a list's row: an unfinished action is finished with the result the result
// dialog asks for, a finished one is re-opened (Finished 0, a one-blank result). The command
// carries what the user chose by: the check mark of the menu entry or button when it was chosen
// (a row that shows no state yet shows none, so a finished action is re-opened only where the
// user saw it finished). The stored state is read first, waiting for another program's lock only
// briefly; a state that differs from the one the choice was made on is told and nothing is
// written, and the row is then changed only while it is still in the state read.
enum class FinishIntent {
    Finish, // the check mark showed the action unfinished
    Reopen, // it showed the action finished
};
// The intent of a checkable 完成 that was just triggered: Qt toggles the check mark before it tells
// of the choice, so the check it has now is the opposite of the one the user saw.
inline FinishIntent IntentOfToggled(bool checkedNow)
{
    return checkedNow ? FinishIntent::Finish : FinishIntent::Reopen;
}
enum class CancelledResult {
    WritesNothing, // a cancelled result dialog ends the command
    ClearsResult,  // the action stays unfinished and its result becomes one blank
};
enum class FinishOutcome {
    Changed,          // the row was written
    Left,             // nothing was to be written (the result dialog cancelled, or no row)
    Refused,          // the state could not be read, or the write failed: told with the reason, the row as it was
    ChangedMeanwhile, // the action was not, or no longer, in the state the choice was made on: told, the row
                      // as it was; the caller reads its list again
};
FinishOutcome ToggleFinished(TListView* list, int row, FinishIntent intent, CancelledResult cancelled);

} // namespace ActionCommands
