/*
 * Turns the arguments into a TCommandLine, and that, together with the configuration file, into
 * polling settings, help, version text or a MIB listing. Parsing walks the arguments once and ends
 * at the first problem, which comes back as a BadUsage result with one error line. The file
 * options are resolved against the current folder during parsing, so later steps do not depend on
 * it. PollingSettings and ListMibs then look up the configuration file, load it and pass its MIB
 * folders to LoadMibModules; a configuration that throws ends either call before any module is
 * loaded.
 */
#include "app/cli/commandline.h"

#include <algorithm>
#include <charconv>
#include <filesystem>

#include "app/core/configuration.h"
#include "app/core/enginestate.h"
#include "app/core/historyoutput.h"
#include "app/history/historyarguments.h"
#include "app/system/codepage1252.h"
#include "app/system/configurationfile.h"
#include "app/system/executable.h"
#include "app/system/logplace.h"
#include "app/system/mibplaces.h"
#include "app/version/QueryVersion.h"
#include "mib/mibloader.h"
#include "snmp/netutil.h"
#include "snmp/udpsocket.h"

namespace {

// The value of an option that takes one, given as "--name VALUE" or "--name=VALUE"; nothing when
// Args[i] is not that option. Moves i past what it used; Missing is set when the value is missing.
std::optional<std::string> OptionValue(const std::vector<std::string>& Args, size_t& i, const std::string& name,
                                       bool& Missing) {
  const std::string& arg = Args[i];
  // For "--port=99" the value is "99" and i stays put; for "--port 99" i moves on to the value,
  // and the caller's ++i then steps past it. "--port=" gives an empty value without setting
  // Missing, so callers that need text test for both.
  if (arg.starts_with(name + "=")) return arg.substr(name.size() + 1);
  if (arg != name) return std::nullopt;
  if (i + 1 == Args.size()) {
    Missing = true;
    // An empty string, not nullopt: the caller's branch for this option must still be entered to
    // refuse it by name, or the argument would fall through to "unknown option".
    return std::string();
  }
  // The next argument is taken whatever it looks like: "--log-file --json" names a file "--json".
  return Args[++i];
}

TCommandLine Refused(std::string Error) {
  // Starts from a fresh result, so options parsed before the error do not reach the caller.
  TCommandLine result;
  result.Action = TCommandAction::BadUsage;
  result.Error = std::move(Error);
  return result;
}

// --history-file's value, made absolute now, so that the file stays the one meant whatever the
// folder is later; an error, or empty.
std::string HistoryFileOption(const std::string& File, bool Missing, std::string& Path) {
  if (Missing || File.empty()) return "--history-file needs a file name";
  std::error_code ignored;
  // A path that does not exist yet is no folder and passes, since the error code is dropped; only
  // an existing folder is refused.
  if (std::filesystem::is_directory(File, ignored)) return "--history-file names a folder: " + File;
  Path = std::filesystem::absolute(File, ignored).string();
  return "";
}

// The arguments after "history".
TCommandLine ParseHistoryCommand(const std::vector<std::string>& Args, int64_t NowUs) {
  TCommandLine result;
  result.Action = TCommandAction::ShowHistory;
  THistoryFilter& filter = result.History.Filter;
  // Starts at 1 because Args[0] is the word "history" itself.
  for (size_t i = 1; i < Args.size(); ++i) {
    const std::string& arg = Args[i];
    bool missing = false;
    if (arg == "--help" || arg == "-h") {
      // Ends the parse at once: arguments after --help are not looked at, while a bad one before
      // it has already been refused. ParseCommandLine differs, reading the whole line first.
      result.Action = TCommandAction::ShowHelp;
      return result;
    } else if (arg == "--json") {
      result.History.Json = true;
    } else if (const auto since = OptionValue(Args, i, "--since", missing)) {
      // Parsed even when the value is missing, as empty text, because the refusal below takes its
      // wording from point.Error.
      const TParsed<int64_t> point = ParseTimePoint(*since, NowUs);
      if (missing || !point.Value) return Refused("--since " + point.Error);
      filter.SinceUs = point.Value;
    } else if (const auto until = OptionValue(Args, i, "--until", missing)) {
      const TParsed<int64_t> point = ParseTimePoint(*until, NowUs);
      if (missing || !point.Value) return Refused("--until " + point.Error);
      filter.UntilUs = point.Value;
    } else if (const auto sender = OptionValue(Args, i, "--sender", missing)) {
      if (missing || sender->empty()) return Refused("--sender needs an address");
      filter.Sender = *sender;
    } else if (const auto grep = OptionValue(Args, i, "--grep", missing)) {
      if (missing || grep->empty()) return Refused("--grep needs a text");
      filter.Grep = LocaleTextToCp1252(*grep);
    } else if (const auto limit = OptionValue(Args, i, "--limit", missing)) {
      size_t value = 0;
      // from_chars stops at the first character that is no digit, so "10x" yields 10 with end at
      // the "x"; comparing end with the text's end refuses it. A minus sign or a number too large
      // for size_t comes back as an error, and 0 is refused by its own test.
      const auto [end, error] = std::from_chars(limit->data(), limit->data() + limit->size(), value);
      if (missing || limit->empty() || error != std::errc() || end != limit->data() + limit->size() || value == 0)
        return Refused("--limit takes a number of traps, 1 or more");
      filter.Limit = value;
    } else if (const auto file = OptionValue(Args, i, "--history-file", missing)) {
      // An empty error means the path has been stored already. When the option is repeated, the
      // last one counts.
      if (std::string error = HistoryFileOption(*file, missing, result.Options.HistoryFile); !error.empty())
        return Refused(error);
    } else {
      return Refused("unknown option '" + arg + "' for dovrane history");
    }
  }
  return result;
}

}  // namespace

