#include "app/ui/panefont.h"

#include <QFontDatabase>
#include <QFontMetricsF>

namespace {

constexpr int kPanePixelSize = 12;

}  // namespace

bool EvenlySpaced(const QFont& Font) {
  const QFontMetricsF metrics(Font);
  const qreal space = metrics.horizontalAdvance(QLatin1Char(' '));
  for (char c = '!'; c <= '~'; ++c)
    if (metrics.horizontalAdvance(QLatin1Char(c)) != space) return false;
  return space > 0;
}

std::optional<QFont> FirstEvenlySpaced(const QList<QFont>& Candidates, int PixelSize) {
  for (QFont font : Candidates) {
    font.setPixelSize(PixelSize);
    if (EvenlySpaced(font)) return font;
  }
  return std::nullopt;
}

// The widths are measured rather than the face's fixed-pitch flag asked: fontconfig leaves that
// flag off for faces such as Noto Sans Mono, whose ASCII is evenly spaced all the same. A missing
// family resolves to the default proportional face and so is skipped.
QFont PaneFont() {
  QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  QList<QFont> candidates{QFont(QStringLiteral("Lucida Console")), fixed};
  for (const char* family :
       {"DejaVu Sans Mono", "Liberation Mono", "Noto Sans Mono", "FreeMono", "Courier New", "monospace"})
    candidates.append(QFont(QString::fromLatin1(family)));
  if (std::optional<QFont> font = FirstEvenlySpaced(candidates, kPanePixelSize)) return *font;
  fixed.setPixelSize(kPanePixelSize);
  return fixed;
}
