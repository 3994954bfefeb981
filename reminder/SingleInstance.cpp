#include "SingleInstance.h"

#include <QDir>

#include <unistd.h>

namespace SingleInstance {

QString lockFilePath()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists())
        return QDir(runtime).filePath(QStringLiteral("Nudgel.lock"));
    // The shared temporary folder serves every user: the name keeps each user's lock apart.
    return QDir(QDir::tempPath()).filePath(QStringLiteral("Nudgel-%1.lock").arg(getuid()));
}

} // namespace SingleInstance
