/*
 * Fills lookup combos from the data module's rows. Each loader reads all rows, appends whatever
 * was read even when the read failed, and answers the read's result.
 */
#include "KeywordCombos.h"

#include <QComboBox>

namespace {
bool addRows(QComboBox* combo, const TKeyNames& rows, bool ok)
{
    for (const TKeyName& row : rows)
        combo->addItem(row.name, row.id);
    return ok;
}
} // namespace

bool LoadKeywordCombo(QComboBox* combo, TKeywordTable table, TdmeDatabase* db)
{
    if (!combo || !db)
        return false;
    TKeyNames rows;
    const bool ok = db->LoadKeywordRows(table, rows);
    return addRows(combo, rows, ok);
}

bool LoadCityCombo(QComboBox* combo, int province, TdmeDatabase* db)
{
    if (!combo || !db)
        return false;
    TKeyNames rows;
    const bool ok = db->LoadCityRows(province, rows);
    return addRows(combo, rows, ok);
}

TComboLoader KeywordComboLoader(TKeywordTable table)
{
    // The table is captured by value, and the loader uses the default data module.
    return [table](QComboBox* combo) { return LoadKeywordCombo(combo, table); };
}
