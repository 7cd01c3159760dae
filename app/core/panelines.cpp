#include "app/core/panelines.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {
constexpr size_t LineBreakLength = 2;  // CR LF
}

void TPaneLines::Insert(int32_t Index, const std::string& S) {
  // Split first so that the deque is touched once, at the insertion point.
  std::vector<TLine> pieces;
  size_t start = 0;
  for (size_t pos = S.find("\r\n"); pos != std::string::npos; pos = S.find("\r\n", start)) {
    pieces.push_back({S.substr(start, pos - start), pieces.empty()});
    start = pos + LineBreakLength;
  }
  pieces.push_back({S.substr(start), pieces.empty()});

  const size_t at = static_cast<size_t>(std::clamp<int32_t>(Index, 0, Count()));
  if (at == 0)
    FChange.InsertedAtTop += static_cast<int32_t>(pieces.size());
  else
    FChange.Whole = true;
  FTextLength += S.size() + LineBreakLength;
  FLines.insert(FLines.begin() + static_cast<std::ptrdiff_t>(at), std::make_move_iterator(pieces.begin()),
                std::make_move_iterator(pieces.end()));
  Changed();
}

void TPaneLines::InsertTopLines(const TPaneLines& Source, int32_t First, int32_t Last) {
  if (Last <= First) return;
  for (int32_t i = Last; i-- > First;) {
    const std::string& text = Source.Strings(i);
    FTextLength += text.size() + LineBreakLength;
    FLines.push_front({text, i == First});
  }
  FChange.InsertedAtTop += Last - First;
  Changed();
}

void TPaneLines::Delete(int32_t Index) {
  if (Index < 0 || Index >= Count()) return;
  if (Index != Count() - 1)
    FChange.Whole = true;
  else if (Count() > FChange.InsertedAtTop)  // the bottom line is one of the old text
    ++FChange.DeletedAtBottom;
  else  // every old line is gone: the bottom line is a new one
    --FChange.InsertedAtTop;
  const auto it = FLines.begin() + Index;
  FTextLength -= it->Text.size() + LineBreakLength;
  FLines.erase(it);
  Changed();
}

void TPaneLines::Clear() {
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
  const TPaneChange change = std::exchange(FChange, TPaneChange{});
  return change.Whole ? TPaneChange{.Whole = true} : change;  // counts kept past a whole change mean nothing
}

void TPaneLines::BeginUpdate() { ++FUpdateCount; }

void TPaneLines::EndUpdate() {
  if (FUpdateCount == 0) return;
  if (--FUpdateCount == 0 && OnChange) OnChange();
}

void TPaneLines::Changed() {
  if (FUpdateCount == 0 && OnChange) OnChange();
}
