// The program the action runner's tests start, on both systems:
//   copy FILE       writes its standard input, then its DOVRANE_ variables as NAME=VALUE lines, to FILE
//   fail            writes two lines to standard error and exits with status 3
//   hang PIDFILE    starts "sleep" as its child, writes "PID CHILDPID" to PIDFILE, and sleeps
//   sleep           sleeps
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <thread>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <spawn.h>
#include <unistd.h>
extern char** environ;
#endif

namespace {

[[noreturn]] void SleepForever() {
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

long OwnPid() {
#if defined(_WIN32)
  return static_cast<long>(GetCurrentProcessId());
#else
  return static_cast<long>(getpid());
#endif
}

long StartSleeper(const char* Self) {
#if defined(_WIN32)
  std::string line = std::string("\"") + Self + "\" sleep";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(Self, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) return -1;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<long>(process.dwProcessId);
#else
  pid_t child = -1;
  char* argv[] = {const_cast<char*>(Self), const_cast<char*>("sleep"), nullptr};
  return posix_spawn(&child, Self, nullptr, nullptr, argv, environ) == 0 ? static_cast<long>(child) : -1;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string mode = argv[1];
  if (mode == "copy" && argc == 3) {
#if defined(_WIN32)
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    std::string out((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    for (const char* name : {"DOVRANE_SENDER", "DOVRANE_TRAP", "DOVRANE_SEVERITY", "DOVRANE_FAMILY",
                             "DOVRANE_ENTERPRISE", "DOVRANE_SPECIFIC"}) {
      const char* value = std::getenv(name);
      out += std::string(name) + "=" + (value ? value : "(unset)") + "\n";
    }
    const std::string temporary = std::string(argv[2]) + ".part";
    std::ofstream(temporary, std::ios::binary) << out;
    std::filesystem::rename(temporary, argv[2]);
    return 0;
  }
  if (mode == "fail") {
    std::fputs("a first line\nthe last line\n\n", stderr);
    return 3;
  }
  if (mode == "hang" && argc == 3) {
    const long child = StartSleeper(argv[0]);
    const std::string temporary = std::string(argv[2]) + ".part";
    std::ofstream(temporary) << OwnPid() << " " << child << "\n";
    std::filesystem::rename(temporary, argv[2]);
    SleepForever();
  }
  if (mode == "sleep") SleepForever();
  return 2;
}
