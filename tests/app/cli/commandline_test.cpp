// The command line of every front end: options and their errors, paths made absolute, and what
// --log-file without --log comes to.
#include "app/cli/commandline.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

TEST(ParseCommandLine, OptionsAndErrors) {
  struct TCase {
    std::vector<std::string> Args;
    TCommandAction Action;
    uint16_t Port;
    bool Log;
  };
  const TCase cases[] = {
      {{}, TCommandAction::RunWindow, 162, false},
      {{"--console"}, TCommandAction::RunConsole, 162, false},
      {{"--console", "--port", "16200", "--log"}, TCommandAction::RunConsole, 16200, true},
      {{"--port=1", "--console"}, TCommandAction::RunConsole, 1, false},
      {{"--port", "65535"}, TCommandAction::RunWindow, 65535, false},
      {{"--port", "010163"}, TCommandAction::RunWindow, 10163, false},
      {{"--console", "--help"}, TCommandAction::ShowHelp, 162, false},
      {{"--version"}, TCommandAction::ShowVersion, 162, false},
      {{"--port", "0"}, TCommandAction::BadUsage, 162, false},
      {{"--port", "65536"}, TCommandAction::BadUsage, 162, false},
      {{"--port", "+80"}, TCommandAction::BadUsage, 162, false},
      {{"--port", ""}, TCommandAction::BadUsage, 162, false},
      {{"--port"}, TCommandAction::BadUsage, 162, false},
      {{"--consol"}, TCommandAction::BadUsage, 162, false},
      {{"162"}, TCommandAction::BadUsage, 162, false},
      {{"--log-file"}, TCommandAction::BadUsage, 162, false},
      {{"--log-file", ""}, TCommandAction::BadUsage, 162, false},
      {{"--log-file=/"}, TCommandAction::BadUsage, 162, false},  // a folder
      {{"--json"}, TCommandAction::BadUsage, 162, false},        // only with --console
      {{"--console", "--json", "--log-file=/tmp/x.log"}, TCommandAction::RunConsole, 162, false},
      {{"--show-ignored"}, TCommandAction::BadUsage, 162, false},  // only with --console
      {{"--listen"}, TCommandAction::BadUsage, 162, false},
      {{"--listen", "localhost"}, TCommandAction::BadUsage, 162, false},  // names are never looked up
      {{"--listen", "::", "--listen=::"}, TCommandAction::BadUsage, 162, false},
      {{"--config"}, TCommandAction::BadUsage, 162, false},
      {{"--config="}, TCommandAction::BadUsage, 162, false},
  };
  for (const auto& c : cases) {
    const TCommandLine line = ParseCommandLine(c.Args);
    const std::string args = ::testing::PrintToString(c.Args);
    EXPECT_EQ(line.Action, c.Action) << args;
    EXPECT_EQ(line.Error.empty(), c.Action != TCommandAction::BadUsage) << args;
    EXPECT_EQ(line.Error.find('\n'), std::string::npos) << args;
    if (c.Action != TCommandAction::BadUsage) {
      EXPECT_EQ(line.Options.Port, c.Port) << args;
      EXPECT_EQ(line.Options.LogToFile, c.Log) << args;
    }
  }
}

TEST(ParseCommandLine, PathsAreMadeAbsoluteAndTheOtherOptionsKept) {
  const TCommandLine line =
      ParseCommandLine({"--json", "--log-file", "logs/traps.csv", "--console", "--config=my.conf", "--show-ignored",
                        "--listen", "0.0.0.0", "--listen=::", "--listen", "fe80::1"});
  ASSERT_EQ(line.Action, TCommandAction::RunConsole) << line.Error;
  // Compared as paths: Windows may write either separator.
  EXPECT_EQ(fs::path(line.Options.LogFile), fs::current_path() / "logs/traps.csv");
  EXPECT_EQ(fs::path(line.Options.ConfigFile), fs::current_path() / "my.conf");
  EXPECT_TRUE(line.Options.Json);
  EXPECT_TRUE(line.Options.ShowIgnored);
  EXPECT_EQ(line.Options.Listen, (std::vector<std::string>{"0.0.0.0", "::", "fe80::1"}));
}

// Each front end tells how --log-file without --log can still log: the window by its menu, the
// console never.
TEST(LogFileWithoutLogNotice, NamesTheWayToLogForEachFrontEnd) {
  const struct {
    bool Log;
    std::string File;
    bool Window;
    std::optional<std::string> Notice;
  } cases[] = {
      {false, "/srv/traps.log", true,
       "--log-file without --log: nothing is logged until File > Log to File is switched on"},
      {false, "/srv/traps.log", false,
       "--log-file without --log: nothing is logged (the console logs only with --log)"},
      {true, "/srv/traps.log", true, std::nullopt},
      {true, "/srv/traps.log", false, std::nullopt},
      {false, "", true, std::nullopt},
      {false, "", false, std::nullopt},
  };
  for (const auto& c : cases) {
    TRunOptions options;
    options.LogToFile = c.Log;
    options.LogFile = c.File;
    EXPECT_EQ(LogFileWithoutLogNotice(options, c.Window), c.Notice) << c.Log << " '" << c.File << "' " << c.Window;
  }
}

}  // namespace
