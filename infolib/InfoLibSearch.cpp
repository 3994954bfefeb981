#include "InfoLibSearch.h"

#include "Prompt.h"
#include "StatusText.h"

#include <QComboBox>

namespace InfoLibSearch {

QString containsPattern(const QString& text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    escaped.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

QComboBox* newSearchCombo(const QString& objectName, QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(objectName);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setMaxVisibleItems(20);
    combo->setMinimumWidth(150);
    return combo;
}

void reportFound(int count, const QString& notFoundMessage, QWidget* parent)
{
    if (count > 0)
        ShowStatusText(QStringLiteral("找到") + QString::number(count) + QStringLiteral("条符合条件的数据"));
    else
        Prompt::information(notFoundMessage, parent);
}

} // namespace InfoLibSearch
