// The main window's model without a toolkit: real traps over a loopback socket, the cycles run by
// hand, and what the window would tell of them: new traps above the view and in the title, the
// desktop notices, the filter's count, the log's tick mark and state.
#include "app/window/windowmodel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/core/paneoutput.h"
#include "app/history/historyreader.h"
#include "app/history/historywriter.h"
#include "app/system/inouterror.h"
#include "app/system/logplace.h"
#include "support/eventwait.h"
#include "support/loopback_sender.h"
#include "support/tempfolder.h"
#include "support/trap_builder.h"

namespace {

class TIdleTimer : public TCycleTimer {
 public:
  void SetEnabled(bool) override {}
  void RunNextCycleAtOnce() override {}
};

constexpr const char* kVelmora = "1.3.6.1.4.1.8743.1.3";
const auto kStart = TTrapNotices::TClock::time_point{} + std::chrono::hours(1);

class WindowModel : public ::testing::Test {
 protected:
  void SetUp() override {
    Model.RunCycle();  // binds
    Port = Model.Polling().Listener(0).Socket().LocalPort();
    ASSERT_NE(Port, 0);
  }

  static TMainWindowSettings Settings(const std::string& LogFile) {
    TMainWindowSettings settings;
    settings.LogFile = LogFile;
    settings.TrapPort = 0;
    settings.Listen = {"127.0.0.1"};
    return settings;
  }

  // Sends Velmora traps of these specific codes and runs the cycle that takes them.
  void Traps(std::initializer_list<int32_t> Codes) {
    for (const int32_t code : Codes) ASSERT_TRUE(Sender.Send(Port, trap_builder::V1Trap(kVelmora, code, {})));
    ASSERT_TRUE(WaitUntil([&] { return Model.Polling().QueuedCount() == Codes.size(); }));
    Model.RunCycle();
  }

  std::string Listening() const { return "UDP 127.0.0.1:" + std::to_string(Port); }

