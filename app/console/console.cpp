#include "app/console/console.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <optional>

#include "app/console/historycommand.h"
#include "app/console/jsonoutput.h"
#include "app/console/standardoutput.h"
#include "app/console/terminaltext.h"
#include "app/console/textoutput.h"
#include "app/core/accepthint.h"
#include "app/core/configuration.h"
#include "app/core/counttext.h"
#include "app/core/enginestate.h"
#include "app/core/historyoutput.h"
#include "app/core/ignoredreport.h"
#include "app/core/lossreport.h"
#include "app/core/pollcycle.h"
#include "app/system/configurationfile.h"
#include "app/system/executable.h"
#include "app/system/logplace.h"
#include "app/system/standardoutput.h"
#include "app/system/stoprequest.h"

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

// --replay: the history's newest traps, oldest first, under a line that says where they come from;
// with --json that line goes to standard error, so that standard output holds JSON lines only.
void Replay(const TRunOptions& Options, const std::string& HistoryFile, TStandardOutput& Output) {
  const std::vector<THistoryRecord> records = EarlierTraps(HistoryFile, Options.Replay, SIZE_MAX, Say);
  if (records.empty()) return;
  const TTextOutput text(Output, ColourOnStandardOutput());
  if (Options.Json)
    Say(std::string(EarlierTrapsLine) + ": " + CountText(records.size(), "trap"));
  else
    Output.Write(std::string(EarlierTrapsLine) + "\n\n");
  for (const THistoryRecord& record : records)
    Output.Write(Options.Json ? record.Row.Json + "\n" : text.Tagged(record.Row));
  Output.Flush();
}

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

int RunConsole(const TRunOptions& Options, const TPollingSettings& Settings) {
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
    polling.Outputs().Add<TTextOutput>(output, ColourOnStandardOutput());
  polling.AddHistory();
  if (THistoryOutput* history = polling.History()) history->OnNotice = [](const std::string& text) { Say(text); };
  polling.Log().OnNotice = [](const std::string& text) { Say(text); };
  TAcceptHints acceptHints(Settings.Accepted, Settings.ConfigurationFile);
  TIgnoredReporter ignoredReporter;
  cycle.OnIgnored = [&](const TIgnoredDatagram& ignored) {
    if (const auto hint = acceptHints.Hint(ignored.Reason, ignored.Detail)) Say(*hint);
    if (!Options.ShowIgnored) return;
    for (const std::string& line : ignoredReporter.Report(ignored, std::chrono::steady_clock::now()))
      Say(ForTerminal(line));
  };
  TBindReporter bindReporter;
  TLossReporter lossReporter;
  const TLocalEngine& engine = polling.Engine().Local();
  Say("SNMPv3 engine ID " + EngineIdText(engine.Id()) + " (boots " + std::to_string(engine.Boots()) + ")");
  Say(AcceptedVersionsText(Settings.Accepted, Settings.Enterprises));
  if (Options.Replay > 0) Replay(Options, Settings.HistoryFile, output);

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
  // Output that nobody reads any more ends the console as a stop request does.
  while (!output.NobodyReads() && !stopRequest.WaitUntil(timer.Due())) {
    runCycle();
    for (const std::string& notice : polling.TakeRuleNotices()) Say(ForTerminal(notice));
    bindReporter.Report(polling);
    const auto now = std::chrono::steady_clock::now();
    if (const auto line = lossReporter.Report(polling.Loss(), now)) Say(*line);
    if (const auto line = ignoredReporter.Flush(now)) Say(*line);
  }

  // Traps that had arrived when the signal came are still shown and logged.
  polling.StopReceiving();
  while (polling.QueuedCount() > 0) runCycle();
  // The bursts of repeats under way are told now, not lost.
  try {
    cycle.EndRepeats();
  } catch (const std::exception& e) {
    Say(e.what());
  }
  if (const auto line = ignoredReporter.Flush(std::chrono::steady_clock::now(), true)) Say(*line);
  output.Finish();
  int status = output.NobodyReads() ? 3 : 0;
  // Records left by a failed write-out get one last chance.
  if (Options.LogToFile && !logQueue.Empty()) {
    try {
      logFile.FlushLogQueue(logQueue, Say);
    } catch (const std::exception& e) {
      Say(e.what());
      Say(CountText(logQueue.Count(), "record") + " could not be written to " + logFile.Path());
      status = 1;  // records lost weigh more than output lost
    }
  }
  if (polling.Log().RecordsDropped() > 0)
    Say(CountText(polling.Log().RecordsDropped(), "record") + " not kept for " + logFile.Path());
  polling.EndActions();
  for (const std::string& notice : polling.TakeRuleNotices()) Say(ForTerminal(notice));
  if (const std::string rules = polling.RulesText(); !rules.empty()) Say(rules);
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
                          ConfigurationPath(CommandLine.Options.ConfigFile, ConfigurationPlaces(), Say))
                     .c_str(),
                 stdout);
      return 0;
    case TCommandAction::ShowVersion:
      std::fputs(VersionText().c_str(), stdout);
      return 0;
    case TCommandAction::ListMibs:
      try {
        const TMibList list = ListMibs(CommandLine.Options, Say);
        for (const std::string& line : list.Lines) std::printf("%s\n", line.c_str());
        return list.Status;
      } catch (const TConfigurationError& e) {
        Say(e.what());
        return 2;
      }
    case TCommandAction::ShowHistory:
      return ShowHistory(HistoryPath(CommandLine.Options), CommandLine.History, Say);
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
    settings = PollingSettings(CommandLine.Options, Say);
  } catch (const TConfigurationError& e) {
    Say(e.what());
    return 2;
  }
  if (const auto notice = LogFileWithoutLogNotice(CommandLine.Options, false)) Say(*notice);
  return RunConsole(CommandLine.Options, *settings);
}
