/*
 * Builds the line in stages, and the first return that applies decides its ending: holder hint,
 * plain text or advice.
 */
#include "app/core/bindfailure.h"

std::string BindFailureText(const std::string& Endpoint, uint16_t Port, const TSocketFailure& Failure,
                            const std::string& Remedy, const std::string& HolderHint) {
  std::string text = "UDP " + Endpoint + ": " + SocketFailureText(Failure) + ", retrying";
  if (!HolderHint.empty()) return text + HolderHint;
  if (Failure.Error != TSocketError::PermissionDenied) return text;
  // At most 1023 + 10000 = 11023, still a valid port.
  const std::string other = Port < 1024 ? "--port " + std::to_string(Port + 10000) : "another --port";
  return text + " (use " + other + ", or " + Remedy + ")";
}
