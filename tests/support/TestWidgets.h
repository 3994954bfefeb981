#pragma once

#include <QStringList>

class QAction;
class QComboBox;
class QLineEdit;
class TDBGrid;

// Reading back what a window or a routine put into its controls.
namespace TestWidgets {

// The combo's item texts in order, or with `values` the item values (each item's data as text).
QStringList comboItems(const QComboBox& combo, bool values = false);

// The titles the grid's columns show, in order.
QStringList gridTitles(const TDBGrid& grid);

// Replaces the edit's text as the user types it: the old text selected and deleted, then each
// character a key press (Chinese committed by the input method).
void typeInto(QLineEdit* edit, const QString& text);

// Clicks the first visible, enabled button that shows the action; false when there is none.
bool clickAction(QAction* action);

} // namespace TestWidgets
