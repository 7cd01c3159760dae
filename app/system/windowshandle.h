// A Windows handle closed when its holder goes: files, processes, jobs and pipes alike, whatever
// path leaves the function that opened them.
#pragma once

#include <windows.h>

class TWindowsHandle {
 public:
  TWindowsHandle() = default;
  explicit TWindowsHandle(HANDLE Handle) : FHandle(Handle) {}
  ~TWindowsHandle() { Reset(); }
  TWindowsHandle(const TWindowsHandle&) = delete;
  TWindowsHandle& operator=(const TWindowsHandle&) = delete;

  HANDLE operator*() const { return FHandle; }
  // Closes the handle held, if any, and holds Handle instead.
  void Reset(HANDLE Handle = nullptr) {
    if (FHandle != nullptr && FHandle != INVALID_HANDLE_VALUE) CloseHandle(FHandle);
    FHandle = Handle;
  }

 private:
  HANDLE FHandle = nullptr;
};
