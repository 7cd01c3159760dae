#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "app/win32/panememo.h"

namespace {

// A hidden top-level window to hold the pane. Wine makes no window without a display.
class TPaneHost {
 public:
  TPaneHost() {
    FParent = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW, 0, 0, 400, 200, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    if (FParent) {
      FPane = std::make_unique<TPaneMemo>(FParent, 1);
      MoveWindow(FPane->Handle(), 0, 0, 300, 120, FALSE);
    }
  }
  ~TPaneHost() {
    FPane.reset();
    if (FParent) DestroyWindow(FParent);
  }
  TPaneMemo* Pane() { return FPane.get(); }
  HWND Edit() { return FPane->Handle(); }

 private:
  HWND FParent = nullptr;
  std::unique_ptr<TPaneMemo> FPane;
};

// A failure rather than a skip, so that a missing display cannot pass for a working pane.
#define NEED_PANE(host) \
  ASSERT_TRUE((host).Pane()) << "no window can be made: Wine needs a display (scripts/windows.sh starts Xvfb)"

std::wstring EditText(HWND Edit) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(Edit)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(Edit, text.data(), static_cast<int>(text.size()))));
  return text;
}

// ASCII lines as the edit control holds them.
std::wstring Joined(const std::vector<std::string>& Lines) {
  std::wstring text;
  for (size_t i = 0; i < Lines.size(); ++i) {
    if (i > 0) text += L"\r\n";
    text += std::wstring(Lines[i].begin(), Lines[i].end());
  }
  return text;
}

int FirstVisible(HWND Edit) { return static_cast<int>(SendMessageW(Edit, EM_GETFIRSTVISIBLELINE, 0, 0)); }

int Sideways(HWND Edit) {
  SCROLLINFO info{sizeof(info), SIF_POS, 0, 0, 0, 0, 0};
  GetScrollInfo(Edit, SB_HORZ, &info);
  return info.nPos;
}

// Each kind of change the lines object records, applied one after another: the control holds
// exactly the lines after each.
TEST(Win32PaneMemo, ShowsTheLinesAfterEveryKindOfChange) {
  TPaneHost host;
  NEED_PANE(host);
  TPaneLines& lines = host.Pane()->Lines();
  const struct {
    const char* What;
    void (*Change)(TPaneLines&);
    std::vector<std::string> Shown;
  } steps[] = {
      {"first line", [](TPaneLines& l) { l.Insert(0, "one"); }, {"one"}},
      {"two at the top",
       [](TPaneLines& l) {
         l.BeginUpdate();
         l.Insert(0, "two");
         l.Insert(0, "three");
         l.EndUpdate();
       },
       {"three", "two", "one"}},
      {"top added, bottom lost",
       [](TPaneLines& l) {
         l.BeginUpdate();
         l.Insert(0, "four");
         l.Delete(l.Count() - 1);
         l.EndUpdate();
       },
       {"four", "three", "two"}},
      {"bottom lost",
       [](TPaneLines& l) {
         l.BeginUpdate();
         l.Delete(l.Count() - 1);
         l.Delete(l.Count() - 1);
         l.EndUpdate();
       },
       {"four"}},
      {"every old line lost, one new",
       [](TPaneLines& l) {
         l.BeginUpdate();
         l.Insert(0, "five");
         l.Delete(1);
         l.EndUpdate();
       },
       {"five"}},
      {"inserted below the top", [](TPaneLines& l) { l.Insert(1, "middle"); }, {"five", "middle"}},
      {"an entry of two lines", [](TPaneLines& l) { l.Insert(0, "x\r\ny"); }, {"x", "y", "five", "middle"}},
      {"cleared", [](TPaneLines& l) { l.Clear(); }, {}},
      {"an empty line", [](TPaneLines& l) { l.Insert(0, ""); }, {""}},
      {"on the empty line", [](TPaneLines& l) { l.Insert(0, "six"); }, {"six", ""}},
  };
  for (const auto& step : steps) {
    step.Change(lines);
    EXPECT_EQ(EditText(host.Edit()), Joined(step.Shown)) << step.What;
  }
}

TEST(Win32PaneMemo, ControlOctetsAreShownAsPicturesAndStoredRaw) {
  TPaneHost host;
  NEED_PANE(host);
  // A lone CR or LF stays inside its line.
  const std::string raw("a\x01\x7F\xAD\x81\t\x0Dz\x0A\xE9", 10);
  host.Pane()->Lines().Insert(0, raw);
  EXPECT_EQ(EditText(host.Edit()), L"a\u2401\u2421-\uFFFD\t\u240Dz\u240A\u00E9");
  EXPECT_EQ(host.Pane()->Lines().Strings(0), raw);
}

