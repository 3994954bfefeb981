#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

// The program's private folders in the temporary folder: the fax images of a sending window, the
// file that hands the dial-up password to nmcli. Each is readable by its owner only and named
// "kelvray-<kind>-<process id>-XXXXXX": the name tells which process it belongs to, so that a
// later start can remove what a process that no longer runs (killed, crashed) left behind, and
// leaves alone the folders of one that still runs.
namespace PrivateFolders {

inline const QString Fax = QStringLiteral("fax");
inline const QString DialUp = QStringLiteral("dial");

// A new folder of this process; check isValid(). The QTemporaryDir removes it when it goes,
// unless told otherwise.
std::unique_ptr<QTemporaryDir> create(const QString& kind);

// Removes every private folder whose process no longer runs.
void RemoveLeftovers();

} // namespace PrivateFolders
