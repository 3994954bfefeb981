#pragma once

// Registers the administration's windows and commands with the window registry: the options
// dialog, the LAN sharing windows, backup, restore and the upgrade of 1.x data; and installs the
// switch behind the main window's data-source list.
void RegisterAdminWindows();
