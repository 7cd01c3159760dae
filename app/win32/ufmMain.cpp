#include "app/win32/ufmMain.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "app/core/scopeexit.h"
#include "app/win32/application.h"
#include "app/win32/cycletimer.h"
#include "app/win32/panememo.h"
#include "app/win32/pictures.h"
#include "app/win32/ufmAbout.h"
#include "app/win32/widetext.h"
#include "app/win32/windowclasses.h"
#include "app/window/displaytext.h"

namespace {

constexpr UINT kLogNoticeMs = 30000;
constexpr UINT_PTR kNoticeTimer = 2;
constexpr SIZE kWindowSize{657, 506};
constexpr int kToolBarHeight = 29;
constexpr int kPictureSize = 16;
constexpr SIZE kToolButtonSize{23, 22};

HMENU NewMenu(HMENU Menu) {
  if (!Menu) throw std::runtime_error("Cannot create the menus");
  return Menu;
}

// Adds the action's menu item at the end of Menu. The picture is drawn by the window
// (WM_DRAWITEM), from the picture list with its mask.
void AddMenuItem(HMENU Menu, const TAction& Action) {
  MENUITEMINFOW item{};
  item.cbSize = sizeof(item);
  item.fMask = MIIM_ID | MIIM_FTYPE | MIIM_STRING;
  item.fType = MFT_STRING;
  item.wID = Action.Command;
  item.dwTypeData = const_cast<wchar_t*>(Action.Caption);
  if (Action.ImageIndex >= 0) {
    item.fMask |= MIIM_BITMAP;
    item.hbmpItem = HBMMENU_CALLBACK;
  }
  InsertMenuItemW(Menu, static_cast<UINT>(GetMenuItemCount(Menu)), TRUE, &item);
}

// Puts Size bytes at Data on the open clipboard in Format.
void PutOnClipboard(UINT Format, const void* Data, size_t Size) {
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, Size);
  void* bytes = memory ? GlobalLock(memory) : nullptr;
  if (!bytes) {
    if (memory) GlobalFree(memory);
    throw std::runtime_error("Cannot copy to the clipboard: not enough memory");
  }
  std::memcpy(bytes, Data, Size);
  GlobalUnlock(memory);
  if (!SetClipboardData(Format, memory)) {
    GlobalFree(memory);
    throw std::runtime_error("Cannot copy to the clipboard");
  }
}

}  // namespace

TfmMain::TfmMain(TMainWindowSettings Settings)
    : actAbout{kAboutCommand, L"&About", kAboutPicture, &TfmMain::actAboutExecute},
      actExit{kExitCommand, L"E&xit", -1, &TfmMain::actExitExecute},
      actClear{kClearCommand, L"Clear", kClearPicture, &TfmMain::actClearExecute},
      actCopy{kCopyCommand, L"Copy", kCopyPicture, &TfmMain::actCopyExecute},
      actLogToFile{kLogToFileCommand, L"Log to File", -1, &TfmMain::actLogToFileExecute},
      FSettings(std::move(Settings)),
      FLogToFile(FSettings.LogToFile) {
  FPictures = CreatePictureList();
  FFont = NewFont(L"MS Sans Serif", 11);
  static HICON icon = CreateAboutIcon(GetSystemMetrics(SM_CXICON));
  static HICON smallIcon = CreateAboutIcon(GetSystemMetrics(SM_CXSMICON));
  CreateHandle(kMainWindowClass, icon, smallIcon, 0, L"Dovrane", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
               CentredOnScreen(kWindowSize), kWindowSize, nullptr);
  CreateMenus();
  CreateToolBar();
  Memo1 = std::make_unique<TPaneMemo>(FWindow, kPaneId);
  CreateStatusBar();

  FCycleTimer = std::make_unique<TWin32CycleTimer>(FWindow, Timer1, FSettings.CycleInterval);

  FormCreate();

  // Shown for a while over the port state: the error box has already told of the failure itself.
  FPolling->Cycle().OnLogNotice = [this](const std::string& text) { ShowNotice(text); };
  FCycleTimer->SetEnabled(true);
  Layout();
  ShowStatus();
}

TfmMain::~TfmMain() {
  FormDestroy();
  DestroyHandle();
  ImageList_Destroy(FPictures);
}

void TfmMain::FormCreate() {
  FPolling = std::make_unique<TWindowPolling>(FSettings, Memo1->Lines(), *FCycleTimer, [this] { return FLogToFile; });
}

void TfmMain::FormDestroy() {
  if (FWindow) KillTimer(FWindow, Timer1);
  FPolling.reset();
}

void TfmMain::CreateMenus() {
  MainMenu1 = NewMenu(CreateMenu());
  File1 = NewMenu(CreatePopupMenu());
  AddMenuItem(File1, actLogToFile);
  AddMenuItem(File1, actExit);
  List1 = NewMenu(CreatePopupMenu());
  AddMenuItem(List1, actCopy);
  AddMenuItem(List1, actClear);
  About1 = NewMenu(CreatePopupMenu());
  AddMenuItem(About1, actAbout);
  AppendMenuW(MainMenu1, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(File1), L"&File");
  AppendMenuW(MainMenu1, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(List1), L"&List");
  AppendMenuW(MainMenu1, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(About1), L"&Help");
  SetMenu(FWindow, MainMenu1);
  ShowLogTick();
}

