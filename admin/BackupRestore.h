#pragma once

class QWidget;

// The File menu's "数据备份(&B)" and "数据恢复(&T)" on the local business database.
void BackupDataClick(QWidget* parent);
// True once the data were restored: the business connections are closed, and the program ends
// after the message that says it must be started again. A refusal or a failure answers false and
// leaves the session with its data open.
bool RestoreDataClick(QWidget* parent);
