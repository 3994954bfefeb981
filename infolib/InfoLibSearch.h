#pragma once

#include <QString>

class QComboBox;
class QWidget;

namespace InfoLibSearch {

// The LIKE pattern for "the column contains this text", with the user's own % and _ taken
// literally (the statement says ESCAPE '\').
QString containsPattern(const QString& text);

// The combo boxes of the search bands: the user types or picks; typing never adds an item.
QComboBox* newSearchCombo(const QString& objectName, QWidget* parent);

// How a search band reports its outcome: "找到N条符合条件的数据" in the status bar, or the window's
// own message when nothing was found.
void reportFound(int count, const QString& notFoundMessage, QWidget* parent);

} // namespace InfoLibSearch
