/*
 * The bound state is tested first, so a retry that succeeds replaces the text of an earlier bind
 * error, whatever LastBindError still holds.
 */
#include "app/statustext.h"

#include "snmp/udpsocket.h"

std::string PortStateText(const TSocketBase& Sock, const std::string& Port, bool Logging, const std::string& LogPath) {
  std::string state;
  if (Sock.IsBound())
    state = "Listening on UDP port " + std::to_string(Sock.GetLocalSinPort());
  else if (Sock.LastBindError() != 0)
    state = "UDP port " + Port + ": " + TSocketBase::GetErrorDesc(Sock.LastBindError()) + ", retrying";
  else
    state = "Opening UDP port " + Port;
  if (Logging) state += "; logging to " + LogPath;
  return state;
}
