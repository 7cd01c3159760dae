// The filter between the cycle's lines and the view's: the view holds exactly the matching entries
// of the cycle's lines, in order, after any mix of new entries, trims at the bottom, clears and new
// filters, and follows new entries and trims with changes of their own size only.
#include "app/window/panefilter.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// The entries of Lines as the cycle made them: a line that starts one and those after it.
std::vector<std::vector<std::string>> Entries(const TPaneLines& Lines) {
  std::vector<std::vector<std::string>> entries;
  for (int32_t i = 0; i < Lines.Count(); ++i) {
    if (i == 0 || Lines.StartsEntry(i)) entries.emplace_back();
    entries.back().push_back(Lines.Strings(i));
  }
  return entries;
}

std::string Lower(std::string Text) {
  for (char& c : Text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return Text;
}

// What the view must hold: the entries with a line holding Needle (ASCII, case ignored).
std::string ExpectedShown(const TPaneLines& All, const std::string& Needle) {
  std::string text;
  for (const auto& entry : Entries(All)) {
    bool match = Needle.empty();
    for (const std::string& line : entry) match = match || Lower(line).find(Lower(Needle)) != std::string::npos;
    if (!match) continue;
    for (const std::string& line : entry) text += line + "\r\n";
  }
  return text;
}

std::u16string Wide(const std::string& Ascii) { return {Ascii.begin(), Ascii.end()}; }

// The cycle's way: entries in at the top within one update bracket, then lines off the bottom
// until the text is within Limit.
void Cycle(TPaneLines& All, const std::vector<std::string>& NewEntries, size_t Limit) {
  All.BeginUpdate();
  for (const std::string& entry : NewEntries) All.Insert(0, entry + "\r\n");
  while (All.TextLength() > Limit) All.Delete(All.Count() - 1);
  All.EndUpdate();
}

TEST(PaneFilter, TheViewHoldsExactlyTheMatchingEntriesThroughCyclesTrimsClearsAndFilters) {
  TPaneLines all, shown;
  std::vector<TPaneChange> changes;
  shown.OnChange = [&] { changes.push_back(shown.TakeChange()); };
  TPaneFilter filter(all, shown);

  const std::vector<std::string> words = {"Velmora", "Castrel", "linkDown", "10.0.0.7", "Powerfail"};
  std::mt19937 random(20261217);
  std::string needle;
  for (int step = 0; step < 400; ++step) {
    const unsigned what = random() % 20;
    changes.clear();
    if (what == 0) {
      all.Clear();
    } else if (what == 1) {
      needle = random() % 3 == 0 ? std::string() : words[random() % words.size()];
      if (random() % 2) needle = Lower(needle);
      filter.SetText(Wide(needle));
    } else {
      std::vector<std::string> entries;
      for (unsigned n = random() % 6; n > 0; --n) {
        std::string entry = "12/17/26 10:00:00\tTrap! \t" + words[random() % words.size()];
        for (unsigned b = random() % 4; b > 0; --b) entry += "\r\n\tMessage: " + words[random() % words.size()];
        entries.push_back(entry);
      }
      Cycle(all, entries, 600);  // a small cap: most cycles cut an entry, often mid-way
      // A new entry or a trim changes the view by its own size, never as a whole.
      for (const TPaneChange& change : changes) EXPECT_FALSE(change.Whole) << "step " << step;
    }
    ASSERT_EQ(shown.Text(), ExpectedShown(all, needle)) << "step " << step << " filter " << needle;
    ASSERT_EQ(filter.EntryCount(), static_cast<int64_t>(Entries(all).size()));
    ASSERT_EQ(filter.ShownEntryCount(), static_cast<int64_t>(Entries(shown).size()));
  }
}

TEST(PaneFilter, CountsAndStatusSayWhatIsShownOfWhatIsThere) {
  TPaneLines all, shown;
  TPaneFilter filter(all, shown);
  EXPECT_EQ(filter.StatusText(), "");
  Cycle(all, {"a Velmora\r\n\tx", "b Castrel", "c Velmora"}, 100000);
  EXPECT_EQ(filter.EntriesAdded(), 3u);
  filter.SetText(u"VELMORA");
  EXPECT_TRUE(filter.Active());
  EXPECT_EQ(filter.StatusText(), "showing 2 of 3");
  EXPECT_EQ(filter.EntriesAdded(), 3u) << "entries shown anew by a filter are not new";
  EXPECT_EQ(shown.Text(), "c Velmora\r\n\r\na Velmora\r\n\tx\r\n\r\n");
  Cycle(all, {"d Castrel", "e Velmora"}, 100000);
  EXPECT_EQ(filter.EntriesAdded(), 4u) << "only the new entry that matches";
  EXPECT_EQ(filter.StatusText(), "showing 3 of 5");
  filter.SetText(u"");
  EXPECT_FALSE(filter.Active());
  EXPECT_EQ(filter.StatusText(), "");
  EXPECT_EQ(shown.Text(), all.Text());
  filter.SetText(u"nowhere");
  EXPECT_EQ(filter.StatusText(), "showing 0 of 5");
  EXPECT_EQ(shown.Count(), 0);
}

}  // namespace

namespace {

// "severity:NAME" keeps the entries whose trap has that severity, the rest of the text matched as
// ever; a word that names no severity is text. A repeat's count written on an entry's first line
// shows in the view too, its severity kept.
TEST(PaneFilter, SeverityWordAndLinesReplacedInPlace) {
  TPaneLines all, shown;
  TPaneFilter filter(all, shown);
  all.BeginUpdate();
  all.Insert(0, "d1 Powerfail\r\n\tMessage: a", TSeverity::Critical);
  all.Insert(0, "d2 Running", TSeverity::Info);
  all.Insert(0, "d3 Powerfail\r\n\tMessage: b", TSeverity::Critical);
  all.Insert(0, "d4 Running");
  all.EndUpdate();
  const struct {
    const char16_t* Filter;
    const char* Shown;
  } cases[] = {
      {u"SEVERITY:Critical", "d3 Powerfail\r\n\tMessage: b\r\nd1 Powerfail\r\n\tMessage: a\r\n"},
      {u"message: a  severity:critical", "d1 Powerfail\r\n\tMessage: a\r\n"},
      {u"severity:info running", "d2 Running\r\n"},
      {u"severity:clear", ""},
      {u"severity:urgent", ""},
      {u"running", "d4 Running\r\nd2 Running\r\n"},
  };
  for (const auto& c : cases) {
    filter.SetText(c.Filter);
    EXPECT_EQ(shown.Text(), c.Shown) << std::string(c.Filter, c.Filter + std::char_traits<char16_t>::length(c.Filter));
  }
  filter.SetText(u"severity:critical");
  ASSERT_EQ(shown.Severity(0), TSeverity::Critical);
  all.BeginUpdate();
  all.Replace(4, "d1 Powerfail\t(repeated 1 time, last at d5)");
  all.EndUpdate();
  EXPECT_EQ(shown.Text(),
            "d3 Powerfail\r\n\tMessage: b\r\nd1 Powerfail\t(repeated 1 time, last at d5)\r\n\tMessage: a\r\n");
  EXPECT_EQ(shown.Severity(2), TSeverity::Critical);
}

}  // namespace
