// Code page 1252: the program's 8-bit text. Device octets are carried into it byte for byte;
// the window turns it into Unicode, and texts that come from elsewhere (version strings, the
// locale's date and time) are brought into it.
#pragma once

#include <optional>
#include <string>

// The Unicode character of an octet. The five octets the code page leaves undefined (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) become the C1 controls of the same value, as Windows converts them.
char16_t Cp1252ToUnicode(unsigned char Octet);

// False for the five octets the code page leaves undefined.
bool Cp1252Defined(unsigned char Octet);

// The octet of a Unicode character, or nothing when the code page has none for it.
std::optional<char> Cp1252FromUnicode(char32_t Character);

// Appends the UTF-8 form of Character.
void AppendUtf8(std::string& Out, char16_t Character);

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
