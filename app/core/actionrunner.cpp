/*
 * Queues the programs that rules ask for and runs them from one supervisor thread. Run checks the
 * limits under the lock and wakes the supervisor, which moves requests to its own list, starts
 * them outside the lock and polls them until they end. Counters and notices are shared under the
 * lock. Stop sets a flag that makes the supervisor drop the queue, wait out the grace time, kill
 * what remains and return.
 */
#include "app/core/actionrunner.h"

#include <stdexcept>
#include <utility>

#include "app/system/codepage1252.h"

namespace {

// A device's text as an environment value: UTF-8, control characters as "?".
std::string EnvironmentValue(std::string_view Text) {
  std::string value = IsUtf8Text(Text) ? std::string(Text) : Cp1252ToUtf8(std::string(Text));
  for (size_t i = 0; i < value.size(); ++i) {
    const auto c = static_cast<unsigned char>(value[i]);
    if (c < 0x20 || c == 0x7F) {
      value[i] = '?';
    } else if (c == 0xC2 && i + 1 < value.size() && static_cast<unsigned char>(value[i + 1]) < 0xA0) {
      // U+0085, the octets C2 85, becomes a single "?", while C2 A0 and above stay as they are.
      value.replace(i, 2, "?");  // a C1 control in UTF-8
    }
  }
  return value;
}

std::string Seconds(std::chrono::milliseconds Time) {
  return Time.count() % 1000 == 0 ? std::to_string(Time.count() / 1000) + " s" : std::to_string(Time.count()) + " ms";
}

}  // namespace

// A sliding window: times a second old or older leave the front before the rest are counted.
// Refused events are not recorded, so a steady flood does not block itself. With a limit of 10 and
// ten events allowed at 0.0 s, the next is allowed at 1.0 s.
bool TRateLimit::Allow(size_t Key, TTime Now) {
  std::deque<TTime>& allowed = FAllowed[Key];
  while (!allowed.empty() && Now - allowed.front() >= std::chrono::seconds(1)) allowed.pop_front();
  if (allowed.size() >= FPerSecond) return false;
  allowed.push_back(Now);
  return true;
}

TProgramStart ActionStart(const std::vector<std::string>& Run, const TTrap& Trap, TSeverity Severity,
                          const std::string& Json) {
  TProgramStart start;
  start.Argv = Run;
  start.Input = Json + "\n";
  start.Environment = {
      {"DOVRANE_SENDER", EnvironmentValue(Trap.Sender)},
      {"DOVRANE_TRAP", EnvironmentValue(Trap.Name.empty() ? "Specific:" + std::to_string(Trap.Specific) : Trap.Name)},
      {"DOVRANE_SEVERITY", std::string(SeverityName(Severity))},
      {"DOVRANE_FAMILY", EnvironmentValue(Trap.Family)},
      {"DOVRANE_ENTERPRISE", EnvironmentValue(Trap.Enterprise)},
      {"DOVRANE_SPECIFIC", std::to_string(Trap.Specific)},
  };
  return start;
}

// The thread starts in the initializer list. FSupervisor is declared last, so the other members
// are already built when Supervise reads them; keep it last.
TActionRunner::TActionRunner(TActionLimits Limits)
    : FLimits(Limits), FRate(Limits.StartsPerSecond), FSupervisor([this] { Supervise(); }) {}

TActionRunner::~TActionRunner() { Stop(); }

// The flag is set under the lock so that the supervisor cannot miss it between testing its
// condition and going to sleep. A later call finds the thread already joined and returns.
void TActionRunner::Stop() {
  {
    const std::lock_guard lock(FLock);
    FStopping = true;
  }
  FWake.notify_all();
  if (FSupervisor.joinable()) FSupervisor.join();
}

bool TActionRunner::Run(size_t Rule, const std::string& RuleName, TProgramStart Start,
                        std::chrono::milliseconds TimeLimit) {
  {
    const std::lock_guard lock(FLock);
    // The rate is tested last because Allow counts what it allows: a request refused for stopping
    // or for a full queue uses up none of the rule's starts.
    if (FStopping || FWaiting.size() >= FLimits.MaxWaiting || !FRate.Allow(Rule, std::chrono::steady_clock::now())) {
      ++FSkipped;
      ++FSkippedByRule[RuleName];
      return false;
    }
    FWaiting.push_back({RuleName, std::move(Start), TimeLimit});
  }
  FWake.notify_all();
  return true;
}

uint64_t TActionRunner::Skipped() const {
  const std::lock_guard lock(FLock);
  return FSkipped;
}

uint64_t TActionRunner::Started() const {
  const std::lock_guard lock(FLock);
  return FStarted;
}

uint64_t TActionRunner::Ended() const {
  const std::lock_guard lock(FLock);
  return FEnded;
}

