// The failure of a file operation: the system's error code and a message naming the path and the
// reason, e.g. "Cannot open /opt/dovrane/traps.log for appending: Permission denied".
#pragma once

#include <exception>
#include <string>
#include <utility>

class EInOutError : public std::exception {
 public:
  EInOutError(int ErrorCode, std::string Message) : FErrorCode(ErrorCode), FMessage(std::move(Message)) {}
  const char* what() const noexcept override { return FMessage.c_str(); }
  int ErrorCode() const { return FErrorCode; }
  const std::string& Message() const { return FMessage; }

 private:
  int FErrorCode;
  std::string FMessage;
};