TCommandLine ParseCommandLine(const std::vector<std::string>& Args, int64_t NowUs) {
  // Recognised as the first argument only; after an option, as in "--log history", the word is
  // refused as an unknown option.
  if (!Args.empty() && Args[0] == "history") return ParseHistoryCommand(Args, NowUs);
  TCommandLine result;
  // Collected here and weighed after the loop, so that the order of the options does not matter:
  // "--json --console" is as good as "--console --json".
  bool console = false, help = false, version = false, listMibs = false;
  for (size_t i = 0; i < Args.size(); ++i) {
    const std::string& arg = Args[i];
    bool missing = false;
    // Flags must match exactly, so "--json=1" is unknown. Options with a value match the bare name
    // or the name and "=", which keeps "--log" and "--log-file" apart.
    if (arg == "--console") {
      console = true;
    } else if (arg == "--log") {
      result.Options.LogToFile = true;
    } else if (arg == "--json") {
      result.Options.Json = true;
    } else if (arg == "--help" || arg == "-h") {
      help = true;
    } else if (arg == "--version") {
      version = true;
    } else if (arg == "--list-mibs") {
      listMibs = true;
    } else if (const auto port = OptionValue(Args, i, "--port", missing)) {
      if (missing) return Refused("--port needs a port number");
      const std::optional<uint16_t> number = ParsePortNumber(*port);
      // Port 0 is a number but no port to listen on: binding to it makes the system pick a free
      // one.
      if (!number || *number == 0) return Refused("invalid port '" + *port + "' (expected 1 to 65535)");
      result.Options.Port = *number;
    } else if (arg == "--show-ignored") {
      result.Options.ShowIgnored = true;
    } else if (const auto address = OptionValue(Args, i, "--listen", missing)) {
      if (missing) return Refused("--listen needs an IPv4 or IPv6 address");
      if (AddressFamilyOf(*address) == TAddressFamily::None)
        return Refused("invalid address '" + *address + "' (expected an IPv4 or IPv6 address such as 0.0.0.0 or ::)");
      std::vector<std::string>& listen = result.Options.Listen;
      // Compares the addresses as typed, letter for letter.
      if (std::find(listen.begin(), listen.end(), *address) != listen.end())
        return Refused("--listen " + *address + " is given twice");
      listen.push_back(*address);
    } else if (const auto config = OptionValue(Args, i, "--config", missing)) {
      if (missing || config->empty()) return Refused("--config needs a file name");
      std::error_code ignored;
      result.Options.ConfigFile = std::filesystem::absolute(*config, ignored).string();
    } else if (const auto replay = OptionValue(Args, i, "--replay", missing)) {
      // Written straight into the options, which is harmless on failure because Refused returns a
      // new result. Unlike --limit, 0 is accepted here; it means no replay and so passes without
      // --console too.
      const auto [end, error] = std::from_chars(replay->data(), replay->data() + replay->size(), result.Options.Replay);
      if (missing || replay->empty() || error != std::errc() || end != replay->data() + replay->size())
        return Refused("--replay takes a number of traps");
    } else if (arg == "--no-history") {
      result.Options.NoHistory = true;
    } else if (const auto file = OptionValue(Args, i, "--history-file", missing)) {
      if (std::string error = HistoryFileOption(*file, missing, result.Options.HistoryFile); !error.empty())
        return Refused(error);
    } else if (const auto file = OptionValue(Args, i, "--log-file", missing)) {
      if (missing || file->empty()) return Refused("--log-file needs a file name");
      std::error_code ignored;
      if (std::filesystem::is_directory(*file, ignored)) return Refused("--log-file names a folder: " + *file);
      // Made absolute now, so that the file stays the one meant whatever the folder is later.
      result.Options.LogFile = std::filesystem::absolute(*file, ignored).string();
    } else {
      return Refused("unknown option '" + arg + "'");
    }
  }
  // Tested ahead of the actions, so this pair is refused even next to --help.
  if (result.Options.NoHistory && !result.Options.HistoryFile.empty())
    return Refused("--no-history and --history-file exclude each other");
  // The order is the precedence: help, version, MIB list, then console. The console-only tests
  // come after the first three, so "--help --json" still shows the help. When no branch applies,
  // Action keeps its default, RunWindow.
  if (help)
    result.Action = TCommandAction::ShowHelp;
  else if (version)
    result.Action = TCommandAction::ShowVersion;
  else if (listMibs)
    result.Action = TCommandAction::ListMibs;
  else if (result.Options.Json && !console)
    return Refused("--json works with --console only");
  else if (result.Options.ShowIgnored && !console)
    return Refused("--show-ignored works with --console only");
  else if (result.Options.Replay > 0 && !console)
    return Refused("--replay works with --console only; the window shows what the history keeps at every start");
  else if (console)
    result.Action = TCommandAction::RunConsole;
  return result;
}

