/*
 * Hands the UTF-16 results of the display text functions to Qt, adding no rules of its own.
 */
#include "app/ui/cp1252text.h"

#include "app/window/displaytext.h"

QString DisplayText(const std::string& Text) { return QString::fromStdU16String(DisplayText16(Text)); }

QString PaneTextBetween(const TPaneLines& Lines, TPanePlace From, TPanePlace To) {
  return QString::fromStdU16String(UnicodeBetween(Lines, From, To));
}
