// The About box: the program's description, version, date and copyright line from the executable's
// version information, two contact lines, and the executable's icon with the program's name. It is
// laid out for the screen's DPI and grows to show its texts whole.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "app/version/QueryVersion.h"
#include "app/win32/window.h"

class TfmAbout : public TWindow {
 public:
  // Reads the version information and the icon of the executable at ExePath once (the program
  // passes its own).
  // The box is made hidden, owned by Owner, which it disables while it is shown, and laid out for
  // Dpi.
  TfmAbout(std::string ExePath, HWND Owner, int Dpi = ScreenDpi());
  ~TfmAbout() override;

  // Shows the box and returns when it is closed; messages of every window go on meanwhile.
  void ShowModal();

  HWND Panel1 = nullptr;
  HWND OKButton = nullptr;
  HWND Memo1 = nullptr;
  HWND Image1 = nullptr;
  HWND memVersion = nullptr;

 protected:
  LRESULT HandleMessage(UINT Message, WPARAM WParam, LPARAM LParam) override;

 private:
  void FormCreate();
  void FormDestroy();
  // Places the controls and sizes the box for the texts they hold, at the screen's DPI.
  void Layout();
  HWND AddControl(const wchar_t* ClassName, DWORD Style, const RECT& Place, int Id, const wchar_t* Text = L"");

  std::string FExePath;
  std::unique_ptr<TVersionReader> FVersionReader;
  int FDpi;
  TGdiObject<HFONT> FFont;
  TIcon FIcon;          // the banner's, at its size for FDpi
  bool FShown = false;  // between ShowModal and the box's closing
};
