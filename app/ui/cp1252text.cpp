#include "app/ui/cp1252text.h"

#include "app/window/displaytext.h"

QString Cp1252ToQString(const std::string& text) { return QString::fromStdU16String(Cp1252ToUnicode16(text)); }

QString Cp1252ToDisplay(const std::string& text) { return QString::fromStdU16String(Cp1252ToDisplay16(text)); }
