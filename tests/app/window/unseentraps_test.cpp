// What the windows tell of traps the user has not seen: above the view, while inactive, in the
// title, and the desktop notices a storm may not flood.
#include "app/window/unseentraps.h"

#include <gtest/gtest.h>

#include "app/window/trapnotices.h"

namespace {

TEST(UnseenTraps, CountsWhatArrivesOutOfViewUntilTheUserComesBack) {
  TUnseenTraps unseen;
  // The first argument is a running total, not an increment: Update returns its growth since the
  // last call, so 2 gives 2 and the 3 that follows gives 1.
  EXPECT_EQ(unseen.Update(2, true, true), 2u);
  EXPECT_EQ(unseen.AboveText(), "");
  EXPECT_EQ(unseen.Update(3, false, true), 1u);  // scrolled down
  EXPECT_EQ(unseen.AboveText(), "1 new trap above");
  // The two tallies grow independently: the one above the view goes from 1 to 3, while the
  // inactive one takes only these 2.
  EXPECT_EQ(unseen.Update(5, false, false), 2u);  // and the window in the background
  EXPECT_EQ(unseen.AboveText(), "3 new traps above");
  EXPECT_EQ(unseen.WhileInactive(), 2u);
  unseen.WindowActivated();
  EXPECT_EQ(unseen.WhileInactive(), 0u);
  EXPECT_EQ(unseen.Above(), 3u) << "still out of view";
  unseen.ViewReachedTop();
  EXPECT_EQ(unseen.AboveText(), "");
  EXPECT_EQ(unseen.Update(5, true, true), 0u);
}

TEST(UnseenTraps, TitleNamesWhereTrapsAreHeardAndCountsUnseenOnes) {
  EXPECT_EQ(WindowTitle("UDP 162", 0), "Dovrane - UDP 162");
  EXPECT_EQ(WindowTitle("UDP 127.0.0.1:10162 and [::1]:10162", 0), "Dovrane - UDP 127.0.0.1:10162 and [::1]:10162");
  EXPECT_EQ(WindowTitle("UDP 162", 3), "(3) Dovrane - UDP 162");
}

TEST(TrapNotices, TheFirstAtOnceThenAtMostOneAGapTellingWhatCameMeanwhile) {
  TTrapNotices notices;
  const auto t0 = TTrapNotices::TClock::time_point{} + std::chrono::hours(1);
  EXPECT_FALSE(notices.Due(t0)) << "nothing arrived";
  notices.Arrived(1, "first");
  const auto first = notices.Due(t0);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->Title, "1 new trap");
  EXPECT_EQ(first->Text, "first");
  notices.Arrived(500, "storm 500");
  notices.Arrived(0, "nothing new");
  EXPECT_FALSE(notices.Due(t0 + std::chrono::seconds(1)));
  notices.Arrived(250, "storm 750");
  // A notice is due at exactly MinimumGap after the last one, not only beyond it. The count sums
  // what was held back, 500 + 0 + 250, while the text is that of the latest arrival alone.
  const auto later = notices.Due(t0 + TTrapNotices::MinimumGap);
  ASSERT_TRUE(later);
  EXPECT_EQ(later->Title, "750 new traps");
  EXPECT_EQ(later->Text, "storm 750");
  // The previous notice used up the count, so nothing is due although two further gaps have
  // passed.
  EXPECT_FALSE(notices.Due(t0 + 3 * TTrapNotices::MinimumGap)) << "told once";
}

}  // namespace
