#pragma once

// The prompt service's dialogs on screen (message boxes, input boxes, file dialogs). Each program
// installs them once at start, after creating its QApplication; tests run the service in test mode
// and need none.
void InstallPromptDialogs();
