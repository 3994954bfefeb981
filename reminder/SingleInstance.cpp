#include "SingleInstance.h"

#include "PrivateFolders.h"

#include <QDir>

namespace SingleInstance {

QString runtimeFolder()
{
    return PrivateFolders::runtimeFolder();
}

QString lockFilePath()
{
    const QString folder = runtimeFolder();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("Nudgel.lock"));
}

} // namespace SingleInstance
