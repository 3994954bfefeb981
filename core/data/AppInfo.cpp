/*
 * Composes the program's full title from its name parts and keeps the current application title,
 * passing each new title on to the message-box caption.
 */
#include "AppInfo.h"

#include "Prompt.h"

#include <QCoreApplication>

namespace AppInfo {

QString composedTitle()
{
    return ProductName + QLatin1Char(' ') + EditionName + QStringLiteral("（") + Year + QLatin1Char(' ') + Build
         + QStringLiteral("）");
}

} // namespace AppInfo

namespace {
QString g_title = AppInfo::FirstTitle;
}

void SetApplicationTitle(const QString& title)
{
    g_title = title;
    Prompt::setCaption(title);
}

QString ApplicationTitle()
{
    return g_title;
}
