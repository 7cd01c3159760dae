// The history store as an output: the traps a cycle shows are written to it at the cycle's end,
// in one transaction, as the last output, once the front end has shown them. It never fails the
// cycle: a store that cannot be written is told (OnNotice), once, and showing and logging go on.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/trapoutput.h"
#include "app/history/historyrow.h"
#include "app/history/historywriter.h"

// The history store's place: history.sqlite3 in the user's state folder (app/system/statefile.h).
std::string DefaultHistoryPath();

// The line above the traps a front end shows again from the history at its start.
inline constexpr char EarlierTrapsLine[] = "earlier traps from history";

// The newest traps the store at Path keeps, oldest first: at most MaxRows of them, and no more
// than MaxOctets of entry text together. What a front end shows again at its start, neither logged
// nor kept again. None where there is no store yet; a store that cannot be read is told through
// Say and gives none.
std::vector<THistoryRecord> EarlierTraps(const std::string& Path, size_t MaxRows, size_t MaxOctets,
                                         const std::function<void(const std::string&)>& Say);

// The row the store keeps of a shown trap: its fields, its JSON (TrapJson) and its entry.
THistoryRow HistoryRowOf(const TShownTrap& Shown);

class THistoryOutput : public TTrapOutput {
 public:
  THistoryOutput(std::string Path, const THistoryRetention& Retention);

  void Write(const TShownTrap& Shown) override;
  // Writes the cycle's rows. The store is opened at the first call, when the front end has set
  // OnNotice, so that a store that cannot be opened, or a damaged one moved aside, is told.
  void EndCycle() override;

  // Called with a line for the user about the store (historywriter.h's THistoryNotice).
  std::function<void(const std::string& Text)> OnNotice;

 private:
  std::string FPath;
  THistoryRetention FRetention;
  std::optional<THistoryWriter> FWriter;
  std::vector<THistoryRow> FRows;  // the cycle's, written at its end
};
