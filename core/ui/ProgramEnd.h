#pragma once

// How VARQ ends, whoever asks: 退出 and the main window's close box (TfrmMain::closeEvent), and
// SIGTERM and SIGHUP (a session that logs out), which go the same way.
namespace ProgramEnd {

// From now on SIGTERM and SIGHUP end the program as 退出 does, with its clean-up.
void CatchTerminationSignals();

// What 退出 does, from wherever: the main window is closed, which asks the record editors with
// unsaved changes and, once they let it, ends the program whatever else is open. Before the main
// window exists (the login) the windows that are open are closed, which ends the start-up.
void Request();

} // namespace ProgramEnd
