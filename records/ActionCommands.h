#pragma once

#include <QList>

#include <functional>

class QDialog;
class QObject;
class QString;
class QWidget;

// The commands on actions that both the action list (TfrmAction) and the calendar (TfrmMyCalendar)
// carry, so that the two windows edit, delete, print and export actions in one way. Each takes the
// keys of the actions selected in whichever list the window works on.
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

} // namespace ActionCommands
