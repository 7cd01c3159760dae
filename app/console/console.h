// The console front end: the polling cycle without a window.
#pragma once

#include "app/cli/commandline.h"
#include "app/core/polling.h"

// Runs the polling cycle once a second (or at once when a cycle asks for it) and prints each
// entry shown on standard output until the user asks it to end (stoprequest.h) or nobody reads
// standard output any more (standardoutput.h); the cycle under way finishes, the traps that had
// arrived are still shown and logged, and queued records are written before it returns. Returns
// the exit status: 0, 1 when log records could not be written, 3 when nobody read standard output.
int RunConsole(const TRunOptions& Options, const TPollingSettings& Settings);

// The whole program for a command line that is not RunWindow: help, version, usage errors (one
// line on standard error, exit status 2) and the console. The mains of both windows call it for
// everything but RunWindow.
int ConsoleMain(const TCommandLine& CommandLine);
