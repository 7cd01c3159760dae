// Code page 1252: the program's 8-bit text. Device octets are carried into it byte for byte;
// the window turns it into Unicode, and texts that come from elsewhere (version strings, the
// locale's date and time) are brought into it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The Unicode character of an octet. The five octets the code page leaves undefined (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) become the C1 controls of the same value, as Windows converts them.
char16_t Cp1252ToUnicode(unsigned char Octet);

// False for the five octets the code page leaves undefined.
bool Cp1252Defined(unsigned char Octet);

// The octet of a Unicode character, or nothing when the code page has none for it.
std::optional<char> Cp1252FromUnicode(char32_t Character);

// Appends the UTF-8 form of Character.
void AppendUtf8(std::string& Out, char32_t Character);

// Whether Text is shown as UTF-8 rather than code page 1252: its octets are valid UTF-8 (RFC 3629:
// shortest forms, no surrogates, nothing beyond U+10FFFF) and hold a character beyond ASCII. Most
// devices send UTF-8 today, SnmpAdminString is UTF-8 (RFC 3411), and code page 1252 text with a
// letter beyond ASCII is hardly ever valid UTF-8; ASCII reads the same either way.
bool IsUtf8Text(std::string_view Text);

// The character of the valid UTF-8 sequence at Text[At], moving At past it.
char32_t DecodeUtf8(std::string_view Text, size_t& At);

// Code page 1252 text as UTF-8, for terminals.
std::string Cp1252ToUtf8(const std::string& Text);

// Whether a terminal acts on Character rather than showing it: a C0 control other than TAB, DEL,
// or a C1 control (0x9B alone starts an escape sequence on many terminals).
bool ActsOnTerminal(char16_t Character);

// Appends "\xHH", Octet in two upper-case hex digits: how the console and the log write an octet
// that must not act on a terminal.
void AppendHexEscape(std::string& Out, unsigned char Octet);

// Text in the multibyte encoding of the LC_CTYPE locale (UTF-8 on most systems) as code page
// 1252: characters the code page lacks become '?'. Bytes the locale cannot decode are kept as
// they are, so text from a "C" locale passes unchanged.
std::string LocaleTextToCp1252(const std::string& Text);
