// The program: the window, or the console front end for --console, --help, --version and bad usage.
#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <clocale>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "app/cli/commandline.h"
#include "app/console/console.h"
#include "app/core/configuration.h"
#include "app/system/binarystdio.h"
#include "app/system/executable.h"
#include "app/system/processsignals.h"
#include "app/win32/application.h"
#include "app/win32/ufmAbout.h"
#include "app/win32/ufmMain.h"
#include "app/win32/widetext.h"
#include "app/window/errorboxtext.h"

namespace {

// The arguments after the program's name in the ANSI code page, which the program's paths are in
// (the file functions it calls take that code page). An argument with a character the code page
// lacks would name some other file, so it is refused rather than replaced by a look-alike.
TCommandLine ParseArguments() {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> args;
  std::string unwritable;
  for (int i = 1; wide && i < count; ++i) {
    const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide[i], -1, nullptr, 0, nullptr, nullptr);
    std::string arg(static_cast<size_t>(size > 0 ? size : 1), '\0');
    BOOL lossy = FALSE;
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide[i], -1, arg.data(), size, nullptr, &lossy);
    arg.resize(arg.size() - 1);
    if (lossy && unwritable.empty()) unwritable = arg;
    args.push_back(std::move(arg));
  }
  LocalFree(wide);
  if (!unwritable.empty()) {
    TCommandLine refused;
    refused.Action = TCommandAction::BadUsage;
    refused.Error = "'" + unwritable + "' has characters this system's code page cannot hold";
    return refused;
  }
  return ParseCommandLine(args);
}

bool Usable(HANDLE Handle) {
  return Handle && Handle != INVALID_HANDLE_VALUE && GetFileType(Handle) != FILE_TYPE_UNKNOWN;
}

// A program of the window subsystem started from a console has no console of its own: it joins
// the one it was started from, so that Ctrl+C and Ctrl+Break there reach it, and what it prints
// goes there unless it goes to a file or a pipe. Both streams are binary, so that lines end in LF
// as on every other system.
void UseStartingConsole() {
  const bool output = Usable(GetStdHandle(STD_OUTPUT_HANDLE));
  const bool error = Usable(GetStdHandle(STD_ERROR_HANDLE));
  if (AttachConsole(ATTACH_PARENT_PROCESS)) {
    if (!output) std::freopen("CONOUT$", "w", stdout);
    if (!error) std::freopen("CONOUT$", "w", stderr);
  }
  UseBinaryStandardStreams();
}

int RunWindow(const TRunOptions& Options, int CmdShow) {
  const INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX), ICC_BAR_CLASSES};
  InitCommonControlsEx(&classes);
  TApplication application;

  TMainWindowSettings settings{
      PollingSettings(Options, [](const std::string& line) { std::fprintf(stderr, "dovrane: %s\n", line.c_str()); })};
  // Standard error reaches someone only where it was redirected: a window program has no console.
  if (const auto notice = LogFileWithoutLogNotice(Options, true))
    std::fprintf(stderr, "dovrane: %s\n", notice->c_str());
  TfmMain fmMain(std::move(settings));
  application.SetMainWindow(fmMain.Handle());
  application.SetMessageFilter([&fmMain](MSG& message) { return fmMain.TakeMessage(message); });
  TfmAbout fmAbout(ExecutablePath(), fmMain.Handle());
  fmMain.SetAboutBox(&fmAbout);

  fmMain.Show(CmdShow);
  return application.Run();
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int CmdShow) {
  IgnoreWriteFailureSignals();
  std::setlocale(LC_TIME, "");
  std::setlocale(LC_CTYPE, "");
  const TCommandLine commandLine = ParseArguments();
  if (commandLine.Action != TCommandAction::RunWindow) {
    UseStartingConsole();
    return ConsoleMain(commandLine);
  }
  try {
    return RunWindow(commandLine.Options, CmdShow);
  } catch (const TConfigurationError& e) {
    UseStartingConsole();
    std::fprintf(stderr, "dovrane: %s\n", e.what());
    MessageBoxW(nullptr, SystemToWide(e.what()).c_str(), L"Dovrane", MB_ICONERROR | MB_OK);
    return 2;
  } catch (...) {
    // The window could not be made: there is no message loop to show the box from.
    MessageBoxW(nullptr, SystemToWide(ErrorBoxText(HandledExceptionMessage())).c_str(), L"Dovrane",
                MB_ICONERROR | MB_OK);
    return 1;
  }
}
