#include "ProcessStarter.h"

#include <QProcess>

namespace ProcessStarter {

bool startDetached(const QString& program, const QStringList& arguments, const QString& workingFolder, qint64* pid)
{
    if (program.isEmpty())
        return false;
    QProcess p;
    p.setProgram(program);
    p.setArguments(arguments);
    if (!workingFolder.isEmpty())
        p.setWorkingDirectory(workingFolder);
    p.setStandardInputFile(QProcess::nullDevice());
    return p.startDetached(pid);
}

bool startCommand(const QString& commandLine, const QStringList& extraArguments)
{
    QStringList parts = QProcess::splitCommand(commandLine);
    if (parts.isEmpty())
        return false;
    const QString program = parts.takeFirst();
    return startDetached(program, parts + extraArguments);
}

} // namespace ProcessStarter
