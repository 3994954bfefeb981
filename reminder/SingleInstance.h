#pragma once

#include <QString>

// Only one reminder program runs per user: the first copy holds a lock file in the user's runtime
// folder, and a copy that finds it held ends at once.
namespace SingleInstance {

// A folder that only this user can write: $XDG_RUNTIME_DIR when it is the user's own and closed
// to others, else "Kelvray-runtime" in the user's cache folder, made with mode 0700 and checked
// to be the user's own real folder. Empty when neither can be had: another user could then take
// the names first.
QString runtimeFolder();

// The lock file in that folder; empty when there is no such folder.
QString lockFilePath();

} // namespace SingleInstance
