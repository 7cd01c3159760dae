// What the program's windows share: a window object whose window procedure forwards to it, the
// fonts and GDI objects it owns, and the placing of a window in the middle of the screen.
#pragma once

#include <windows.h>

#include <memory>
#include <type_traits>

struct TGdiDeleter {
  void operator()(HGDIOBJ Object) const { DeleteObject(Object); }
};

// A GDI object that is deleted with its owner.
template <class Handle>
using TGdiObject = std::unique_ptr<std::remove_pointer_t<Handle>, TGdiDeleter>;

struct TIconDeleter {
  void operator()(HICON Icon) const { DestroyIcon(Icon); }
};

// An icon that is destroyed with its owner.
using TIcon = std::unique_ptr<std::remove_pointer_t<HICON>, TIconDeleter>;

// The application icon (resources.h) of Module, Width x Height pixels: the picture of that size,
// else one the system scales from the nearest. None when Module has no such icon (a test program).
TIcon LoadProgramIcon(HMODULE Module, int Width, int Height);

// A font of the face Family (empty: the one the font mapper picks for PitchAndFamily) whose
// characters are CharHeight pixels high, leading not counted.
TGdiObject<HFONT> NewFont(const wchar_t* Family, int CharHeight, int Weight = FW_NORMAL,
                          BYTE PitchAndFamily = DEFAULT_PITCH | FF_DONTCARE);

// Gives each child window of Parent the font.
void SetChildFonts(HWND Parent, HFONT Font);

// A window of OuterSize in the middle of the primary screen's work area: its top left corner.
POINT CentredOnScreen(SIZE OuterSize);

// The screen's dots per inch (96 when it cannot be read): layouts are given in pixels at 96 dpi
// and scaled to it, as the program is DPI-aware (its manifest) and Windows does not scale it.
int ScreenDpi();
// The dots per inch of the monitor Window is on, where Windows tells it (Windows 10 and later);
// ScreenDpi() elsewhere.
int WindowDpi(HWND Window);
inline int Scaled(int Pixels, int Dpi) { return MulDiv(Pixels, Dpi, 96); }

// The object behind a top-level window of the program. Its class is registered on first use; each
// message goes to HandleMessage, where an exception stops and goes to the error box.
class TWindow {
 public:
  TWindow() = default;
  // Destroys the window if it still exists; the derived object is gone by then, so the messages of
  // its destruction take the default handling.
  virtual ~TWindow();
  TWindow(const TWindow&) = delete;
  TWindow& operator=(const TWindow&) = delete;

  HWND Handle() const { return FWindow; }

 protected:
  // Creates the window, of class ClassName with the background colour COLOR_BTNFACE.
  void CreateHandle(const wchar_t* ClassName, HICON Icon, HICON SmallIcon, DWORD ExStyle, const wchar_t* Caption,
                    DWORD Style, POINT Position, SIZE Size, HWND Owner);
  // Destroys the window now, without the derived object's handling of the messages that brings.
  void DestroyHandle();
  // Handles a message of the window; DefWindowProc does what is left to it.
  virtual LRESULT HandleMessage(UINT Message, WPARAM WParam, LPARAM LParam) = 0;

  HWND FWindow = nullptr;

 private:
  static LRESULT CALLBACK WindowProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam);
};
