#include "app/console/console.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>

#include "app/console/jsonoutput.h"
#include "app/console/standardoutput.h"
#include "app/console/textoutput.h"
#include "app/core/configuration.h"
#include "app/core/counttext.h"
#include "app/core/enginestate.h"
#include "app/core/ignoredreport.h"
#include "app/core/lossreport.h"
#include "app/core/pollcycle.h"
#include "app/core/trapreceiver.h"
#include "app/system/codepage1252.h"
#include "app/system/configurationfile.h"
#include "app/system/executable.h"
#include "app/system/logplace.h"
#include "app/system/stoprequest.h"
#include "app/version/QueryVersion.h"
#include "snmp/netutil.h"
#include "snmp/traplistener.h"

namespace {

// The console's timer: the time the next cycle is due.
class TConsoleTimer : public TCycleTimer {
 public:
  using TClockPoint = std::chrono::steady_clock::time_point;
  void SetEnabled(bool Enabled) override {
    if (Enabled) FDue = std::chrono::steady_clock::now() + Interval;
  }
  void RunNextCycleAtOnce() override { FDue = std::chrono::steady_clock::now(); }
  TClockPoint Due() const { return FDue; }

 private:
  TClockPoint FDue = std::chrono::steady_clock::now();
};

// Standard error carries everything but the entries: problems, the port state, loss, the totals.
void Say(const std::string& message) { std::fprintf(stderr, "dovrane: %s\n", message.c_str()); }

// Tells on standard error whether the trap port is bound, once per change.
class TBindReporter {
 public:
  void Report(const TPolling& Polling) {
    std::string state = Polling.PortState();
    if (state == FReported) return;
    Say(state);
    FReported = std::move(state);
  }

 private:
  std::string FReported;
};

}  // namespace

namespace {

// The value of an option that takes one, given as "--name VALUE" or "--name=VALUE"; nothing when
// Args[i] is not that option. Moves i past what it used; Missing is set when the value is missing.
std::optional<std::string> OptionValue(const std::vector<std::string>& Args, size_t& i, const std::string& name,
                                       bool& Missing) {
  const std::string& arg = Args[i];
  if (arg.starts_with(name + "=")) return arg.substr(name.size() + 1);
  if (arg != name) return std::nullopt;
  if (i + 1 == Args.size()) {
    Missing = true;
    return std::string();
  }
  return Args[++i];
}

TCommandLine Refused(std::string Error) {
  TCommandLine result;
  result.Action = TCommandAction::BadUsage;
  result.Error = std::move(Error);
  return result;
}

}  // namespace

