#include "app/win32/ufmAbout.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

#include "app/win32/application.h"
#include "app/win32/pictures.h"
#include "app/win32/widetext.h"
#include "app/win32/windowclasses.h"
#include "app/window/abouttext.h"
#include "app/window/displaytext.h"

namespace {

// The layout in pixels of the client area at 96 dpi, scaled to the screen's; the banner, the
// version lines and the contact lines lie on the panel, and are placed from its corner. The text
// boxes are as wide and high as the texts need, at least these sizes, and the box grows with them.
constexpr int kMargin = 8;
constexpr RECT kImage{48, 16, 48 + 200, 16 + 33};
constexpr POINT kVersion{48, 64};
constexpr SIZE kVersionSize{225, 89};
constexpr SIZE kContactsSize{225, 33};
constexpr SIZE kOKButtonSize{75, 25};
constexpr int kFontHeight = 11;
// What a read-only edit control takes beside its text: its margins, and a line's worth of room
// below the last for the caret.
constexpr SIZE kEditRoom{8, 4};

RECT ScaledRect(const RECT& Place, int Dpi) {
  return {Scaled(Place.left, Dpi), Scaled(Place.top, Dpi), Scaled(Place.right, Dpi), Scaled(Place.bottom, Dpi)};
}

// Not clipping its children: the panel's frame draws only its edge, and the box paints inside it.
constexpr DWORD kBoxStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kBoxExStyle = WS_EX_DLGMODALFRAME;
// A borderless, read-only text on the dialog's own colour (a read-only edit is drawn in it).
constexpr DWORD kPlainLabel = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_MULTILINE | ES_READONLY;

SIZE OuterSize(SIZE ClientSize) {
  RECT outer{0, 0, ClientSize.cx, ClientSize.cy};
  AdjustWindowRectEx(&outer, kBoxStyle, FALSE, kBoxExStyle);
  return {outer.right - outer.left, outer.bottom - outer.top};
}

// The tab stop that lines the addresses up after their longest label, in the dialog template units
// the edit control takes: quarters of its font's average character width.
int ContactsTabStop(HWND Memo, HFONT Font) {
  HDC dc = GetDC(Memo);
  HGDIOBJ old = SelectObject(dc, Font);
  SIZE label{}, alphabet{};
  const std::wstring labelText = SystemToWide(AboutContactLabel);
  GetTextExtentPoint32W(dc, labelText.c_str(), static_cast<int>(labelText.size()), &label);
  GetTextExtentPoint32W(dc, L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &alphabet);
  SelectObject(dc, old);
  ReleaseDC(Memo, dc);
  const int average = std::max(1L, (alphabet.cx / 26 + 1) / 2);
  return ((label.cx + 8) * 4 + average - 1) / average;
}

// The size an edit control needs to show its whole text in its font, lines ending in CR LF and
// tabs at its tab stops; the width of a tab is measured from the control itself.
SIZE TextSize(HWND Edit, HFONT Font) {
  const int length = GetWindowTextLengthW(Edit);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  GetWindowTextW(Edit, text.data(), length + 1);
  text.resize(static_cast<size_t>(length));
  HDC dc = GetDC(Edit);
  HGDIOBJ old = SelectObject(dc, Font);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SIZE size{0, 0};
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = std::min(text.find(L"\r\n", start), text.size());
    const std::wstring line = text.substr(start, end - start);
    const size_t tab = line.find(L'\t');
    LONG width = 0;
    if (tab == std::wstring::npos) {
      SIZE extent{};
      GetTextExtentPoint32W(dc, line.c_str(), static_cast<int>(line.size()), &extent);
      width = extent.cx;
    } else {
      // Where the edit control puts the text after the tab: the position of its first character.
      const LRESULT at = SendMessageW(Edit, EM_POSFROMCHAR, static_cast<WPARAM>(start + tab + 1), 0);
      SIZE extent{};
      GetTextExtentPoint32W(dc, line.c_str() + tab + 1, static_cast<int>(line.size() - tab - 1), &extent);
      width = std::max<LONG>(static_cast<short>(LOWORD(at)), 0) + extent.cx;
    }
    size.cx = std::max(size.cx, width);
    size.cy += metrics.tmHeight;
    if (end == text.size()) break;
    start = end + 2;
  }
  SelectObject(dc, old);
  ReleaseDC(Edit, dc);
  return size;
}

