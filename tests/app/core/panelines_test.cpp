// The pane's lines object: text, count, insertion at the top, deletion, update bracket, and the
// record of what changed that its listener applies.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/core/panelines.h"

namespace {

// Top line first. The strings are copies, so a snapshot taken before an edit stays as it was.
std::vector<std::string> AllLines(const TPaneLines& lines) {
  std::vector<std::string> all;
  for (int32_t i = 0; i < lines.Count(); ++i) all.push_back(lines.Strings(i));
  return all;
}

// The first text makes three lines, "a\tb", "\tc" and an empty one after the final CR LF. Text()
// ends every line with CR LF, the last included, hence the two breaks at its end.
TEST(PaneLines, InsertSplitsAtCrLfPairsOnly) {
  TPaneLines lines;
  lines.Insert(0, "a\tb\r\n\tc\r\n");
  EXPECT_EQ(lines.Text(), "a\tb\r\n\tc\r\n\r\n");
  EXPECT_EQ(lines.Count(), 3);
  lines.Insert(0, "new\rlone\nbreaks");
  EXPECT_EQ(lines.Count(), 4);
  EXPECT_EQ(lines.Strings(0), "new\rlone\nbreaks");
  EXPECT_EQ(lines.Text(), "new\rlone\nbreaks\r\na\tb\r\n\tc\r\n\r\n");
  EXPECT_EQ(lines.TextLength(), lines.Text().size());
  // An empty text is still one line, and adds the two characters of its break to the length.
  lines.Insert(0, "");
  EXPECT_EQ(lines.Count(), 5);
  EXPECT_EQ(lines.Strings(0), "");
  EXPECT_EQ(lines.TextLength(), lines.Text().size());
}

TEST(PaneLines, DeleteRemovesLineWithItsBreakAndClearEmpties) {
  TPaneLines lines;
  lines.Insert(0, "x\r\ny\r\nz");
  // The bottom line had no CR LF when inserted but has one in the text, and both go.
  lines.Delete(lines.Count() - 1);
  EXPECT_EQ(lines.Text(), "x\r\ny\r\n");
  lines.Delete(0);
  EXPECT_EQ(lines.Text(), "y\r\n");
  lines.Delete(5);  // out of range: nothing
  lines.Delete(-1);
  EXPECT_EQ(lines.Text(), "y\r\n");
  EXPECT_EQ(lines.TextLength(), 3u);
  lines.Clear();
  EXPECT_EQ(lines.Count(), 0);
  EXPECT_EQ(lines.Text(), "");
  EXPECT_EQ(lines.TextLength(), 0u);
}

// The inner EndUpdate only lowers the nesting from 2 to 1; the outer one brings it to 0 and
// announces the three edits as one change.
TEST(PaneLines, NestedUpdateAnnouncesOnceAtTheLastEndUpdate) {
  TPaneLines lines;
  int changes = 0;
  lines.OnChange = [&] { ++changes; };
  lines.Insert(0, "outside");
  EXPECT_EQ(changes, 1);
  lines.BeginUpdate();
  lines.BeginUpdate();
  lines.Insert(0, "a");
  lines.Delete(1);
  lines.Clear();
  lines.EndUpdate();
  EXPECT_EQ(changes, 1);
  lines.EndUpdate();
  EXPECT_EQ(changes, 2);
  // The count must stay at 0: were it to fall to -1, the next BeginUpdate would not open a
  // bracket.
  lines.EndUpdate();  // unmatched: ignored
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(lines.UpdateCount(), 0);
  // The pane is already empty here, yet clearing it is announced.
  lines.Clear();
  EXPECT_EQ(changes, 3);
}

// Each row starts from a pane of Start lines ("old 0" at the top), whose record has been taken,
// and makes its changes inside one update bracket.
struct TChangeCase {
  const char* Name;
  int32_t Start;
  std::function<void(TPaneLines&)> Edit;
  // Lines inserted at the top, old lines deleted at the bottom, and whether the whole pane must be
  // read again; in that last case both counts are 0.
  TPaneChange Expected;
};

// Count() is read anew each time because every deletion moves the bottom up.
void DeleteBottom(TPaneLines& lines, int times) {
  for (int i = 0; i < times; ++i) lines.Delete(lines.Count() - 1);
}

// Only inserts at the top and deletions at the bottom can be told as counts; other effective edits
// make the record whole until it is taken. A new line trimmed again leaves the inserted count and
// is not a deletion: 2 old and 3 new lines less 4 from the bottom lose both old ones and 2 new
// ones, which gives {1, 2, false}.
TEST(PaneLines, RecordsWhatChangedSinceItWasLastTaken) {
  // clang-format off
  const TChangeCase cases[] = {
      {"inserts only", 3, [](TPaneLines& l) { l.Insert(0, "a\r\nb"); l.Insert(0, "c"); }, {3, 0, false}},
      {"deletes only", 5, [](TPaneLines& l) { DeleteBottom(l, 2); }, {0, 2, false}},
      {"inserts then the bottom trimmed", 4, [](TPaneLines& l) { l.Insert(0, "a\r\n"); DeleteBottom(l, 3); },
       {2, 3, false}},
      {"bottom trimmed then an insert", 3, [](TPaneLines& l) { DeleteBottom(l, 1); l.Insert(0, "x"); }, {1, 1, false}},
      {"the trim reaches the new lines", 2, [](TPaneLines& l) { l.Insert(0, "a\r\nb\r\nc"); DeleteBottom(l, 4); },
       {1, 2, false}},
      {"into an empty pane", 0, [](TPaneLines& l) { l.Insert(0, "a\r\n"); }, {2, 0, false}},
      {"a clamped index on an empty pane is the top", 0, [](TPaneLines& l) { l.Insert(7, "a"); }, {1, 0, false}},
      {"a negative index is the top", 2, [](TPaneLines& l) { l.Insert(-3, "a"); }, {1, 0, false}},
      {"a delete out of range", 2, [](TPaneLines& l) { l.Delete(2); l.Delete(-1); }, {0, 0, false}},
      {"nothing", 2, [](TPaneLines&) {}, {0, 0, false}},
      {"clear", 3, [](TPaneLines& l) { l.Insert(0, "x"); l.Clear(); l.Insert(0, "y"); }, {0, 0, true}},
      {"clear of an empty pane", 0, [](TPaneLines& l) { l.Clear(); }, {0, 0, true}},
      {"an insert below the top", 3, [](TPaneLines& l) { l.Insert(1, "x"); }, {0, 0, true}},
      {"an insert at the end", 3, [](TPaneLines& l) { l.Insert(l.Count(), "x"); }, {0, 0, true}},
      {"a delete above the bottom", 3, [](TPaneLines& l) { l.Insert(0, "x"); l.Delete(0); }, {0, 0, true}},
      {"whole stays whole", 3, [](TPaneLines& l) { l.Insert(2, "x"); l.Insert(0, "y"); DeleteBottom(l, 5); },
       {0, 0, true}},
  };
  // clang-format on
  for (const TChangeCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TPaneLines lines;
    // Runs downwards because each insert pushes the earlier ones down, which leaves "old 0" on
    // top.
    for (int32_t i = c.Start - 1; i >= 0; --i) lines.Insert(0, "old " + std::to_string(i));
    // Drops the record of the setup, whose inserts would otherwise be added to those of the case.
    lines.TakeChange();
    const std::vector<std::string> before = AllLines(lines);
    int changes = 0;
    TPaneChange announced;
    lines.OnChange = [&] {
      ++changes;
      // Taken inside the handler, as a listener does, so the record must be complete before the
      // announcement.
      announced = lines.TakeChange();
    };
    // Without the bracket each edit would announce itself. With it there is one announcement, even
    // for the row that edits nothing.
    lines.BeginUpdate();
    c.Edit(lines);
    lines.EndUpdate();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(announced, c.Expected) << announced.InsertedAtTop << " at the top, " << announced.DeletedAtBottom
                                     << " at the bottom, whole " << announced.Whole;
    EXPECT_EQ(lines.TakeChange(), TPaneChange{}) << "taking starts a new record";
    // A whole record has no counts to replay; a listener has to read all lines again.
    if (announced.Whole) continue;

    // The record is exact: the new top lines, then the old ones that stayed.
    std::vector<std::string> applied;
    for (int32_t i = 0; i < announced.InsertedAtTop; ++i) applied.push_back(lines.Strings(i));
    // Deletions count old lines only, so this never steps back past the start of the old lines.
    applied.insert(applied.end(), before.begin(), before.end() - announced.DeletedAtBottom);
    EXPECT_EQ(applied, AllLines(lines));
  }
}

TEST(PaneLines, NestedBracketsGatherEveryChangeIntoTheOneAnnouncement) {
  TPaneLines lines;
  lines.Insert(0, "old 1");
  lines.Insert(0, "old 0");
  std::vector<TPaneChange> announced;
  lines.OnChange = [&] { announced.push_back(lines.TakeChange()); };
  // The two setup inserts were made before the handler was set, but they are still in the record.
  lines.TakeChange();

  lines.BeginUpdate();
  // The bracket inserts "a", then "b" and "c", and deletes "old 1": {3, 1, false}, across both
  // nesting levels.
  lines.Insert(0, "a");
  lines.BeginUpdate();
  lines.Insert(0, "b\r\nc");
  lines.Delete(lines.Count() - 1);
  lines.EndUpdate();
  EXPECT_TRUE(announced.empty());
  lines.EndUpdate();
  // Outside a bracket every change is announced on its own.
  lines.Delete(lines.Count() - 1);
  lines.Insert(0, "d");
  EXPECT_EQ(announced, (std::vector<TPaneChange>{{3, 1, false}, {0, 1, false}, {1, 0, false}}));
}

// What a selection copies, and where each inserted text begins (one entry an insert).
TEST(PaneLines, TextBetweenPlacesAndTheLinesThatStartAnInsert) {
  // The pane reads a1, a2, a3, c1, c2. A place is a line and an offset in it, and the end place is
  // not included: from {0, 1} to {0, 2} is the "1" of a1.
  TPaneLines lines;
  lines.Insert(0, "c1\r\nc2");
  lines.Insert(0, "a1\r\na2\r\na3");
  EXPECT_EQ(lines.TextBetween({0, 1}, {0, 2}), "1");
  EXPECT_EQ(lines.TextBetween({0, 1}, {2, 1}), "1\r\na2\r\na");
  EXPECT_EQ(lines.TextBetween({1, 0}, {1, 99}), "a2") << "beyond a line's end: its end";
  EXPECT_EQ(lines.TextBetween({4, 0}, {99, 0}), "c2\r\n") << "beyond the last line: the end";
  EXPECT_EQ(lines.TextBetween({0, 0}, {99, 0}), lines.Text());
  EXPECT_EQ(lines.TextBetween({1, 1}, {1, 1}), "");
  std::vector<bool> starts;
  for (int32_t i = 0; i < lines.Count(); ++i) starts.push_back(lines.StartsEntry(i));
  EXPECT_EQ(starts, (std::vector<bool>{true, false, false, true, false}));
}

// Lines taken from another pane's lines come in as the text they make would: same text, length,
// change record and entry start.
TEST(PaneLines, LinesFromAnotherPaneComeInAsTheirTextWould) {
  TPaneLines source;
  source.Insert(0, "b1\r\nb2\r\n");
  // The literal is split because a hex escape takes every hex digit after it: "\x01a2" would be
  // read as one character.
  source.Insert(0,
                "a1\r\n\x01"
                "a2");
  TPaneLines copied, inserted;
  for (TPaneLines* lines : {&copied, &inserted}) {
    lines->Insert(0, "old");
    lines->TakeChange();
  }
  copied.InsertTopLines(source, 2, 5);
  inserted.Insert(0, "b1\r\nb2\r\n");
  EXPECT_EQ(copied.Text(), inserted.Text());
  EXPECT_EQ(copied.TextLength(), copied.Text().size());
  // Taking also empties both records, which the check of the empty range below relies on.
  EXPECT_EQ(copied.TakeChange(), inserted.TakeChange());
  for (int32_t i = 0; i < copied.Count(); ++i) EXPECT_EQ(copied.StartsEntry(i), inserted.StartsEntry(i)) << i;
  copied.InsertTopLines(source, 1, 1);
  EXPECT_EQ(copied.TakeChange(), TPaneChange{}) << "nothing taken, nothing changed";
}

}  // namespace
