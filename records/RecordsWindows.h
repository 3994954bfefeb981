#pragma once

// Registers the windows of customers, contact persons, projects, contracts, products, actions, calendar, import and export with the window registry.
void RegisterRecordsWindows();
