// The command line and the console front end: the polling cycle without a window.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/core/polling.h"

// Settings of a run, from the command line.
struct TConsoleOptions {
  uint16_t Port = 162;              // UDP port to listen on
  std::vector<std::string> Listen;  // --listen, IPv4 and IPv6 literals; none: every local IPv4 address
  bool LogToFile = false;           // start with "Log to File" on
  std::string LogFile;              // --log-file, made absolute; empty: the program chooses (logplace.h)
  std::string ConfigFile;           // --config; empty: the one configurationfile.h finds, if any
  bool Json = false;                // the console prints each trap as a line of JSON
  bool ShowIgnored = false;         // the console tells of every ignored datagram on standard error
};

// What the command line asks for.
enum class TCommandAction { RunWindow, RunConsole, ShowHelp, ShowVersion, BadUsage };

struct TCommandLine {
  TCommandAction Action = TCommandAction::RunWindow;
  TConsoleOptions Options;
  std::string Error;  // one line, for BadUsage
};

// The polling's settings for a run: its port and addresses, the log file (--log-file, or as
// logplace.h chooses), whether logging starts on, the notification versions, SNMPv3 users and
// whether informs are answered of the configuration file, and the SNMPv3 engine, started once
// more (StartEngine, which tells on standard error what it could not read or write). Every front
// end takes them from here. Throws TConfigurationError when the configuration file cannot be
// used; the program then ends with status 2.
TPollingSettings PollingSettings(const TConsoleOptions& Options);

// What --log-file without --log comes to, for standard error at the start: nothing is logged
// until logging is switched on, which the window's File > Log to File does (Window) and nothing
// does in the console. Nothing to tell when --log is given or --log-file is not.
std::optional<std::string> LogFileWithoutLogNotice(const TConsoleOptions& Options, bool Window);

// Parses the arguments after the program name: --console, --json and --show-ignored (with
// --console only), --port N (1..65535), --listen ADDR (an IPv4 or IPv6 literal, repeatable, each
// once), --config FILE, --log, --log-file PATH (not empty, not a folder), --help, --version. No
// arguments means RunWindow; the options but --json and --show-ignored also apply to the window.
TCommandLine ParseCommandLine(const std::vector<std::string>& Args);

// The usage text, several lines, each ending in LF.
std::string UsageText();

// What --help prints: the usage, then where the log goes and where the SNMPv3 engine's state is
// kept (enginestate.h), and the configuration file read (or, with none, where one is looked for).
std::string HelpText(const std::string& LogPath, const std::optional<std::string>& ConfigPath);

// The text --version prints, from the executable's version block: "<description> <version>
// (<date>)" and the copyright line, each ending in LF, in UTF-8.
std::string VersionText();

// Runs the polling cycle once a second (or at once when a cycle asks for it) and prints each
// entry shown on standard output until the user asks it to end (stoprequest.h) or standard output
// cannot be written; the cycle under way finishes, the traps that had arrived are still shown
// and logged, and queued records are written before it returns. Returns the exit status: 0, 1
// when log records could not be written, 3 when standard output could not be.
int RunConsole(const TConsoleOptions& Options, const TPollingSettings& Settings);

// The whole program for a command line that is not RunWindow: help, version, usage errors (one
// line on standard error, exit status 2) and the console. The mains of both windows call it for
// everything but RunWindow.
int ConsoleMain(const TCommandLine& CommandLine);

// An entry as the console prints it, in UTF-8: split into lines at CR LF pairs, each line followed
// by LF, then one empty line. Every octet is taken as code page 1252 and printed in UTF-8, but
// for those a terminal would act on (ActsOnTerminal: a lone CR or LF, the other C0 controls but
// TAB, DEL, and the five undefined octets, which stand for C1 controls), which print as \xHH
// (upper-case). A backslash prints as it is.
std::string FormatEntryForConsole(const std::string& Entry);