// The icon of the executable at Path, Size pixels square.
TIcon ExecutableIcon(const std::string& Path, int Size) {
  HMODULE module =
      LoadLibraryExW(SystemToWide(Path).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (!module) return nullptr;
  TIcon icon = LoadProgramIcon(module, Size, Size);
  FreeLibrary(module);
  return icon;
}

}  // namespace

TfmAbout::TfmAbout(std::string ExePath, HWND Owner, int Dpi) : FExePath(std::move(ExePath)), FDpi(Dpi) {
  FFont = NewFont(L"Tahoma", Scaled(kFontHeight, FDpi));
  FIcon = ExecutableIcon(FExePath, Scaled(kBannerIconSize, FDpi));
  // Made at its smallest, then laid out for its texts (Layout).
  const SIZE outer = OuterSize({Scaled(kVersion.x + kVersionSize.cx, FDpi), Scaled(kVersionSize.cy, FDpi)});
  CreateHandle(kAboutBoxClass, nullptr, nullptr, kBoxExStyle, L"About", kBoxStyle, CentredOnScreen(outer), outer,
               Owner);
  const RECT none{0, 0, 0, 0};
  Panel1 = AddControl(L"STATIC", WS_CHILD | WS_VISIBLE | SS_ETCHEDFRAME, none, kPanelId);
  Image1 = AddControl(L"STATIC", WS_CHILD | WS_VISIBLE | SS_OWNERDRAW, none, kImageId);
  Memo1 = AddControl(L"EDIT", kPlainLabel, none, kContactsId);
  memVersion = AddControl(L"EDIT", kPlainLabel, none, kVersionId);
  OKButton = AddControl(L"BUTTON", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, none, IDOK, L"OK");
  SetChildFonts(FWindow, FFont.get());

  const int tabStop = ContactsTabStop(Memo1, FFont.get());
  SendMessageW(Memo1, EM_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&tabStop));
  SetWindowTextW(Memo1, WideChars(DisplayLines16(AboutContactLines(), u"\r\n")));

  FormCreate();
  Layout();
}

