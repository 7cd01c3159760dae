#include "app/win32/ufmMain.h"

#include <shellapi.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <stdexcept>

#include "app/core/scopeexit.h"
#include "app/win32/application.h"
#include "app/win32/cycletimer.h"
#include "app/win32/finddialog.h"
#include "app/win32/panefile.h"
#include "app/win32/panememo.h"
#include "app/win32/pictures.h"
#include "app/win32/trayicon.h"
#include "app/win32/ufmAbout.h"
#include "app/win32/usersettings.h"
#include "app/win32/widetext.h"
#include "app/win32/windowclasses.h"
#include "app/window/displaytext.h"
#include "app/window/textmatch.h"

namespace {

constexpr UINT kLogNoticeMs = 30000;
constexpr UINT kFindNoticeMs = 5000;
constexpr UINT_PTR kNoticeTimer = 2;
// Sizes in pixels at 96 dpi, scaled to the window's (Px).
constexpr SIZE kWindowSize{657, 506};
constexpr int kToolBarHeight = 29;
constexpr int kPictureSize = 16;
constexpr SIZE kToolButtonSize{23, 22};
constexpr int kFilterGap = 8;
constexpr SIZE kFilterLabelSize{34, 16};
constexpr int kFilterEditWidth = 200;
constexpr int kFilterEditHeight = 21;
constexpr wchar_t kFilterCue[] = L"sender, family, trap or value";
constexpr int kFontHeight = 11;
constexpr int kStatusMargin = 16;  // room beside a status field's text
constexpr wchar_t kNotifySetting[] = L"NotifyOnNewTraps";

// Clicks on the tray icon; the view's scroll, looked at once the edit control has moved it.
constexpr UINT WM_TRAYICON = WM_APP + 2;
constexpr UINT WM_VIEWSCROLLED = WM_APP + 3;

HMENU NewMenu(HMENU Menu) {
  if (!Menu) throw std::runtime_error("Cannot create the menus");
  return Menu;
}

// Adds the action's menu item at the end of Menu. The picture is drawn by the window
// (WM_DRAWITEM), from the picture list with its mask; an action without one has an empty picture
// of the same size. Wine puts the shortcuts' column after the widest caption, counting the picture
// only of an item that has one, yet draws every caption after the menu's widest picture: a long
// caption beside no picture ran into its shortcut.
void AddMenuItem(HMENU Menu, const TAction& Action) {
  MENUITEMINFOW item{};
  item.cbSize = sizeof(item);
  item.fMask = MIIM_ID | MIIM_FTYPE | MIIM_STRING | MIIM_BITMAP;
  item.fType = MFT_STRING;
  item.wID = Action.Command;
  std::wstring caption = Action.Caption;
  if (Action.Shortcut) caption += std::wstring(L"\t") + Action.Shortcut;
  item.dwTypeData = caption.data();
  item.hbmpItem = HBMMENU_CALLBACK;
  InsertMenuItemW(Menu, static_cast<UINT>(GetMenuItemCount(Menu)), TRUE, &item);
}

void AddMenuItems(HMENU Menu, std::initializer_list<const TAction*> Actions) {
  for (const TAction* action : Actions) {
    if (action)
      AddMenuItem(Menu, *action);
    else
      AppendMenuW(Menu, MF_SEPARATOR, 0, nullptr);
  }
}

// The menu's tick, and the main window's property that tells it to other programs.
void ShowTick(HWND Window, HMENU Menu, UINT Command, const wchar_t* Property, bool Ticked) {
  CheckMenuItem(Menu, Command, MF_BYCOMMAND | (Ticked ? MF_CHECKED : MF_UNCHECKED));
  if (Ticked)
    SetPropW(Window, Property, reinterpret_cast<HANDLE>(1));
  else
    RemovePropW(Window, Property);
}

std::wstring WindowText(HWND Window) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(Window)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(Window, text.data(), static_cast<int>(text.size()))));
  return text;
}

