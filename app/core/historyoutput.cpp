/*
 * Gathers the traps shown in a cycle as history rows and hands them to the store together at the
 * cycle's end. It also reads the newest kept traps back for a front end's start. Store errors met
 * while reading become a line for the user and an empty result.
 */
#include "app/core/historyoutput.h"

#include <chrono>
#include <utility>

#include "app/core/severity.h"
#include "app/core/trapjson.h"
#include "app/history/historyerror.h"
#include "app/history/historyfile.h"
#include "app/history/historyreader.h"
#include "app/system/executable.h"
#include "app/system/localtime.h"
#include "app/system/statefile.h"

namespace {

// The UTC time of a local time, by its own offset from UTC, in microseconds since 1970. The entry
// is dated to the second, and so is its row: rows of one second keep the order they were shown in.
int64_t UtcMicroseconds(const std::tm& Local) {
  using namespace std::chrono;
  // tm counts years from 1900 and months from 0, the calendar types from 0 and 1.
  const sys_days day = year{Local.tm_year + 1900} / month(static_cast<unsigned>(Local.tm_mon + 1)) /
                       static_cast<unsigned>(Local.tm_mday);
  // Local 1970-01-02 01:00:00 at +01:00 gives 86400 + 3600 - 3600 = 86400 seconds. The sum is
  // 64-bit from its first term on.
  const int64_t seconds = int64_t{day.time_since_epoch().count()} * 86400 + Local.tm_hour * 3600 + Local.tm_min * 60 +
                          Local.tm_sec - UtcOffsetSeconds(Local);
  return seconds * 1'000'000;
}

}  // namespace

std::string DefaultHistoryPath() { return PathIn(StateFolder(), "history.sqlite3"); }

std::vector<THistoryRecord> EarlierTraps(const std::string& Path, size_t MaxRows, size_t MaxOctets,
                                         const std::function<void(const std::string&)>& Say) {
  // A store not made yet is no error, so it is ruled out before the reader could report it.
  if (Path.empty() || !FileIdentity(Path)) return {};
  try {
    return THistoryReader(Path).Latest(MaxRows, MaxOctets);
  } catch (const EHistoryError& error) {
    if (Say) Say(error.what());
    return {};
  }
}

THistoryRow HistoryRowOf(const TShownTrap& Shown) {
  const TTrap& trap = Shown.Trap;
  THistoryRow row;
  row.ReceivedUs = UtcMicroseconds(trap.Time);
  row.UtcOffsetMinutes = static_cast<int32_t>(UtcOffsetSeconds(trap.Time) / 60);
  row.Sender = trap.Sender;
  row.Agent = trap.Agent;
  row.Version = SnmpVersionText(trap.Version);
  row.PduKind = PduText(trap.Pdu);
  row.Enterprise = trap.Enterprise;
  row.Generic = trap.Generic;
  row.Specific = trap.Specific;
  row.Family = trap.Family;
  row.TrapName = trap.Name;
  row.UptimeTicks = trap.UpTime;
  row.Json = TrapJson(trap);
  row.EntryText = Shown.Entry.Text();
  // Without a severity the row's field keeps its default.
  if (trap.Severity != TSeverity::None) row.Severity = SeverityName(trap.Severity);
  return row;
}

THistoryOutput::THistoryOutput(std::string Path, const THistoryRetention& Retention)
    : FPath(std::move(Path)), FRetention(Retention) {}

void THistoryOutput::Write(const TShownTrap& Shown) { FRows.push_back(HistoryRowOf(Shown)); }

void THistoryOutput::EndCycle() {
  // The writer is made even when the cycle showed no trap. Its callback holds this object's
  // address, so the object must not be moved or copied afterwards; OnNotice is looked up at each
  // notice, so it may be set or changed later.
  if (!FWriter)
    FWriter.emplace(FPath, FRetention, [this](const std::string& Line) {
      if (OnNotice) OnNotice(Line);
    });
  FWriter->Append(FRows);
  // Cleared once Append returns, whatever became of the rows, so that the next cycle does not
  // offer them again.
  FRows.clear();
}
