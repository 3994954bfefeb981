#pragma once

class QCoreApplication;

// Both programs show numbers, dates and Qt's own buttons and dialogs ("是", "否", "取消", file
// dialogs) the way a Chinese desktop does, whatever LANG says.
void InstallChineseLocale(QCoreApplication* app);
