// The action runner with real programs (tests/app/core/actionprobe.cpp), on Linux and under Wine:
// the trap on standard input and in the environment, a failure told with its last line, the time
// limit killing the program and its child, the programs at once, the starts a second.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/core/actionrunner.h"
#include "app/core/trapcatalogue.h"
#include "support/eventwait.h"
#include "support/tempfolder.h"
#include "tests/common/processgone.h"

namespace {

using namespace std::chrono_literals;

std::string Probe() {
#if defined(_WIN32)
  // Built beside the test, which runs in its own build folder.
  return std::filesystem::absolute("app_actionprobe.exe").string();
#else
  return DOVRANE_ACTION_PROBE;
#endif
}

bool HasNotice(const std::vector<std::string>& Notices, const std::string& Text) {
  for (const std::string& notice : Notices)
    if (notice == Text) return true;
  return false;
}

// Takes the runner's notices into All until one is Text.
bool WaitForNotice(TActionRunner& Runner, std::vector<std::string>& All, const std::string& Text) {
  return WaitUntil([&] {
    for (std::string& notice : Runner.TakeNotices()) All.push_back(std::move(notice));
    return HasNotice(All, Text);
  });
}

// Code page 1252's e acute as the probe reads its environment: UTF-8 on Linux, the program's code
// page on Windows (the environment is passed as UTF-16 there).
#ifdef _WIN32
#define kEAcute "\xE9"
#else
#define kEAcute "\xC3\xA9"
#endif

TEST(ActionRunner, TheTrapOnStandardInputAndInTheEnvironmentAsValuesOnly) {
  TTempFolder folder;
  TActionRunner runner;
  TTrap trap;
  trap.Sender = "192.0.2.7";
  trap.Enterprise = "1.3.6.1.4.1.8743.1.3";
  trap.Generic = 6;
  trap.Specific = 2;
  TTrapCatalogue().NameTrap(trap);
  trap.Family = std::string("Vel\0mora;$(touch x)\n\x1b\xE9", 22);  // what a device might send
  const std::string out = folder / "out.txt";
  ASSERT_TRUE(
      runner.Run(0, "powerfail", ActionStart({Probe(), "copy", out}, trap, TSeverity::Critical, R"({"a":1})"), 30s));
  ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(out); }));
  EXPECT_EQ(ReadFile(out),
            "{\"a\":1}\n"
            "DOVRANE_SENDER=192.0.2.7\n"
            "DOVRANE_TRAP=Powerfail\n"
            "DOVRANE_SEVERITY=critical\n"
            "DOVRANE_FAMILY=Vel?mora;$(touch x)??" kEAcute
            "\n"
            "DOVRANE_ENTERPRISE=1.3.6.1.4.1.8743.1.3\n"
            "DOVRANE_SPECIFIC=2\n");
  ASSERT_TRUE(WaitUntil([&] { return runner.Ended() == 1; }));
  EXPECT_TRUE(runner.TakeNotices().empty()) << "status 0 is not told";
  EXPECT_FALSE(std::filesystem::exists(folder / "x"));
}

TEST(ActionRunner, AFailureIsToldWithItsStatusAndLastLineAndAMissingProgramWithItsReason) {
  TActionRunner runner;
  std::vector<std::string> notices;
  ASSERT_TRUE(runner.Run(0, "r", {{Probe(), "fail"}, {}, ""}, 30s));
  EXPECT_TRUE(WaitForNotice(runner, notices, "rule r: " + Probe() + " ended with status 3: the last line"))
      << testing::PrintToString(notices);
  TTempFolder folder;
  const std::string missing = folder / "no-such-program";
  ASSERT_TRUE(runner.Run(1, "s", {{missing}, {}, ""}, 30s));
  ASSERT_TRUE(WaitUntil([&] { return runner.Ended() == 2; }));
  for (std::string& notice : runner.TakeNotices()) notices.push_back(notice);
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_TRUE(notices[1].starts_with("rule s: cannot start " + missing + ": ")) << notices[1];
}

TEST(ActionRunner, AProgramPastTheTimeLimitIsKilledWithItsChild) {
  TTempFolder folder;
  TActionRunner runner;
  const std::string pids = folder / "pids.txt";
  ASSERT_TRUE(runner.Run(0, "slow", {{Probe(), "hang", pids}, {}, ""}, 500ms));
  std::vector<std::string> notices;
  ASSERT_TRUE(WaitForNotice(runner, notices, "rule slow: " + Probe() + " killed after 500 ms"))
      << testing::PrintToString(notices);
  std::ifstream in(pids);
  long pid = 0, child = 0;
  ASSERT_TRUE(in >> pid >> child);
  ASSERT_GT(child, 0);
  EXPECT_TRUE(WaitUntil([&] { return ProcessGone(pid) && ProcessGone(child); }));
}

// One program at once: the second starts only once the first, which hangs, is killed.
TEST(ActionRunner, ProgramsBeyondTheLimitWaitTheirTurn) {
  TTempFolder folder;
  TActionLimits limits;
  limits.MaxRunning = 1;
  TActionRunner runner(limits);
  const std::string pids = folder / "pids.txt", out = folder / "out.txt";
  ASSERT_TRUE(runner.Run(0, "first", {{Probe(), "hang", pids}, {}, ""}, 500ms));
  ASSERT_TRUE(runner.Run(1, "second", {{Probe(), "copy", out}, {}, "input"}, 30s));
  ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(out); }));
  EXPECT_TRUE(HasNotice(runner.TakeNotices(), "rule first: " + Probe() + " killed after 500 ms"))
      << "the second ran before the first ended";
}

TEST(ActionRunner, StartsBeyondTheRateOfARuleAreSkippedAndCounted) {
  TActionLimits limits;
  limits.StartsPerSecond = 3;
  TActionRunner runner(limits);
  int accepted = 0;
  for (int i = 0; i < 5; ++i) accepted += runner.Run(0, "busy", {{Probe(), "fail"}, {}, ""}, 30s) ? 1 : 0;
  EXPECT_TRUE(runner.Run(1, "other", {{Probe(), "fail"}, {}, ""}, 30s)) << "another rule has its own count";
  // Five asked for well within a second on any machine; if not, fewer are skipped.
  EXPECT_GE(accepted, 3);
  EXPECT_EQ(runner.Skipped(), static_cast<uint64_t>(5 - accepted));
  if (accepted == 3) {
    const std::vector<std::string> notices = runner.TakeNotices();
    EXPECT_TRUE(HasNotice(notices, "rule busy: 2 actions skipped (at most 3 a second, 4 running at once)"))
        << testing::PrintToString(notices);
  }
}

}  // namespace
