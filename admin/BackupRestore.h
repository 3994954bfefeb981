#pragma once

class QWidget;

// The File menu's "数据备份(&B)" and "数据恢复(&T)" on the local business database.
void BackupDataClick(QWidget* parent);
// After a restore, successful or not, the business connections stay closed until the program is
// started again.
void RestoreDataClick(QWidget* parent);
