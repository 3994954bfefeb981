/*
 * Starts outside programs with QProcess from a program name and an argument list, never from a
 * shell line. startCommand and runCommandAndWait split a command setting with
 * QProcess::splitCommand and use its first word as the program. startChild and stopChild manage a
 * child kept by the caller. runCommandAndWait builds on those two with a local QProcess that it
 * waits for.
 */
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
    // The child reads the null device instead of this program's input.
    p.setStandardInputFile(QProcess::nullDevice());
    return p.startDetached(pid);
}

bool startCommand(const QString& commandLine, const QStringList& extraArguments)
{
    QStringList parts = QProcess::splitCommand(commandLine);
    if (parts.isEmpty())
        return false;
    // With "viewer --page 2" and extra arguments {"f.pdf"}, the program is viewer and its
    // arguments are --page, 2 and f.pdf.
    const QString program = parts.takeFirst();
    return startDetached(program, parts + extraArguments);
}

bool startChild(QProcess* process, const QString& program, const QStringList& arguments, QString* error)
{
    if (!process || program.isEmpty())
        return false;
    process->setProgram(program);
    process->setArguments(arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    // Nobody reads the child's output: a pipe left unread would stall it once full.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start();
    // This blocks for up to Qt's default of 30 seconds; a program that cannot be found fails here,
    // and errorString gives the reason.
    if (process->waitForStarted())
        return true;
    if (error)
        *error = process->errorString();
    return false;
}

void stopChild(QProcess* process, int graceMs)
{
    if (!process || process->state() == QProcess::NotRunning)
        return;
    process->terminate();
    // The second wait after kill lets the process finish ending, so in the worst case this call
    // blocks for about twice graceMs.
    if (!process->waitForFinished(graceMs)) {
        process->kill();
        process->waitForFinished(graceMs);
    }
}

bool runCommandAndWait(const QString& commandLine, const QStringList& extraArguments, int timeoutMs, QString* error)
{
    QStringList parts = QProcess::splitCommand(commandLine);
    if (parts.isEmpty()) {
        if (error)
            *error = QStringLiteral("没有设置要运行的程序。");
        return false;
    }
    QProcess p;
    const QString program = parts.takeFirst();
    if (!startChild(&p, program, parts + extraArguments, error))
        return false;
    if (!p.waitForFinished(timeoutMs)) {
        // A run that timed out is stopped with a one-second grace before the error is set.
        stopChild(&p, 1000);
        if (error)
            *error = QStringLiteral("程序“%1”运行超时。").arg(program);
        return false;
    }
    // A crash counts as a failure even when exitCode reads 0.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("程序“%1”没有正常结束。").arg(program);
        return false;
    }
    return true;
}

} // namespace ProcessStarter
