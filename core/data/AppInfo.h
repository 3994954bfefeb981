#pragma once

#include <QString>

// The program-wide names shown in titles, the splash and the about box.
namespace AppInfo {

inline const QString ProductName = QStringLiteral("Kelvray");
inline const QString EditionName = QStringLiteral("Sollern");
inline const QString Year = QStringLiteral("2003");
inline const QString Build = QStringLiteral("Build 040018");
inline const QString FirstTitle = QStringLiteral("Kelvray 1.28（Harlune）");

// "Kelvray Sollern（2003 Build 040018）"
QString composedTitle();

} // namespace AppInfo

// The application title: main window caption and the caption of every message box.
void SetApplicationTitle(const QString& title);
QString ApplicationTitle();
