// Windows' own modeless Find dialog over the main window: it asks for the text, whether case
// matters and which way to look, and tells its owner through a registered message.
#pragma once

#include <windows.h>

#include <commdlg.h>

#include <array>
#include <optional>
#include <string>

// What the user asked the dialog for: Find Next with these settings.
struct TFindRequest {
  std::u16string Text;
  bool MatchCase = false;
  bool Forward = true;
};

class TFindDialog {
 public:
  explicit TFindDialog(HWND Owner);
  TFindDialog(const TFindDialog&) = delete;
  TFindDialog& operator=(const TFindDialog&) = delete;
  ~TFindDialog();

  // The message the dialog sends its owner; its LPARAM goes to Take.
  static UINT Message();

  // Opens the dialog, or brings the open one forward.
  void Show();
  // The open dialog, for the message loop's keyboard navigation; null while closed.
  HWND Handle() const { return FDialog; }
  // What the owner's Message asks for: a request for Find Next, nothing when the dialog closed.
  std::optional<TFindRequest> Take(LPARAM Notice);
  // The last request made, for Find Next and Find Previous without the dialog.
  const std::optional<TFindRequest>& Last() const { return FLast; }

 private:
  HWND FOwner;
  HWND FDialog = nullptr;
  std::array<wchar_t, 256> FText{};  // the dialog edits it while open
  FINDREPLACEW FSettings{};
  std::optional<TFindRequest> FLast;
};
