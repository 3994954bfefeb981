#pragma once

// Registers the windows of the application core (the options dialog) with the window registry,
// so that the main window and the other subsystems open them by form class name.
void RegisterCoreWindows();
