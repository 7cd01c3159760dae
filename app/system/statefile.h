// A small file of the program's own state in the user's state folder, read with care and replaced
// whole: what app/core/enginestate.h keeps the SNMPv3 engine in.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The user's state folder: $XDG_STATE_HOME/dovrane (~/.local/state/dovrane where XDG_STATE_HOME is
// unset or not an absolute path) on Linux, %LOCALAPPDATA%\Dovrane on Windows.
std::string StateFolder();

// The file's octets; none when there is no file at Path. Opened once and checked through what was
// opened: a regular file of at most MaxSize octets, never through a symbolic link (or, on Windows,
// another reparse point); on Linux also the user's own, which no other user may read or write
// (mode 0600 or less). Throws EInOutError, "Path: reason" in one line, for anything else.
std::optional<std::string> ReadStateFile(const std::string& Path, std::size_t MaxSize);

// Replaces the file at Path with Text, so that it holds the old text or the new, never a part:
// Text goes to a new file beside it (mode 0600 on Linux), which is flushed to the disk and then
// renamed over Path; a link at Path is replaced, not followed. The folders to it are made as
// needed (mode 0700 on Linux). Throws EInOutError, "Path: reason" in one line, when it cannot.
void WriteStateFile(const std::string& Path, std::string_view Text);
