// Reads the state of the running program's windows for a test, through what Windows gives any
// program, and does to them what a user would where a key press cannot: windowprobe pane |
// selection | about | checked log|notify | status | clipboard | filter [TEXT] | cue | place [X Y
// WIDTH HEIGHT]. Prints what it read on standard output; exit status 1 when it is not there (the About
// box closed, no text on the clipboard), 2 on any failure.
#include <windows.h>

#include <commctrl.h>
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "app/win32/windowclasses.h"

namespace {

constexpr UINT kAnswerMs = 5000;  // a window that does not answer by then counts as hung

[[noreturn]] void Fail(const char* What) {
  std::fprintf(stderr, "windowprobe: %s\n", What);
  std::exit(2);
}

LRESULT Ask(HWND Window, UINT Message, WPARAM WParam = 0, LPARAM LParam = 0) {
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutW(Window, Message, WParam, LParam, SMTO_ABORTIFHUNG, kAnswerMs, &result))
    Fail("the window does not answer");
  return static_cast<LRESULT>(result);
}

void Print(const std::string& Bytes) { std::fwrite(Bytes.data(), 1, Bytes.size(), stdout); }

// UTF-8 of the text, each CR LF a LF.
std::string Utf8Lines(const std::wstring& Text) {
  std::wstring lines;
  for (size_t i = 0; i < Text.size(); ++i)
    if (!(Text[i] == L'\r' && i + 1 < Text.size() && Text[i + 1] == L'\n')) lines += Text[i];
  if (lines.empty()) return {};
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, lines.data(), static_cast<int>(lines.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, lines.data(), static_cast<int>(lines.size()), utf8.data(), size, nullptr, nullptr);
  return utf8;
}

