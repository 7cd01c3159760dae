#include "app/win32/pictures.h"

#include <cstdint>
#include <stdexcept>
#include <utility>

#include "app/win32/window.h"

namespace {

constexpr int kSize = 16;
// Pixels of this colour are transparent; no picture uses it.
constexpr COLORREF kKey = RGB(0xFF, 0x00, 0xFF);

using TDrawFn = void (*)(HDC);

// Selects an object into a device context for as long as it lives.
class TSelected {
 public:
  TSelected(HDC Dc, HGDIOBJ Object) : FDc(Dc), FOld(SelectObject(Dc, Object)) {}
  ~TSelected() { SelectObject(FDc, FOld); }
  TSelected(const TSelected&) = delete;
  TSelected& operator=(const TSelected&) = delete;

 private:
  HDC FDc;
  HGDIOBJ FOld;
};

TGdiObject<HPEN> Pen(COLORREF Colour, int Width) { return TGdiObject<HPEN>(CreatePen(PS_SOLID, Width, Colour)); }
TGdiObject<HBRUSH> Brush(COLORREF Colour) { return TGdiObject<HBRUSH>(CreateSolidBrush(Colour)); }

void Line(HDC Dc, int X1, int Y1, int X2, int Y2) {
  MoveToEx(Dc, X1, Y1, nullptr);
  LineTo(Dc, X2, Y2);
}

// A sheet with its top right corner folded, ruled, in the box Left..Right, Top..Bottom (inclusive).
void DrawSheet(HDC Dc, int Left, int Top, int Right, int Bottom) {
  constexpr int fold = 3;
  const auto outline = Pen(RGB(0x55, 0x5B, 0x66), 1);
  const auto paper = Brush(RGB(0xFF, 0xFF, 0xFF));
  TSelected pen(Dc, outline.get()), brush(Dc, paper.get());
  const POINT page[] = {{Left, Top}, {Right - fold, Top}, {Right, Top + fold}, {Right, Bottom}, {Left, Bottom}};
  Polygon(Dc, page, 5);
  const auto rule = Pen(RGB(0x8C, 0xA6, 0xC8), 1);
  TSelected rulePen(Dc, rule.get());
  for (int y = Top + 3; y < Bottom - 1; y += 2) Line(Dc, Left + 2, y, Right - 1, y);
}

void DrawCopy(HDC Dc) {
  DrawSheet(Dc, 1, 0, 9, 10);
  DrawSheet(Dc, 6, 5, 14, 15);
}

void DrawClear(HDC Dc) {
  for (const auto& [colour, width] : {std::pair{RGB(0x8B, 0x10, 0x10), 4}, std::pair{RGB(0xE0, 0x22, 0x22), 2}}) {
    const auto stroke = Pen(colour, width);  // wide pens end in round caps
    TSelected pen(Dc, stroke.get());
    Line(Dc, 3, 3, 12, 12);
    Line(Dc, 12, 3, 3, 12);
  }
}

// The glass of the bulb as the current path.
void GlassPath(HDC Dc) {
  BeginPath(Dc);
  MoveToEx(Dc, 5, 10, nullptr);
  const POINT curves[] = {{5, 8},  {2, 7},  {2, 5},  {2, 2},  {4, 0},  {8, 0},
                          {11, 0}, {13, 2}, {13, 5}, {13, 7}, {10, 8}, {10, 10}};
  PolyBezierTo(Dc, curves, 12);
  CloseFigure(Dc);
  EndPath(Dc);
}

void DrawBulb(HDC Dc) {
  // The glow: rings from the rim's colour to a pale centre up and left of the middle, clipped to
  // the glass, as a radial gradient would paint it.
  GlassPath(Dc);
  SelectClipPath(Dc, RGN_COPY);
  {
    const auto none = TGdiObject<HPEN>(CreatePen(PS_NULL, 0, 0));
    TSelected pen(Dc, none.get());
    constexpr int rings = 7, cx = 6, cy = 4;
    for (int r = rings; r >= 1; --r) {
      const int t = r * 256 / rings;  // 0 at the centre, 256 at the rim
      const auto mix = [t](int centre, int rim) { return (centre * (256 - t) + rim * t) / 256; };
      const auto fill = Brush(RGB(mix(0xFF, 0xF5), mix(0xFB, 0xC4), mix(0xC8, 0x00)));
      TSelected brush(Dc, fill.get());
      Ellipse(Dc, cx - r - 2, cy - r - 2, cx + r + 3, cy + r + 3);
    }
  }
  SelectClipRgn(Dc, nullptr);
  {
    const auto rim = Pen(RGB(0x9A, 0x74, 0x00), 1);
    TSelected pen(Dc, rim.get());
    GlassPath(Dc);
    StrokePath(Dc);
  }
  {
    const auto filament = Pen(RGB(0xC8, 0x7A, 0x00), 1);
    TSelected pen(Dc, filament.get());
    Line(Dc, 6, 9, 6, 5);
    Line(Dc, 9, 9, 9, 5);
  }
  const auto metal = Pen(RGB(0x4A, 0x4F, 0x57), 1);
  const auto screw = Brush(RGB(0xA8, 0xAE, 0xB6));
  const auto tip = Brush(RGB(0x4A, 0x4F, 0x57));
  TSelected pen(Dc, metal.get());
  {
    TSelected brush(Dc, screw.get());
    Rectangle(Dc, 5, 10, 11, 14);
    Line(Dc, 5, 12, 11, 12);
  }
  TSelected brush(Dc, tip.get());
  Rectangle(Dc, 6, 13, 10, 15);
}

// A top-down 32-bit bitmap whose pixels can be read and written.
struct TDib {
  TGdiObject<HBITMAP> Bitmap;
  uint32_t* Pixels = nullptr;  // 0xAARRGGBB
};

TDib NewDib(int Width, int Height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = Width;
  info.bmiHeader.biHeight = -Height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap) throw std::runtime_error("Cannot create a picture");
  return {TGdiObject<HBITMAP>(bitmap), static_cast<uint32_t*>(bits)};
}

