#include "app/window/panefilter.h"

#include <vector>

TPaneFilter::TPaneFilter(TPaneLines& All, TPaneLines& Shown) : FAll(All), FShown(Shown) {
  FAll.OnChange = [this] { Follow(); };
  Rebuild();
}

TPaneFilter::~TPaneFilter() { FAll.OnChange = nullptr; }

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

std::u16string_view Trim(std::u16string_view Text) {
  while (!Text.empty() && IsBlank(Text.front())) Text.remove_prefix(1);
  while (!Text.empty() && IsBlank(Text.back())) Text.remove_suffix(1);
  return Text;
}

// The severity a word "severity:NAME" names, in any case.
std::optional<TSeverity> SeverityWord(std::u16string_view Word) {
  constexpr std::u16string_view prefix = u"severity:";
  if (Word.size() <= prefix.size() || Word.size() > prefix.size() + 8) return std::nullopt;
  std::string ascii;
  for (const char16_t c : Word) {
    if (c > 0x7F) return std::nullopt;
    ascii += static_cast<char>(c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c);
  }
  if (!ascii.starts_with("severity:")) return std::nullopt;
  return SeverityNamed(std::string_view(ascii).substr(prefix.size()));
}

}  // namespace

void TPaneFilter::SetText(std::u16string_view Text) {
  FSeverity.reset();
  std::u16string rest(Text);
  for (size_t start = 0; start < Text.size();) {
    while (start < Text.size() && IsBlank(Text[start])) ++start;
    size_t end = start;
    while (end < Text.size() && !IsBlank(Text[end])) ++end;
    if (const auto severity = SeverityWord(Text.substr(start, end - start))) {
      FSeverity = severity;
      const std::u16string_view before = Trim(Text.substr(0, start)), after = Trim(Text.substr(end));
      rest = std::u16string(before) + (before.empty() || after.empty() ? u"" : u" ") + std::u16string(after);
      break;
    }
    start = end;
  }
  FMatch = TTextMatch(rest, false);
  Rebuild();
}

std::string TPaneFilter::StatusText() const {
  if (!Active()) return {};
  return "showing " + std::to_string(FShownEntries) + " of " + std::to_string(FEntries);
}

void TPaneFilter::Follow() {
  const TPaneChange change = FAll.TakeChange();
  if (change.Whole) {
    Rebuild();
    return;
  }
  FShown.BeginUpdate();
  DropBottomLines(change.DeletedAtBottom);
  AddTopLines(change.InsertedAtTop);
  ReplaceLines(change.Replaced);
  if (change.DeletedAtBottom > 0) HideCutEntry();
  FShown.EndUpdate();
}

// The cap may cut the oldest entry's end off, and with it what it matched by: the rest leaves the
// view too, so that whether an entry is shown depends on what the pane holds of it, not on what
// it once held.
void TPaneFilter::HideCutEntry() {
  if (!Active() || FStates.empty() || !FStates.back().Shown) return;
  auto first = static_cast<int32_t>(FStates.size()) - 1;
  while (first > 0 && !FStates[static_cast<size_t>(first)].StartsEntry) --first;
  if (Matches(first, static_cast<int32_t>(FStates.size()))) return;
  for (auto i = static_cast<size_t>(first); i < FStates.size(); ++i) {
    FStates[i].Shown = false;
    FShown.Delete(FShown.Count() - 1);
  }
  --FShownEntries;
}

void TPaneFilter::Rebuild() {
  FAll.TakeChange();
  FShown.BeginUpdate();
  FShown.Clear();
  FStates.clear();
  FEntries = FShownEntries = 0;
  const uint64_t added = FEntriesAdded;
  AddTopLines(FAll.Count());
  FEntriesAdded = added;  // shown anew, not new
  FShown.EndUpdate();
}

// A replaced line (a burst's count on its entry's first line) changes in the view too; whether
// its entry is shown stays as it was decided when it came.
void TPaneFilter::ReplaceLines(const std::vector<int32_t>& Replaced) {
  for (const int32_t line : Replaced)
    if (FStates[static_cast<size_t>(line)].Shown) FShown.Replace(ShownIndexOf(line), FAll.Strings(line));
}

int32_t TPaneFilter::ShownIndexOf(int32_t Index) const {
  if (!Active()) return Index;
  int32_t shown = 0;
  for (int32_t i = 0; i < Index; ++i) shown += FStates[static_cast<size_t>(i)].Shown ? 1 : 0;
  return shown;
}

bool TPaneFilter::Matches(int32_t First, int32_t Last) const {
  if (FSeverity && FAll.Severity(First) != *FSeverity) return false;
  if (FMatch.Empty()) return true;
  for (int32_t i = First; i < Last; ++i)
    if (FMatch.FindIn(FAll.Strings(i))) return true;
  return false;
}

void TPaneFilter::DropBottomLines(int32_t Count) {
  for (int32_t i = 0; i < Count && !FStates.empty(); ++i) {
    const TLineState state = FStates.back();
    FStates.pop_back();
    if (state.Shown) FShown.Delete(FShown.Count() - 1);
    if (state.StartsEntry) {
      --FEntries;
      if (state.Shown) --FShownEntries;
    }
  }
}

void TPaneFilter::AddTopLines(int32_t Count) {
  // The entries' bounds first, then each put in front from the lowest up, so that every insert is
  // one at the top of Shown.
  std::vector<int32_t> starts;
  for (int32_t i = 0; i < Count; ++i)
    if (i == 0 || FAll.StartsEntry(i)) starts.push_back(i);
  for (size_t e = starts.size(); e-- > 0;) {
    const int32_t first = starts[e];
    const int32_t last = e + 1 < starts.size() ? starts[e + 1] : Count;
    const bool shown = Matches(first, last);
    for (int32_t i = last; i-- > first;) FStates.push_front({i == first, shown});
    ++FEntries;
    if (shown) {
      FShown.InsertTopLines(FAll, first, last);
      ++FShownEntries;
      ++FEntriesAdded;
    }
  }
}
