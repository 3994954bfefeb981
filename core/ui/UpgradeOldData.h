#pragma once

class QWidget;

// The File menu's "从 1.x 升级数据(&U)...": asks, lets the user pick the old database, replaces
// the business database by the empty one (after backing it up) and copies the old data in. True
// once the business database was replaced: the program must end then. False when nothing changed
// (declined, cancelled, an old file that cannot be read, the database in use).
bool UpgradeOldVersionData(QWidget* parent);
