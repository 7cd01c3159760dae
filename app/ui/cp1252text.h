// The program's 8-bit text as the window hands it to Qt. Entries carry device octets byte for
// byte; the window reads them as code page 1252.
#pragma once

#include <QString>

#include <string>

// Code page 1252 text as Unicode, one character per octet. The five octets that code page 1252
// leaves undefined become the C1 controls of the same value, as Windows converts them.
QString Cp1252ToQString(const std::string& text);

// The same text for display, where no octet may act on the display: TAB stays TAB, the other C0
// controls become their control pictures (U+2400 + octet), DEL becomes U+2421, the soft hyphen a
// plain hyphen, and the undefined octets become U+FFFD.
QString Cp1252ToDisplay(const std::string& text);
