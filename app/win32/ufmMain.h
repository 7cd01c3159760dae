// The main window: the trap pane, its menus and tool bar, and the timer that drives the polling
// cycle.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <memory>
#include <string>

#include "app/win32/window.h"
#include "app/window/windowpolling.h"
#include "app/window/windowsettings.h"
#include "snmp/snmpsend.h"

class TfmAbout;
class TPaneMemo;
class TWin32CycleTimer;
class TfmMain;

// A command of the window, which its menu item and tool button send.
struct TAction {
  UINT Command;
  const wchar_t* Caption;
  int ImageIndex;  // in the picture list; -1: none
  void (TfmMain::*Execute)();
};

class TfmMain : public TWindow {
 public:
  explicit TfmMain(TMainWindowSettings Settings);
  ~TfmMain() override;

  // The About box that actAbout shows; created by the program right after this window.
  void SetAboutBox(TfmAbout* AboutBox) { FAboutBox = AboutBox; }

  TPolling& Polling() { return *FPolling; }

  std::unique_ptr<TPaneMemo> Memo1;
  static constexpr UINT_PTR Timer1 = 1;  // the polling timer's id
  HMENU MainMenu1 = nullptr;
  HMENU File1 = nullptr;
  HMENU List1 = nullptr;
  HMENU About1 = nullptr;
  HWND ToolBar1 = nullptr;
  HWND StatusBar1 = nullptr;
  const TAction actAbout;
  const TAction actExit;
  const TAction actClear;
  const TAction actCopy;
  const TAction actLogToFile;

 protected:
  LRESULT HandleMessage(UINT Message, WPARAM WParam, LPARAM LParam) override;

 private:
  void Timer1Timer();
  void FormCreate();
  void FormDestroy();
  void actExitExecute();
  void actClearExecute();
  void actLogToFileExecute();
  void actAboutExecute();
  void actCopyExecute();

  void CreateMenus();
  void CreateToolBar();
  void CreateStatusBar();
  void Layout();
  void SetStatusFields();
  void ShowStatus();
  // The ignored datagrams by reason, in a message box; nothing while none was.
  void ShowIgnoredByReason();
  void ShowLogTick();
  void ShowNotice(const std::string& Text);
  const TAction* ActionOf(UINT Command) const;
  LRESULT DrawMenuPicture(const DRAWITEMSTRUCT& Item) const;

  TMainWindowSettings FSettings;
  TfmAbout* FAboutBox = nullptr;
  std::unique_ptr<TWin32CycleTimer> FCycleTimer;
  std::unique_ptr<TWindowPolling> FPolling;
  bool FLogToFile = false;  // the tick mark of "Log to File"
  HIMAGELIST FPictures = nullptr;
  TGdiObject<HFONT> FFont;
  std::wstring FCountText;
};
