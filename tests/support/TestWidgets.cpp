#include "TestWidgets.h"

#include "DBGrid.h"

#include <QComboBox>

namespace TestWidgets {

QStringList comboItems(const QComboBox& combo, bool values)
{
    QStringList out;
    for (int i = 0; i < combo.count(); ++i)
        out << (values ? combo.itemData(i).toString() : combo.itemText(i));
    return out;
}

QStringList gridTitles(const TDBGrid& grid)
{
    QStringList out;
    for (int c = 0; c < grid.gridColumnCount(); ++c)
        out << grid.model()->headerData(c, Qt::Horizontal).toString();
    return out;
}

} // namespace TestWidgets
