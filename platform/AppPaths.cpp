/*
 * Finds the program folder in this order: VARQ_HOME, then the executable's folder once a Qt
 * application exists, then the working directory. Database and file paths are built under that
 * folder, and names are looked up exactly first, then without regard to letter case.
 */
#include "AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace AppPaths {

QString programFolder()
{
    const QString home = qEnvironmentVariable("VARQ_HOME");
    if (!home.isEmpty())
        return QDir(home).absolutePath();
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

QString databaseFolder()
{
    return QDir(programFolder()).filePath(QStringLiteral("Database"));
}

QString programFile(const QString& relativePath)
{
    return QDir(programFolder()).filePath(relativePath);
}

QString resolveInFolder(const QString& folder, const QString& fileName)
{
    QDir dir(folder);
    const QString exact = dir.filePath(fileName);
    if (QFileInfo(exact).isFile())
        return exact;
    // Hidden and system files are listed too, so a name that differs only in case is still found;
    // the first match in listing order wins.
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& e : entries) {
        if (e.compare(fileName, Qt::CaseInsensitive) == 0)
            return dir.filePath(e);
    }
    return {};
}

QString resolveDatabaseFile(const QString& fileName)
{
    return resolveInFolder(databaseFolder(), fileName);
}

} // namespace AppPaths
