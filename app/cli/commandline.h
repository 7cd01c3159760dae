// The command line of every front end: its options, their parsing, the usage and help texts, and
// the polling's settings a run takes from them and the configuration file.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/polling.h"
#include "app/history/historyreader.h"

// Settings of a run, from the command line.
struct TRunOptions {
  uint16_t Port = 162;              // UDP port to listen on
  std::vector<std::string> Listen;  // --listen, IPv4 and IPv6 literals; none: every local IPv4 address
  bool LogToFile = false;           // start with "Log to File" on
  std::string LogFile;              // --log-file, made absolute; empty: the program chooses (logplace.h)
  std::string ConfigFile;           // --config; empty: the one configurationfile.h finds, if any
  bool Json = false;                // the console prints each trap as a line of JSON
  bool ShowIgnored = false;         // the console tells of every ignored datagram on standard error
  std::string HistoryFile;          // --history-file, made absolute; empty: the state folder's (DefaultHistoryPath)
  bool NoHistory = false;           // --no-history: no trap is kept in the history
  size_t Replay = 0;                // --replay N: the console first prints the history's newest N traps
};

// What `dovrane history` asks for: the rows, and whether they are printed as JSON lines.
struct THistoryQuery {
  THistoryFilter Filter;
  bool Json = false;
};

// What the command line asks for.
enum class TCommandAction { RunWindow, RunConsole, ShowHelp, ShowVersion, ListMibs, ShowHistory, BadUsage };

struct TCommandLine {
  TCommandAction Action = TCommandAction::RunWindow;
  TRunOptions Options;
  std::string Error;      // one line, for BadUsage
  THistoryQuery History;  // for ShowHistory
};

// Parses the arguments after the program name: --console, --json and --show-ignored (with
// --console only), --port N (1..65535), --listen ADDR (an IPv4 or IPv6 literal, repeatable, each
// once), --config FILE, --log, --log-file PATH (not empty, not a folder), --help, --version. No
// arguments means RunWindow; the options but --json and --show-ignored also apply to the window.
// --history-file PATH and --no-history choose the history store, or none; --replay N (with --console
// only) prints the newest N traps it keeps first.
// "history" as the first argument asks for ShowHistory, with its own options: --since and --until
// (a duration back from NowUs, "2h", or a local date and time, historyarguments.h), --sender ADDR,
// --grep TEXT (in the locale's encoding, searched as code page 1252), --limit N (1 or more), --json
// and --history-file PATH.
TCommandLine ParseCommandLine(const std::vector<std::string>& Args, int64_t NowUs = SystemTimeUs());

// The usage text, several lines, each ending in LF.
std::string UsageText();

// What --help prints: the usage, then where the log goes and where the SNMPv3 engine's state is
// kept (enginestate.h), and the configuration file read (or, with none, where one is looked for).
std::string HelpText(const std::string& LogPath, const std::optional<std::string>& ConfigPath);

// The history store a run writes, or `dovrane history` reads: --history-file, else the state
// folder's (DefaultHistoryPath); empty with --no-history.
std::string HistoryPath(const TRunOptions& Options);

// The text --version prints, from the executable's version block: "<description> <version>
// (<date>)" and the copyright line, each ending in LF, in UTF-8.
std::string VersionText();

// The MIB modules a run loads: ConfiguredFolders ([mibs] folders; one that cannot be read is told
// as a warning), then those of MibPlaces() that exist, and the modules built into the program.
TMibTree LoadMibModules(const std::vector<std::string>& ConfiguredFolders);

// What the start tells of loading them: the errors (not the warnings) as lines "FILE:LINE: reason",
// at most MaxLines, then one line that counts the rest and names --list-mibs.
std::vector<std::string> MibProblemLines(const TMibTree& Mibs, size_t MaxLines = 10);

// What --list-mibs prints, one line each (TMibTree::ListLines), and its status: 1 when a module
// could not be loaded, 0 otherwise. Throws TConfigurationError as PollingSettings does.
struct TMibList {
  std::vector<std::string> Lines;
  int Status = 0;
};
TMibList ListMibs(const TRunOptions& Options, const std::function<void(const std::string&)>& Say);

// The polling's settings for a run: its port and addresses, the log file (--log-file, or as
// logplace.h chooses), whether logging starts on, the notification versions, SNMPv3 users,
// whether informs are answered, whose traps are shown and the MIB modules loaded (LoadMibModules)
// of the configuration file, and the SNMPv3 engine, started once more (StartEngine). Every front
// end takes them from here. What could not be used on the way (a default place of the
// configuration file that cannot be looked at, an engine state that could not be read or written,
// MIB modules that could not be loaded) is told through Say, a line for standard error.
// Throws TConfigurationError when the configuration file cannot be used; the program then ends with
// status 2.
TPollingSettings PollingSettings(const TRunOptions& Options, const std::function<void(const std::string&)>& Say);

// What --log-file without --log comes to, for standard error at the start: nothing is logged
// until logging is switched on, which the window's File > Log to File does (Window) and nothing
// does in the console. Nothing to tell when --log is given or --log-file is not.
std::optional<std::string> LogFileWithoutLogNotice(const TRunOptions& Options, bool Window);
