// The main window's icon in the notification area, with its tooltip and balloon notices.
#pragma once

#include <windows.h>

#include <shellapi.h>

#include <string>

class TTrayIcon {
 public:
  // Clicks on the icon come to Window as CallbackMessage, the mouse message in its LPARAM.
  TTrayIcon(HWND Window, UINT CallbackMessage, HICON Icon);
  TTrayIcon(const TTrayIcon&) = delete;
  TTrayIcon& operator=(const TTrayIcon&) = delete;
  ~TTrayIcon() { Hide(); }

  // Shows the icon with Tip, or gives the shown icon Tip. The notification area may be missing
  // (no shell runs): the next call tries again.
  void Show(const std::wstring& Tip);
  void Hide();
  // A balloon notice from the shown icon.
  void Notify(const std::wstring& Title, const std::wstring& Text);
  // The shell's taskbar was made anew (Explorer restarted): the message it broadcasts, on which
  // Restore puts a shown icon back.
  static UINT TaskbarCreatedMessage();
  void Restore();

 private:
  NOTIFYICONDATAW Data(UINT Flags) const;

  HWND FWindow;
  UINT FCallbackMessage;
  HICON FIcon;
  bool FShown = false;
  std::wstring FTip;
};
