#pragma once

#include <functional>

// The session loses its use lock as a refused restore can lose it: another program takes the
// database alone just then. The session then waits for the lock again (SessionLock::Regain, the
// user answering Yes to its question). Once the wait's please-wait box is up and settled() is
// true (or after timeoutMs), during() sees the session as it waits; then the other program lets
// the lock go. False when the lock could not be taken for the other program, or Regain answered
// false.
bool WaitForLostSessionLock(const std::function<bool()>& settled, const std::function<void()>& during,
                            int timeoutMs = 20000);
