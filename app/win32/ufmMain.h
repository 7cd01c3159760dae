// The main window: the trap pane, its menus and tool bar, and the timer that drives the polling
// cycle.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <memory>
#include <string>

#include "app/win32/usersettings.h"
#include "app/win32/window.h"
#include "app/window/windowmodel.h"
#include "app/window/windowsettings.h"

class TfmAbout;
class TFindDialog;
class TPaneMemo;
class TTrayIcon;
class TWin32CycleTimer;
class TfmMain;
struct TFindRequest;

// A command of the window, which its menu item, tool button and shortcut key send.
struct TAction {
  UINT Command;
  const wchar_t* Caption;
  const wchar_t* Shortcut;  // as the menu shows it after the caption; null: none
  int ImageIndex;           // in the picture list; -1: none
  void (TfmMain::*Execute)();
};

class TfmMain : public TWindow {
 public:
  // UserSettings: where the window's place and options are remembered (tests keep theirs apart).
  explicit TfmMain(TMainWindowSettings Settings, TUserSettings UserSettings = TUserSettings());
  ~TfmMain() override;

  // The About box that actAbout shows; created by the program right after this window.
  void SetAboutBox(TfmAbout* AboutBox) { FAboutBox = AboutBox; }
  // Shows the window the way the program was asked to, maximized when it closed so last time.
  void Show(int CmdShow);
  // The application's message filter: the shortcut keys, and the keys of the open Find dialog.
  bool TakeMessage(MSG& Message);

  TWindowModel& Model() { return *FModel; }
  TPolling& Polling() { return FModel->Polling(); }

  std::unique_ptr<TPaneMemo> Memo1;
  static constexpr UINT_PTR Timer1 = 1;  // the polling timer's id
  HMENU MainMenu1 = nullptr;
  HMENU File1 = nullptr;
  HMENU List1 = nullptr;
  HMENU About1 = nullptr;
  HWND ToolBar1 = nullptr;
  HWND FilterLabel = nullptr;
  HWND FilterEdit = nullptr;
  HWND StatusBar1 = nullptr;
  const TAction actAbout;
  const TAction actExit;
  const TAction actClear;
  const TAction actCopy;
  const TAction actLogToFile;
  const TAction actNotify;
  const TAction actSavePane;
  const TAction actFind;
  const TAction actFindNext;
  const TAction actFindPrevious;

 protected:
  LRESULT HandleMessage(UINT Message, WPARAM WParam, LPARAM LParam) override;

 private:
  void Timer1Timer();
  void FormCreate();
  void FormDestroy();
  void actExitExecute();
  void actClearExecute();
  void actLogToFileExecute();
  void actNotifyExecute();
  void actSavePaneExecute();
  void actAboutExecute();
  void actCopyExecute();
  void actFindExecute();
  void actFindNextExecute();
  void actFindPreviousExecute();

  void CreateMenus();
  void CreateToolBar();
  void CreateFilterBox();
  void CreateStatusBar();
  void SizeToolButtons();
  // Lays the window out anew for Dpi: fonts, pictures, tool bar and pane.
  void ApplyDpi(int Dpi);
  int Px(int Pixels) const { return Scaled(Pixels, FDpi); }
  SIZE Px(SIZE Pixels) const { return {Px(Pixels.cx), Px(Pixels.cy)}; }
  void CreateShortcuts();
  void Layout();
  void SetStatusFields();
  void ShowStatus();
  // The ignored datagrams by reason, in a message box; nothing while none was.
  void ShowIgnoredByReason();
  void ShowTicks();
  void ShowNotice(const std::wstring& Text, UINT Milliseconds);
  void ShowTitle();
  // After each cycle: what the user has not seen yet, the error box's recovery, the notices.
  void CycleDone();
  // Selects the next match of Request in the pane as shown, or tells that there is none.
  void SearchPane(const TFindRequest& Request, bool Forward);
  void ViewScrolled();
  bool ViewAtTop() const;
  // Whether the user works in this window or a window of its own (the Find dialog, a box).
  bool InFront() const;
  void BringToFront();
  const TAction* ActionOf(UINT Command) const;
  LRESULT DrawMenuPicture(const DRAWITEMSTRUCT& Item) const;

  TMainWindowSettings FSettings;
  const TUserSettings FUserSettings;
  TfmAbout* FAboutBox = nullptr;
  std::unique_ptr<TWin32CycleTimer> FCycleTimer;
  std::unique_ptr<TWindowModel> FModel;
  std::unique_ptr<TFindDialog> FFind;
  std::unique_ptr<TTrayIcon> FTrayIcon;
  bool FStartMaximized = false;
  int FDpi = ScreenDpi();  // of the monitor the window is on
  HIMAGELIST FPictures = nullptr;
  HACCEL FShortcuts = nullptr;
  HWND FFocused = nullptr;  // the control that had the focus when the window was last left
  TGdiObject<HFONT> FFont;
  std::wstring FViewText;
  std::wstring FCountText;
  std::wstring FTitle;
};
