#pragma once

// Registers the windows of the information library with the window registry.
void RegisterInfoLibWindows();
