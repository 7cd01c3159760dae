// The windows laid out for the dots per inch of their monitor: the main window as it opens and as
// it becomes when Windows tells it that it has moved to a monitor of another scale
// (WM_DPICHANGED), its menus with every caption apart from its shortcut, and the About box with
// its texts whole and the program's icon at every scale.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/core/scopeexit.h"
#include "app/win32/application.h"
#include "app/win32/panememo.h"
#include "app/win32/resources.h"
#include "app/win32/ufmAbout.h"
#include "app/win32/ufmMain.h"
#include "app/win32/usersettings.h"
#include "support/tempfolder.h"

namespace {

// The pixels of a picture, top row first, each 0x00RRGGBB.
struct TPixels {
  int Width = 0;
  int Height = 0;
  std::vector<uint32_t> Pixels;
  uint32_t At(int X, int Y) const { return Pixels[static_cast<size_t>(Y) * Width + X] & 0xFFFFFF; }
};

// What Paint draws on a Width x Height bitmap, read back.
template <class TPaint>
TPixels Painted(int Width, int Height, TPaint Paint) {
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(info.bmiHeader), Width, -Height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  Paint(dc);
  GdiFlush();
  TPixels pixels{Width, Height, {}};
  const auto* first = static_cast<const uint32_t*>(bits);
  pixels.Pixels.assign(first, first + static_cast<size_t>(Width) * Height);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bitmap);
  return pixels;
}

// The place of Part in Whole, pixel for pixel, if it is there.
std::optional<POINT> Find(const TPixels& Whole, const TPixels& Part) {
  for (int top = 0; top + Part.Height <= Whole.Height; ++top)
    for (int left = 0; left + Part.Width <= Whole.Width; ++left) {
      bool same = true;
      for (int y = 0; same && y < Part.Height; ++y)
        for (int x = 0; same && x < Part.Width; ++x) same = Whole.At(left + x, top + y) == Part.At(x, y);
      if (same) return POINT{left, top};
    }
  return std::nullopt;
}

int Height(HWND Window) {
  RECT place{};
  GetWindowRect(Window, &place);
  return place.bottom - place.top;
}

// The character height of the font a control draws with.
int FontHeight(HWND Control) {
  LOGFONTW font{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(Control, WM_GETFONT, 0, 0)), sizeof(font), &font);
  return -font.lfHeight;
}

int PictureSize(HWND ToolBar) {
  int width = 0, height = 0;
  ImageList_GetIconSize(reinterpret_cast<HIMAGELIST>(SendMessageW(ToolBar, TB_GETIMAGELIST, 0, 0)), &width, &height);
  EXPECT_EQ(width, height);
  return width;
}

TEST(MainWindowDpi, EverySizeFollowsTheMonitorsScale) {
  TApplication application;
  TTempFolder folder;
  TMainWindowSettings settings;
  settings.LogFile = folder / "traps.log";
  settings.TrapPort = 0;
  settings.Listen = {"127.0.0.1"};
  // The window remembers its place when it closes: under a key of its own, not the one the whole
  // program's test reads in the same Wine prefix meanwhile.
  static constexpr wchar_t kKey[] = L"Software\\Dovrane dpi_test";
  RegDeleteTreeW(HKEY_CURRENT_USER, kKey);
  const TScopeExit forget([] { RegDeleteTreeW(HKEY_CURRENT_USER, kKey); });
  TfmMain window(settings, TUserSettings(kKey));

  // Sizes at 96 dpi, then at 144 (150 %) and 192 (200 %): tool bar band, filter box, fonts of the
  // status bar and the pane, the tool bar's pictures.
  const struct {
    int Dpi, Band, FilterHeight, StatusFont, PaneFont, Picture;
  } scales[] = {{144, 44, 32, 17, 18, 24}, {192, 58, 42, 22, 24, 32}, {96, 29, 21, 11, 12, 16}};
  const int opened = WindowDpi(window.Handle());
  EXPECT_EQ(Height(window.ToolBar1), MulDiv(29, opened, 96)) << "opened at " << opened << " dpi";
  for (const auto& scale : scales) {
    // What Windows offers fits the test's screen, whatever the scale.
    RECT offered{10 + scale.Dpi, 20, 10 + scale.Dpi + 700, 20 + 600};
    SendMessageW(window.Handle(), WM_DPICHANGED, MAKEWPARAM(scale.Dpi, scale.Dpi), reinterpret_cast<LPARAM>(&offered));
    RECT now{};
    GetWindowRect(window.Handle(), &now);
    EXPECT_TRUE(EqualRect(&now, &offered)) << "the place Windows offers, at " << scale.Dpi;
    EXPECT_EQ(Height(window.ToolBar1), scale.Band) << scale.Dpi;
    EXPECT_EQ(Height(window.FilterEdit), scale.FilterHeight) << scale.Dpi;
    EXPECT_EQ(FontHeight(window.StatusBar1), scale.StatusFont) << scale.Dpi;
    EXPECT_EQ(FontHeight(window.FilterEdit), scale.StatusFont) << scale.Dpi;
    EXPECT_EQ(FontHeight(window.Memo1->Handle()), scale.PaneFont) << scale.Dpi;
    EXPECT_EQ(PictureSize(window.ToolBar1), scale.Picture) << scale.Dpi;
    // The pane fills what the bands leave.
    RECT client{}, pane{};
    GetClientRect(window.Handle(), &client);
    GetWindowRect(window.Memo1->Handle(), &pane);
    EXPECT_EQ(pane.bottom - pane.top, client.bottom - scale.Band - Height(window.StatusBar1)) << scale.Dpi;
  }
}

