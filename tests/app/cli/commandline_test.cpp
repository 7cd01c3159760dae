// The command line of every front end: options and their errors, paths made absolute, and what
// --log-file without --log comes to.
#include "app/cli/commandline.h"

#include "app/core/historyoutput.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// One table covers accepted and refused lines. Port and Log are compared only for accepted rows,
// so the 162 and false in the BadUsage rows are fillers; in accepted rows without --port or --log
// they are the defaults.
TEST(ParseCommandLine, OptionsAndErrors) {
  struct TCase {
    std::vector<std::string> Args;
    TCommandAction Action;
    uint16_t Port;
    bool Log;
  };
  // The port rows hold both ends of the range: 1 and 65535 pass, 0 and 65536 do not. "010163" must
  // be read as decimal 10163; taken as octal it would be 4211. "+80" is refused although common
  // number parsers accept a sign. Options that need a value are tried with none and, for several,
  // with an empty one, since the two can fail in different places.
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
      {{"--replay", "5"}, TCommandAction::BadUsage, 162, false},   // only with --console
      {{"--console", "--replay", "5x"}, TCommandAction::BadUsage, 162, false},
      {{"--console", "--replay=0"}, TCommandAction::RunConsole, 162, false},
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
    // Holds in both directions: a refused line must say why, and an accepted one must leave no
    // error text behind.
    EXPECT_EQ(line.Error.empty(), c.Action != TCommandAction::BadUsage) << args;
    // The error has to fit on one line, whatever the arguments were.
    EXPECT_EQ(line.Error.find('\n'), std::string::npos) << args;
    if (c.Action != TCommandAction::BadUsage) {
      EXPECT_EQ(line.Options.Port, c.Port) << args;
      EXPECT_EQ(line.Options.LogToFile, c.Log) << args;
    }
  }
}

// --json comes before --console here and is still accepted, so the check that it needs --console
// has to wait until the whole line is read.
TEST(ParseCommandLine, PathsAreMadeAbsoluteAndTheOtherOptionsKept) {
  const TCommandLine line =
      ParseCommandLine({"--json", "--log-file", "logs/traps.csv", "--console", "--config=my.conf", "--show-ignored",
                        "--listen", "0.0.0.0", "--listen=::", "--listen", "fe80::1"});
  // Stops the test on a refusal and prints the parser's reason, rather than letting the checks
  // below fail one by one.
  ASSERT_EQ(line.Action, TCommandAction::RunConsole) << line.Error;
  // Compared as paths: Windows may write either separator.
  EXPECT_EQ(fs::path(line.Options.LogFile), fs::current_path() / "logs/traps.csv");
  EXPECT_EQ(fs::path(line.Options.ConfigFile), fs::current_path() / "my.conf");
  EXPECT_TRUE(line.Options.Json);
  EXPECT_TRUE(line.Options.ShowIgnored);
  // --listen adds an address each time, in either spelling, and the order given is kept. Only a
  // repeated address is refused, as the table above shows with "::" twice.
  EXPECT_EQ(line.Options.Listen, (std::vector<std::string>{"0.0.0.0", "::", "fe80::1"}));
}

// The history store of a run: the state folder's, one named, or none.
TEST(ParseCommandLine, HistoryFileOrNone) {
  // Goes through HistoryPath rather than reading an option directly, so parsing and the choice of
  // the store are tested together.
  EXPECT_EQ(fs::path(HistoryPath(ParseCommandLine({"--history-file", "h.sqlite3"}).Options)),
            fs::current_path() / "h.sqlite3");
  EXPECT_EQ(HistoryPath(ParseCommandLine({"--console", "--no-history"}).Options), "");
  EXPECT_EQ(HistoryPath(ParseCommandLine({"--console"}).Options), DefaultHistoryPath());
  EXPECT_EQ(ParseCommandLine({"--console", "--replay", "20"}).Options.Replay, 20u);
  // The first three lack a usable file: no value, an empty one, a folder. The last names a file
  // but contradicts itself by also asking for no history.
  for (const std::vector<std::string>& refused : std::vector<std::vector<std::string>>{
           {"--history-file"}, {"--history-file="}, {"--history-file", "/"}, {"--no-history", "--history-file=h"}})
    EXPECT_EQ(ParseCommandLine(refused).Action, TCommandAction::BadUsage) << ::testing::PrintToString(refused);
}