int TextWidth(HWND Window, HFONT Font, const std::wstring& Text) {
  HDC dc = GetDC(Window);
  HGDIOBJ old = SelectObject(dc, Font);
  SIZE size{};
  GetTextExtentPoint32W(dc, Text.c_str(), static_cast<int>(Text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(Window, dc);
  return size.cx;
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

// The program's icon at the size the system uses for the metrics given; kept for the program's
// life, as the window class holds it.
HICON ProgramIcon(int WidthMetric, int HeightMetric) {
  return LoadProgramIcon(GetModuleHandleW(nullptr), GetSystemMetrics(WidthMetric), GetSystemMetrics(HeightMetric))
      .release();
}

}  // namespace

TfmMain::TfmMain(TMainWindowSettings Settings, TUserSettings UserSettings)
    : actAbout{kAboutCommand, L"&About", nullptr, kAboutPicture, &TfmMain::actAboutExecute},
      actExit{kExitCommand, L"E&xit", L"Alt+F4", -1, &TfmMain::actExitExecute},
      actClear{kClearCommand, L"Clear", nullptr, kClearPicture, &TfmMain::actClearExecute},
      actCopy{kCopyCommand, L"Copy", L"Ctrl+C", kCopyPicture, &TfmMain::actCopyExecute},
      actLogToFile{kLogToFileCommand, L"Log to File", nullptr, -1, &TfmMain::actLogToFileExecute},
      actNotify{kNotifyCommand, L"Notify on New Traps", nullptr, -1, &TfmMain::actNotifyExecute},
      actSavePane{kSavePaneCommand, L"Save Pane &As...", L"Ctrl+S", -1, &TfmMain::actSavePaneExecute},
      actFind{kFindCommand, L"&Find...", L"Ctrl+F", -1, &TfmMain::actFindExecute},
      actFindNext{kFindNextCommand, L"Find &Next", L"F3", -1, &TfmMain::actFindNextExecute},
      actFindPrevious{kFindPreviousCommand, L"Find &Previous", L"Shift+F3", -1, &TfmMain::actFindPreviousExecute},
      FSettings(std::move(Settings)),
      FUserSettings(std::move(UserSettings)) {
  FPictures = CreatePictureList(Px(kPictureSize));
  FFont = NewFont(L"MS Sans Serif", Px(kFontHeight));
  static HICON icon = ProgramIcon(SM_CXICON, SM_CYICON);
  static HICON smallIcon = ProgramIcon(SM_CXSMICON, SM_CYSMICON);
  CreateHandle(kMainWindowClass, icon, smallIcon, 0, L"Dovrane", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
               CentredOnScreen(Px(kWindowSize)), Px(kWindowSize), nullptr);
  if (std::optional<WINDOWPLACEMENT> placement = FUserSettings.Placement()) {
    // Placed while hidden; Show shows it the way it was.
    FStartMaximized = placement->showCmd == SW_SHOWMAXIMIZED;
    placement->showCmd = SW_HIDE;
    placement->flags = 0;
    SetWindowPlacement(FWindow, &*placement);
  }
  CreateMenus();
  CreateToolBar();
  CreateFilterBox();
  Memo1 = std::make_unique<TPaneMemo>(FWindow, kPaneId, FDpi);
  CreateStatusBar();
  CreateShortcuts();
  ApplyDpi(WindowDpi(FWindow));  // the monitor it opened on may have another scale than the main one
  FFind = std::make_unique<TFindDialog>(FWindow);
  FTrayIcon = std::make_unique<TTrayIcon>(FWindow, WM_TRAYICON, smallIcon);

  FCycleTimer = std::make_unique<TWin32CycleTimer>(FWindow, Timer1, FSettings.CycleInterval);

  FormCreate();

  // Shown for a while over the port state: the error box has already told of the failure itself.
  FModel->SetNotify(FUserSettings.Switch(kNotifySetting));
  ShowTicks();
  Polling().Log().OnNotice = [this](const std::string& text) { ShowNotice(SystemToWide(text), kLogNoticeMs); };
  if (THistoryOutput* history = Polling().History()) history->OnNotice = Polling().Log().OnNotice;
  FCycleTimer->SetEnabled(true);
  Layout();
  ShowTitle();
  ShowStatus();
}

TfmMain::~TfmMain() {
  FormDestroy();
  FFind.reset();
  FTrayIcon.reset();
  DestroyHandle();
  if (FShortcuts) DestroyAcceleratorTable(FShortcuts);
  ImageList_Destroy(FPictures);
}

void TfmMain::FormCreate() { FModel = std::make_unique<TWindowModel>(FSettings, Memo1->Lines(), *FCycleTimer); }

void TfmMain::FormDestroy() {
  if (FWindow) KillTimer(FWindow, Timer1);
  FModel.reset();
}

void TfmMain::Show(int CmdShow) {
  if (FStartMaximized && (CmdShow == SW_SHOWNORMAL || CmdShow == SW_SHOWDEFAULT)) CmdShow = SW_SHOWMAXIMIZED;
  ShowWindow(FWindow, CmdShow);
  UpdateWindow(FWindow);
}

void TfmMain::CreateMenus() {
  MainMenu1 = NewMenu(CreateMenu());
  File1 = NewMenu(CreatePopupMenu());
  AddMenuItems(File1, {&actLogToFile, &actNotify, &actSavePane, nullptr, &actExit});
  List1 = NewMenu(CreatePopupMenu());
  AddMenuItems(List1, {&actCopy, &actClear, nullptr, &actFind, &actFindNext, &actFindPrevious});
  About1 = NewMenu(CreatePopupMenu());
  AddMenuItem(About1, actAbout);
  AppendMenuW(MainMenu1, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(File1), L"&File");
  AppendMenuW(MainMenu1, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(List1), L"&List");
  AppendMenuW(MainMenu1, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(About1), L"&Help");
  SetMenu(FWindow, MainMenu1);
  ShowTicks();
}

// Alt+F4 is the system's own.
void TfmMain::CreateShortcuts() {
  ACCEL keys[] = {
      {FCONTROL | FVIRTKEY, 'C', static_cast<WORD>(kCopyCommand)},
      {FCONTROL | FVIRTKEY, 'F', static_cast<WORD>(kFindCommand)},
      {FVIRTKEY, VK_F3, static_cast<WORD>(kFindNextCommand)},
      {FSHIFT | FVIRTKEY, VK_F3, static_cast<WORD>(kFindPreviousCommand)},
      {FCONTROL | FVIRTKEY, 'S', static_cast<WORD>(kSavePaneCommand)},
  };
  FShortcuts = CreateAcceleratorTableW(keys, static_cast<int>(std::size(keys)));
  if (!FShortcuts) throw std::runtime_error("Cannot create the shortcut keys");
}

bool TfmMain::TakeMessage(MSG& Message) {
  if (Message.hwnd && GetAncestor(Message.hwnd, GA_ROOT) == FWindow &&
      TranslateAcceleratorW(FWindow, FShortcuts, &Message))
    return true;
  // Tab and Shift+Tab go between the pane and the filter box, the window's two places for keys.
  if (Message.message == WM_KEYDOWN && Message.wParam == VK_TAB && Memo1 &&
      (Message.hwnd == Memo1->Handle() || Message.hwnd == FilterEdit)) {
    SetFocus(Message.hwnd == FilterEdit ? Memo1->Handle() : FilterEdit);
    return true;
  }
  HWND find = FFind ? FFind->Handle() : nullptr;
  return find && IsDialogMessageW(find, &Message);
}

void TfmMain::CreateToolBar() {
  // Placed by Layout at its fixed height rather than sized by itself to its buttons.
  ToolBar1 = CreateWindowExW(
      0, TOOLBARCLASSNAMEW, nullptr,
      WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER, 0, 0,
      0, Px(kToolBarHeight), FWindow, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kToolBarId)),
      GetModuleHandleW(nullptr), nullptr);
  if (!ToolBar1) throw std::runtime_error("Cannot create the tool bar");
  SendMessageW(ToolBar1, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  SizeToolButtons();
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

void TfmMain::SizeToolButtons() {
  SendMessageW(ToolBar1, TB_SETBITMAPSIZE, 0, MAKELPARAM(Px(kPictureSize), Px(kPictureSize)));
  SendMessageW(ToolBar1, TB_SETBUTTONSIZE, 0, MAKELPARAM(Px(kToolButtonSize.cx), Px(kToolButtonSize.cy)));
  SendMessageW(ToolBar1, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(FPictures));
}

void TfmMain::ApplyDpi(int Dpi) {
  if (Dpi <= 0 || Dpi == FDpi) return;
  FDpi = Dpi;
  HIMAGELIST old = FPictures;
  FPictures = CreatePictureList(Px(kPictureSize));
  SizeToolButtons();
  ImageList_Destroy(old);
  FFont = NewFont(L"MS Sans Serif", Px(kFontHeight));
  for (HWND control : {StatusBar1, FilterLabel, FilterEdit})
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(FFont.get()), TRUE);
  Memo1->SetDpi(Dpi);
  DrawMenuBar(FWindow);
  Layout();
}

// In the tool bar's band, after its buttons.
void TfmMain::CreateFilterBox() {
  const auto control = [this](DWORD ExStyle, const wchar_t* Class, const wchar_t* Text, DWORD Style, int Id) {
    HWND child = CreateWindowExW(ExStyle, Class, Text, WS_CHILD | WS_VISIBLE | Style, 0, 0, 0, 0, FWindow,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(Id)), GetModuleHandleW(nullptr), nullptr);
    if (!child) throw std::runtime_error("Cannot create the filter box");
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(FFont.get()), FALSE);
    return child;
  };
  FilterLabel = control(0, L"STATIC", L"Filter:", SS_LEFT, kFilterLabelId);
  FilterEdit = control(WS_EX_CLIENTEDGE, L"EDIT", L"", WS_TABSTOP | ES_AUTOHSCROLL, kFilterId);
  // What the Qt window's box shows while empty, also while it has the focus. Common Controls 6 (the
  // manifest) draws it; an older edit control has none.
  SendMessageW(FilterEdit, EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(kFilterCue));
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
  SIZE buttons{};
  SendMessageW(ToolBar1, TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&buttons));
  const int band = Px(kToolBarHeight);
  MoveWindow(ToolBar1, 0, 0, buttons.cx, band, TRUE);
  const SIZE label = Px(kFilterLabelSize);
  const int labelLeft = buttons.cx + Px(kFilterGap);
  MoveWindow(FilterLabel, labelLeft, (band - label.cy) / 2, label.cx, label.cy, TRUE);
  const int editLeft = labelLeft + label.cx;
  const int editWidth = std::clamp(static_cast<int>(client.right) - editLeft - Px(kFilterGap), 0, Px(kFilterEditWidth));
  MoveWindow(FilterEdit, editLeft, (band - Px(kFilterEditHeight)) / 2, editWidth, Px(kFilterEditHeight), TRUE);
  SendMessageW(StatusBar1, WM_SIZE, 0, 0);
  RECT status{};
  GetWindowRect(StatusBar1, &status);
  const int paneHeight = std::max(0, static_cast<int>(client.bottom - band - (status.bottom - status.top)));
  MoveWindow(Memo1->Handle(), 0, band, client.right, paneHeight, TRUE);
  SetStatusFields();
}

