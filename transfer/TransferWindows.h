#pragma once

// Registers the export and import wizards with the window registry.
void RegisterTransferWindows();