// The text of a window of any program (WM_GETTEXT is carried between processes).
std::wstring WindowText(HWND Window) {
  std::wstring text(static_cast<size_t>(Ask(Window, WM_GETTEXTLENGTH)) + 1, L'\0');
  text.resize(static_cast<size_t>(Ask(Window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
  return text;
}

// A text that Window writes into a buffer of Length characters and a NUL. The message takes the
// buffer in the window's own process, so it is lent one there; Send(buffer) sends the message.
template <class TSend>
std::wstring LentText(HWND Window, size_t Length, TSend Send) {
  DWORD process = 0;
  GetWindowThreadProcessId(Window, &process);
  HANDLE owner = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, process);
  if (!owner) Fail("cannot open the program's process");
  std::wstring text(Length + 1, L'\0');
  const size_t bytes = text.size() * sizeof(wchar_t);
  void* lent = VirtualAllocEx(owner, nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  if (!lent) Fail("cannot lend the window a buffer");
  // Zeroed by VirtualAllocEx, so that the text ends with a NUL whatever the window writes.
  Send(reinterpret_cast<LPARAM>(lent));
  SIZE_T read = 0;
  const BOOL copied = ReadProcessMemory(owner, lent, text.data(), bytes, &read);
  VirtualFreeEx(owner, lent, 0, MEM_RELEASE);
  CloseHandle(owner);
  if (!copied) Fail("cannot read the window's text");
  text.resize(std::wcslen(text.c_str()));
  return text;
}

// The text of a status bar field.
std::wstring StatusFieldText(HWND Status, int Field) {
  const size_t length = LOWORD(Ask(Status, SB_GETTEXTLENGTHW, static_cast<WPARAM>(Field)));
  return LentText(Status, length, [&](LPARAM Buffer) { Ask(Status, SB_GETTEXTW, static_cast<WPARAM>(Field), Buffer); });
}

int Pane(HWND Main) {
  Print(Utf8Lines(WindowText(GetDlgItem(Main, kPaneId))));
  return 0;
}

// The line the pane's selection starts in, a TAB, and the selected text.
int Selection(HWND Main) {
  HWND pane = GetDlgItem(Main, kPaneId);
  const std::wstring text = WindowText(pane);
  const auto range = static_cast<DWORD>(Ask(pane, EM_GETSEL));
  const size_t start = std::min<size_t>(LOWORD(range), text.size());
  const size_t end = std::min<size_t>(HIWORD(range), text.size());
  const size_t lineBreak = start == 0 ? std::wstring::npos : text.rfind(L"\r\n", start - 1);
  const size_t lineStart = lineBreak == std::wstring::npos ? 0 : lineBreak + 2;
  const size_t lineEnd = std::min(text.find(L"\r\n", start), text.size());
  Print(Utf8Lines(text.substr(lineStart, lineEnd - lineStart) + L"\t" + text.substr(start, end - start)));
  return 0;
}

int About() {
  HWND box = FindWindowW(kAboutBoxClass, nullptr);
  if (!box || !IsWindowVisible(box)) return 1;
  Print(Utf8Lines(WindowText(GetDlgItem(box, kVersionId))));
  return 0;
}

// The tick from the menu where the system lends it, else from the window's property (Wine).
int Checked(HWND Main, const std::string& Item) {
  if (Item != "log" && Item != "notify") Fail("checked: log or notify");
  const bool log = Item == "log";
  const UINT state = GetMenuState(GetMenu(Main), log ? kLogToFileCommand : kNotifyCommand, MF_BYCOMMAND);
  const bool ticked = state != static_cast<UINT>(-1)
                          ? (state & MF_CHECKED) != 0
                          : GetPropW(Main, log ? kLogToFileProperty : kNotifyProperty) != nullptr;
  Print(ticked ? "1" : "0");
  return 0;
}

// Types Text into the filter box at once, as a paste would; no text empties it.
int Filter(HWND Main, const std::string& Text) {
  const std::wstring wide(Text.begin(), Text.end());
  Ask(GetDlgItem(Main, kFilterId), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
  return 0;
}

// What the filter box shows while it is empty; exit status 1 when it has nothing to show.
int Cue(HWND Main) {
  constexpr size_t kLength = 256;
  HWND filter = GetDlgItem(Main, kFilterId);
  bool given = false;
  const std::wstring cue = LentText(filter, kLength, [&](LPARAM Buffer) {
    given = Ask(filter, EM_GETCUEBANNER, static_cast<WPARAM>(Buffer), kLength + 1) != 0;
  });
  if (!given || cue.empty()) return 1;
  Print(Utf8Lines(cue));
  return 0;
}

// Moves and sizes the window as its frame would, or prints where it is: "X Y WIDTH HEIGHT".
int Place(HWND Main, const std::vector<std::string>& Numbers) {
  if (Numbers.size() == 4) {
    if (!SetWindowPos(Main, nullptr, std::stoi(Numbers[0]), std::stoi(Numbers[1]), std::stoi(Numbers[2]),
                      std::stoi(Numbers[3]), SWP_NOZORDER | SWP_NOACTIVATE))
      Fail("cannot move the window");
    return 0;
  }
  if (!Numbers.empty()) Fail("place: X Y WIDTH HEIGHT, or nothing");
  RECT rect{};
  if (!GetWindowRect(Main, &rect)) Fail("cannot read the window's place");
  Print(std::to_string(rect.left) + " " + std::to_string(rect.top) + " " + std::to_string(rect.right - rect.left) +
        " " + std::to_string(rect.bottom - rect.top));
  return 0;
}

// The fields joined by a TAB; the one text that covers the bar while it shows a notice.
int Status(HWND Main) {
  HWND status = GetDlgItem(Main, kStatusId);
  // A simple status bar answers for any field with its one text.
  if (Ask(status, SB_ISSIMPLE)) {
    Print(Utf8Lines(StatusFieldText(status, 0)));
    return 0;
  }
  const auto fields = static_cast<int>(Ask(status, SB_GETPARTS));
  std::wstring text;
  for (int i = 0; i < fields; ++i) text += (i ? L"\t" : L"") + StatusFieldText(status, i);
  Print(Utf8Lines(text));
  return 0;
}

int Clipboard() {
  if (!OpenClipboard(nullptr)) Fail("cannot open the clipboard");
  int status = 1;
  if (HANDLE data = GetClipboardData(CF_TEXT)) {
    if (const auto* bytes = static_cast<const char*>(GlobalLock(data))) {
      Print(std::string(bytes, strnlen(bytes, GlobalSize(data))));
      GlobalUnlock(data);
      status = 0;
    }
  }
  CloseClipboard();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  _setmode(_fileno(stdout), _O_BINARY);
  const std::string what = argc >= 2 ? argv[1] : "";
  const std::vector<std::string> rest(argv + std::min(argc, 2), argv + argc);
  if (what == "about") return About();
  if (what == "clipboard") return Clipboard();
  HWND main = FindWindowW(kMainWindowClass, nullptr);
  if (what == "pane" && main) return Pane(main);
  if (what == "selection" && main) return Selection(main);
  if (what == "status" && main) return Status(main);
  if (what == "checked" && main && rest.size() == 1) return Checked(main, rest[0]);
  if (what == "filter" && main && rest.size() <= 1) return Filter(main, rest.empty() ? "" : rest[0]);
  if (what == "cue" && main) return Cue(main);
  if (what == "place" && main) return Place(main, rest);
  if (!main) Fail("the program's window is not there");
  Fail(
      "usage: windowprobe pane | selection | about | checked log|notify | status | clipboard | filter [TEXT] | cue | "
      "place [X Y WIDTH HEIGHT]");
}
