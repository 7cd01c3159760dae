// The program's 8-bit text as the window hands it to Qt: each line read as UTF-8 where it is UTF-8
// text, as code page 1252 otherwise (app/window/displaytext.h).
#pragma once

#include <QString>

#include <string>

#include "app/core/panelines.h"

// A line for display, where nothing may act on the display (DisplayText16).
QString DisplayText(const std::string& Text);

// The pane's text between two places as Unicode, lines ended by CR LF (UnicodeBetween): what Copy
// puts on the clipboard.
QString PaneTextBetween(const TPaneLines& Lines, TPanePlace From, TPanePlace To);