  TTempFolder Folder;
  TPaneLines View;
  TIdleTimer Timer;
  TWindowModel Model{Settings(TrapLogPathIn(Folder.Path().string())), View, Timer};
  TLoopbackSender Sender;
  uint16_t Port = 0;
};

TEST_F(WindowModel, TrapsThatCameWhileTheUserWasAwayAreToldInTheViewTheTitleAndANotice) {
  Model.SetNotify(true);
  Traps({1, 2});
  TCycleNews news = Model.NewsAfterCycle(false, false, kStart);
  EXPECT_EQ(news.Added, 2u);
  EXPECT_TRUE(news.DrawAttention);
  EXPECT_TRUE(news.LogWorks);
  ASSERT_TRUE(news.Notice);
  EXPECT_EQ(news.Notice->Title, "2 new traps");
  EXPECT_EQ(news.Notice->Text, View.Strings(0));
  EXPECT_NE(news.Notice->Text.find("Velmora\tPowerfail"), std::string::npos);
  EXPECT_EQ(Model.ViewStatus(), "2 new traps above");
  EXPECT_EQ(Model.Title(), "(2) Dovrane - " + Listening());

  // Within the notices' gap the next trap waits for the next notice, which tells it once due.
  Traps({3});
  news = Model.NewsAfterCycle(false, false, kStart + std::chrono::seconds(1));
  EXPECT_EQ(news.Added, 1u);
  EXPECT_FALSE(news.Notice);
  news = Model.NewsAfterCycle(false, false, kStart + TTrapNotices::MinimumGap);
  EXPECT_EQ(news.Added, 0u);
  EXPECT_FALSE(news.DrawAttention);
  ASSERT_TRUE(news.Notice);
  EXPECT_EQ(news.Notice->Title, "1 new trap");

  Model.WindowActivated();
  EXPECT_EQ(Model.Title(), "Dovrane - " + Listening());
  EXPECT_EQ(Model.ViewStatus(), "3 new traps above");
  Model.ViewReachedTop();
  EXPECT_EQ(Model.ViewStatus(), "");
}

TEST_F(WindowModel, NoticesSwitchedOffForgetWhatWaitedAndTrapsInViewAreNoNews) {
  Model.SetNotify(true);
  Traps({1});
  ASSERT_TRUE(Model.NewsAfterCycle(true, true, kStart).Notice);
  Traps({2});
  EXPECT_FALSE(Model.NewsAfterCycle(true, true, kStart + std::chrono::seconds(1)).Notice);
  Model.SetNotify(false);
  Model.SetNotify(true);
  EXPECT_FALSE(Model.NewsAfterCycle(true, true, kStart + TTrapNotices::MinimumGap).Notice);
  EXPECT_EQ(Model.ViewStatus(), "");  // the user had them in view
  EXPECT_EQ(Model.Title(), "Dovrane - " + Listening());
}

TEST_F(WindowModel, FilterCountsWhatItShowsAndClearEmptiesThePane) {
  Traps({1, 2, 1});
  Model.NewsAfterCycle(true, true, kStart);
  Model.SetFilter(u"powerfail");
  EXPECT_EQ(Model.ViewStatus(), "showing 1 of 3");
  EXPECT_EQ(View.Count(), 3);                                      // the entry's two lines and its separating line
  EXPECT_EQ(Model.NewsAfterCycle(false, true, kStart).Added, 0u);  // a new filter shows nothing new
  Traps({2});
  EXPECT_EQ(Model.NewsAfterCycle(false, true, kStart).Added, 1u);
  EXPECT_EQ(Model.ViewStatus(), "showing 2 of 4; 1 new trap above");
  Model.ClearPane();
  EXPECT_EQ(View.Count(), 0);
  EXPECT_EQ(Model.CountStatus(), "4 traps shown");
}

// A window started beside a history shows its newest traps under a line that says where they come
// from, newest at the top as ever, and no more than the pane holds; they are no news, and neither
// kept again nor logged. The traps that come then go above them, and into the history.
TEST_F(WindowModel, StartsWithTheHistorysNewestTrapsUnderASeparator) {
  const std::string store = Folder / "history.sqlite3";
  {
    THistoryWriter writer(store, {}, nullptr);
    // A minute ago: within the retention, and before the trap the test sends.
    std::vector<THistoryRow> rows(3);
    for (size_t i = 0; i < rows.size(); ++i) {
      rows[i].ReceivedUs = SystemTimeUs() - 60'000'000;
      rows[i].EntryText = "old " + std::to_string(i + 1) + "\r\n\tline";
    }
    // One that the pane could not hold, older than the rest: left out.
    THistoryRow huge = rows[0];
    huge.EntryText = std::string(TPaneOutput::PaneLimit, 'h');
    rows.insert(rows.begin(), huge);
    ASSERT_TRUE(writer.Append(rows));
  }
  TMainWindowSettings settings = Settings(TrapLogPathIn(Folder.Path().string()));
  settings.HistoryFile = store;
  TPaneLines view;
  TWindowModel model(settings, view, Timer);
  EXPECT_EQ(view.Text(),
            "earlier traps from history\r\n\r\nold 3\r\n\tline\r\n\r\nold 2\r\n\tline\r\n\r\nold 1\r\n\tline\r\n\r\n");

  model.RunCycle();  // binds
  const uint16_t port = model.Polling().Listener(0).Socket().LocalPort();
  ASSERT_TRUE(Sender.Send(port, trap_builder::V1Trap(kVelmora, 2, {})));
  ASSERT_TRUE(WaitUntil([&] { return model.Polling().QueuedCount() == 1; }));
  model.RunCycle();
  EXPECT_EQ(model.NewsAfterCycle(false, true, kStart).Added, 1u);
  EXPECT_NE(view.Strings(0).find("Velmora\tPowerfail"), std::string::npos);
  EXPECT_EQ(view.Strings(3), "earlier traps from history");
  EXPECT_FALSE(std::filesystem::exists(TrapLogPathIn(Folder.Path().string())));

  const std::vector<THistoryRecord> kept = THistoryReader(store).Query({});
  ASSERT_EQ(kept.size(), 5u);
  EXPECT_NE(kept.back().Row.EntryText.find("Velmora\tPowerfail"), std::string::npos);
}

// Logging starts as the settings say; the status tells where it goes, or how many records wait
// while it cannot be written, and no failure is mended while it fails.
TEST_F(WindowModel, LogTickMarkAndItsStateInTheStatus) {
  EXPECT_EQ(Model.PortStatus(), "Listening on " + Listening());
  EXPECT_TRUE(Model.SetLogToFile(true));
  const std::string& path = Model.Polling().LogFile().Path();
  EXPECT_EQ(Model.PortStatus(), "Listening on " + Listening() + "; logging to " + path);
  EXPECT_FALSE(Model.SetLogToFile(false));

  TTempFolder blocked;
  std::ofstream(blocked / "file");
  TPaneLines view;
  TWindowModel failing{Settings(TrapLogPathIn(blocked / "file")), view, Timer};
  failing.SetLogToFile(true);
  failing.RunCycle();
  const uint16_t port = failing.Polling().Listener(0).Socket().LocalPort();
  ASSERT_TRUE(Sender.Send(port, trap_builder::V1Trap(kVelmora, 2, {})));
  ASSERT_TRUE(WaitUntil([&] { return failing.Polling().QueuedCount() == 1; }));
  EXPECT_THROW(failing.RunCycle(), EInOutError);
  EXPECT_FALSE(failing.NewsAfterCycle(true, true, kStart).LogWorks);
  EXPECT_EQ(failing.PortStatus(),
            "Listening on UDP 127.0.0.1:" + std::to_string(port) + "; traps.log cannot be written: 1 record waiting");
}

}  // namespace
