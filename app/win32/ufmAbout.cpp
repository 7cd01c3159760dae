#include "app/win32/ufmAbout.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "app/win32/application.h"
#include "app/win32/pictures.h"
#include "app/win32/widetext.h"
#include "app/win32/windowclasses.h"
#include "app/window/abouttext.h"
#include "app/window/displaytext.h"

namespace {

// The layout, in pixels of the client area; the banner, the version lines and the contact lines
// lie on the panel, and are placed from its corner.
constexpr SIZE kBoxSize{298, 247};
constexpr RECT kPanel{8, 8, 8 + 281, 8 + 193};
constexpr RECT kImage{48, 16, 48 + 200, 16 + 33};
constexpr RECT kVersion{48, 64, 48 + 225, 64 + 89};
constexpr RECT kContacts{48, 152, 48 + 225, 152 + 33};
constexpr RECT kOKButton{111, 212, 111 + 75, 212 + 25};
constexpr int kFontHeight = 11;

constexpr RECT OnPanel(const RECT& Place) {
  return {kPanel.left + Place.left, kPanel.top + Place.top, kPanel.left + Place.right, kPanel.top + Place.bottom};
}

// Not clipping its children: the panel's frame draws only its edge, and the box paints inside it.
constexpr DWORD kBoxStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kBoxExStyle = WS_EX_DLGMODALFRAME;
// A borderless, read-only text on the dialog's own colour (a read-only edit is drawn in it).
constexpr DWORD kPlainLabel = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_MULTILINE | ES_READONLY;

SIZE OuterSize() {
  RECT outer{0, 0, kBoxSize.cx, kBoxSize.cy};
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

}  // namespace

TfmAbout::TfmAbout(std::string ExePath, HWND Owner) : FExePath(std::move(ExePath)) {
  FFont = NewFont(L"Tahoma", kFontHeight);
  const SIZE outer = OuterSize();
  CreateHandle(kAboutBoxClass, nullptr, nullptr, kBoxExStyle, L"About", kBoxStyle, CentredOnScreen(outer), outer,
               Owner);
  Panel1 = AddControl(L"STATIC", WS_CHILD | WS_VISIBLE | SS_ETCHEDFRAME, kPanel, kPanelId);
  Image1 = AddControl(L"STATIC", WS_CHILD | WS_VISIBLE | SS_OWNERDRAW, OnPanel(kImage), kImageId);
  Memo1 = AddControl(L"EDIT", kPlainLabel, OnPanel(kContacts), kContactsId);
  memVersion = AddControl(L"EDIT", kPlainLabel, OnPanel(kVersion), kVersionId);
  OKButton = AddControl(L"BUTTON", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, kOKButton, IDOK, L"OK");
  SetChildFonts(FWindow, FFont.get());

  const int tabStop = ContactsTabStop(Memo1, FFont.get());
  SendMessageW(Memo1, EM_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&tabStop));
  SetWindowTextW(Memo1, WideChars(DisplayLines16(AboutContactLines(), u"\r\n")));

  FormCreate();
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
      DrawAboutBanner(item->hDC, box.left + (box.right - box.left - kBannerSize.cx) / 2,
                      box.top + (box.bottom - box.top - kBannerSize.cy) / 2);
      return TRUE;
    }
  }
  return DefWindowProcW(FWindow, Message, WParam, LParam);
}
