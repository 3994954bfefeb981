/*
 * Wraps SQLite's default file system in one that refuses writes past a byte limit for files under
 * one folder. The constructor captures the current default, fills a sqlite3_vfs whose callbacks
 * all reach the shared State through pAppData, and registers it as the new default, so only
 * connections opened afterwards use it. fullOpen places the real file right after a FullDiskFile
 * header and decides for each file whether the limit applies. Every file method except xWrite
 * passes straight to the real file. The destructor makes the captured file system the default
 * again, then unregisters the wrapper.
 */
#include "FullDiskVfs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cstring>

// Kept behind a unique_ptr so that vfs stays at one address while SQLite has it registered and the
// callbacks read it through pAppData.
struct FullDiskVfs::State {
    sqlite3_vfs vfs{};
    sqlite3_vfs* real = nullptr;
    // The separator keeps a folder "/a/db" from also matching files under "/a/db2".
    QByteArray folder; // with a trailing separator
    qint64 room = 0;
};

namespace {

// A file of the full disk: the real file follows it in the same allocation.
struct FullDiskFile {
    sqlite3_file base;
    sqlite3_file* real;
    qint64 room; // -1: not on the full disk
};

// Valid because base is the first member: the sqlite3_file SQLite passes in is the start of a
// FullDiskFile.
sqlite3_file* realOf(sqlite3_file* file)
{
    return reinterpret_cast<FullDiskFile*>(file)->real;
}

int fullClose(sqlite3_file* f)
{
    return realOf(f)->pMethods->xClose(realOf(f));
}
int fullRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset)
{
    return realOf(f)->pMethods->xRead(realOf(f), buffer, amount, offset);
}
int fullWrite(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset)
{
    const qint64 room = reinterpret_cast<FullDiskFile*>(f)->room;
    // The whole write is refused, with nothing written. Example with room 8192: 4096 bytes at
    // offset 4096 end at 8192 and pass, while 4096 bytes at offset 4097 end at 8193 and get
    // SQLITE_FULL.
    if (room >= 0 && offset + amount > room)
        return SQLITE_FULL;
    return realOf(f)->pMethods->xWrite(realOf(f), buffer, amount, offset);
}
int fullTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    return realOf(f)->pMethods->xTruncate(realOf(f), size);
}
int fullSync(sqlite3_file* f, int flags)
{
    return realOf(f)->pMethods->xSync(realOf(f), flags);
}
int fullFileSize(sqlite3_file* f, sqlite3_int64* size)
{
    return realOf(f)->pMethods->xFileSize(realOf(f), size);
}
int fullLock(sqlite3_file* f, int level)
{
    return realOf(f)->pMethods->xLock(realOf(f), level);
}
int fullUnlock(sqlite3_file* f, int level)
{
    return realOf(f)->pMethods->xUnlock(realOf(f), level);
}
int fullCheckReservedLock(sqlite3_file* f, int* out)
{
    return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out);
}
int fullFileControl(sqlite3_file* f, int op, void* arg)
{
    return realOf(f)->pMethods->xFileControl(realOf(f), op, arg);
}
int fullSectorSize(sqlite3_file* f)
{
    return realOf(f)->pMethods->xSectorSize(realOf(f));
}
int fullDeviceCharacteristics(sqlite3_file* f)
{
    return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f));
}

// The first version of the methods: a rollback journal needs no shared memory or mapping.
const sqlite3_io_methods FullDiskMethods = {
    1,           fullClose,           fullRead,       fullWrite,        fullTruncate,
    fullSync,    fullFileSize,        fullLock,       fullUnlock,       fullCheckReservedLock,
    fullFileControl, fullSectorSize, fullDeviceCharacteristics, nullptr, nullptr,
    nullptr,     nullptr,             nullptr,        nullptr};

int fullOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    auto* state = static_cast<FullDiskVfs::State*>(vfs->pAppData);
    auto* own = reinterpret_cast<FullDiskFile*>(file);
    // The real file's storage directly follows the header; szOsFile reserves room for both.
    own->real = reinterpret_cast<sqlite3_file*>(own + 1);
    // Cleared so that, if the real open fails without setting methods, base.pMethods is null too
    // and SQLite does not call xClose on this file.
    own->real->pMethods = nullptr;
    // A file opened with no name, such as a temporary one, is never limited.
    own->room = name && std::strncmp(name, state->folder.constData(), size_t(state->folder.size())) == 0 ? state->room : -1;
    const int rc = state->real->xOpen(state->real, name, own->real, flags, outFlags);
    own->base.pMethods = own->real->pMethods ? &FullDiskMethods : nullptr;
    return rc;
}

// Everything else is the real file system's.
int fullDelete(sqlite3_vfs* v, const char* name, int syncDir)
{
    auto* real = static_cast<FullDiskVfs::State*>(v->pAppData)->real;
    return real->xDelete(real, name, syncDir);
}
int fullAccess(sqlite3_vfs* v, const char* name, int flags, int* out)
{
    auto* real = static_cast<FullDiskVfs::State*>(v->pAppData)->real;
    return real->xAccess(real, name, flags, out);
}
int fullFullPathname(sqlite3_vfs* v, const char* name, int size, char* out)
{
    auto* real = static_cast<FullDiskVfs::State*>(v->pAppData)->real;
    return real->xFullPathname(real, name, size, out);
}
int fullRandomness(sqlite3_vfs* v, int size, char* out)
{
    auto* real = static_cast<FullDiskVfs::State*>(v->pAppData)->real;
    return real->xRandomness(real, size, out);
}
int fullSleep(sqlite3_vfs* v, int microseconds)
{
    auto* real = static_cast<FullDiskVfs::State*>(v->pAppData)->real;
    return real->xSleep(real, microseconds);
}
int fullCurrentTime(sqlite3_vfs* v, double* out)
{
    auto* real = static_cast<FullDiskVfs::State*>(v->pAppData)->real;
    return real->xCurrentTime(real, out);
}
int fullGetLastError(sqlite3_vfs* v, int size, char* out)
{
    auto* real = static_cast<FullDiskVfs::State*>(v->pAppData)->real;
    return real->xGetLastError(real, size, out);
}
int fullCurrentTimeInt64(sqlite3_vfs* v, sqlite3_int64* out)
{
    auto* real = static_cast<FullDiskVfs::State*>(v->pAppData)->real;
    return real->xCurrentTimeInt64(real, out);
}

} // namespace

FullDiskVfs::FullDiskVfs(const QString& folder, qint64 room) : m_state(std::make_unique<State>())
{
    m_state->real = sqlite3_vfs_find(nullptr);
    // As SQLite names the files it opens: the whole path, links resolved.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    // canonicalFilePath() is empty for a folder that does not exist yet; the cleaned absolute path
    // stands in then.
    m_state->folder = QFile::encodeName((canonical.isEmpty() ? QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) : canonical)
                                        + QLatin1Char('/'));
    m_state->room = room;
    sqlite3_vfs& vfs = m_state->vfs;
    // Version 2 supplies xCurrentTimeInt64 but none of the version 3 system-call methods.
    vfs.iVersion = 2;
    vfs.szOsFile = int(sizeof(FullDiskFile)) + m_state->real->szOsFile;
    vfs.mxPathname = m_state->real->mxPathname;
    vfs.zName = "kelvray-full-disk";
    vfs.pAppData = m_state.get();
    vfs.xOpen = fullOpen;
    vfs.xDelete = fullDelete;
    vfs.xAccess = fullAccess;
    vfs.xFullPathname = fullFullPathname;
    vfs.xRandomness = fullRandomness;
    vfs.xSleep = fullSleep;
    vfs.xCurrentTime = fullCurrentTime;
    vfs.xGetLastError = fullGetLastError;
    vfs.xCurrentTimeInt64 = fullCurrentTimeInt64;
    // The second argument makes it the default, which is what connections opened without a named
    // file system pick up.
    sqlite3_vfs_register(&vfs, 1);
}

FullDiskVfs::~FullDiskVfs()
{
    // Connections opened through the wrapper reach State through pAppData, so they need to be
    // closed before this runs.
    sqlite3_vfs_register(m_state->real, 1);
    sqlite3_vfs_unregister(&m_state->vfs);
}
