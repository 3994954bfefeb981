#pragma once

#include <QString>
#include <QStringList>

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

} // namespace ProcessStarter