TCommandLine ParseCommandLine(const std::vector<std::string>& Args) {
  TCommandLine result;
  bool console = false, help = false, version = false;
  for (size_t i = 0; i < Args.size(); ++i) {
    const std::string& arg = Args[i];
    bool missing = false;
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
    } else if (const auto port = OptionValue(Args, i, "--port", missing)) {
      if (missing) return Refused("--port needs a port number");
      const std::optional<uint16_t> number = ParsePortNumber(*port);
      if (!number || *number == 0) return Refused("invalid port '" + *port + "' (expected 1 to 65535)");
      result.Options.Port = *number;
    } else if (arg == "--show-ignored") {
      result.Options.ShowIgnored = true;
    } else if (const auto address = OptionValue(Args, i, "--listen", missing)) {
      if (missing) return Refused("--listen needs an IPv4 or IPv6 address");
      if (AddressFamilyOf(*address) == TAddressFamily::None)
        return Refused("invalid address '" + *address + "' (expected an IPv4 or IPv6 address such as 0.0.0.0 or ::)");
      std::vector<std::string>& listen = result.Options.Listen;
      if (std::find(listen.begin(), listen.end(), *address) != listen.end())
        return Refused("--listen " + *address + " is given twice");
      listen.push_back(*address);
    } else if (const auto config = OptionValue(Args, i, "--config", missing)) {
      if (missing || config->empty()) return Refused("--config needs a file name");
      std::error_code ignored;
      result.Options.ConfigFile = std::filesystem::absolute(*config, ignored).string();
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
  if (help)
    result.Action = TCommandAction::ShowHelp;
  else if (version)
    result.Action = TCommandAction::ShowVersion;
  else if (result.Options.Json && !console)
    return Refused("--json works with --console only");
  else if (result.Options.ShowIgnored && !console)
    return Refused("--show-ignored works with --console only");
  else if (console)
    result.Action = TCommandAction::RunConsole;
  return result;
}

std::string UsageText() {
  return "Usage: dovrane [--console [--json] [--show-ignored]] [--port N] [--listen ADDR]...\n"
         "               [--config FILE] [--log] [--log-file PATH]\n"
         "       dovrane --help | --version\n"
         "Shows the SNMPv1 traps of Velmora and Castrel devices received on UDP port 162.\n"
         "  --console        no window: print each trap on standard output (Ctrl+C ends)\n"
         "  --json           with --console: each trap as one line of JSON\n"
         "  --show-ignored   with --console: tell of each datagram not shown on standard error\n"
         "  --port N         listen on UDP port N instead of 162\n"
         "  --listen ADDR    listen on the IPv4 or IPv6 address ADDR (0.0.0.0 for every IPv4\n"
         "                   address, :: for every IPv6 one); repeatable; by default 0.0.0.0\n"
         "  --config FILE    SNMPv3 users and the notification versions shown; by default\n"
         "                   dovrane.conf in the user's configuration folder, else the system's\n"
         "  --log            start with \"Log to File\" on\n"
         "  --log-file PATH  log to PATH; by default traps.log beside the program where the\n"
         "                   user may write it, otherwise in the user's state folder\n"
         "  --help           show this text and where the log goes\n"
         "  --version        show the program's version\n";
}

std::string HelpText(const std::string& LogPath, const std::optional<std::string>& ConfigPath) {
  std::string text = UsageText() + "The log goes to " + LogPath + "\n" +
                     "The SNMPv3 engine's identity and boots are kept in " + EngineStatePath() + "\n";
  if (ConfigPath) return text + "The configuration is read from " + *ConfigPath + "\n";
  text += "No configuration file, so only SNMPv1 traps are shown; one is looked for in";
  const std::vector<std::string> places = ConfigurationPlaces();
  for (size_t i = 0; i < places.size(); ++i) text += (i == 0 ? " " : " and ") + places[i];
  return text + "\n";
}

std::string VersionText() {
  const TVersionReader version(ExecutablePath());
  return Cp1252ToUtf8(version.FileDescription() + " " + version.FileVersion() + " (" + version.FileDate() + ")\n" +
                      version.LegalCopyright() + "\n");
}

namespace {

// Text in UTF-8, every octet taken as code page 1252, those a terminal would act on escaped; a CR
// LF pair becomes LF when LineBreaks are kept.
void AppendForTerminal(std::string& out, std::string_view text, bool LineBreaks) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);  // printable ASCII, nearly every octet: the same in UTF-8
    } else if (LineBreaks && c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out += '\n';
      ++i;
    } else if (const char16_t character = Cp1252ToUnicode(c); ActsOnTerminal(character)) {
      AppendHexEscape(out, c);
    } else {
      AppendUtf8(out, character);
    }
  }
}

// A line about a datagram, which may hold what a device sent, as standard error may carry it.
std::string ForTerminal(std::string_view line) {
  std::string out;
  AppendForTerminal(out, line, false);
  return out;
}

}  // namespace

std::string FormatEntryForConsole(const std::string& Entry) {
  std::string out;
  out.reserve(Entry.size() + 8);
  AppendForTerminal(out, Entry, true);
  out += "\n\n";
  return out;
}

TPollingSettings PollingSettings(const TConsoleOptions& Options) {
  TPollingSettings settings;
  settings.LogFile = ChooseLogPath(Options.LogFile, ExecutableFolder());
  settings.TrapPort = Options.Port;
  settings.Listen = Options.Listen;
  settings.LogToFile = Options.LogToFile;
  if (const std::optional<std::string> path = ConfigurationPath(Options.ConfigFile)) {
    TConfiguration configuration = LoadConfiguration(*path);
    settings.Accepted = {configuration.AcceptV1, configuration.AcceptV2c, configuration.AcceptV3};
    settings.Users = std::move(configuration.Users);
    settings.Answering.AnswerInforms = configuration.AnswerInforms;
  }
  const TEngineState engine = StartEngine(EngineStatePath(), Say);
  settings.Answering.EngineId = engine.EngineId;
  settings.Answering.EngineBoots = engine.Boots;
  return settings;
}

std::optional<std::string> LogFileWithoutLogNotice(const TConsoleOptions& Options, bool Window) {
  if (Options.LogFile.empty() || Options.LogToFile) return std::nullopt;
  return Window ? "--log-file without --log: nothing is logged until File > Log to File is switched on"
                : "--log-file without --log: nothing is logged (the console logs only with --log)";
}

