#include "app/console/textoutput.h"

#include "app/console/terminaltext.h"
#include "app/core/datetimetext.h"

namespace {

// ANSI colours (SGR) of the tags.
const char* ColourOf(TSeverity Severity) {
  switch (Severity) {
    case TSeverity::Critical:
      return "\x1b[1;31m";
    case TSeverity::Major:
      return "\x1b[31m";
    case TSeverity::Minor:
      return "\x1b[35m";
    case TSeverity::Warning:
      return "\x1b[33m";
    case TSeverity::Info:
      return "\x1b[36m";
    case TSeverity::Clear:
      return "\x1b[32m";
    case TSeverity::None:
      break;
  }
  return "";
}

}  // namespace

std::string TTextOutput::Tagged(const std::string& Text, TSeverity Severity) const {
  std::string out = FormatEntryForConsole(Text);
  if (Severity == TSeverity::None) return out;
  // Escaped first, so that the tag's colour is the one sequence a terminal acts on. The date
  // column, the program's own text, holds no TAB.
  std::string tag = " [" + std::string(SeverityName(Severity)) + "]";
  if (FColour) tag = std::string(" ") + ColourOf(Severity) + tag.substr(1) + "\x1b[0m";
  out.insert(std::min(out.find('\t'), out.find('\n')), tag);
  return out;
}

std::string TTextOutput::Tagged(const THistoryRow& Row) const {
  return Tagged(Row.EntryText, SeverityNamed(Row.Severity).value_or(TSeverity::None));
}

void TTextOutput::Write(const TShownTrap& Shown) {
  const TTrap& trap = Shown.Trap;
  if (trap.Repeat == 0) {
    FOut.Write(Tagged(Shown.Entry.Text(), trap.Severity));
    return;
  }
  if (trap.Repeat == 1) {
    // Its entry is its burst's first but for the date.
    const std::string& entry = Shown.Entry.Text();
    const size_t date = entry.find('\t'), end = entry.find("\r\n");
    FBursts[trap.Burst] = {date < end ? entry.substr(date, end - date) : std::string(), trap.Severity};
  }
}

void TTextOutput::RepeatsEnded(const TRepeatEnd& Ended) {
  const auto found = FBursts.find(Ended.Burst);
  if (found == FBursts.end()) return;
  const std::string line = DateTimeText(Ended.First) + found->second.FirstLineAfterDate + "\t" +
                           RepeatNote(Ended.Repeats, DateTimeText(Ended.Last));
  FOut.Write(Tagged(line, found->second.Severity));
  FBursts.erase(found);
}
