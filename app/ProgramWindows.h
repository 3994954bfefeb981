#pragma once

// Registers the windows and commands of every subsystem with the window registry, as VARQ does at
// start: the kit's, the administration's, the records', messaging's, the information library's and
// the transfer's.
void RegisterProgramWindows();
