// Whether a process has ended, for tests that check that a program and what it started are gone:
// a zombie that nobody has reaped yet counts as gone.
#pragma once

#include <string>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fstream>
#endif

inline bool ProcessGone(long Pid) {
#if defined(_WIN32)
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(Pid));
  if (process == nullptr) return true;
  const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
  CloseHandle(process);
  return ended;
#else
  std::ifstream stat("/proc/" + std::to_string(Pid) + "/stat");
  std::string pid, name, state;
  return !(stat >> pid >> name >> state) || state == "Z";
#endif
}
