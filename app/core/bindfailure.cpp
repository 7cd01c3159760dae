#include "app/core/bindfailure.h"

#include <optional>

#include "snmp/netutil.h"
#include "snmp/udpsocket.h"

std::string BindFailureText(const std::string& Endpoint, const std::string& Port, int Error, const std::string& Remedy,
                            const std::string& HolderHint) {
  std::string text = "UDP " + Endpoint + ": " + TSocketBase::GetErrorDesc(Error) + ", retrying";
  if (!HolderHint.empty()) return text + HolderHint;
  if (Error != WSAEACCES) return text;
  const std::optional<uint16_t> number = ParsePortNumber(Port);
  const std::string other = number && *number < 1024 ? "--port " + std::to_string(*number + 10000) : "another --port";
  return text + " (use " + other + ", or " + Remedy + ")";
}
