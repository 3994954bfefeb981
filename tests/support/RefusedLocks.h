#pragma once

#include <QString>

#include <functional>

// Runs work on a thread of its own on which the system refuses every flock() with the error
// errorNumber (ENOLCK, EOPNOTSUPP...), as a file system that locks no file does; the calling
// thread waits for it. The refusal is the kernel's own (a seccomp filter on that thread alone),
// so the code under test calls the system as it always does. False, with the reason in *error,
// when the filter could not be set (work did not run).
bool RunWhereLocksAreRefused(int errorNumber, const std::function<void()>& work, QString* error);
