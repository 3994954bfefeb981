#pragma once

// Whether this computer has a way out to the Internet: a default route, or a network interface
// that is up and carries an address beyond this machine and its own link. The mail-server test asks
// it before it tries to reach a server.
bool IsInternetConnected();

namespace InternetConnection {

// Test hook: answer as if connected or not, whatever the machine's network is; Real returns to the
// machine's own state.
enum class TestState { Real, Connected, Disconnected };
void setTestState(TestState state);

} // namespace InternetConnection
