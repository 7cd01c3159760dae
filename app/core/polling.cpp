#include "app/core/polling.h"

#include <utility>

#include "app/core/lossreport.h"

TPolling::TPolling(const TPollingSettings& Settings, TPaneLines& Lines, TCycleTimer& Timer,
                   std::function<bool()> LogToFile)
    : FLogFile(Settings.LogFile), FCycle(FReceiver, Lines, Timer, FLogQueue, FLogFile, FClock, std::move(LogToFile)) {
  FSnmp.TargetPort = Settings.TrapPort;
  FSnmp.Timeout = 1;
  if (!Settings.TrapInterface.empty()) FSnmp.IPInterface = Settings.TrapInterface;
}

std::string TPolling::PortState() const {
  const TUdpSocket& sock = FSnmp.Sock();
  if (sock.IsBound()) return "listening on UDP port " + std::to_string(sock.GetLocalSinPort());
  if (sock.LastBindError() != 0)
    return "UDP port " + FSnmp.TargetPort + ": " + TSocketBase::GetErrorDesc(sock.LastBindError()) + ", retrying";
  return "opening UDP port " + FSnmp.TargetPort;
}

std::string TPolling::Count() const { return ShownText(FCycle.ShownCount(), FSnmp.Sock().Loss().Total()); }