// dovrane history's options made into the query; times back from a fixed now.
TEST(ParseCommandLine, HistoryQuery) {
  // Times are in microseconds, so an hour is 3,600 times 1,000,000. Passing now to the parser
  // makes the expected values exact: "2h" must give 1,799,992,800,000,000, with no tolerance for a
  // running clock.
  constexpr int64_t now = 1'800'000'000'000'000;
  constexpr int64_t hour = 3'600'000'000;
  struct TCase {
    std::vector<std::string> Args;
    bool Refused = false;
    std::optional<int64_t> Since = {}, Until = {};
    std::string Sender = "", Grep = "";
    size_t Limit = 0;
    bool Json = false;
  };
  // Refused rows set only Args and Refused, as the loop looks at nothing else for them. A Limit of
  // 0 in an accepted row means --limit was not given, while an explicit "--limit 0" is refused.
  // "2026-02-30" has the form of a date but names a day that does not exist, and the last two rows
  // are options of the receiving modes, which the history command does not take.
  const TCase cases[] = {
      {{}, false, {}, {}, "", "", 0, false},
      {{"--since", "2h", "--until=1h", "--json"}, false, now - 2 * hour, now - hour, "", "", 0, true},
      {{"--sender", "10.0.0.5", "--grep=Powerfail", "--limit", "20"},
       false,
       {},
       {},
       "10.0.0.5",
       "Powerfail",
       20,
       false},
      {{"--since"}, true},
      {{"--since", "yesterday"}, true},
      {{"--until", "2026-02-30"}, true},
      {{"--limit", "0"}, true},
      {{"--limit", "-1"}, true},
      {{"--limit", "5x"}, true},
      {{"--sender"}, true},
      {{"--grep="}, true},
      {{"--console"}, true},
      {{"--port", "162"}, true},
  };
  for (const TCase& c : cases) {
    // The command word is put in front here, so the rows list only what follows it.
    std::vector<std::string> args = {"history"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    const TCommandLine line = ParseCommandLine(args, now);
    SCOPED_TRACE(::testing::PrintToString(args));
    if (c.Refused) {
      EXPECT_EQ(line.Action, TCommandAction::BadUsage);
      EXPECT_EQ(line.Error.find('\n'), std::string::npos) << line.Error;
      // The query of a refused line is left unchecked.
      continue;
    }
    ASSERT_EQ(line.Action, TCommandAction::ShowHistory) << line.Error;
    const THistoryFilter& filter = line.History.Filter;
    // Compares optionals, so a row without --since also proves that the bound stays unset instead
    // of becoming zero.
    EXPECT_EQ(filter.SinceUs, c.Since);
    EXPECT_EQ(filter.UntilUs, c.Until);
    EXPECT_EQ(filter.Sender, c.Sender);
    EXPECT_EQ(filter.Grep, c.Grep);
    EXPECT_EQ(filter.Limit, c.Limit);
    // The same for every accepted row: none of these options turns the order round.
    EXPECT_FALSE(filter.NewestFirst);
    EXPECT_EQ(line.History.Json, c.Json);
  }
  // "history" is a command only in the first place.
  EXPECT_EQ(ParseCommandLine({"--console", "history"}).Action, TCommandAction::BadUsage);
}

// Each front end tells how --log-file without --log can still log: the window by its menu, the
// console never.
TEST(LogFileWithoutLogNotice, NamesTheWayToLogForEachFrontEnd) {
  // Window picks the wording, and a notice is due only when a file is named and logging is off.
  // The other rows expect std::nullopt: with logging on the file is used, and with no file there
  // is nothing to point out.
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
    // Comparing the optional checks the exact text as well as its absence; the row's three inputs
    // are printed because the loop alone would not tell which one failed.
    EXPECT_EQ(LogFileWithoutLogNotice(options, c.Window), c.Notice) << c.Log << " '" << c.File << "' " << c.Window;
  }
}

}  // namespace
