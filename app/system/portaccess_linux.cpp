#include "app/system/portaccess.h"

namespace {

// Word as a POSIX shell reads it back whole: as it is when nothing in it is special, otherwise
// single-quoted, with each single quote closed, escaped and reopened.
std::string ShellWord(const std::string& Word) {
  if (!Word.empty() && Word.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789/._+-") ==
                           std::string::npos)
    return Word;
  std::string quoted = "'";
  for (const char c : Word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

std::string PortAccessRemedy(const std::string& Executable) {
  return "allow the program the port: sudo setcap cap_net_bind_service=+ep " + ShellWord(Executable);
}
