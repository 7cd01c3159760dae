// The main window laid out for the dots per inch of its monitor: what it opens at, and what it
// becomes when Windows tells it that it has moved to a monitor of another scale (WM_DPICHANGED).
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include "app/win32/application.h"
#include "app/win32/panememo.h"
#include "app/win32/ufmMain.h"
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
  settings.TrapPort = "0";
  settings.Listen = {"127.0.0.1"};
  TfmMain window(settings);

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

}  // namespace
