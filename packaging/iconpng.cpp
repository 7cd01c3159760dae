// Writes the program's icon, the light bulb of its About action (app/ui/pictures.cpp), as PNG files
// for the hicolor icon theme, drawn by the same code at each size so that they match the window.
// Usage: dovrane_iconpng FOLDER NAME SIZE... (writes FOLDER/<SIZE>x<SIZE>/apps/NAME.png)
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <cstdlib>

#include "app/ui/pictures.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fputs("usage: dovrane_iconpng FOLDER NAME SIZE...\n", stderr);
    return 2;
  }
  // A build machine need not have a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  int qtArgc = 1;
  QGuiApplication application(qtArgc, argv);

  const QString folder = QString::fromLocal8Bit(argv[1]);
  const QString name = QString::fromLocal8Bit(argv[2]);
  const QIcon picture = AboutPicture();
  for (int i = 3; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    if (size <= 0 || size > 1024) {
      std::fprintf(stderr, "dovrane_iconpng: bad size '%s'\n", argv[i]);
      return 2;
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
      QPainter painter(&image);
      picture.paint(&painter, QRect(0, 0, size, size));
    }
    const QString sizeFolder = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(size);
    const QString file = sizeFolder + QLatin1Char('/') + name + QStringLiteral(".png");
    if (!QDir().mkpath(sizeFolder) || !image.save(file, "PNG")) {
      std::fprintf(stderr, "dovrane_iconpng: cannot write %s\n", qPrintable(file));
      return 1;
    }
  }
  return 0;
}
