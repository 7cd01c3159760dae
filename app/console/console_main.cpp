// The program without a window (used when the build has no Qt window).
#include <clocale>
#include <cstdio>

#include "app/console/console.h"
#include "app/system/processsignals.h"

int main(int argc, char** argv) {
  IgnoreWriteFailureSignals();
  std::setlocale(LC_TIME, "");
  std::setlocale(LC_CTYPE, "");
  const TCommandLine commandLine = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (commandLine.Action == TCommandAction::RunWindow)
    std::fputs("dovrane: this build has no window; running in the console\n", stderr);
  return ConsoleMain(commandLine);
}
