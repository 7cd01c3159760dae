// The program's 8-bit text as a window shows it. Entries carry device octets byte for byte; the
// windows read them as code page 1252.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Text for display, one character per octet, where no octet may act on the display: TAB stays
// TAB, the other C0 controls become their control pictures (U+2400 + octet), DEL becomes U+2421,
// the soft hyphen a plain hyphen (it is drawn as nothing outside a line break), and the octets
// code page 1252 leaves undefined become U+FFFD.
std::u16string Cp1252ToDisplay16(const std::string& Text);

// Code page 1252 text as Unicode, one character per octet (Cp1252ToUnicode).
std::u16string Cp1252ToUnicode16(const std::string& Text);

// Lines joined by LineBreak, each as Cp1252ToDisplay16 shows it.
std::u16string DisplayLines16(const std::vector<std::string>& Lines, std::u16string_view LineBreak);
