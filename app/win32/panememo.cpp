#include "app/win32/panememo.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

#include "app/core/paneoutput.h"
#include "app/win32/widetext.h"
#include "app/window/displaytext.h"

namespace {

constexpr int kPanePixelSize = 12;
// The pane never holds much more than TPaneOutput::PaneLimit characters (it is trimmed before it is
// shown), and the control takes no more than its limit even from the program.
constexpr WPARAM kTextLimit = 8 * TPaneOutput::PaneLimit;

bool FamilyInstalled(const wchar_t* Family) {
  LOGFONTW wanted{};
  wanted.lfCharSet = DEFAULT_CHARSET;
  lstrcpynW(wanted.lfFaceName, Family, LF_FACESIZE);
  bool found = false;
  HDC dc = GetDC(nullptr);
  EnumFontFamiliesExW(
      dc, &wanted,
      [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) -> int {
        *reinterpret_cast<bool*>(found) = true;
        return 0;
      },
      reinterpret_cast<LPARAM>(&found), 0);
  ReleaseDC(nullptr, dc);
  return found;
}

// Lucida Console, or Courier New where it is missing. Wine without the Windows fonts has neither:
// the font mapper then gives its default fixed-pitch face, Liberation Mono or DejaVu Sans Mono
// where fontconfig has them.
TGdiObject<HFONT> PaneFont(int Dpi) {
  for (const wchar_t* family : {L"Lucida Console", L"Courier New"})
    if (FamilyInstalled(family))
      return NewFont(family, Scaled(kPanePixelSize, Dpi), FW_NORMAL, FIXED_PITCH | FF_MODERN);
  return NewFont(L"", Scaled(kPanePixelSize, Dpi), FW_NORMAL, FIXED_PITCH | FF_MODERN);
}

// Lines First..Last-1 for display, each but the last followed by the control's line break.
std::u16string DisplayLines(const TPaneLines& Lines, int32_t First, int32_t Last) {
  std::u16string text;
  for (int32_t i = First; i < Last; ++i) {
    if (i > First) text += u"\r\n";
    text += DisplayText16(Lines.Strings(i));
  }
  return text;
}

}  // namespace

TPaneMemo::TPaneMemo(HWND Parent, int Id, int Dpi) : FFont(PaneFont(Dpi)) {
  FEdit = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                          WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_HSCROLL | WS_VSCROLL | ES_MULTILINE | ES_READONLY |
                              ES_AUTOHSCROLL | ES_AUTOVSCROLL | ES_NOHIDESEL,
                          0, 0, 0, 0, Parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(Id)),
                          GetModuleHandleW(nullptr), nullptr);
  if (!FEdit) throw std::runtime_error("Cannot create the trap pane");
  Send(WM_SETFONT, reinterpret_cast<WPARAM>(FFont.get()), FALSE);
  Send(EM_SETLIMITTEXT, kTextLimit);
  FLines.OnChange = [this] { Redraw(); };
}

void TPaneMemo::SetDpi(int Dpi) {
  TGdiObject<HFONT> font = PaneFont(Dpi);
  Send(WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
  FFont = std::move(font);  // the old one only once the control no longer uses it
}

void TPaneMemo::Redraw() {
  const TPaneChange change = FLines.TakeChange();
  const auto firstVisible = static_cast<int>(SendMessageW(FEdit, EM_GETFIRSTVISIBLELINE, 0, 0));
  SCROLLINFO sideways{sizeof(sideways), SIF_POS, 0, 0, 0, 0, 0};
  GetScrollInfo(FEdit, SB_HORZ, &sideways);
  DWORD selStart = 0, selEnd = 0;
  Send(EM_GETSEL, reinterpret_cast<WPARAM>(&selStart), reinterpret_cast<LPARAM>(&selEnd));

  // Changing the text scrolls the caret into view; the view is put back before anything is drawn.
  Send(WM_SETREDRAW, FALSE);
  if (change.Whole) {
    SetWindowTextW(FEdit, WideChars(DisplayLines(FLines, 0, FLines.Count())));
    selStart = selEnd = 0;
  } else {
    ApplyChange(change, selStart, selEnd);
  }
  Send(EM_SETSEL, selStart, selEnd);
  const int wanted = firstVisible == 0 ? 0 : firstVisible + change.InsertedAtTop;
  Send(EM_LINESCROLL, 0, wanted - static_cast<int>(SendMessageW(FEdit, EM_GETFIRSTVISIBLELINE, 0, 0)));
  // The thumb position is the sideways offset in pixels; a message carries 16 bits of it.
  if (sideways.nPos <= 0xFFFF) Send(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, sideways.nPos));
  Send(WM_SETREDRAW, TRUE);
  RedrawWindow(FEdit, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE);
}

