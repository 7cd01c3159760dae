/*
 * Keeps the pane's lines in a deque, top line first, with the text length, the serial numbers and
 * the change record, which every edit must keep in step. Inserts at the top and deletes at the
 * bottom are recorded exactly; those in between mark the whole text changed and end the serials
 * given so far. An edit that takes effect finishes with Changed, which calls OnChange unless an
 * update bracket is open, and the listener then collects the record with TakeChange.
 */
#include "app/core/panelines.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {
constexpr size_t LineBreakLength = 2;  // CR LF
}

void TPaneLines::Insert(int32_t Index, const std::string& S, TSeverity FirstLine) {
  // Split first so that the deque is touched once, at the insertion point.
  std::vector<TLine> pieces;
  size_t start = 0;
  for (size_t pos = S.find("\r\n"); pos != std::string::npos; pos = S.find("\r\n", start)) {
    pieces.push_back({S.substr(start, pos - start), pieces.empty()});
    start = pos + LineBreakLength;
  }
  // What follows the last break is a line too, even when empty: "a" CR LF gives the lines "a" and
  // "".
  pieces.push_back({S.substr(start), pieces.empty()});
  pieces.front().Severity = FirstLine;

  const size_t at = static_cast<size_t>(std::clamp<int32_t>(Index, 0, Count()));
  if (at == 0) {
    FChange.InsertedAtTop += static_cast<int32_t>(pieces.size());
  } else {
    FChange.Whole = true;
    ForgetSerials();
  }
  FTopSerial += pieces.size();
  // Breaks inside S are already in its size, so only the last line's is added: "a" CR LF "b" has 4
  // octets and adds 6, as two lines of 3 do.
  FTextLength += S.size() + LineBreakLength;
  FLines.insert(FLines.begin() + static_cast<std::ptrdiff_t>(at), std::make_move_iterator(pieces.begin()),
                std::make_move_iterator(pieces.end()));
  Changed();
}

void TPaneLines::InsertTopLines(const TPaneLines& Source, int32_t First, int32_t Last) {
  if (Last <= First) return;
  // Pushing to the front from the last line back to the first leaves them in Source's order.
  for (int32_t i = Last; i-- > First;) {
    const std::string& text = Source.Strings(i);
    FTextLength += text.size() + LineBreakLength;
    FLines.push_front({text, i == First, Source.Severity(i)});
  }
  FChange.InsertedAtTop += Last - First;
  FTopSerial += static_cast<uint64_t>(Last - First);
  Changed();
}

void TPaneLines::Delete(int32_t Index) {
  if (Index < 0 || Index >= Count()) return;
  // With 5 lines of which 2 are new, three deletes at the bottom use up the old text; a fourth
  // takes back a new line, leaving 1 inserted and 3 deleted.
  if (Index != Count() - 1) {
    FChange.Whole = true;
    ForgetSerials();
  } else if (Count() > FChange.InsertedAtTop)  // the bottom line is one of the old text
    ++FChange.DeletedAtBottom;
  else  // every old line is gone: the bottom line is a new one
    --FChange.InsertedAtTop;
  const auto it = FLines.begin() + Index;
  FTextLength -= it->Text.size() + LineBreakLength;
  FLines.erase(it);
  Changed();
}

void TPaneLines::Replace(int32_t Index, const std::string& S) {
  if (Index < 0 || Index >= Count()) return;
  std::string& text = FLines[static_cast<size_t>(Index)].Text;
  FTextLength = FTextLength - text.size() + S.size();
  text = S;
  // Remembered by serial, not index, because inserts at the top may move the line before
  // TakeChange runs.
  if (LineOfSerial(SerialOf(Index)))
    FReplacedSerials.push_back(SerialOf(Index));
  else
    FChange.Whole = true;  // a line of before the numbers ended: no change record can find it
  Changed();
}

std::optional<int32_t> TPaneLines::LineOfSerial(uint64_t Serial) const {
  if (Serial <= FFloorSerial || Serial > FTopSerial || FTopSerial - Serial >= FLines.size()) return std::nullopt;
  return static_cast<int32_t>(FTopSerial - Serial);
}

void TPaneLines::Clear() {
  ForgetSerials();
  FLines.clear();
  FTextLength = 0;
  FChange.Whole = true;
  Changed();
}

std::string TPaneLines::Text() const {
  std::string text;
  text.reserve(FTextLength);
  for (const TLine& line : FLines) {
    text += line.Text;
    text += "\r\n";
  }
  return text;
}

std::string TPaneLines::TextBetween(TPanePlace From, TPanePlace To) const {
  std::string text;
  // A From that lies after To gives an empty text.
  for (int32_t line = std::max(From.Line, 0); line <= To.Line && line < Count(); ++line) {
    const std::string& whole = FLines[static_cast<size_t>(line)].Text;
    const size_t first = line == From.Line ? std::min(From.Column, whole.size()) : 0;
    const size_t last = line == To.Line ? std::min(To.Column, whole.size()) : whole.size();
    if (last > first) text.append(whole, first, last - first);
    if (line < To.Line) text += "\r\n";
  }
  return text;
}

TPaneChange TPaneLines::TakeChange() {
  // Both records are emptied before the return for a whole change, so no stale serial reaches the
  // next record.
  TPaneChange change = std::exchange(FChange, TPaneChange{});
  const std::vector<uint64_t> replaced = std::exchange(FReplacedSerials, {});
  if (change.Whole) return TPaneChange{.Whole = true};  // counts kept past a whole change mean nothing
  // Lines replaced and then gone, or new anyway, need no redraw of their own.
  for (const uint64_t serial : replaced)
    if (const auto line = LineOfSerial(serial); line && *line >= change.InsertedAtTop) change.Replaced.push_back(*line);
  // A line replaced twice is in the list twice; sorting puts the copies side by side for unique.
  std::sort(change.Replaced.begin(), change.Replaced.end());
  change.Replaced.erase(std::unique(change.Replaced.begin(), change.Replaced.end()), change.Replaced.end());
  return change;
}

void TPaneLines::BeginUpdate() { ++FUpdateCount; }

void TPaneLines::EndUpdate() {
  if (FUpdateCount == 0) return;
  // Announces even when nothing changed inside the bracket.
  if (--FUpdateCount == 0 && OnChange) OnChange();
}

void TPaneLines::Changed() {
  if (FUpdateCount == 0 && OnChange) OnChange();
}
