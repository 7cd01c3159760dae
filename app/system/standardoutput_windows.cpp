#include "app/system/standardoutput.h"

#include <io.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>

TOutputWrite WriteStandardOutput(std::string_view Octets) {
  TOutputWrite result;
  while (result.Written < Octets.size()) {
    const size_t chunk = std::min<size_t>(Octets.size() - result.Written, INT_MAX);
    const int n = _write(_fileno(stdout), Octets.data() + result.Written, static_cast<unsigned>(chunk));
    if (n > 0) {
      result.Written += static_cast<size_t>(n);
      continue;
    }
    result.Error = n < 0 ? errno : EIO;
    // A pipe whose reader has gone, or no standard output at all (a window program started without
    // one): nobody will read.
    result.NobodyReads = result.Error == EPIPE || result.Error == EBADF;
    break;
  }
  return result;
}
