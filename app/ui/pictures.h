// The program's own pictures, drawn in code as vector shapes so that they stay sharp at 16 x 16
// and at any device pixel ratio.
#pragma once

#include <QIcon>
#include <QPixmap>

QIcon CopyPicture();   // a sheet of paper lying on another
QIcon ClearPicture();  // a red cross
QIcon AboutPicture();  // a light bulb

// The About box's 202 x 23 banner (logical pixels), rendered for the given device pixel ratio.
QPixmap AboutBanner(qreal devicePixelRatio);
