#pragma once

// Registers the windows of the user-interface kit (the category editor) with the window registry,
// so that the subsystems open them by form class name.
void RegisterCoreWindows();
