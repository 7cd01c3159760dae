// The history store's file where SQLite does not look after it: made and checked before SQLite
// opens it, named for SQLite, and moved aside when it is damaged. A _linux and a _windows file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Which file a path names: the same for two paths only when they name one file.
struct TFileIdentity {
  uint64_t Device = 0;
  uint64_t File = 0;
  bool operator==(const TFileIdentity&) const = default;
};

// Makes the file at Path ready for SQLite to open, with the care the log gets: the folders it is
// in are created where missing, for the user alone, and so is the file (empty, mode 0600 on
// Linux); no symbolic link is followed. Path must then be a regular file of the user's, not a
// symbolic link, FIFO, device or folder; and so must its "-wal" and "-shm" companions where they
// exist, since SQLite opens them too. Returns the file's identity, for the caller to check that
// SQLite opened that same file. Throws EHistoryError naming the path and the reason.
TFileIdentity PrepareHistoryFile(const std::string& Path);

// The identity of what Path names itself (a symbolic link's own, not its target's); nothing
// where there is no file.
std::optional<TFileIdentity> FileIdentity(const std::string& Path);

// Path as SQLite takes it: UTF-8 on Windows, where the program's paths are in the ANSI code page;
// on Linux with its folder resolved, so that SQLite's own refusal of symbolic links
// (SqliteNoFollow) concerns the file alone.
std::string SqlitePath(const std::string& Path);
// The SQLITE_OPEN_* flag that makes SQLite refuse a symbolic link itself, where it has one: on
// Linux SQLite then opens the file, its -wal and its -shm with O_NOFOLLOW, so that no link put in
// the file's place after PrepareHistoryFile looked is followed either.
int SqliteNoFollow();

// Moves the damaged store at Path aside, beside it, as "<Path>.corrupt-YYYYMMDD-HHMMSS" (the UTC
// time Stamp, in microseconds since 1970; "-2", "-3" ... added where that name is taken) with its
// write-ahead log as "<aside>-wal"; its shared-memory index, which describes only the damaged
// file, is removed. Returns the name it now has. Throws EHistoryError when it cannot be moved.
std::string MoveCorruptAside(const std::string& Path, int64_t StampUs);

// "YYYYMMDD-HHMMSS" of the UTC time StampUs (microseconds since 1970).
std::string CorruptStamp(int64_t StampUs);
