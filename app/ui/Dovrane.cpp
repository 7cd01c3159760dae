// The program: the window, or the console front end for --console, --help, --version and where no
// display can be reached.
#include <QMessageBox>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/cli/commandline.h"
#include "app/console/console.h"
#include "app/core/configuration.h"
#include "app/system/executable.h"
#include "app/system/processsignals.h"
#include "app/ui/application.h"
#include "app/ui/displayprobe.h"
#include "app/ui/stopsignals.h"
#include "app/ui/ufmAbout.h"
#include "app/ui/ufmMain.h"

namespace {

std::string EnvironmentVariable(const char* Name) {
  const char* value = std::getenv(Name);
  return value ? value : "";
}

// Why the window cannot be shown, when none of the displays Qt would try can be reached.
std::optional<std::string> NoWindowReason() {
  const std::vector<TDisplayTarget> tried = DisplaysTried(EnvironmentVariable);
  if (tried.empty()) return "no display (DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM are unset)";
  std::string reasons;
  for (const TDisplayTarget& target : tried) {
    const std::optional<std::string> problem = DisplayProblem(target, EnvironmentVariable);
    if (!problem) return std::nullopt;
    reasons += (reasons.empty() ? "" : "; ") + *problem;
  }
  return reasons;
}

int RunWindow(int argc, char** argv, const TRunOptions& options) {
  TStopSignals stopSignals;
  TApplication application(argc, argv);

  TPollingSettings settings;
  try {
    settings =
        PollingSettings(options, [](const std::string& line) { std::fprintf(stderr, "dovrane: %s\n", line.c_str()); });
  } catch (const TConfigurationError& e) {
    // Said on standard error, and in a box for a window started from a menu, with no terminal.
    std::fprintf(stderr, "dovrane: %s\n", e.what());
    QMessageBox::critical(nullptr, QStringLiteral("Dovrane"), QString::fromLocal8Bit(e.what()));
    return 2;
  }
  if (const auto notice = LogFileWithoutLogNotice(options, true))
    std::fprintf(stderr, "dovrane: %s\n", notice->c_str());
  TfmMain fmMain(TMainWindowSettings{std::move(settings)});
  TfmAbout fmAbout(ExecutablePath());
  fmMain.SetAboutBox(&fmAbout);

  fmMain.show();
  stopSignals.QuitOnSignal();
  return application.exec();
}

}  // namespace

int main(int argc, char** argv) {
  IgnoreWriteFailureSignals();
  std::setlocale(LC_TIME, "");
  std::setlocale(LC_CTYPE, "");
  TCommandLine commandLine = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (commandLine.Action != TCommandAction::RunWindow) return ConsoleMain(commandLine);
  if (const std::optional<std::string> reason = NoWindowReason()) {
    std::fprintf(stderr, "dovrane: %s; running in the console\n", reason->c_str());
    commandLine.Action = TCommandAction::RunConsole;
    return ConsoleMain(commandLine);
  }
  return RunWindow(argc, argv, commandLine.Options);
}
