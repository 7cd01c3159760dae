// The About box's two texts, the same in both windows: lines of code page 1252 text, which each
// window joins with its own line break and shows with the control pictures of displaytext.h.
#pragma once

#include <string>
#include <vector>

class TVersionReader;

// The version lines: the file's description, version and date, an empty line, the copyright line.
std::vector<std::string> AboutVersionLines(const TVersionReader& Version);

// The contact lines: "Web:" and "Email:", each followed by a TAB and the maker's address (the
// project's facts, cmake/DovraneFacts.cmake).
std::vector<std::string> AboutContactLines();

// The longest label of the contact lines, which the tab stop lines the addresses up after.
inline constexpr const char* AboutContactLabel = "Email:";
