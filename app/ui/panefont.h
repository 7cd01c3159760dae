// The pane's font: one whose printable ASCII characters all take the same width, so that the
// columns of the trap entries line up whatever faces the machine has.
#pragma once

#include <QFont>
#include <QList>

#include <optional>

// Whether the printable ASCII characters (0x20..0x7E) all advance by the same width in Font.
bool EvenlySpaced(const QFont& Font);

// The first of Candidates that is evenly spaced at PixelSize, set to that size; none when no
// candidate is.
std::optional<QFont> FirstEvenlySpaced(const QList<QFont>& Candidates, int PixelSize);

// "Lucida Console" at 12 px, else the system's fixed font, else a known monospace family, whichever
// comes first evenly spaced; the system's fixed font when none is.
QFont PaneFont();