void TfmAbout::Layout() {
  const auto px = [this](int Pixels) { return Scaled(Pixels, FDpi); };
  const SIZE room{px(kEditRoom.cx), px(kEditRoom.cy)};
  // The edit controls measure tabs and characters where they are, so each is first made as large
  // as the box could ever need.
  MoveWindow(Memo1, 0, 0, 4096, 4096, FALSE);
  MoveWindow(memVersion, 0, 0, 4096, 4096, FALSE);
  const SIZE version = TextSize(memVersion, FFont.get());
  const SIZE contacts = TextSize(Memo1, FFont.get());
  const int columnWidth =
      std::max({px(kVersionSize.cx), static_cast<int>(version.cx + room.cx), static_cast<int>(contacts.cx + room.cx)});
  const int versionHeight = std::max(px(kVersionSize.cy), static_cast<int>(version.cy + room.cy));
  const int contactsHeight = std::max(px(kContactsSize.cy), static_cast<int>(contacts.cy + room.cy));

  // On the panel: the banner, the version lines, and the contact lines just below them.
  const int left = px(kVersion.x);
  const RECT image = ScaledRect(kImage, FDpi);
  const RECT versionPlace{left, px(kVersion.y), left + columnWidth, px(kVersion.y) + versionHeight};
  const RECT contactsPlace{left, versionPlace.bottom - px(1), left + columnWidth,
                           versionPlace.bottom - px(1) + contactsHeight};
  const int margin = px(kMargin);
  const RECT panel{margin, margin, margin + contactsPlace.right + margin, margin + contactsPlace.bottom + margin};
  const SIZE box{panel.right + px(kMargin + 1), panel.bottom + px(11) + px(kOKButtonSize.cy) + px(10)};
  const auto place = [](HWND Control, const RECT& Place, POINT Origin) {
    MoveWindow(Control, Origin.x + Place.left, Origin.y + Place.top, Place.right - Place.left, Place.bottom - Place.top,
               TRUE);
  };
  place(Panel1, panel, {0, 0});
  place(Image1, image, {panel.left, panel.top});
  place(memVersion, versionPlace, {panel.left, panel.top});
  place(Memo1, contactsPlace, {panel.left, panel.top});
  const SIZE ok{px(kOKButtonSize.cx), px(kOKButtonSize.cy)};
  place(OKButton, {0, 0, ok.cx, ok.cy}, {(box.cx - ok.cx) / 2, panel.bottom + px(11)});
  const SIZE outer = OuterSize(box);
  const POINT at = CentredOnScreen(outer);
  SetWindowPos(FWindow, nullptr, at.x, at.y, outer.cx, outer.cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

TfmAbout::~TfmAbout() { FormDestroy(); }

HWND TfmAbout::AddControl(const wchar_t* ClassName, DWORD Style, const RECT& Place, int Id, const wchar_t* Text) {
  HWND control = CreateWindowExW(0, ClassName, Text, Style, Place.left, Place.top, Place.right - Place.left,
                                 Place.bottom - Place.top, FWindow, reinterpret_cast<HMENU>(static_cast<INT_PTR>(Id)),
                                 GetModuleHandleW(nullptr), nullptr);
  if (!control) throw std::runtime_error("Cannot create the About box");
  return control;
}

void TfmAbout::FormCreate() {
  FVersionReader = std::make_unique<TVersionReader>(FExePath);
  const TVersionReader& info = *FVersionReader;
  SetWindowTextW(memVersion, WideChars(DisplayLines16(AboutVersionLines(info), u"\r\n")));
}

void TfmAbout::FormDestroy() { FVersionReader.reset(); }

void TfmAbout::ShowModal() {
  if (!FWindow || FShown) return;
  HWND owner = GetWindow(FWindow, GW_OWNER);
  FShown = true;
  if (owner) EnableWindow(owner, FALSE);
  ShowWindow(FWindow, SW_SHOW);
  SetFocus(OKButton);
  if (TApplication* application = TApplication::Instance())
    application->RunModal(FWindow, [this] { return !FShown || !FWindow; });
  FShown = false;
  // The owner is enabled before the box goes, so that it, not another program, becomes active.
  if (owner) EnableWindow(owner, TRUE);
  if (FWindow) ShowWindow(FWindow, SW_HIDE);
}

LRESULT TfmAbout::HandleMessage(UINT Message, WPARAM WParam, LPARAM LParam) {
  switch (Message) {
    case WM_COMMAND:
      if (LOWORD(WParam) == IDOK || LOWORD(WParam) == IDCANCEL) {
        FShown = false;
        return 0;
      }
      break;
    case WM_CLOSE:
      FShown = false;
      return 0;
    case DM_GETDEFID:
      return MAKELRESULT(IDOK, DC_HASDEFID);
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(LParam);
      if (item->CtlID != kImageId) break;
      FillRect(item->hDC, &item->rcItem, GetSysColorBrush(COLOR_BTNFACE));
      const RECT& box = item->rcItem;
      DrawAboutBanner(item->hDC, box.left + (box.right - box.left - Scaled(kBannerSize.cx, FDpi)) / 2,
                      box.top + (box.bottom - box.top - Scaled(kBannerSize.cy, FDpi)) / 2, FDpi, FIcon.get());
      return TRUE;
    }
  }
  return DefWindowProcW(FWindow, Message, WParam, LParam);
}
