/*
 * Handles the new-keyword entry of keyword combos. After asking for a name, which is trimmed, it
 * looks for an exact match among the entries before the last one. Otherwise it has dmeDatabase
 * find or create the keyword and inserts it with its key as item data.
 */
#include "KeywordComboEntry.h"

#include "Common.h"
#include "dmeDatabase.h"

#include <QComboBox>

void ChooseOrCreateKeyword(QComboBox* combo, int index, const QString& label, const QString& table)
{
    const int newAt = combo->count() - 1;
    if (index != newAt)
        return;
    const QString name =
        ShowInputBox(QStringLiteral("新建"), QStringLiteral("请输入新的“") + label + QStringLiteral("”值，然后单击“确定”..."), QString())
            .trimmed();
    if (name.isEmpty()) {
        combo->setCurrentIndex(0);
        return;
    }
    for (int i = 0; i < newAt; ++i) {
        if (combo->itemText(i) == name) {
            combo->setCurrentIndex(i);
            return;
        }
    }
    const int key = dmeDatabase ? dmeDatabase->FindOrCreateKeyword(table, name) : -1;
    if (key < 0) {
        combo->setCurrentIndex(0);
        return;
    }
    combo->insertItem(newAt, name, key);
    combo->setCurrentIndex(newAt);
}