std::string UsageText() {
  // Port 162 and the default address are spelled out here by hand; a change to the defaults in
  // TRunOptions needs the same change in this text. The last line must end in LF, because HelpText
  // appends directly to it.
  return "Usage: dovrane [--console [--json] [--show-ignored] [--replay N]] [--port N] [--listen ADDR]...\n"
         "               [--config FILE] [--log] [--log-file PATH] [--history-file PATH | --no-history]\n"
         "       dovrane history [--since 2h|DATE] [--until 2h|DATE] [--sender ADDR] [--grep TEXT]\n"
         "               [--limit N] [--json] [--history-file PATH]\n"
         "       dovrane --list-mibs [--config FILE]\n"
         "       dovrane --help | --version\n"
         "Shows the SNMPv1 traps of Velmora and Castrel devices received on UDP port 162.\n"
         "  --console        no window: print each trap on standard output (Ctrl+C ends)\n"
         "  --json           with --console: each trap as one line of JSON\n"
         "  --show-ignored   with --console: tell of each datagram not shown on standard error\n"
         "  --replay N       with --console: first print the newest N traps of the history\n"
         "  --port N         listen on UDP port N instead of 162\n"
         "  --listen ADDR    listen on the IPv4 or IPv6 address ADDR (0.0.0.0 for every IPv4\n"
         "                   address, :: for every IPv6 one); repeatable; by default 0.0.0.0\n"
         "  --config FILE    SNMPv3 users and the notification versions shown; by default\n"
         "                   dovrane.conf in the user's configuration folder, else the system's\n"
         "  --log            start with \"Log to File\" on\n"
         "  --log-file PATH  log to PATH; by default traps.log beside the program where the\n"
         "                   user may write it, otherwise in the user's state folder\n"
         "  --history-file PATH  keep every trap shown in the history store PATH; by default\n"
         "                   history.sqlite3 in the user's state folder\n"
         "  --no-history     keep no history\n"
         "  --list-mibs      list the MIB modules loaded and what could not be loaded\n"
         "  --help           show this text and where the log goes\n"
         "  --version        show the program's version\n"
         "dovrane history prints the traps kept, oldest first, as the console does:\n"
         "  --since, --until received at or after, or before: 2h (s, m, h, d, w back from now)\n"
         "                   or a local date and time, 2026-12-18 or 2026-12-18T02:15\n"
         "  --sender ADDR    sent from the address ADDR\n"
         "  --grep TEXT      holding TEXT, in either case\n"
         "  --limit N        only the newest N\n"
         "  --json           each as the line of JSON the console prints with --json\n";
}

std::string HelpText(const std::string& LogPath, const std::optional<std::string>& ConfigPath) {
  std::string text = UsageText() + "The log goes to " + LogPath + "\n" +
                     "The SNMPv3 engine's identity and boots are kept in " + EngineStatePath() + "\n" +
                     "The history is kept in " + DefaultHistoryPath() + " unless --history-file names another\n";
  if (ConfigPath) return text + "The configuration is read from " + *ConfigPath + "\n";
  text += "No configuration file, so only SNMPv1 traps are shown; one is looked for in";
  const std::vector<std::string> places = ConfigurationPlaces();
  // Two places read "A and B".
  for (size_t i = 0; i < places.size(); ++i) text += (i == 0 ? " " : " and ") + places[i];
  return text + "\n";
}

std::string VersionText() {
  const TVersionReader version(ExecutablePath());
  // Joined first and converted once: the version block's texts are taken as code page 1252, in
  // which the ASCII punctuation added here is the same as in UTF-8.
  return Cp1252ToUtf8(version.FileDescription() + " " + version.FileVersion() + " (" + version.FileDate() + ")\n" +
                      version.LegalCopyright() + "\n");
}

