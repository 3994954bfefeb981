#pragma once

// How VARQ ends, whoever asks: 退出 and the main window's close box (TfrmMain::closeEvent), and
// SIGTERM and SIGHUP (a session that logs out), which end it the same way without questions.
namespace ProgramEnd {

// From now on SIGTERM and SIGHUP end the program as 退出 does, with its clean-up.
void CatchTerminationSignals();

// Ends the program as 退出 does, whatever is open, but without the record editors' questions: a
// session that ends leaves nobody to answer them (TfrmMain::EndNow). Before the main window exists
// (the login) the windows that are open are closed, which ends the start-up.
void Request();

} // namespace ProgramEnd
