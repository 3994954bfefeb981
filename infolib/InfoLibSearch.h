#pragma once

#include <QString>
#include <QVariantMap>

#include <initializer_list>
#include <utility>

class QComboBox;
class QPushButton;
class QWidget;
class SqlCondition;
class TDataSetModel;

namespace InfoLibSearch {

// Gives the data set the statement and its bound values; it stays closed until opened again.
void setStatement(TDataSetModel& dataSet, const SqlCondition& statement);
// The statement's bound values as the named parameters the reference data module's routines take.
QVariantMap parametersOf(const SqlCondition& statement);

// The combo boxes of the search bands: the user types or picks; typing never adds an item.
QComboBox* newSearchCombo(const QString& objectName, QWidget* parent);

// The find button of a search band.
QPushButton* newFindButton(QWidget* parent);

// Lays out a search window: the band of captioned combos (each caption above its combo) with the
// find button after them, and below it the grid, which takes the rest of the height.
void layOutSearchWindow(QWidget* window, std::initializer_list<std::pair<const char*, QComboBox*>> fields,
                        QPushButton* findButton, QWidget* grid);

// How a search band reports its outcome: "找到N条符合条件的数据" in the status bar, or, when
// nothing was found, an empty status bar and the window's own message.
void reportFound(int count, const QString& notFoundMessage, QWidget* parent);

// Shows why the database refused; an empty reason means the routine that failed has already
// shown its own message.
void showDatabaseError(QWidget* parent, const QString& error);

} // namespace InfoLibSearch