void TPaneMemo::ApplyChange(const TPaneChange& Change, DWORD& SelStart, DWORD& SelEnd) {
  const int32_t kept = FLines.Count() - Change.InsertedAtTop;  // lines of the shown text that stay
  if (Change.DeletedAtBottom > 0) {
    DWORD from = 0;
    if (kept > 0) {
      // From the end of the last line that stays, its line break included.
      const auto lastKept = static_cast<WPARAM>(SendMessageW(FEdit, EM_LINEINDEX, kept - 1, 0));
      from = static_cast<DWORD>(lastKept + SendMessageW(FEdit, EM_LINELENGTH, lastKept, 0));
    }
    Send(EM_SETSEL, from, GetWindowTextLengthW(FEdit));
    Send(EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L""));
    SelStart = std::min(SelStart, from);
    SelEnd = std::min(SelEnd, from);
  }
  if (Change.InsertedAtTop > 0) {
    std::u16string text = DisplayLines(FLines, 0, Change.InsertedAtTop);
    if (kept > 0) text += u"\r\n";
    Send(EM_SETSEL, 0, 0);
    Send(EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(WideChars(text)));
    // A selection stays with its text; a caret at the very top stays there, above the newest entry,
    // so that a search from it finds the newest match first however the entries came in.
    const auto inserted = static_cast<DWORD>(text.size());
    const bool caretAtTop = SelStart == 0 && SelEnd == 0;
    SelStart = kept > 0 && !caretAtTop ? SelStart + inserted : 0;
    SelEnd = kept > 0 && !caretAtTop ? SelEnd + inserted : 0;
  }
  // A repeated trap's entry line gains its count (paneoutput.h). An edit control has one colour:
  // the severity is not shown here.
  for (const int32_t line : Change.Replaced) {
    const auto start = static_cast<DWORD>(SendMessageW(FEdit, EM_LINEINDEX, static_cast<WPARAM>(line), 0));
    const auto end = start + static_cast<DWORD>(SendMessageW(FEdit, EM_LINELENGTH, start, 0));
    const std::u16string text = DisplayText16(FLines.Strings(line));
    Send(EM_SETSEL, start, end);
    Send(EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(WideChars(text)));
    const auto newEnd = start + static_cast<DWORD>(text.size());
    for (DWORD* place : {&SelStart, &SelEnd}) *place = *place >= end ? *place - end + newEnd : std::min(*place, newEnd);
  }
}

// A line read as UTF-8 shows fewer characters than it has octets: places are octets (displaytext.h).
TPanePlace TPaneMemo::PlaceOf(DWORD Position) const {
  const auto line = static_cast<int32_t>(SendMessageW(FEdit, EM_LINEFROMCHAR, Position, 0));
  const auto lineStart = static_cast<DWORD>(SendMessageW(FEdit, EM_LINEINDEX, static_cast<WPARAM>(line), 0));
  const size_t column = Position - lineStart;
  return {line, line < FLines.Count() ? OctetColumn(FLines.Strings(line), column) : column};
}

// The control holds the characters of each line, and CR LF between lines.
std::pair<TPanePlace, TPanePlace> TPaneMemo::Selection() const {
  DWORD start = 0, end = 0;
  SendMessageW(FEdit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return {PlaceOf(start), PlaceOf(end)};
}

void TPaneMemo::Select(TPanePlace At, size_t Length) {
  const auto lineStart = static_cast<size_t>(SendMessageW(FEdit, EM_LINEINDEX, static_cast<WPARAM>(At.Line), 0));
  const std::string& line = FLines.Strings(At.Line);
  Send(EM_SETSEL, lineStart + DisplayColumn(line, At.Column), lineStart + DisplayColumn(line, At.Column + Length));
  Send(EM_SCROLLCARET);
}
