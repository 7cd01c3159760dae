// The windows laid out for the dots per inch of their monitor: the main window as it opens and as
// it becomes when Windows tells it that it has moved to a monitor of another scale
// (WM_DPICHANGED), and the About box with its texts whole at every scale.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include "app/core/scopeexit.h"
#include "app/win32/application.h"
#include "app/win32/panememo.h"
#include "app/win32/ufmAbout.h"
#include "app/win32/ufmMain.h"
#include "app/win32/usersettings.h"
#include "support/tempfolder.h"

namespace {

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

}  // namespace
