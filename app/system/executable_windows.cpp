#include "app/system/executable.h"

#include <windows.h>

#include <vector>

const char PathSeparator = '\\';

std::string ExecutablePath() {
  // A path longer than MAX_PATH is cut to fit the buffer: grow it until the whole path fits.
  std::vector<char> path(MAX_PATH);
  for (;;) {
    const DWORD n = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) return std::string(path.data(), n);
    if (path.size() >= 32768) return {};
    path.resize(path.size() * 2);
  }
}