// A popup menu as it is on the screen while open, and its items' places in that picture.
struct TOpenMenu {
  TPixels Picture;
  std::vector<RECT> Items;
};

// Opens Menu from Window, reads it once it is drawn, and closes it again.
TOpenMenu OpenMenu(HWND Window, HMENU Menu) {
  static TOpenMenu* read = nullptr;
  static HMENU open = nullptr;
  TOpenMenu result;
  read = &result;
  open = Menu;
  // The timer's message comes to the menu's own message loop, after the menu has been drawn.
  const UINT_PTR timer = SetTimer(nullptr, 0, 1, [](HWND, UINT, UINT_PTR, DWORD) {
    if (!read || !read->Items.empty()) return;
    // The menu window this thread shows: other programs on the desktop (other tests) have theirs.
    HWND popup = nullptr;
    while ((popup = FindWindowExW(nullptr, popup, L"#32768", nullptr)))
      if (IsWindowVisible(popup) && GetWindowThreadProcessId(popup, nullptr) == GetCurrentThreadId()) break;
    if (!popup) return;
    UpdateWindow(popup);
    RECT place{};
    GetWindowRect(popup, &place);
    HDC source = GetWindowDC(popup);
    read->Picture = Painted(place.right - place.left, place.bottom - place.top, [&](HDC Dc) {
      BitBlt(Dc, 0, 0, place.right - place.left, place.bottom - place.top, source, 0, 0, SRCCOPY);
    });
    ReleaseDC(popup, source);
    for (int i = 0; i < GetMenuItemCount(open); ++i) {
      RECT item{};
      GetMenuItemRect(nullptr, open, static_cast<UINT>(i), &item);
      OffsetRect(&item, -place.left, -place.top);
      read->Items.push_back(item);
    }
    EndMenu();
  });
  TrackPopupMenuEx(Menu, TPM_RETURNCMD | TPM_NONOTIFY, 10, 10, Window, nullptr);
  KillTimer(nullptr, timer);
  read = nullptr;
  return result;
}

// The columns of Item that hold anything but its background, the colour at its right end.
std::vector<bool> Ink(const TPixels& Picture, const RECT& Item) {
  const uint32_t background = Picture.At(Item.right - 1, (Item.top + Item.bottom) / 2);
  std::vector<bool> ink(static_cast<size_t>(Item.right - Item.left));
  for (int x = Item.left; x < Item.right; ++x)
    for (int y = Item.top; y < Item.bottom; ++y)
      if (Picture.At(x, y) != background) ink[static_cast<size_t>(x - Item.left)] = true;
  return ink;
}

int MenuTextWidth(const std::wstring& Text) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
  HFONT font = CreateFontIndirectW(&metrics.lfMenuFont);
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32W(dc, Text.c_str(), static_cast<int>(Text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  DeleteObject(font);
  return size.cx;
}

// Every menu item's shortcut in a column of its own: the shortcut is drawn left-aligned there, so
// it begins its own width before the item's last coloured column, and the caption (and picture)
// ends a space's width before that. Wine drew a long caption without a picture, in a menu with
// pictures, up to and over its shortcut. The pictures grow with the window's dpi; Wine draws the
// menus' text at its own.
TEST(MainWindowDpi, EveryMenuCaptionEndsBeforeItsShortcut) {
  TApplication application;
  TTempFolder folder;
  TMainWindowSettings settings;
  settings.LogFile = folder / "traps.log";
  settings.TrapPort = 0;
  settings.Listen = {"127.0.0.1"};
  TfmMain window(settings);
  const int space = MenuTextWidth(L" ");
  for (const int dpi : {96, 144, 192}) {
    RECT offered{10, 20, 10 + 700, 20 + 600};
    SendMessageW(window.Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&offered));
    for (HMENU menu : {window.File1, window.List1, window.About1}) {
      const TOpenMenu open = OpenMenu(window.Handle(), menu);
      ASSERT_EQ(open.Items.size(), static_cast<size_t>(GetMenuItemCount(menu))) << dpi;
      for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        wchar_t text[128]{};
        GetMenuStringW(menu, static_cast<UINT>(i), text, 128, MF_BYPOSITION);
        const std::wstring caption = text;
        const size_t tab = caption.find(L'\t');
        if (tab == std::wstring::npos) continue;
        const std::vector<bool> ink = Ink(open.Picture, open.Items[static_cast<size_t>(i)]);
        int last = static_cast<int>(ink.size()) - 1;
        while (last >= 0 && !ink[static_cast<size_t>(last)]) --last;
        // Where the shortcut's text begins, give or take its first and last letters' bearings.
        const int shortcut = last + 1 - MenuTextWidth(caption.substr(tab + 1));
        int captionEnd = shortcut - 2;
        while (captionEnd >= 0 && !ink[static_cast<size_t>(captionEnd)]) --captionEnd;
        EXPECT_LE(captionEnd, shortcut - 2 - space)
            << "\"" << caption.substr(0, tab).c_str() << "\" runs into its shortcut at " << dpi << " dpi";
      }
    }
  }
}

