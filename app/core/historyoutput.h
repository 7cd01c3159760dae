// The history store as an output: the traps a cycle shows are written to it at the cycle's end,
// in one transaction, as the last output, once the front end has shown them. It never fails the
// cycle: the store cannot be written is told (OnNotice), once, and showing and logging go on.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/trapoutput.h"
#include "app/history/historyrow.h"
#include "app/history/historywriter.h"

// The history store's place: history.sqlite3 in the user's state folder (app/system/statefile.h).
std::string DefaultHistoryPath();

// The row the store keeps of a shown trap: its fields, its JSON (TrapJson) and its entry.
THistoryRow HistoryRowOf(const TShownTrap& Shown);

class THistoryOutput : public TTrapOutput {
 public:
  THistoryOutput(std::string Path, const THistoryRetention& Retention);

  void Write(const TShownTrap& Shown) override;
  // Writes the cycle's rows. The store is opened at the first call, when the front end has set
  // OnNotice, so that a store that cannot be opened, or a damaged one moved aside, is told.
  void EndCycle() override;

  const std::string& Path() const { return FPath; }
  // Whether the last cycle's rows could not be kept.
  bool Failing() const { return FFailing; }

  // Called with a line for the user about the store (historywriter.h's THistoryNotice).
  std::function<void(const std::string& Text)> OnNotice;

 private:
  std::string FPath;
  THistoryRetention FRetention;
  std::optional<THistoryWriter> FWriter;
  std::vector<THistoryRow> FRows;  // the cycle's, written at its end
  bool FFailing = false;
};
