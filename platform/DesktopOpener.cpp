#include "DesktopOpener.h"

#include "ProcessStarter.h"
#include "SettingsStore.h"

namespace DesktopOpener {

bool open(const QString& target)
{
    if (target.trimmed().isEmpty())
        return false;
    const QString opener = SettingsStore::value(QStringLiteral("Programs/Opener"), QStringLiteral("xdg-open"));
    // "--" would be taken as a file by xdg-open; a target that starts with "-" is made a path instead.
    QString arg = target;
    if (arg.startsWith(QLatin1Char('-')))
        arg.prepend(QStringLiteral("./"));
    return ProcessStarter::startDetached(opener, {arg});
}

} // namespace DesktopOpener
