#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Whole database files: consistent copies and checks, for backup, restore and the replacing of a
// database by another. Every routine answers false with a message in *error and leaves the target
// as it was when it fails.
namespace DatabaseFiles {

// Copies the database `source` to `target` with SQLite's online backup, so that the copy is one
// consistent state of the database even while another program writes to it. The copy is made in a
// new file beside the target, checked, written to the disk, and then renamed over the target in
// one step: the target is either the old file or the whole copy, never half of one. The folder is
// written to the disk after the rename, so a power cut soon after the answer cannot bring the old
// file back. A rollback journal left beside the target belongs to the file being replaced and is
// removed first. When only the folder could not be written after the rename, the copy is in the
// target's place all the same: *renamed (when given) tells.
bool CopyDatabase(const QString& source, const QString& target, QString* error, bool* renamed = nullptr);

// Puts a file in the place of another (rename), the file written to the disk before and the
// folder after: once it answers true, the new file stays in place through a power cut. False
// with the reason in *error; when the folder could not be written the file was renamed all the
// same (*renamed tells, when given).
bool ReplaceFile(const QString& file, const QString& target, QString* error, bool* renamed = nullptr);

// Writes what the system holds of a file or a folder (a new name in it) to the disk (fsync).
// False with the reason in *error.
bool SyncToDisk(const QString& path, QString* error);
// What SyncToDisk() calls on the open file or folder: the system's fsync unless a test put its
// own in place (to see the order of the calls, or to fail one as a failing disk does), answering 0
// or an error number. An empty one puts the system's back.
using SyncCall = std::function<int(int descriptor, const QString& path)>;
void SetSyncCall(SyncCall call);

// How deep the check of a database file goes: the whole integrity check (every index against its
// table), or the check of the file's structure alone, which takes a fraction of the time on a
// large file and serves a file this program has just built itself.
enum class CheckDepth { Full, Structure };

// True when the file is an SQLite database that passes the engine's check and holds every table
// of `requiredTables` (letter case ignored).
bool IsSoundDatabase(const QString& path, const QStringList& requiredTables, QString* error,
                     CheckDepth depth = CheckDepth::Full);

// A free name beside the target for a file that takes the target's name once it is complete:
// ".<name>.copy-<8 hex digits>", the one pattern such files have, so leftovers of an interrupted
// run can be told by it.
QString TemporarySibling(const QString& target);

// The first bytes of an SQLite 3 file.
bool HasSqliteHeader(const QString& path);

} // namespace DatabaseFiles
