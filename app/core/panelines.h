// The display pane's lines object: the text of the trap pane as a list of lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/severity.h"

// What changed in the lines since the listener last took the record. The lines that stay keep their
// order, so an exact change is new lines at the top plus lost lines at the bottom, and old lines
// whose text was replaced; anything else (a clear, an insert below the top, a delete above the
// bottom) marks the whole text as changed.
struct TPaneChange {
  int32_t InsertedAtTop = 0;        // the first InsertedAtTop lines are new
  int32_t DeletedAtBottom = 0;      // lines of the old text lost from its end
  bool Whole = false;               // the counts mean nothing: show the whole text anew
  std::vector<int32_t> Replaced{};  // lines of the old text, by their index now, whose text is new; ascending

  bool operator==(const TPaneChange&) const = default;
};

// A place in the pane's text: a line and an octet in it (the windows show one character an octet).
struct TPanePlace {
  int32_t Line = 0;
  size_t Column = 0;

  auto operator<=>(const TPanePlace&) const = default;
};

// Holds the pane's text as lines, each ending in CR LF in Text(). Lines are kept in a deque and
// the text length is kept as a running total, so inserting at the top, deleting at the bottom and
// asking for the length cost only the size of what changes, however full the pane is.
class TPaneLines {
 public:
  // Puts S followed by CR LF in front of line Index (0 = in front of the whole text). Every CR LF
  // pair inside S becomes a line break; a lone CR or LF stays inside its line. Index is clamped to
  // 0..Count().
  void Insert(int32_t Index, const std::string& S, TSeverity FirstLine = TSeverity::None);
  // Puts lines First..Last-1 of Source in front of the whole text, as one inserted text (the first
  // starts an entry): what Insert(0, their text joined by CR LF) does, without joining and
  // splitting them again.
  void InsertTopLines(const TPaneLines& Source, int32_t First, int32_t Last);
  // Gives line Index the text S (no CR LF in it), keeping its severity and whether it starts an
  // entry; an index out of range does nothing.
  void Replace(int32_t Index, const std::string& S);
  // Removes line Index together with the CR LF that ends it; an index out of range does nothing.
  void Delete(int32_t Index);
  // Removes all text.
  void Clear();

  // The whole text: every line followed by CR LF.
  std::string Text() const;
  // The text from From up to To as Text() holds it, lines ended by CR LF: what a selection copies.
  // Places beyond a line's end or the last line stand for the end of it.
  std::string TextBetween(TPanePlace From, TPanePlace To) const;
  // Length of Text() in characters, without building it.
  size_t TextLength() const { return FTextLength; }
  // Number of lines (an empty line after the final CR LF is not one).
  int32_t Count() const { return static_cast<int32_t>(FLines.size()); }
  // Line Index without its CR LF; Index must be in 0..Count()-1.
  const std::string& Strings(int32_t Index) const { return FLines[static_cast<size_t>(Index)].Text; }
  // Whether line Index is the first of a text given to Insert: the cycle inserts an entry a call,
  // so a filter can tell one entry from the next.
  bool StartsEntry(int32_t Index) const { return FLines[static_cast<size_t>(Index)].StartsEntry; }
  // The severity of the trap whose entry line Index starts (None for every other line): what the
  // windows colour the line by.
  TSeverity Severity(int32_t Index) const { return FLines[static_cast<size_t>(Index)].Severity; }

  // Lines put in at the top are numbered as they come, so that one can be found again after others
  // came above it or left below it: the number of line Index, and the index of the line of a
  // number, while it is there. A clear, or an insert or delete in the middle, ends every number
  // given before.
  uint64_t SerialOf(int32_t Index) const { return FTopSerial - static_cast<uint64_t>(Index); }
  std::optional<int32_t> LineOfSerial(uint64_t Serial) const;

  // Nested update bracket: while one is open, changes are not announced; the last EndUpdate
  // announces once. An EndUpdate without a BeginUpdate does nothing.
  void BeginUpdate();
  void EndUpdate();
  int32_t UpdateCount() const { return FUpdateCount; }

  // Called once for every change made outside an update bracket and once at the last EndUpdate;
  // the window redraws the pane here, applying TakeChange().
  std::function<void()> OnChange;

  // What changed since the last call, which starts a new record.
  TPaneChange TakeChange();

 private:
  void Changed();
  // The lines there are now are numbered no more.
  void ForgetSerials() { FFloorSerial = FTopSerial; }

  struct TLine {
    std::string Text;
    bool StartsEntry;
    TSeverity Severity = TSeverity::None;
  };

  std::deque<TLine> FLines;
  TPaneChange FChange;
  size_t FTextLength = 0;
  int32_t FUpdateCount = 0;
  uint64_t FTopSerial = 0;                 // lines put in at the top so far
  uint64_t FFloorSerial = 0;               // numbers up to this one are ended
  std::vector<uint64_t> FReplacedSerials;  // lines replaced since the last TakeChange
};
