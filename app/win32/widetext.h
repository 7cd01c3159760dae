// The program's strings as the wide (UTF-16) strings of the windows.
#pragma once

#include <string>

// Text of the ANSI code page, which paths and system messages are in, as UTF-16.
std::wstring SystemToWide(const std::string& Text);
// The other way, for messages that name a path: a character the code page lacks becomes '?'.
std::string WideToSystem(const std::wstring& Text);

// UTF-16 of the shared text units as the wide characters of the system: the same 16-bit units.
inline const wchar_t* WideChars(const std::u16string& Text) { return reinterpret_cast<const wchar_t*>(Text.c_str()); }