// The picture at Size x Size on the key colour: drawn in the pixels of 16 x 16, which the device
// context maps to Size, pens included.
TDib DrawPicture(TDrawFn Draw, int Size) {
  TDib dib = NewDib(Size, Size);
  HDC dc = CreateCompatibleDC(nullptr);
  {
    TSelected bitmap(dc, dib.Bitmap.get());
    const RECT all{0, 0, Size, Size};
    const auto key = Brush(kKey);
    FillRect(dc, &all, key.get());
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, kSize, kSize, nullptr);
    SetViewportExtEx(dc, Size, Size, nullptr);
    Draw(dc);
    GdiFlush();
  }
  DeleteDC(dc);
  return dib;
}

}  // namespace

HIMAGELIST CreatePictureList(int Size) {
  HIMAGELIST list = ImageList_Create(Size, Size, ILC_COLOR24 | ILC_MASK, 3, 0);
  if (!list) throw std::runtime_error("Cannot create the picture list");
  for (TDrawFn draw : {DrawCopy, DrawClear, DrawBulb})
    ImageList_AddMasked(list, DrawPicture(draw, Size).Bitmap.get(), kKey);
  return list;
}

void DrawAboutBanner(HDC Dc, int Left, int Top, int Dpi, HICON Icon) {
  // The icon's own pixels, not scaled again.
  const int iconSize = Scaled(kBannerIconSize, Dpi);
  DrawIconEx(Dc, Left, Top, Icon, iconSize, iconSize, 0, nullptr, DI_NORMAL);
  const int saved = SaveDC(Dc);
  SetViewportOrgEx(Dc, Left, Top, nullptr);
  // Drawn in pixels at 96 dpi, which the device context maps to Dpi: fonts included.
  SetMapMode(Dc, MM_ANISOTROPIC);
  SetWindowExtEx(Dc, 96, 96, nullptr);
  SetViewportExtEx(Dc, Dpi, Dpi, nullptr);
  const COLORREF blue = RGB(0x1F, 0x4E, 0x8C);
  // DejaVu Sans's look where it is installed, Verdana's where it is not.
  const auto name = NewFont(L"Verdana", 18, FW_BOLD, VARIABLE_PITCH | FF_SWISS);
  const auto tagline = NewFont(L"Verdana", 10, FW_NORMAL, VARIABLE_PITCH | FF_SWISS);
  SetBkMode(Dc, TRANSPARENT);
  constexpr int nameLeft = kBannerIconSize + 8;
  int taglineLeft = nameLeft;
  {
    TSelected font(Dc, name.get());
    SIZE extent{};
    GetTextExtentPoint32W(Dc, L"Dovrane", 7, &extent);
    taglineLeft += extent.cx + 6;
    RECT box{nameLeft, 0, taglineLeft, kBannerSize.cy};
    SetTextColor(Dc, blue);
    DrawTextW(Dc, L"Dovrane", 7, &box, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  TSelected font(Dc, tagline.get());
  RECT box{taglineLeft, 2, kBannerSize.cx, kBannerSize.cy + 2};
  SetTextColor(Dc, RGB(0x55, 0x5B, 0x66));
  DrawTextW(Dc, L"trap viewer", 11, &box, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  RestoreDC(Dc, saved);
}
