#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>

// Small things tests make on the file system and among processes.
namespace TestFiles {

// A folder (with its parents) holding one file of one byte.
inline bool makeFolder(const QString& path, const QString& file)
{
    QFile f(QDir(path).filePath(file));
    return QDir().mkpath(path) && f.open(QIODevice::WriteOnly) && f.write("x") == 1;
}

// The number of a process that has ended (0 when none could be started).
inline qint64 endedProcessId()
{
    QProcess p;
    p.start(QStringLiteral("/bin/true"), {});
    if (!p.waitForStarted(10000))
        return 0;
    const qint64 pid = p.processId();
    p.waitForFinished(10000);
    return pid;
}

} // namespace TestFiles
