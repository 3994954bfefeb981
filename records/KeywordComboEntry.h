#pragma once

#include <QString>

class QComboBox;

// The last entry of such a combo (its key NoneId).
inline const QString NewKeywordEntry = QStringLiteral("-- 新建 --");

// Keyword combo boxes whose last entry starts a new keyword: when index is that last entry, asks
// for the name ("请输入新的“label”值..."), chooses the entry that already has it, or creates the
// row in the keyword table and inserts it before the last entry. An empty answer or a row that
// cannot be created goes back to the first entry. Any other index leaves the combo as it is.
void ChooseOrCreateKeyword(QComboBox* combo, int index, const QString& label, const QString& table);