void TfmMain::CreateToolBar() {
  // Placed by Layout at its fixed height rather than sized by itself to its buttons.
  ToolBar1 = CreateWindowExW(
      0, TOOLBARCLASSNAMEW, nullptr,
      WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER, 0, 0,
      0, kToolBarHeight, FWindow, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kToolBarId)), GetModuleHandleW(nullptr),
      nullptr);
  if (!ToolBar1) throw std::runtime_error("Cannot create the tool bar");
  SendMessageW(ToolBar1, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  SendMessageW(ToolBar1, TB_SETBITMAPSIZE, 0, MAKELPARAM(kPictureSize, kPictureSize));
  SendMessageW(ToolBar1, TB_SETBUTTONSIZE, 0, MAKELPARAM(kToolButtonSize.cx, kToolButtonSize.cy));
  SendMessageW(ToolBar1, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(FPictures));
  TBBUTTON buttons[2]{};
  for (int i = 0; const TAction* action : {&actClear, &actCopy}) {
    buttons[i].iBitmap = action->ImageIndex;
    buttons[i].idCommand = static_cast<int>(action->Command);
    buttons[i].fsState = TBSTATE_ENABLED;
    buttons[i].fsStyle = BTNS_BUTTON;
    buttons[i].iString = -1;
    ++i;
  }
  SendMessageW(ToolBar1, TB_ADDBUTTONSW, 2, reinterpret_cast<LPARAM>(buttons));
}

void TfmMain::CreateStatusBar() {
  StatusBar1 =
      CreateWindowExW(0, STATUSCLASSNAMEW, nullptr, WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0, 0, FWindow,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(kStatusId)), GetModuleHandleW(nullptr), nullptr);
  if (!StatusBar1) throw std::runtime_error("Cannot create the status bar");
  SendMessageW(StatusBar1, WM_SETFONT, reinterpret_cast<WPARAM>(FFont.get()), FALSE);
}

// The tool bar along the top, the status bar along the bottom, the pane between; the count keeps
// the room its text takes at the right of the status bar.
void TfmMain::Layout() {
  if (!ToolBar1 || !Memo1 || !StatusBar1) return;
  RECT client{};
  GetClientRect(FWindow, &client);
  MoveWindow(ToolBar1, 0, 0, client.right, kToolBarHeight, TRUE);
  SendMessageW(StatusBar1, WM_SIZE, 0, 0);
  RECT status{};
  GetWindowRect(StatusBar1, &status);
  const int paneHeight = std::max(0, static_cast<int>(client.bottom - kToolBarHeight - (status.bottom - status.top)));
  MoveWindow(Memo1->Handle(), 0, kToolBarHeight, client.right, paneHeight, TRUE);
  SetStatusFields();
}

void TfmMain::SetStatusFields() {
  RECT client{};
  GetClientRect(FWindow, &client);
  HDC dc = GetDC(StatusBar1);
  HGDIOBJ old = SelectObject(dc, FFont.get());
  SIZE count{};
  GetTextExtentPoint32W(dc, FCountText.c_str(), static_cast<int>(FCountText.size()), &count);
  SelectObject(dc, old);
  ReleaseDC(StatusBar1, dc);
  const int countWidth = count.cx + 16 + GetSystemMetrics(SM_CXVSCROLL);
  int fields[2] = {std::max(0, static_cast<int>(client.right) - countWidth), -1};
  SendMessageW(StatusBar1, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(fields));
}

LRESULT TfmMain::HandleMessage(UINT Message, WPARAM WParam, LPARAM LParam) {
  switch (Message) {
    case WM_COMMAND:
      if (const TAction* action = ActionOf(LOWORD(WParam))) {
        (this->*action->Execute)();
        return 0;
      }
      break;
    case WM_TIMER:
      if (WParam == Timer1) {
        Timer1Timer();
        return 0;
      }
      if (WParam == kNoticeTimer) {
        KillTimer(FWindow, kNoticeTimer);
        SendMessageW(StatusBar1, SB_SIMPLE, FALSE, 0);
        return 0;
      }
      break;
    case WM_SIZE:
      Layout();
      return 0;
    case WM_SETFOCUS:
      if (Memo1) SetFocus(Memo1->Handle());
      return 0;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(LParam);
      // A status bar shows no tooltip for a text that fits: a click on the count tells what was
      // ignored.
      if (header->hwndFrom == StatusBar1 && header->code == NM_CLICK) {
        if (reinterpret_cast<const NMMOUSE*>(LParam)->dwItemSpec == 1) ShowIgnoredByReason();
        return 0;
      }
      auto* tip = reinterpret_cast<NMTTDISPINFOW*>(LParam);
      if (tip->hdr.code != TTN_GETDISPINFOW) break;
      if (const TAction* action = ActionOf(static_cast<UINT>(tip->hdr.idFrom))) {
        tip->hinst = nullptr;
        tip->lpszText = const_cast<wchar_t*>(action->Caption);
      }
      return 0;
    }
    case WM_MEASUREITEM: {
      auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(LParam);
      if (item->CtlType != ODT_MENU) break;
      item->itemWidth = kPictureSize;
      item->itemHeight = kPictureSize;
      return TRUE;
    }
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(LParam);
      if (item->CtlType != ODT_MENU) break;
      return DrawMenuPicture(*item);
    }
    case WM_CTLCOLORSTATIC:
      // A read-only edit takes the dialog colour by default; the pane keeps a window's.
      if (Memo1 && reinterpret_cast<HWND>(LParam) == Memo1->Handle()) {
        HDC dc = reinterpret_cast<HDC>(WParam);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
      }
      break;
    case WM_SHOWERRORS:
      if (TApplication* application = TApplication::Instance()) application->ShowWaitingErrors();
      return 0;
    case WM_DESTROY:
      RemovePropW(FWindow, kLogToFileProperty);
      KillTimer(FWindow, Timer1);
      KillTimer(FWindow, kNoticeTimer);
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(FWindow, Message, WParam, LParam);
}