// Each line of a read-only edit of the About box on a line of its own (none wrapped for want of
// width), and the last one within the control's height.
void ExpectWhole(HWND Edit, int Dpi) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(Edit)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(Edit, text.data(), static_cast<int>(text.size()))));
  ASSERT_FALSE(text.empty());
  int lines = 1;
  for (size_t at = text.find(L"\r\n"); at != std::wstring::npos; at = text.find(L"\r\n", at + 2)) ++lines;
  EXPECT_EQ(SendMessageW(Edit, EM_GETLINECOUNT, 0, 0), lines) << "a line wrapped at " << Dpi << " dpi";
  const auto lastLine = static_cast<WPARAM>(SendMessageW(Edit, EM_LINEINDEX, lines - 1, 0));
  const LRESULT place = SendMessageW(Edit, EM_POSFROMCHAR, lastLine, 0);
  TEXTMETRICW metrics{};
  HDC dc = GetDC(Edit);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(Edit, WM_GETFONT, 0, 0)));
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(Edit, dc);
  RECT client{};
  GetClientRect(Edit, &client);
  EXPECT_LE(static_cast<short>(HIWORD(place)) + metrics.tmHeight, client.bottom)
      << "the last line cut at " << Dpi << " dpi";
}

TEST(AboutBoxDpi, TheTextsAreWholeAndTheBoxGrowsWithTheScale) {
  TApplication application;
  int previousWidth = 0;
  for (const int dpi : {96, 144, 192}) {
    TfmAbout box(DOVRANE_PROGRAM, nullptr, dpi);
    ExpectWhole(box.memVersion, dpi);
    ExpectWhole(box.Memo1, dpi);
    RECT outer{};
    GetWindowRect(box.Handle(), &outer);
    EXPECT_GT(outer.right - outer.left, previousWidth) << dpi;
    previousWidth = outer.right - outer.left;
    // The OK button below the panel, inside the box.
    RECT ok{}, panel{}, client{};
    GetWindowRect(box.OKButton, &ok);
    GetWindowRect(box.Panel1, &panel);
    GetClientRect(box.Handle(), &client);
    EXPECT_GE(ok.top, panel.bottom) << dpi;
    EXPECT_EQ(ok.bottom - ok.top, MulDiv(25, dpi, 96)) << dpi;
    POINT corner{ok.right, ok.bottom};
    ScreenToClient(box.Handle(), &corner);
    EXPECT_LE(corner.y, client.bottom) << dpi;
  }
}

// The About box's picture is the program's icon from its resources, the picture of the size for
// the box's dpi (32 x 32 at 96), drawn as the system draws icons: found pixel for pixel in the
// picture's control.
TEST(AboutBoxDpi, ThePictureIsTheProgramsIconAtTheBoxsScale) {
  TApplication application;
  HMODULE program = LoadLibraryExA(DOVRANE_PROGRAM, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_TRUE(program) << GetLastError();
  for (const int dpi : {96, 120, 144, 192}) {
    TfmAbout box(DOVRANE_PROGRAM, nullptr, dpi);
    const int size = MulDiv(32, dpi, 96);
    auto* icon =
        static_cast<HICON>(LoadImageW(program, MAKEINTRESOURCEW(IDI_DOVRANE), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
    ASSERT_TRUE(icon) << dpi;
    const TPixels expected = Painted(size, size, [&](HDC Dc) {
      const RECT all{0, 0, size, size};
      FillRect(Dc, &all, GetSysColorBrush(COLOR_BTNFACE));
      DrawIconEx(Dc, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
    });
    DestroyIcon(icon);
    RECT client{};
    GetClientRect(box.Image1, &client);
    const TPixels shown = Painted(client.right, client.bottom, [&](HDC Dc) {
      SendMessageW(box.Image1, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(Dc), PRF_CLIENT);
    });
    EXPECT_TRUE(Find(shown, expected)) << "no icon of " << size << " pixels in the picture at " << dpi << " dpi";
  }
  FreeLibrary(program);
}

}  // namespace
