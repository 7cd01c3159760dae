// The texts of the window's status bar.
#pragma once

#include <string>

class TSocketBase;

// The port state on the left of the status bar: "Listening on UDP port N" once Sock is bound,
// "UDP port PORT: <reason>, retrying" after a failed bind, "Opening UDP port PORT" before the first
// one; then "; logging to LOGPATH" while Logging. Port is the port text the receiver binds.
std::string PortStateText(const TSocketBase& Sock, const std::string& Port, bool Logging, const std::string& LogPath);
