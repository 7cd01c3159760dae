// The POSIX signals that ask the program to end: SIGINT (Ctrl+C), SIGTERM (a service manager,
// kill) and SIGHUP (the terminal or the session gone). The console and the window both take them
// in their own time instead of dying at once.
#pragma once

#include <signal.h>

inline sigset_t StopSignalSet() {
  sigset_t stopSet;  // not "signals", which Qt makes a macro
  sigemptyset(&stopSet);
  sigaddset(&stopSet, SIGINT);
  sigaddset(&stopSet, SIGTERM);
  sigaddset(&stopSet, SIGHUP);
  return stopSet;
}
