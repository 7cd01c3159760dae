// Standard output written with the system's own write, past the C library's buffer, so that the
// caller knows exactly what went out when a write fails and can try the rest again later.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct TOutputWrite {
  size_t Written = 0;        // octets written, from the start
  int Error = 0;             // the system's code when not all were: errno
  bool NobodyReads = false;  // the failure says nobody will read more: a reader gone (EPIPE), a terminal hung up
};

// Writes Octets, stopping at the first failure.
TOutputWrite WriteStandardOutput(std::string_view Octets);