// New lines come at the top of a view at the top; a view scrolled down keeps its first visible
// line; the sideways scroll and the selected text stay.
TEST(Win32PaneMemo, TheViewStaysWhereTheUserPutIt) {
  const struct {
    int ScrolledTo;
    int FirstVisibleAfter;
  } cases[] = {{0, 0}, {10, 13}};
  for (const auto& c : cases) {
    TPaneHost host;
    NEED_PANE(host);
    TPaneLines& lines = host.Pane()->Lines();
    const std::string wide(200, '=');
    lines.BeginUpdate();
    for (int i = 0; i < 40; ++i) lines.Insert(0, "line " + std::to_string(i) + " " + wide);
    lines.EndUpdate();
    HWND edit = host.Edit();
    // Selected first: a selection scrolls it into view (under Wine).
    const auto line5 = static_cast<WPARAM>(SendMessageW(edit, EM_LINEINDEX, 5, 0));
    SendMessageW(edit, EM_SETSEL, line5, line5 + 7);
    const std::wstring selected = EditText(edit).substr(line5, 7);
    SendMessageW(edit, EM_LINESCROLL, 0, c.ScrolledTo - FirstVisible(edit));
    SendMessageW(edit, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 120), 0);
    ASSERT_EQ(FirstVisible(edit), c.ScrolledTo);
    const int sideways = Sideways(edit);
    ASSERT_GT(sideways, 0);

    lines.BeginUpdate();
    for (const char* top : {"new a", "new b", "new c"}) lines.Insert(0, top);
    lines.Delete(lines.Count() - 1);
    lines.EndUpdate();

    SCOPED_TRACE(testing::Message() << "scrolled to line " << c.ScrolledTo);
    EXPECT_EQ(FirstVisible(edit), c.FirstVisibleAfter);
    EXPECT_EQ(Sideways(edit), sideways);
    DWORD start = 0, end = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(EditText(edit).substr(start, end - start), selected);
  }
}

// New entries come in above: a caret at the very top stays above them, however they were split
// into updates, so that a search from it finds the newest match first; a selection stays with its
// text.
TEST(Win32PaneMemo, ACaretAtTheTopStaysThereAndASelectionStaysWithItsText) {
  TPaneHost host;
  NEED_PANE(host);
  TPaneLines& lines = host.Pane()->Lines();
  const auto insert = [&lines](const char* Line) {
    lines.BeginUpdate();
    lines.Insert(0, Line);
    lines.EndUpdate();
  };
  insert("first");  // into the empty pane
  insert("second");
  insert("third");
  const TPanePlace top{0, 0};
  EXPECT_EQ(host.Pane()->Selection(), std::make_pair(top, top));
  host.Pane()->Select({1, 0}, 6);  // "second"
  insert("fourth");
  EXPECT_EQ(host.Pane()->Selection(), std::make_pair(TPanePlace{2, 0}, TPanePlace{2, 6}));
}

// A place in the lines selects the characters shown for its octets, and the selection reads back
// as the same places: one character per octet, CR LF between lines, whatever the line holds.
TEST(Win32PaneMemo, SelectionsAreTheLinesPlaces) {
  TPaneHost host;
  NEED_PANE(host);
  TPaneLines& lines = host.Pane()->Lines();
  lines.BeginUpdate();
  lines.Insert(0, "last line, far down");
  for (int i = 0; i < 30; ++i) lines.Insert(0, "filler " + std::to_string(i));
  lines.Insert(0, "esc\x1B[2J then \xE9t\xE9");
  lines.EndUpdate();
  const struct {
    TPanePlace At;
    size_t Length;
    std::wstring Shown;
    std::string Held;
  } cases[] = {
      {{0, 0}, 3, L"esc", "esc"}, {{0, 3}, 5, L"\u241B[2J ", "\x1B[2J "}, {{0, 13}, 3, L"\u00E9t\u00E9", "\xE9t\xE9"},
      {{0, 15}, 0, L"", ""},      {{31, 5}, 4, L"line", "line"},
  };
  HWND edit = host.Edit();
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.At.Line << ", column " << c.At.Column);
    host.Pane()->Select(c.At, c.Length);
    const auto [from, to] = host.Pane()->Selection();
    EXPECT_EQ(from, c.At);
    EXPECT_EQ(to, (TPanePlace{c.At.Line, c.At.Column + c.Length}));
    EXPECT_EQ(lines.TextBetween(from, to), c.Held);
    DWORD start = 0, end = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(EditText(edit).substr(start, end - start), c.Shown);
  }
  // The last line, selected, is scrolled into view.
  EXPECT_GT(FirstVisible(edit), 0);
}

}  // namespace
