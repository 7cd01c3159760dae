#include "ansitext.h"

#include "app/window/displaytext.h"

QString AnsiToUnicode(const std::string& text) { return QString::fromStdU16String(AnsiToUnicode16(text)); }

QString AnsiToDisplay(const std::string& text) { return QString::fromStdU16String(AnsiToDisplay16(text)); }
