#pragma once

#include <QString>

// Only one reminder program runs per user: the first copy holds a lock file in the user's runtime
// folder, and a copy that finds it held ends at once.
namespace SingleInstance {

// The user's private runtime folder (PrivateFolders::runtimeFolder()); empty when there is none:
// another user could then take the names first.
QString runtimeFolder();

// The lock file in that folder; empty when there is no such folder.
QString lockFilePath();

} // namespace SingleInstance
