/*
 * Asks the kernel, through /proc, which file is running; empty on failure.
 */
#include "app/system/executable.h"

#include <unistd.h>

const char PathSeparator = '/';

std::string ExecutablePath() {
  char path[4096];
  // readlink writes no terminator, so the length it returns bounds the text.
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}
