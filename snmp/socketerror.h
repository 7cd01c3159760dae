// Why a socket could not be bound, the same on every system: each system's own code is kept only
// for the text of a failure that has no name here.
#pragma once

#include <string>

enum class TSocketError : unsigned char {
  None,
  PermissionDenied,     // a privileged port without the right to it, or a port another program guards
  AddressInUse,         // another socket holds the port
  AddressNotAvailable,  // the address is not one of this machine's
  FamilyNotSupported,   // the system has no IPv4 or no IPv6
  NoSocketLibrary,      // Winsock could not be started
  Other,                // see the system's code
};

struct TSocketFailure {
  TSocketError Error = TSocketError::None;
  int SystemCode = 0;  // errno, or the Winsock code
};

// A short reason a person understands: "permission denied", "address in use", ...; "error N" with
// the system's code for the others.
std::string SocketFailureText(const TSocketFailure& Failure);
