#pragma once

#include <QString>
#include <QStringList>

// Whole database files: consistent copies and checks, for backup, restore and the replacing of a
// database by another. Every routine answers false with a message in *error and leaves the target
// as it was when it fails.
namespace DatabaseFiles {

// Copies the database `source` to `target` with SQLite's online backup, so that the copy is one
// consistent state of the database even while another program writes to it. The copy is made in a
// new file beside the target, checked, and then renamed over the target in one step: the target
// is either the old file or the whole copy, never half of one. A rollback journal left beside the
// target belongs to the file being replaced and is removed first.
bool CopyDatabase(const QString& source, const QString& target, QString* error);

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
