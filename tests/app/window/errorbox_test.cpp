// The error box's rules shared by both windows: the text it shows, and at most one box at a time,
// an identical failure never stacking a second box.
#include "app/window/errorboxtext.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

TEST(ErrorBox, PeriodIsAppendedOnlyAfterACharacterThatSortsAfterIt) {
  const struct {
    std::string Message, Shown;
  } cases[] = {
      {"", ""},
      {"Disk full", "Disk full."},
      {"Disk full.", "Disk full."},
      {"Disk full!", "Disk full!"},  // '!' sorts before '.'
      {"Disk full,", "Disk full,"},  // ',' too
      {"Error -", "Error -"},        // '-' too
      {"Path /", "Path /."},         // '/' sorts after '.'
      {"Error 5", "Error 5."},
      {"caf\xE9", "caf\xE9."},  // octets of 0x80 and above sort after '.'
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorBoxText(c.Message), c.Shown) << c.Message;
}

// Failures come from timer ticks while a box is open: a repeat of the shown text or of a waiting
// one is dropped, another waits, and the boxes open one after the other from the one posted call.
TEST(ErrorBoxQueue, OneBoxAtATimeAndNoRepeats) {
  TErrorBoxQueue queue;
  EXPECT_TRUE(queue.Add("Cannot write"));   // the window posts the call
  EXPECT_FALSE(queue.Add("Cannot write"));  // already waiting
  EXPECT_FALSE(queue.Add("Other"));         // waits; the posted call shows it too

  std::vector<std::string> shown;
  queue.ShowWaiting([&](const std::string& text) {
    shown.push_back(text);
    if (shown.size() == 1) {
      // The next tick fails the same way, and differently, while the first box is open.
      EXPECT_FALSE(queue.Add("Cannot write"));
      EXPECT_FALSE(queue.Add("Third"));
      // A call posted meanwhile and run by the box's own message loop opens no second box.
      queue.ShowWaiting([&](const std::string& nested) { ADD_FAILURE() << "second box: " << nested; });
    }
  });
  EXPECT_EQ(shown, (std::vector<std::string>{"Cannot write.", "Other.", "Third."}));

  // With no box open a failure other than the last one closed shows again.
  EXPECT_TRUE(queue.Add("Cannot write"));
}

// A failure that recurs every second (the log that cannot be written) is told once; it is told
// again once it has recovered and failed anew, or when another failure came between.
TEST(ErrorBoxQueue, AClosedBoxStaysClosedUntilRecoveryOrAnotherFailure) {
  TErrorBoxQueue queue;
  std::vector<std::string> shown;
  const auto show = [&] { queue.ShowWaiting([&](const std::string& text) { shown.push_back(text); }); };
  ASSERT_TRUE(queue.Add("Cannot write"));
  show();
  for (int poll = 0; poll < 3; ++poll) EXPECT_FALSE(queue.Add("Cannot write"));
  queue.Recovered();
  ASSERT_TRUE(queue.Add("Cannot write"));
  show();
  ASSERT_TRUE(queue.Add("Clipboard busy"));
  show();
  ASSERT_TRUE(queue.Add("Cannot write")) << "another failure came between";
  show();
  EXPECT_EQ(shown, (std::vector<std::string>{"Cannot write.", "Cannot write.", "Clipboard busy.", "Cannot write."}));
}

// A box that fails to open leaves the queue able to open the next.
TEST(ErrorBoxQueue, ABoxThatThrowsDoesNotKeepLaterOnesAway) {
  TErrorBoxQueue queue;
  ASSERT_TRUE(queue.Add("first"));
  EXPECT_THROW(queue.ShowWaiting([](const std::string&) { throw std::runtime_error("no box"); }), std::runtime_error);
  EXPECT_TRUE(queue.Add("second"));
  std::vector<std::string> shown;
  queue.ShowWaiting([&](const std::string& text) { shown.push_back(text); });
  EXPECT_EQ(shown, std::vector<std::string>{"second."});
}

}  // namespace
