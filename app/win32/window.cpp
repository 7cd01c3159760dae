/*
 * Binds window handles to C++ objects and supplies the fonts, icon, screen position and DPI values
 * that windows are laid out with. CreateHandle passes the object along with the creation call,
 * WindowProc stores it in the window's user data at WM_NCCREATE, and later messages find it there
 * and go to HandleMessage. While that slot is 0, messages take the default handling; teardown
 * relies on this.
 */
#include "app/win32/window.h"

#include <stdexcept>
#include <string>

#include "app/win32/application.h"
#include "app/win32/resources.h"

TGdiObject<HFONT> NewFont(const wchar_t* Family, int CharHeight, int Weight, BYTE PitchAndFamily) {
  LOGFONTW font{};
  // A negative height asks for the height of the characters; a positive one would mean the cell,
  // leading included.
  font.lfHeight = -CharHeight;
  font.lfWeight = Weight;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfOutPrecision = OUT_DEFAULT_PRECIS;
  font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  font.lfQuality = DEFAULT_QUALITY;
  font.lfPitchAndFamily = PitchAndFamily;
  lstrcpynW(font.lfFaceName, Family, LF_FACESIZE);
  HFONT handle = CreateFontIndirectW(&font);
  if (!handle) throw std::runtime_error("Cannot create a font");
  return TGdiObject<HFONT>(handle);
}

TIcon LoadProgramIcon(HMODULE Module, int Width, int Height) {
  return TIcon(static_cast<HICON>(
      LoadImageW(Module, MAKEINTRESOURCEW(IDI_DOVRANE), IMAGE_ICON, Width, Height, LR_DEFAULTCOLOR)));
}

void SetChildFonts(HWND Parent, HFONT Font) {
  EnumChildWindows(
      Parent,
      [](HWND child, LPARAM font) -> BOOL {
        SendMessageW(child, WM_SETFONT, static_cast<WPARAM>(font), FALSE);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(Font));
}

POINT CentredOnScreen(SIZE OuterSize) {
  // The whole primary screen is the starting value, which remains in use if the work area cannot
  // be read.
  RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  // In a work area of 1920 x 1040 at 0,0, a window of 400 x 300 goes to 760,370.
  return {area.left + (area.right - area.left - OuterSize.cx) / 2,
          area.top + (area.bottom - area.top - OuterSize.cy) / 2};
}

int ScreenDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

int WindowDpi(HWND Window) {
  // Looked up rather than linked: Windows 7 and 8 have no such function.
  using TGetDpiForWindow = UINT(WINAPI*)(HWND);
  // The lookup runs once, on the first call; a null result is kept too and leads to ScreenDpi()
  // each time.
  static const auto getDpiForWindow = reinterpret_cast<TGetDpiForWindow>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  const UINT dpi = getDpiForWindow ? getDpiForWindow(Window) : 0;
  return dpi > 0 ? static_cast<int>(dpi) : ScreenDpi();
}

TWindow::~TWindow() { DestroyHandle(); }

void TWindow::DestroyHandle() {
  if (!FWindow) return;
  // Cleared before DestroyWindow, which sends WM_DESTROY and WM_NCDESTROY while it runs. Called
  // from the destructor, those would otherwise reach HandleMessage when the derived part is gone
  // and the function is pure virtual.
  SetWindowLongPtrW(FWindow, GWLP_USERDATA, 0);
  DestroyWindow(FWindow);
  FWindow = nullptr;
}

void TWindow::CreateHandle(const wchar_t* ClassName, HICON Icon, HICON SmallIcon, DWORD ExStyle, const wchar_t* Caption,
                           DWORD Style, POINT Position, SIZE Size, HWND Owner) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW windowClass{};
  // Only the first window of a ClassName registers it, so the icons given then stay those of the
  // class and later Icon and SmallIcon arguments have no effect.
  if (!GetClassInfoExW(instance, ClassName, &windowClass)) {
    windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = Icon;
    windowClass.hIconSm = SmallIcon;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // A system colour serves as a class brush only as its index plus one.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = ClassName;
    if (!RegisterClassExW(&windowClass)) throw std::runtime_error("Cannot register a window class");
  }
  // The returned handle is only tested, because WindowProc has already set FWindow during this
  // call.
  if (!CreateWindowExW(ExStyle, ClassName, Caption, Style, Position.x, Position.y, Size.cx, Size.cy, Owner, nullptr,
                       instance, this))
    throw std::runtime_error("Cannot create a window");
}

LRESULT CALLBACK TWindow::WindowProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
  if (Message == WM_NCCREATE) {
    auto* self = static_cast<TWindow*>(reinterpret_cast<CREATESTRUCTW*>(LParam)->lpCreateParams);
    self->FWindow = Window;
    SetWindowLongPtrW(Window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<TWindow*>(GetWindowLongPtrW(Window, GWLP_USERDATA));
  // Messages that come before WM_NCCREATE, such as WM_GETMINMAXINFO, find no object yet and end
  // here.
  if (!self) return DefWindowProcW(Window, Message, WParam, LParam);
  const LRESULT result = RunHandler([&] { return self->HandleMessage(Message, WParam, LParam); });
  // This is the last message a window gets. Forgetting the handle now makes a later DestroyHandle
  // return at once instead of destroying a dead window.
  if (Message == WM_NCDESTROY) {
    SetWindowLongPtrW(Window, GWLP_USERDATA, 0);
    self->FWindow = nullptr;
  }
  return result;
}
