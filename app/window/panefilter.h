// The pane as the user sees it: every entry the cycle put into the pane, or only those holding the
// filter text.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/panelines.h"
#include "app/window/textmatch.h"

// Follows the cycle's lines (All) into the lines the view shows (Shown), entry by entry, with the
// same change record: new entries that match go to the top of Shown and lines All loses at its
// bottom leave Shown's bottom, so the view's redraw still costs only the size of the change, and
// Shown never holds more than All. An entry is a line All marks as starting one and the lines
// after it up to the next such line.
class TPaneFilter {
 public:
  // Takes All's change notification; Shown is the view's own.
  TPaneFilter(TPaneLines& All, TPaneLines& Shown);
  TPaneFilter(const TPaneFilter&) = delete;
  TPaneFilter& operator=(const TPaneFilter&) = delete;
  ~TPaneFilter();

  // Shows only the entries with a line holding Text, case ignored; an empty Text shows all. A word
  // "severity:NAME" in Text (critical, major, minor, warning, info, clear; in any case) shows only
  // the entries of traps of that severity, and the rest of Text, blanks around the word taken as
  // one, is matched as ever.
  void SetText(std::u16string_view Text);
  bool Active() const { return !FMatch.Empty() || FSeverity.has_value(); }

  int64_t EntryCount() const { return FEntries; }
  int64_t ShownEntryCount() const { return FShownEntries; }
  // Entries put at the top of Shown as they came, since construction: what the user may not have
  // seen yet (a new filter or a clear shows entries anew and adds none).
  uint64_t EntriesAdded() const { return FEntriesAdded; }

  // "showing 3 of 120" while a filter is set; empty while every entry is shown.
  std::string StatusText() const;

 private:
  struct TLineState {
    bool StartsEntry;
    bool Shown;
  };

  void Follow();
  void Rebuild();
  // Whether the entry on All's lines First..Last-1 is shown.
  bool Matches(int32_t First, int32_t Last) const;
  void DropBottomLines(int32_t Count);
  // Puts All's new lines 0..Count-1, entry by entry, into the line states and Shown.
  void AddTopLines(int32_t Count);
  // Takes the oldest entry out of the view when what is left of it matches no more.
  void HideCutEntry();

  TPaneLines& FAll;
  TPaneLines& FShown;
  // Shown index of All's line Index, which is shown.
  int32_t ShownIndexOf(int32_t Index) const;
  void ReplaceLines(const std::vector<int32_t>& Replaced);

  TTextMatch FMatch{u"", false};
  std::optional<TSeverity> FSeverity;
  std::deque<TLineState> FStates;  // one per line of All
  int64_t FEntries = 0;
  int64_t FShownEntries = 0;
  uint64_t FEntriesAdded = 0;
};
