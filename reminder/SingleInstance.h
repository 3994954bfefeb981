#pragma once

#include <QString>

// Only one reminder program runs per user: the first copy holds a lock file in the user's runtime
// folder, and a copy that finds it held ends at once.
namespace SingleInstance {

// The lock file in the user's private runtime folder (PrivateFolders::runtimeFolder()); empty when
// there is no such folder: another user could then take the name first.
QString lockFilePath();

} // namespace SingleInstance
