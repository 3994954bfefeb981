#pragma once

#include <QStringList>

class QComboBox;
class TDBGrid;

// Reading back what a window or a routine put into its controls.
namespace TestWidgets {

// The combo's item texts in order, or with `values` the item values (each item's data as text).
QStringList comboItems(const QComboBox& combo, bool values = false);

// The titles the grid's columns show, in order.
QStringList gridTitles(const TDBGrid& grid);

} // namespace TestWidgets
