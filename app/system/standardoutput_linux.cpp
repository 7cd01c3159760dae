#include "app/system/standardoutput.h"

#include <unistd.h>

#include <cerrno>

TOutputWrite WriteStandardOutput(std::string_view Octets) {
  TOutputWrite result;
  while (result.Written < Octets.size()) {
    const ssize_t n = ::write(STDOUT_FILENO, Octets.data() + result.Written, Octets.size() - result.Written);
    if (n > 0) {
      result.Written += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    result.Error = n < 0 ? errno : EIO;
    // A terminal that has hung up answers EIO; a file on a failing disk may too, and is no reader gone.
    result.NobodyReads = result.Error == EPIPE || (result.Error == EIO && ::isatty(STDOUT_FILENO));
    break;
  }
  return result;
}