// The view's field is there only while it has something to say.
void TfmMain::SetStatusFields() {
  RECT client{};
  GetClientRect(FWindow, &client);
  const int countWidth =
      TextWidth(StatusBar1, FFont.get(), FCountText) + Px(kStatusMargin) + GetSystemMetrics(SM_CXVSCROLL);
  const int viewWidth = FViewText.empty() ? 0 : TextWidth(StatusBar1, FFont.get(), FViewText) + Px(kStatusMargin);
  const int viewRight = std::max(0, static_cast<int>(client.right) - countWidth);
  int fields[3] = {std::max(0, viewRight - viewWidth), viewRight, -1};
  if (FViewText.empty()) {
    fields[1] = -1;
    SendMessageW(StatusBar1, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(fields));
  } else {
    SendMessageW(StatusBar1, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(fields));
  }
}

LRESULT TfmMain::HandleMessage(UINT Message, WPARAM WParam, LPARAM LParam) {
  if (Message == TFindDialog::Message()) {
    if (const std::optional<TFindRequest> request = FFind->Take(LParam)) SearchPane(*request, request->Forward);
    return 0;
  }
  if (Message == TTrayIcon::TaskbarCreatedMessage()) {
    FTrayIcon->Restore();
    return 0;
  }
  switch (Message) {
    case WM_COMMAND:
      if (reinterpret_cast<HWND>(LParam) == FilterEdit && HIWORD(WParam) == EN_CHANGE) {
        const std::wstring text = WindowText(FilterEdit);
        FModel->SetFilter(std::u16string(text.begin(), text.end()));
        ShowStatus();
        return 0;
      }
      if (Memo1 && reinterpret_cast<HWND>(LParam) == Memo1->Handle() && HIWORD(WParam) == EN_VSCROLL) {
        PostMessageW(FWindow, WM_VIEWSCROLLED, 0, 0);
        return 0;
      }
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
    case WM_DPICHANGED: {
      // Moved to a monitor of another scale: laid out anew at its dpi, in the place Windows offers.
      ApplyDpi(HIWORD(WParam));
      const RECT* offered = reinterpret_cast<const RECT*>(LParam);
      SetWindowPos(FWindow, nullptr, offered->left, offered->top, offered->right - offered->left,
                   offered->bottom - offered->top, SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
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
        const auto countField = static_cast<DWORD_PTR>(SendMessageW(StatusBar1, SB_GETPARTS, 0, 0) - 1);
        if (reinterpret_cast<const NMMOUSE*>(LParam)->dwItemSpec == countField) ShowIgnoredByReason();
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
      item->itemWidth = Px(kPictureSize);
      item->itemHeight = Px(kPictureSize);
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
    case WM_ACTIVATE:
      // The control the user worked in gets the focus back, the filter box as well as the pane.
      if (LOWORD(WParam) == WA_INACTIVE) {
        FFocused = GetFocus();
        break;
      }
      if (FModel) {
        FModel->WindowActivated();
        ShowTitle();
      }
      if (FFocused && IsChild(FWindow, FFocused)) {
        SetFocus(FFocused);
        return 0;
      }
      break;
    case WM_VIEWSCROLLED:
      ViewScrolled();
      return 0;
    case WM_TRAYICON:
      if (LParam == WM_LBUTTONUP || LParam == NIN_BALLOONUSERCLICK) BringToFront();
      return 0;
    case WM_DESTROY: {
      WINDOWPLACEMENT placement{};
      placement.length = sizeof(placement);
      if (GetWindowPlacement(FWindow, &placement)) FUserSettings.SetPlacement(placement);
      FTrayIcon->Hide();
      RemovePropW(FWindow, kLogToFileProperty);
      RemovePropW(FWindow, kNotifyProperty);
      KillTimer(FWindow, Timer1);
      KillTimer(FWindow, kNoticeTimer);
      PostQuitMessage(0);
      return 0;
    }
  }
  return DefWindowProcW(FWindow, Message, WParam, LParam);
}

const TAction* TfmMain::ActionOf(UINT Command) const {
  for (const TAction* action : {&actAbout, &actExit, &actClear, &actCopy, &actLogToFile, &actNotify, &actSavePane,
                                &actFind, &actFindNext, &actFindPrevious})
    if (action->Command == Command) return action;
  return nullptr;
}

LRESULT TfmMain::DrawMenuPicture(const DRAWITEMSTRUCT& Item) const {
  const TAction* action = ActionOf(Item.itemID);
  if (!action) return FALSE;
  if (action->ImageIndex < 0) return TRUE;
  const int top = Item.rcItem.top + (Item.rcItem.bottom - Item.rcItem.top - Px(kPictureSize)) / 2;
  ImageList_Draw(FPictures, action->ImageIndex, Item.hDC, Item.rcItem.left, top, ILD_TRANSPARENT);
  return TRUE;
}

// The status follows every cycle, also one that ends with an exception, which passes on after it.
void TfmMain::Timer1Timer() {
  std::exception_ptr failure;
  try {
    FModel->RunCycle();
  } catch (...) {
    failure = std::current_exception();
  }
  CycleDone();
  if (failure) std::rethrow_exception(failure);
}

void TfmMain::CycleDone() {
  const TCycleNews news = FModel->NewsAfterCycle(ViewAtTop(), InFront(), TTrapNotices::TClock::now());
  if (news.LogWorks)
    if (TApplication* application = TApplication::Instance()) application->Recovered();
  if (news.DrawAttention) {
    FLASHWINFO flash{sizeof(flash), FWindow, FLASHW_TRAY | FLASHW_TIMERNOFG, 0, 0};
    FlashWindowEx(&flash);
  }
  ShowTitle();
  // While "Notify on New Traps" is ticked; the tooltip is the title, which counts what came while
  // the user was away.
  if (FModel->Notify()) FTrayIcon->Show(FTitle);
  if (news.Notice) FTrayIcon->Notify(SystemToWide(news.Notice->Title), WideChars(DisplayText16(news.Notice->Text)));
  ShowStatus();
}

void TfmMain::ShowTitle() {
  const std::wstring title = SystemToWide(FModel->Title());
  if (title == FTitle) return;
  FTitle = title;
  SetWindowTextW(FWindow, FTitle.c_str());
}

bool TfmMain::ViewAtTop() const { return SendMessageW(Memo1->Handle(), EM_GETFIRSTVISIBLELINE, 0, 0) == 0; }

void TfmMain::ViewScrolled() {
  if (FModel->Unseen().Above() == 0 || !ViewAtTop()) return;
  FModel->ViewReachedTop();
  ShowStatus();
}

bool TfmMain::InFront() const {
  HWND front = GetForegroundWindow();
  return front && GetAncestor(front, GA_ROOTOWNER) == FWindow;
}

void TfmMain::BringToFront() {
  if (IsIconic(FWindow)) ShowWindow(FWindow, SW_RESTORE);
  SetForegroundWindow(FWindow);
}

void TfmMain::actExitExecute() { PostMessageW(FWindow, WM_CLOSE, 0, 0); }

void TfmMain::actClearExecute() { FModel->ClearPane(); }

// The cycle reads the tick mark at the end of each cycle, so only the state then counts. Switched
// on, the log is tried afresh: a failure the user closed the box of may be told again.
void TfmMain::actLogToFileExecute() {
  if (FModel->SetLogToFile(!FModel->LogToFile()))
    if (TApplication* application = TApplication::Instance()) application->Recovered();
  ShowTicks();
  ShowStatus();
}

void TfmMain::actNotifyExecute() {
  FModel->SetNotify(!FModel->Notify());
  FUserSettings.SetSwitch(kNotifySetting, FModel->Notify());
  ShowTicks();
  if (FModel->Notify())
    FTrayIcon->Show(FTitle);
  else
    FTrayIcon->Hide();
}

void TfmMain::ShowTicks() {
  ShowTick(FWindow, MainMenu1, actLogToFile.Command, kLogToFileProperty, FModel && FModel->LogToFile());
  ShowTick(FWindow, MainMenu1, actNotify.Command, kNotifyProperty, FModel && FModel->Notify());
}

// The octets Copy puts on the clipboard as CF_TEXT while nothing is selected, without the NUL.
void TfmMain::actSavePaneExecute() {
  if (const std::optional<std::wstring> path = AskPaneFileName(FWindow)) SavePaneFile(*path, Memo1->Lines().Text());
}

void TfmMain::actFindExecute() { FFind->Show(); }

void TfmMain::actFindNextExecute() {
  if (FFind->Last())
    SearchPane(*FFind->Last(), true);
  else
    FFind->Show();
}

void TfmMain::actFindPreviousExecute() {
  if (FFind->Last())
    SearchPane(*FFind->Last(), false);
  else
    FFind->Show();
}

// From the selection's end forward and from its start backward, so that each search steps to the
// next match.
void TfmMain::SearchPane(const TFindRequest& Request, bool Forward) {
  const TTextMatch match(Request.Text, Request.MatchCase);
  const auto [start, end] = Memo1->Selection();
  if (const std::optional<TPanePlace> found = FindInPane(Memo1->Lines(), match, Forward ? end : start, Forward)) {
    Memo1->Select(*found, match.LengthIn(Memo1->Lines().Strings(found->Line)));
    return;
  }
  MessageBeep(MB_OK);
  ShowNotice(L"\"" + std::wstring(Request.Text.begin(), Request.Text.end()) + L"\" not found", kFindNoticeMs);
}

void TfmMain::actAboutExecute() {
  if (FAboutBox) FAboutBox->ShowModal();
}

// The selection, else the whole pane, as the pane holds it, 8-bit; programs that read Unicode get
// each line's own characters as well (UTF-8 lines read as UTF-8, the others as code page 1252),
// whatever the system's ANSI code page.
void TfmMain::actCopyExecute() {
  // The shortcut key reaches the window in place of the filter box's own copy.
  if (GetFocus() == FilterEdit) {
    SendMessageW(FilterEdit, WM_COPY, 0, 0);
    return;
  }
  const TPaneLines& lines = Memo1->Lines();
  const auto [start, end] = Memo1->Selection();
  const std::string text = start == end ? lines.Text() : lines.TextBetween(start, end);
  const std::u16string unicode =
      start == end ? UnicodeBetween(lines, {0, 0}, {lines.Count(), 0}) : UnicodeBetween(lines, start, end);
  if (!OpenClipboard(FWindow)) throw std::runtime_error("Cannot copy to the clipboard: another program is using it");
  const TScopeExit close([] { CloseClipboard(); });
  EmptyClipboard();
  PutOnClipboard(CF_TEXT, text.c_str(), text.size() + 1);
  PutOnClipboard(CF_UNICODETEXT, unicode.c_str(), (unicode.size() + 1) * sizeof(char16_t));
}

void TfmMain::ShowStatus() {
  const std::wstring state = SystemToWide(FModel->PortStatus());
  FViewText = SystemToWide(FModel->ViewStatus());
  FCountText = SystemToWide(FModel->CountStatus());
  SetStatusFields();
  int field = 0;
  SendMessageW(StatusBar1, SB_SETTEXTW, field++, reinterpret_cast<LPARAM>(state.c_str()));
  if (!FViewText.empty()) SendMessageW(StatusBar1, SB_SETTEXTW, field++, reinterpret_cast<LPARAM>(FViewText.c_str()));
  SendMessageW(StatusBar1, SB_SETTEXTW, field, reinterpret_cast<LPARAM>(FCountText.c_str()));
}

void TfmMain::ShowIgnoredByReason() {
  const std::string text = FModel->IgnoredStatus();
  if (text.empty()) return;
  const std::wstring wide = SystemToWide(text);
  MessageBoxW(FWindow, wide.c_str(), L"Dovrane", MB_OK | MB_ICONINFORMATION);
}

// Over the whole status bar for a while, as a simple status bar shows one text.
void TfmMain::ShowNotice(const std::wstring& Text, UINT Milliseconds) {
  SendMessageW(StatusBar1, SB_SIMPLE, TRUE, 0);
  SendMessageW(StatusBar1, SB_SETTEXTW, SB_SIMPLEID, reinterpret_cast<LPARAM>(Text.c_str()));
  SetTimer(FWindow, kNoticeTimer, Milliseconds, nullptr);
}
