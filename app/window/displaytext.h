// The program's 8-bit text as a window shows it. Entries carry device octets byte for byte; a line
// is read as UTF-8 where its octets are UTF-8 text (IsUtf8Text), as code page 1252 otherwise, and
// the windows show it by that rule, while places in it (a selection, a match) stay octets.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/panelines.h"

// A line for display, where nothing may act on the display: TAB stays TAB, the other C0 controls
// become their control pictures (U+2400 + octet), DEL becomes U+2421, the soft hyphen a plain
// hyphen (it is drawn as nothing outside a line break), and what stands for no character (the
// octets code page 1252 leaves undefined, the C1 controls of UTF-8 text) becomes U+FFFD.
std::u16string DisplayText16(std::string_view Text);

// A line as Unicode text, as it goes to the clipboard: each octet's code page 1252 character (the
// undefined ones as the C1 controls of the same value), or the characters of UTF-8 text.
std::u16string UnicodeText16(std::string_view Text);

// Where the octet at OctetColumn of Line is in its display (in UTF-16 units), and back; a column
// beyond the line stands for its end.
size_t DisplayColumn(std::string_view Line, size_t OctetColumn);
size_t OctetColumn(std::string_view Line, size_t DisplayColumn);

// The text between two places of the pane as Unicode, lines ended by CR LF, each line read by the
// rule of the whole line (not of the part selected): what Copy puts on the clipboard.
std::u16string UnicodeBetween(const TPaneLines& Lines, TPanePlace From, TPanePlace To);

// Lines joined by LineBreak, each as DisplayText16 shows it.
std::u16string DisplayLines16(const std::vector<std::string>& Lines, std::u16string_view LineBreak);
