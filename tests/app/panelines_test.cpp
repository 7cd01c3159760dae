// The pane's lines object: text, count, insertion at the top, deletion, update bracket.
#include <gtest/gtest.h>

#include "app/panelines.h"

namespace {

// Drives a TPaneLines through inserts, deletes and update brackets, checking that the text, the
// line count and the text length stay in step and when OnChange fires.
TEST(PaneLines, InsertSplitsAtCrLfPairsOnly) {
  TPaneLines lines;
  lines.Insert(0, "a\tb\r\n\tc\r\n");
  // Each stored line carries its own CR LF, so the trailing break in the input leaves an empty
  // third line.
  EXPECT_EQ(lines.Text(), "a\tb\r\n\tc\r\n\r\n");
  EXPECT_EQ(lines.Count(), 3);
  lines.Insert(0, "new\rlone\nbreaks");
  EXPECT_EQ(lines.Count(), 4);
  // A lone CR or LF stays inside the line, so the count rises by one, from 3 to 4.
  EXPECT_EQ(lines.Strings(0), "new\rlone\nbreaks");
  EXPECT_EQ(lines.Text(), "new\rlone\nbreaks\r\na\tb\r\n\tc\r\n\r\n");
  EXPECT_EQ(lines.TextLength(), lines.Text().size());
  lines.Insert(0, "");
  EXPECT_EQ(lines.Count(), 5);
  EXPECT_EQ(lines.Strings(0), "");
  EXPECT_EQ(lines.TextLength(), lines.Text().size());
}

TEST(PaneLines, DeleteRemovesLineWithItsBreakAndClearEmpties) {
  TPaneLines lines;
  lines.Insert(0, "x\r\ny\r\nz");
  lines.Delete(lines.Count() - 1);
  EXPECT_EQ(lines.Text(), "x\r\ny\r\n");
  lines.Delete(0);
  EXPECT_EQ(lines.Text(), "y\r\n");
  lines.Delete(5);   // out of range: nothing
  lines.Delete(-1);
  EXPECT_EQ(lines.Text(), "y\r\n");
  EXPECT_EQ(lines.TextLength(), 3u);
  lines.Clear();
  EXPECT_EQ(lines.Count(), 0);
  EXPECT_EQ(lines.Text(), "");
  EXPECT_EQ(lines.TextLength(), 0u);
}

TEST(PaneLines, NestedUpdateAnnouncesOnceAtTheLastEndUpdate) {
  TPaneLines lines;
  int changes = 0;
  lines.OnChange = [&] { ++changes; };
  lines.Insert(0, "outside");
  EXPECT_EQ(changes, 1);
  lines.BeginUpdate();
  lines.BeginUpdate();
  lines.Insert(0, "a");
  // Index 1 is "outside", pushed down by the insert of "a".
  lines.Delete(1);
  lines.Clear();
  lines.EndUpdate();
  EXPECT_EQ(changes, 1);
  lines.EndUpdate();
  EXPECT_EQ(changes, 2);
  lines.EndUpdate();  // unmatched: ignored
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(lines.UpdateCount(), 0);
  // The list is already empty, yet Clear still announces, and at once because the count stayed at
  // 0.
  lines.Clear();
  EXPECT_EQ(changes, 3);
}

}  // namespace
