#include "app/core/polling.h"

#include <chrono>
#include <utility>

#include "app/core/lossreport.h"

namespace {

// In a storm the redraw of the pane follows every cycle: a shorter receive than the console's
// keeps the message loop's longest pause, receive and redraw together, well under a sixth of a
// second.
constexpr std::chrono::milliseconds WindowReceiveBudget{50};

}  // namespace

TWindowPolling::TWindowPolling(const TMainWindowSettings& Settings, TPaneLines& Lines, TCycleTimer& Timer,
                               std::function<bool()> LogToFile)
    : FLogFile(Settings.LogFile), FCycle(FReceiver, Lines, Timer, FLogQueue, FLogFile, FClock, std::move(LogToFile)) {
  FSnmp.TargetPort = Settings.TrapPort;
  FSnmp.Timeout = 1;
  if (!Settings.TrapInterface.empty()) FSnmp.IPInterface = Settings.TrapInterface;
  FCycle.SetReceiveBudget(WindowReceiveBudget);
}

void TWindowPolling::RunCycle(const std::function<void()>& Then) {
  try {
    FCycle.Run();
  } catch (...) {
    Then();
    throw;
  }
  Then();
}

std::string TWindowPolling::PortState(bool Logging) {
  const TUdpSocket& sock = FSnmp.Sock();
  std::string state;
  if (sock.IsBound())
    state = "Listening on UDP port " + std::to_string(sock.GetLocalSinPort());
  else if (sock.LastBindError() != 0)
    state = "UDP port " + FSnmp.TargetPort + ": " + TSocketBase::GetErrorDesc(sock.LastBindError()) + ", retrying";
  else
    state = "Opening UDP port " + FSnmp.TargetPort;
  if (Logging) state += "; logging to " + FLogFile.Path();
  return state;
}

std::string TWindowPolling::Count() { return ShownText(FCycle.ShownCount(), FSnmp.Sock().Loss().Total()); }
