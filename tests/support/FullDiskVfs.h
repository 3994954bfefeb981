#pragma once

#include <QString>

#include <memory>

// A disk that fills up, for tests of what a full disk does to a copy of a database. While an
// object lives, SQLite's default file system writes every file under `folder` only up to `room`
// bytes: a write past them is refused as the system's own file system refuses a write on a full
// disk (SQLITE_FULL). Other files, and connections opened before, are written as usual. Needs no
// privileges, unlike a small mounted file system.
class FullDiskVfs {
public:
    FullDiskVfs(const QString& folder, qint64 room);
    ~FullDiskVfs();
    FullDiskVfs(const FullDiskVfs&) = delete;
    FullDiskVfs& operator=(const FullDiskVfs&) = delete;

    struct State;

private:
    std::unique_ptr<State> m_state;
};
