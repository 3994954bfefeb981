/*
 * Names the single-instance lock file inside the private runtime folder, or gives nothing when
 * there is no such folder.
 */
#include "SingleInstance.h"

#include "PrivateFolders.h"

#include <QDir>

namespace SingleInstance {

QString lockFilePath()
{
    const QString folder = PrivateFolders::runtimeFolder();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("Nudgel.lock"));
}

} // namespace SingleInstance
