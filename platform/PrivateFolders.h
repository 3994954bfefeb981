#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

// The program's private folders: the fax images of a sending window, the file that hands the
// dial-up password to nmcli. Each lies in the user's runtime folder, where nobody else can make
// an entry, is readable by its owner only and is named "kelvray-<kind>-<process id>-XXXXXX": the
// name tells which process it belongs to, so that a later start can remove what a process that no
// longer runs (killed, crashed) left behind, and leaves alone the folders of one that still runs.
namespace PrivateFolders {

inline const QString Fax = QStringLiteral("fax");
inline const QString DialUp = QStringLiteral("dial");

// A folder that only this user can write: $XDG_RUNTIME_DIR when it is the user's own and closed
// to others, else "Kelvray-runtime" in the user's cache folder, made with mode 0700 and checked
// to be the user's own real folder. Empty when neither can be had: another user could then take
// the names first.
QString runtimeFolder();

// A new folder of this process, in the runtime folder (in the temporary folder where there is
// none); check isValid(). The QTemporaryDir removes it when it goes, unless told otherwise.
std::unique_ptr<QTemporaryDir> create(const QString& kind);

// Removes every private folder whose process no longer runs, in the runtime folder and in the
// temporary folder, where older versions made them. Only folders of this user's own go, opened
// without following a link and emptied through what was opened: a link put in a folder's place,
// even after it was listed, leads nowhere, and another user's folders stay.
void RemoveLeftovers();
// The same for one folder.
void RemoveLeftoversIn(const QString& folder);

} // namespace PrivateFolders
