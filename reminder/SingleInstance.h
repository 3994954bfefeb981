#pragma once

#include <QString>

// Only one reminder program runs per user: the first copy holds a lock file in the user's runtime
// folder, and a copy that finds it held ends at once.
namespace SingleInstance {

QString lockFilePath();

} // namespace SingleInstance