int RunConsole(const TConsoleOptions& Options, const TPollingSettings& Settings) {
  TStopRequest stopRequest;
  TPaneLines lines;  // what the cycle shows, kept to the pane's limit; the console prints it as it comes
  TConsoleTimer timer;
  TPolling polling(Settings, lines, timer, [&Options] { return Options.LogToFile; });
  TPollCycle& cycle = polling.Cycle();
  const TTrapLogFile& logFile = polling.LogFile();
  TLogQueue& logQueue = polling.LogQueue();
  TStandardOutput output(Say);
  if (Options.Json)
    polling.Outputs().Add<TJsonOutput>(output);
  else
    polling.Outputs().Add<TTextOutput>(output);
  polling.Log().OnNotice = [](const std::string& text) { Say(text); };
  TIgnoredReporter ignoredReporter;
  if (Options.ShowIgnored) {
    cycle.OnIgnored = [&ignoredReporter](const TIgnoredDatagram& ignored) {
      for (const std::string& line : ignoredReporter.Report(ignored, std::chrono::steady_clock::now()))
        Say(ForTerminal(line));
    };
  }
  TBindReporter bindReporter;
  TLossReporter lossReporter;
  const TLocalEngine& engine = polling.Engine().Local();
  Say("SNMPv3 engine ID " + EngineIdText(engine.Id()) + " (boots " + std::to_string(engine.Boots()) + ")");

  std::string lastError;
  auto runCycle = [&] {
    try {
      cycle.Run();
      lastError.clear();
    } catch (const std::exception& e) {
      // A failure that repeats every cycle (a log folder that cannot be written) is told once.
      if (e.what() != lastError) Say(e.what());
      lastError = e.what();
    }
  };
  // Output that can no longer be written ends the console as a stop request does.
  while (!output.Failed() && !stopRequest.WaitUntil(timer.Due())) {
    runCycle();
    bindReporter.Report(polling);
    const auto now = std::chrono::steady_clock::now();
    if (const auto line = lossReporter.Report(polling.Loss(), now)) Say(*line);
    if (const auto line = ignoredReporter.Flush(now)) Say(*line);
  }

  // Traps that had arrived when the signal came are still shown and logged.
  polling.StopReceiving();
  while (polling.QueuedCount() > 0) runCycle();
  if (const auto line = ignoredReporter.Flush(std::chrono::steady_clock::now(), true)) Say(*line);
  int status = output.Failed() ? 3 : 0;
  // Records left by a failed write-out get one last chance.
  if (Options.LogToFile && !logQueue.empty()) {
    try {
      logFile.FlushLogQueue(logQueue, Say);
    } catch (const std::exception& e) {
      Say(e.what());
      Say(CountText(logQueue.size(), "record") + " could not be written to " + logFile.Path());
      status = 1;  // records lost weigh more than output lost
    }
  }
  if (polling.Log().RecordsDropped() > 0)
    Say(CountText(polling.Log().RecordsDropped(), "record") + " not kept for " + logFile.Path());
  if (const std::string answers = polling.AnswersText(); !answers.empty()) Say(answers);
  if (const std::string usm = polling.Engine().Stats().Text(); !usm.empty()) Say("SNMPv3: " + usm);
  const TIgnoredCounts& ignored = cycle.Ignored();
  Say(ShownText(cycle.ShownCount(), polling.Loss().Total(), true) + ", " + std::to_string(ignored.Total()) +
      " ignored" + (ignored.Total() == 0 ? "" : " (" + ignored.ByReason() + ")"));
  return status;
}

int ConsoleMain(const TCommandLine& CommandLine) {
  switch (CommandLine.Action) {
    case TCommandAction::ShowHelp:
      std::fputs(HelpText(ChooseLogPath(CommandLine.Options.LogFile, ExecutableFolder()),
                          ConfigurationPath(CommandLine.Options.ConfigFile))
                     .c_str(),
                 stdout);
      return 0;
    case TCommandAction::ShowVersion:
      std::fputs(VersionText().c_str(), stdout);
      return 0;
    case TCommandAction::BadUsage:
      // One line that says what is wrong: the usage would bury it.
      Say(CommandLine.Error + "; try dovrane --help");
      return 2;
    case TCommandAction::RunWindow:
    case TCommandAction::RunConsole:
      break;
  }
  std::optional<TPollingSettings> settings;
  try {
    settings = PollingSettings(CommandLine.Options);
  } catch (const TConfigurationError& e) {
    Say(e.what());
    return 2;
  }
  if (const auto notice = LogFileWithoutLogNotice(CommandLine.Options, false)) Say(*notice);
  return RunConsole(CommandLine.Options, *settings);
}
