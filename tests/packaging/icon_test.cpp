// The icon's SVG is drawn by hand after the window's light bulb (DrawBulb in app/ui/pictures.cpp),
// while the PNGs the build installs are drawn by that code itself (packaging/iconpng.cpp): at every
// size, the SVG must look like the PNG, so that a change to one drawing without the other shows.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cstdlib>

namespace {

QImage Png(int size) {
  const QString file = QStringLiteral(DOVRANE_ICON_FOLDER "/%1x%1/apps/" DOVRANE_ICON_NAME ".png").arg(size);
  QImage image(file);
  EXPECT_FALSE(image.isNull()) << qPrintable(file);
  return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage Svg(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QSvgRenderer svg(QStringLiteral(DOVRANE_ICON_SVG));
  EXPECT_TRUE(svg.isValid()) << DOVRANE_ICON_SVG;
  QPainter painter(&image);
  svg.render(&painter, QRectF(0, 0, size, size));
  return image;
}

// How far apart two pictures of one size are: the largest difference of a channel at any pixel, in
// steps of 1/255 (premultiplied, so that transparent pixels compare equal whatever their colour).
int Difference(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return 255;
  int largest = 0;
  for (int y = 0; y < a.height(); ++y) {
    const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const auto* rowB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x) {
      largest = std::max({largest, std::abs(qRed(rowA[x]) - qRed(rowB[x])), std::abs(qGreen(rowA[x]) - qGreen(rowB[x])),
                          std::abs(qBlue(rowA[x]) - qBlue(rowB[x])), std::abs(qAlpha(rowA[x]) - qAlpha(rowB[x]))});
    }
  }
  return largest;
}

// The same shapes drawn through the SVG renderer may round an edge pixel a step or two apart; a
// shape moved by a quarter pixel is tens of steps off, and a colour changed beyond what the eye
// tells apart is off by as much as it changed.
constexpr int kSamePicture = 8;

class IconSvgTest : public testing::TestWithParam<int> {};

TEST_P(IconSvgTest, LooksLikeThePngDrawnByTheWindowsCode) {
  EXPECT_LT(Difference(Svg(GetParam()), Png(GetParam())), kSamePicture);
}

// The measure has teeth: the same picture one pixel to the side is far off.
TEST_P(IconSvgTest, TellsAPictureMovedByOnePixelApart) {
  const QImage png = Png(GetParam());
  QImage moved(png.size(), png.format());
  moved.fill(Qt::transparent);
  QPainter(&moved).drawImage(1, 0, png);
  EXPECT_GT(Difference(Svg(GetParam()), moved), 4 * kSamePicture);
}

INSTANTIATE_TEST_SUITE_P(ThemeSizes, IconSvgTest, testing::Values(16, 22, 24, 32, 48, 64, 128, 256));

}  // namespace