std::vector<std::string> TActionRunner::TakeNotices() {
  const std::lock_guard lock(FLock);
  for (const auto& [rule, count] : FSkippedByRule)
    FNotices.push_back("rule " + rule + ": " + std::to_string(count) + (count == 1 ? " action" : " actions") +
                       " skipped (at most " + std::to_string(FLimits.StartsPerSecond) + " a second, " +
                       std::to_string(FLimits.MaxRunning) + " running at once)");
  FSkippedByRule.clear();
  return std::exchange(FNotices, {});
}

void TActionRunner::Notice(std::string Text) {
  const std::lock_guard lock(FLock);
  FNotices.push_back(std::move(Text));
}

// Erasing gives the next element, so the iterator advances by itself only past a child still
// running. A killed child stays in the list until Poll reports its end, and Killed keeps it from
// being killed again.
void TActionRunner::Watch(bool KillAll) {
  const auto now = std::chrono::steady_clock::now();
  for (auto it = FRunning.begin(); it != FRunning.end();) {
    TRunning& running = *it;
    if (!running.Killed && (KillAll || now >= running.Deadline)) {
      running.Child->Kill();
      running.Killed = true;
    }
    const std::optional<TProgramEnd> end = running.Child->Poll();
    if (!end) {
      ++it;
      continue;
    }
    const std::string who = "rule " + running.RuleName + ": " + running.Program;
    if (running.Killed) {
      Notice(who + (KillAll ? " killed: the program ends" : " killed after " + Seconds(running.TimeLimit)));
    } else if (end->Signaled || end->Code != 0) {
      const std::string line = running.Child->LastErrorLine();
      Notice(who + (end->Signaled ? " ended by signal " : " ended with status ") + std::to_string(end->Code) +
             (line.empty() ? "" : ": " + line));
    }
    {
      const std::lock_guard lock(FLock);
      ++FEnded;
    }
    it = FRunning.erase(it);
  }
}

void TActionRunner::Supervise() {
  using namespace std::chrono_literals;
  std::chrono::steady_clock::time_point giveUp{};
  for (;;) {
    std::vector<TRequest> starts;
    bool stopping = false;
    {
      // Once stopping, a condition that tests FStopping would hold at once and the loop would
      // spin, so that wait is a plain pause of 10 ms.
      std::unique_lock lock(FLock);
      // Programs running are looked at often; with none, the thread sleeps until asked.
      if (FStopping)
        FWake.wait_for(lock, 10ms);
      else if (FRunning.empty())
        FWake.wait(lock, [&] { return FStopping || !FWaiting.empty(); });
      else
        FWake.wait_for(lock, 10ms,
                       [&] { return FStopping || (!FWaiting.empty() && FRunning.size() < FLimits.MaxRunning); });
      stopping = FStopping;
      // Run refuses requests once FStopping is set, so the queue is emptied here at most once and
      // no program starts afterwards.
      if (stopping && !FWaiting.empty()) {
        std::map<std::string, uint64_t> dropped;
        for (const TRequest& request : FWaiting) ++dropped[request.RuleName];
        for (const auto& [rule, count] : dropped)
          FNotices.push_back("rule " + rule + ": " + std::to_string(count) + (count == 1 ? " action" : " actions") +
                             " not started: the program ends");
        FSkipped += FWaiting.size();
        FWaiting.clear();
      }
      // Requests already taken count too, as they are not in FRunning yet: with 4 allowed and 3
      // running, only one is taken.
      while (!FWaiting.empty() && FRunning.size() + starts.size() < FLimits.MaxRunning) {
        starts.push_back(std::move(FWaiting.front()));
        FWaiting.pop_front();
      }
    }
    for (TRequest& request : starts) {
      try {
        auto child = std::make_unique<TChildProgram>(request.Start);
        FRunning.push_back({request.RuleName, request.Start.Argv.front(), std::move(child), request.TimeLimit,
                            std::chrono::steady_clock::now() + request.TimeLimit});
        const std::lock_guard lock(FLock);
        ++FStarted;
      } catch (const std::exception& e) {
        // Notice takes FLock itself, so it must be called before the lock below; the mutex is not
        // recursive.
        Notice("rule " + request.RuleName + ": " + e.what());
        const std::lock_guard lock(FLock);
        ++FEnded;
      }
    }
    // The grace time runs from the first pass that sees the stop; a zero time point means it is
    // not set yet.
    if (stopping && giveUp == std::chrono::steady_clock::time_point{})
      giveUp = std::chrono::steady_clock::now() + FLimits.EndGrace;
    Watch(stopping && std::chrono::steady_clock::now() >= giveUp);
    if (stopping && FRunning.empty()) return;
  }
}
