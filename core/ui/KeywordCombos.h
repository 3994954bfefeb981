#pragma once

#include "dmeDatabase.h"

#include <functional>

class QComboBox;

// The lookup combos of the windows, filled from the business data module's keyword rows. Each
// appends every row, Name as the text and ID as the item's data (Qt::UserRole, an int); nothing is
// cleared and no entry of its own added. False on a database error or a key that is not a whole
// number (the module's lastError() tells why); the rows read before it are added.
bool LoadKeywordCombo(QComboBox* combo, TKeywordTable table, TdmeDatabase* db = dmeDatabase);
// The cities of the province.
bool LoadCityCombo(QComboBox* combo, int province, TdmeDatabase* db = dmeDatabase);

// Fills a combo, e.g. LoadKeywordCombo on one table; empty for a list without one.
using TComboLoader = std::function<bool(QComboBox*)>;
// LoadKeywordCombo on the table with the program's data module.
TComboLoader KeywordComboLoader(TKeywordTable table);