const TAction* TfmMain::ActionOf(UINT Command) const {
  for (const TAction* action : {&actAbout, &actExit, &actClear, &actCopy, &actLogToFile})
    if (action->Command == Command) return action;
  return nullptr;
}

LRESULT TfmMain::DrawMenuPicture(const DRAWITEMSTRUCT& Item) const {
  const TAction* action = ActionOf(Item.itemID);
  if (!action || action->ImageIndex < 0) return FALSE;
  const int top = Item.rcItem.top + (Item.rcItem.bottom - Item.rcItem.top - kPictureSize) / 2;
  ImageList_Draw(FPictures, action->ImageIndex, Item.hDC, Item.rcItem.left, top, ILD_TRANSPARENT);
  return TRUE;
}

void TfmMain::Timer1Timer() {
  FPolling->RunCycle([this] { ShowStatus(); });
}

void TfmMain::actExitExecute() { PostMessageW(FWindow, WM_CLOSE, 0, 0); }

void TfmMain::actClearExecute() { Memo1->Lines().Clear(); }

// The cycle reads the tick mark at the end of each cycle, so only the state then counts.
void TfmMain::actLogToFileExecute() {
  FLogToFile = !FLogToFile;
  ShowLogTick();
  ShowStatus();
}

void TfmMain::ShowLogTick() {
  CheckMenuItem(MainMenu1, actLogToFile.Command, MF_BYCOMMAND | (FLogToFile ? MF_CHECKED : MF_UNCHECKED));
  if (FLogToFile)
    SetPropW(FWindow, kLogToFileProperty, reinterpret_cast<HANDLE>(1));
  else
    RemovePropW(FWindow, kLogToFileProperty);
}

void TfmMain::actAboutExecute() {
  if (FAboutBox) FAboutBox->ShowModal();
}

// The text as the pane holds it, 8-bit; programs that read Unicode get code page 1252's own
// characters as well, whatever the system's ANSI code page.
void TfmMain::actCopyExecute() {
  const std::string text = Memo1->Lines().Text();
  const std::u16string unicode = Cp1252ToUnicode16(text);
  if (!OpenClipboard(FWindow)) throw std::runtime_error("Cannot copy to the clipboard: another program is using it");
  const TScopeExit close([] { CloseClipboard(); });
  EmptyClipboard();
  PutOnClipboard(CF_TEXT, text.c_str(), text.size() + 1);
  PutOnClipboard(CF_UNICODETEXT, unicode.c_str(), (unicode.size() + 1) * sizeof(char16_t));
}

void TfmMain::ShowStatus() {
  const std::wstring state = SystemToWide(FPolling->PortState(FLogToFile));
  FCountText = SystemToWide(FPolling->Count());
  SendMessageW(StatusBar1, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(state.c_str()));
  SendMessageW(StatusBar1, SB_SETTEXTW, 1, reinterpret_cast<LPARAM>(FCountText.c_str()));
  SetStatusFields();
}

void TfmMain::ShowIgnoredByReason() {
  const std::string text = FPolling->IgnoredByReason();
  if (text.empty()) return;
  const std::wstring wide = SystemToWide(text);
  MessageBoxW(FWindow, wide.c_str(), L"Dovrane", MB_OK | MB_ICONINFORMATION);
}

// Over the whole status bar for a while, as a simple status bar shows one text.
void TfmMain::ShowNotice(const std::string& Text) {
  const std::wstring text = SystemToWide(Text);
  SendMessageW(StatusBar1, SB_SIMPLE, TRUE, 0);
  SendMessageW(StatusBar1, SB_SETTEXTW, SB_SIMPLEID, reinterpret_cast<LPARAM>(text.c_str()));
  SetTimer(FWindow, kNoticeTimer, kLogNoticeMs, nullptr);
}
