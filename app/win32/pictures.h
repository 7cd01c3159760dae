// The program's own pictures, drawn with GDI when the program starts: the pictures of the tool bar
// and the menus (16 x 16 at 96 dpi), and the About box's banner around the program's icon, which is
// a resource (resources.h).
#pragma once

#include <windows.h>

#include <commctrl.h>

// Places of the pictures in the picture list.
inline constexpr int kCopyPicture = 0;   // a sheet of paper lying on another
inline constexpr int kClearPicture = 1;  // a red cross
inline constexpr int kAboutPicture = 2;  // a light bulb

// The three pictures, Size x Size with a mask (drawn for 16 x 16 and scaled), in the order above.
HIMAGELIST CreatePictureList(int Size);

// The About box's banner: the program's icon, kBannerIconSize square, then the name; kBannerSize at
// 96 dpi, drawn at Dpi. Icon is the icon at that size for Dpi, drawn as it is.
inline constexpr int kBannerIconSize = 32;
inline constexpr SIZE kBannerSize{200, kBannerIconSize};
void DrawAboutBanner(HDC Dc, int Left, int Top, int Dpi, HICON Icon);
