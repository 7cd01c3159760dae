/*
 * Puts a socket failure into words: a reason with a name gets a fixed phrase, whatever the
 * system's code.
 */
#include "snmp/socketerror.h"

std::string SocketFailureText(const TSocketFailure& Failure) {
  switch (Failure.Error) {
    case TSocketError::None:
      return "no error";
    case TSocketError::PermissionDenied:
      return "permission denied";
    case TSocketError::AddressInUse:
      return "address in use";
    case TSocketError::AddressNotAvailable:
      return "address not available";
    case TSocketError::FamilyNotSupported:
      return "address family not supported";
    case TSocketError::NoSocketLibrary:
      return "the socket library cannot be started";
    case TSocketError::Other:
      break;
  }
  // Values outside the enumeration also end here, so there is text for every failure.
  return "error " + std::to_string(Failure.SystemCode);
}
