#pragma once

#include <QString>
#include <QStringList>

class QProcess;

// Starts outside programs directly, never through a shell: the program and each argument travel
// as they are, so no text can change what runs.
namespace ProcessStarter {

// Starts the program detached; answers false when it could not be started. The process id is
// stored in *pid when given.
bool startDetached(const QString& program, const QStringList& arguments = {}, const QString& workingFolder = {},
                   qint64* pid = nullptr);

// Splits a command setting ("program arg1 arg2", quotes group words) into program and arguments
// and starts it detached.
bool startCommand(const QString& commandLine, const QStringList& extraArguments = {});

// Starts the program as a child that the caller keeps in *process and stops itself (the process
// ends with the caller's QProcess). Its output goes to this program's own output. Answers false,
// with the reason in *error when given, when it could not be started.
bool startChild(QProcess* process, const QString& program, const QStringList& arguments = {},
                QString* error = nullptr);

// Stops a child started by startChild: asks it to end, and ends it by force when it has not
// ended within graceMs. Nothing happens when it is not running.
void stopChild(QProcess* process, int graceMs = 3000);

// Runs a command setting (split as startCommand does, the extra arguments appended as they are)
// and waits until it ends; a run that takes longer than timeoutMs is ended by force. Answers true
// when the program ran and ended by itself with exit code 0.
bool runCommandAndWait(const QString& commandLine, const QStringList& extraArguments, int timeoutMs,
                       QString* error = nullptr);

} // namespace ProcessStarter