TMibTree LoadMibModules(const std::vector<std::string>& ConfiguredFolders) {
  // Configured folders go in first and unchecked, so that a mistyped one reaches the loader and
  // can be told, unlike the usual places below.
  std::vector<std::filesystem::path> folders(ConfiguredFolders.begin(), ConfiguredFolders.end());
  // The usual places are passed over where they are not: most machines have none of them.
  for (const std::string& place : MibPlaces()) {
    std::error_code ignored;
    if (std::filesystem::is_directory(place, ignored)) folders.emplace_back(place);
  }
  return LoadMibFolders(folders);
}

std::vector<std::string> MibProblemLines(const TMibTree& Mibs, size_t MaxLines) {
  std::vector<std::string> lines;
  size_t errors = 0;
  for (const TMibMessage& message : Mibs.Messages()) {
    if (message.Warning) continue;
    // Counts on past the limit so that the rest can be told: with MaxLines 10, 13 errors give ten
    // lines and "3 more MIB problems", while exactly 10 give no extra line.
    if (++errors <= MaxLines) lines.push_back(message.Format());
  }
  if (errors > MaxLines)
    lines.push_back(std::to_string(errors - MaxLines) + " more MIB problems; dovrane --list-mibs lists them all");
  return lines;
}

TMibList ListMibs(const TRunOptions& Options, const std::function<void(const std::string&)>& Say) {
  std::vector<std::string> configured;
  // With no configuration file the list stays empty, and the usual places and built-in modules are
  // still listed.
  if (const std::optional<std::string> path = ConfigurationPath(Options.ConfigFile, ConfigurationPlaces(), Say))
    configured = LoadConfiguration(*path).MibFolders;
  const TMibTree mibs = LoadMibModules(configured);
  TMibList list{mibs.ListLines(), 0};
  // Warnings leave the status at 0; they do not mean that a module failed to load.
  for (const TMibMessage& message : mibs.Messages())
    if (!message.Warning) list.Status = 1;
  return list;
}

std::string HistoryPath(const TRunOptions& Options) {
  // An empty path stands for no history, so callers must not take it for a file name.
  if (Options.NoHistory) return "";
  return Options.HistoryFile.empty() ? DefaultHistoryPath() : Options.HistoryFile;
}

TPollingSettings PollingSettings(const TRunOptions& Options, const std::function<void(const std::string&)>& Say) {
  TPollingSettings settings;
  settings.HistoryFile = HistoryPath(Options);
  settings.LogFile = ChooseLogPath(Options.LogFile, ExecutableFolder());
  settings.TrapPort = Options.Port;
  settings.Listen = Options.Listen;
  settings.LogToFile = Options.LogToFile;
  // Declared outside the block below because the modules are loaded with or without a
  // configuration file, and the configuration itself is gone by then.
  std::vector<std::string> mibFolders;
  if (const std::optional<std::string> path = ConfigurationPath(Options.ConfigFile, ConfigurationPlaces(), Say)) {
    // A local copy, so its larger parts can be moved out. Each is moved once and not read again.
    // Without a file, the settings filled in this block keep the defaults of TPollingSettings.
    TConfiguration configuration = LoadConfiguration(*path);
    settings.ConfigurationFile = *path;
    settings.Accepted = {configuration.AcceptV1, configuration.AcceptV2c, configuration.AcceptV3};
    settings.Users = std::move(configuration.Users);
    settings.Answering.AnswerInforms = configuration.AnswerInforms;
    settings.Rules = std::move(configuration.Rules);
    settings.RepeatWindow = configuration.RepeatWindow;
    settings.Enterprises = std::move(configuration.Enterprises);
    mibFolders = std::move(configuration.MibFolders);
    settings.HistoryRetention = configuration.HistoryRetention;
  }
  // Shared and const: holders of the settings use one tree, which none of them can change through
  // this pointer.
  settings.Mibs = std::make_shared<const TMibTree>(LoadMibModules(mibFolders));
  for (const std::string& line : MibProblemLines(*settings.Mibs)) Say(line);
  // Each call starts the engine once more, so call PollingSettings once per run. It comes after
  // the configuration is loaded: a file that cannot be used throws before the engine's state is
  // touched.
  const TEngineState engine = StartEngine(EngineStatePath(), Say);
  settings.Answering.EngineId = engine.EngineId;
  settings.Answering.EngineBoots = engine.Boots;
  return settings;
}

std::optional<std::string> LogFileWithoutLogNotice(const TRunOptions& Options, bool Window) {
  // The notice is for a file name given without --log only; --log alone, or both together, needs
  // none.
  if (Options.LogFile.empty() || Options.LogToFile) return std::nullopt;
  return Window ? "--log-file without --log: nothing is logged until File > Log to File is switched on"
                : "--log-file without --log: nothing is logged (the console logs only with --log)";
}
