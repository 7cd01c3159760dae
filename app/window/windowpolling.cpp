#include "app/window/windowpolling.h"

#include <cctype>
#include <chrono>
#include <utility>

#include "app/core/counttext.h"
#include "app/core/scopeexit.h"

namespace {

// In a storm the redraw of the pane follows every cycle: a shorter receive than the console's
// keeps the message loop's longest pause, receive and redraw together, well under a sixth of a
// second.
constexpr std::chrono::milliseconds WindowReceiveBudget{50};

}  // namespace

TWindowPolling::TWindowPolling(const TMainWindowSettings& Settings, TPaneLines& Lines, TCycleTimer& Timer,
                               std::function<bool()> LogToFile)
    : TPolling(Settings, Lines, Timer, std::move(LogToFile)) {
  Cycle().SetReceiveBudget(WindowReceiveBudget);
}

void TWindowPolling::RunCycle(const std::function<void()>& Then) {
  const TScopeExit then(Then);
  Cycle().Run();
}

std::string TWindowPolling::PortState(bool Logging) const {
  std::string state = TPolling::PortState();
  state[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(state[0])));  // a status bar's sentence
  if (!Logging) return state;
  if (Log().Failing() && !LogQueue().Empty()) {
    const std::string& path = LogFile().Path();
    const std::string name = path.substr(path.find_last_of("/\\") + 1);
    return state + "; " + name + " cannot be written: " + CountText(LogQueue().Count(), "record") + " waiting";
  }
  state += "; logging to " + LogFile().Path();
  return state;
}
