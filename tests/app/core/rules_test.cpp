// The rules' units: severities and their defaults, addresses and prefixes, a rule's keys, the
// matcher's words and phrases with the first rule winning, repeats folded, the RFC 5424 message
// and the actions' rate limit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/actionrunner.h"
#include "app/core/addressprefix.h"
#include "app/core/pollcycle.h"
#include "app/core/repeatfolder.h"
#include "app/core/rule.h"
#include "app/core/rulematch.h"
#include "app/core/severity.h"
#include "app/core/syslogmessage.h"
#include "app/core/trapcatalogue.h"

namespace {

// A program's absolute path as the system writes one.
#ifdef _WIN32
const std::string kPager = "C:/Tools/page-oncall";
#else
const std::string kPager = "/usr/local/bin/page-oncall";
#endif

using namespace std::chrono_literals;
using namespace std::string_literals;

// A trap named by the maker's catalogue, from 10.0.0.5 through 127.0.0.1, with OCTET STRING bindings.
TTrap NamedTrap(const std::string& Enterprise, int32_t Generic, int32_t Specific,
                const std::vector<std::pair<std::string, std::string>>& Bindings = {}) {
  TTrap trap;
  trap.Sender = "127.0.0.1";
  trap.Agent = "10.0.0.5";
  trap.Enterprise = Enterprise;
  trap.Generic = Generic;
  trap.Specific = Specific;
  trap.UpTime = 4200;
  for (const auto& [oid, value] : Bindings) trap.AddBinding(oid, 4, value);
  TTrapCatalogue().NameTrap(trap);
  return trap;
}

constexpr const char* Velmora = "1.3.6.1.4.1.8743.1.3";
constexpr const char* Castrel = "1.3.6.1.4.1.8743.1.2";
constexpr const char* Message = "1.3.6.1.4.1.8743.1.3.2.3";

TEST(Severity, NamesReadInAnyCaseAndDefaultsOfTheMakersAndTheStandardTraps) {
  for (const TSeverity s :
       {TSeverity::Clear, TSeverity::Info, TSeverity::Warning, TSeverity::Minor, TSeverity::Major, TSeverity::Critical})
    EXPECT_EQ(SeverityNamed(SeverityName(s)), s);
  EXPECT_EQ(SeverityNamed("CriTical"), TSeverity::Critical);
  EXPECT_EQ(SeverityNamed("none"), std::nullopt);
  EXPECT_EQ(SeverityNamed("critical "), std::nullopt);
  const struct {
    const char* Enterprise;
    int32_t Generic, Specific;
    TSeverity Expected;
  } cases[] = {
      {Velmora, 6, 2, TSeverity::Critical},                     // Powerfail
      {Castrel, 6, 8, TSeverity::Critical},                     // Powerfail
      {Velmora, 6, 1, TSeverity::Info},                         // Running
      {Velmora, 6, 67, TSeverity::Major},                       // Temperature high
      {Velmora, 6, 6, TSeverity::Clear},                        // Running on mains
      {Castrel, 6, 109, TSeverity::Info},                       // FTP client disconnected
      {Velmora, 6, 99, TSeverity::None},                        // not in the table
      {Castrel, 2, 0, TSeverity::Major},                        // linkDown
      {"1.3.6.1.4.1.9", 3, 0, TSeverity::Clear},                // linkUp, whatever the enterprise
      {"1.3.6.1.4.1.9", 0, 0, TSeverity::Warning},              // coldStart
      {"1.3.6.1.4.1.8743.1.1.6.1", 6, 0, TSeverity::Critical},  // Castrel- Powerfail
  };
  for (const auto& c : cases)
    EXPECT_EQ(DefaultSeverity(NamedTrap(c.Enterprise, c.Generic, c.Specific)), c.Expected)
        << c.Enterprise << " " << c.Generic << " " << c.Specific;
  TTrap other = NamedTrap("1.3.6.1.4.1.9", 6, 2);
  other.Name = "Powerfail";  // another vendor's trap of the same name
  EXPECT_EQ(DefaultSeverity(other), TSeverity::None);
  EXPECT_EQ(SyslogSeverityCode(TSeverity::Critical), 2);
  EXPECT_EQ(SyslogSeverityCode(TSeverity::Info), 6);
  EXPECT_EQ(SyslogSeverityCode(TSeverity::None), 5);
}

TEST(AddressPrefix, AddressesAndPrefixesOfBothFamilies) {
  const struct {
    const char* Prefix;
    const char* Address;
    bool Contains;
  } cases[] = {
      {"192.0.2.7", "192.0.2.7", true},
      {"192.0.2.7", "192.0.2.8", false},
      {"192.0.2.0/24", "192.0.2.255", true},
      {"192.0.2.0/24", "192.0.3.1", false},
      {"10.0.0.0/9", "10.127.1.1", true},
      {"10.0.0.0/9", "10.128.0.0", false},
      {"0.0.0.0/0", "203.0.113.9", true},
      {"0.0.0.0/0", "::1", false},  // another family
      {"2001:db8::/32", "2001:db8:ffff::1", true},
      {"2001:db8::/32", "2001:db9::1", false},
      {"2001:DB8::1", "2001:db8:0:0:0:0:0:1", true},
      {"::1", "::1", true},
      {"::ffff:192.0.2.1", "::ffff:c000:201", true},
      {"fe80::/10", "febf::1", true},
      {"fe80::/10", "fec0::1", false},
      {"192.0.2.0/24", "host.example", false},
  };
  for (const auto& c : cases) {
    const auto prefix = TAddressPrefix::Parse(c.Prefix);
    ASSERT_TRUE(prefix) << c.Prefix;
    EXPECT_EQ(prefix->Contains(c.Address), c.Contains) << c.Prefix << " " << c.Address;
  }
  for (const char* bad :
       {"", "192.0.2", "192.0.2.1.5", "192.0.2.256", "192.0.2.01", "192.0.2.0/33", "1::2::3", "2001:db8::/129",
        "12345::", "1:2:3:4:5:6:7:8:9", "::g", "192.0.2.0/", "example.com", "fe80::1%eth0", "1.2.3.4/-1"})
    EXPECT_FALSE(TAddressPrefix::Parse(bad)) << bad;
}

TEST(RuleKey, EachKeyReadOrRefusedWithoutShowingTheValue) {
  const struct {
    const char* Key;
    const char* Value;
    const char* Error;  // empty: accepted
  } cases[] = {
      {"match", "Powerfail, running on battery  # a comment", ""},
      {"match", " , ,", "match names no word"},
      {"enterprise", "1.3.6.1.4.1.8743", ""},
      {"enterprise", "1.3..6", "enterprise takes a dotted identifier (1.3.6.1.4.1.8743)"},
      {"enterprise", "1.3.6.", "enterprise takes a dotted identifier (1.3.6.1.4.1.8743)"},
      {"specific", "2147483647", ""},
      {"specific", "2147483648", "specific takes a number from 0 to 2147483647"},
      {"specific", "-1", "specific takes a number from 0 to 2147483647"},
      {"sender", "192.0.2.0/24", ""},
      {"sender", "printer.example", "sender takes an IPv4 or IPv6 address or prefix (192.0.2.0/24, 2001:db8::/32)"},
      {"severity", "MAJOR", ""},
      {"severity", "urgent", "severity takes critical, major, minor, warning, info or clear"},
      {"run", "relative/page-oncall", "run takes the program's absolute path first"},
      {"run", "/bin/page \"unclosed", "run has a double quote without its closing one"},
      {"run", "   # nothing", "run names no program"},
      {"timeout", "3600s", ""},
      {"timeout", "90 ms # a comment", ""},
      {"timeout", "61m", "timeout takes a time from 1ms up to an hour (30s, 500ms, 2m)"},
      {"timeout", "0", "timeout takes a time from 1ms up to an hour (30s, 500ms, 2m)"},
      {"timeout", "5h", "timeout takes a time from 1ms up to an hour (30s, 500ms, 2m)"},
      {"timeout", "s", "timeout takes a time from 1ms up to an hour (30s, 500ms, 2m)"},
      {"forward", "syslog://192.0.2.10", ""},
      {"forward", "syslog+tcp://[2001:db8::1]:6514", ""},
      {"forward", "syslog://192.0.2.10:0", "forward's port is a number from 1 to 65535"},
      {"forward", "syslog://192.0.2.10:", "forward's port is a number from 1 to 65535"},
      {"forward", "syslog://2001:db8::1", "forward's IPv6 address goes in brackets: syslog://[2001:db8::1]:514"},
      {"forward", "syslog://[192.0.2.1]", "forward's [ ] hold no IPv6 address"},
      {"forward", "http://192.0.2.10", "forward takes syslog://HOST[:PORT] or syslog+tcp://HOST[:PORT]"},
      {"forward", "syslog://a b", "forward's host is no address or host name"},
      {"facility", "local7", ""},
      {"facility", "kern", "facility takes local0 to local7, user or daemon"},
      {"colour", "red", "unknown key"},
  };
  for (const auto& c : cases) {
    TRule rule;
    EXPECT_EQ(SetRuleKey(rule, c.Key, c.Value), c.Error) << c.Key << " = " << c.Value;
  }
}

TEST(RuleKey, ValuesAsTheRuleKeepsThem) {
  TRule rule;
  ASSERT_EQ(SetRuleKey(rule, "Match", "Powerfail, running  on battery,, Temperature high # comment"), "");
  EXPECT_EQ(rule.Terms, (std::vector<std::string>{"Powerfail", "running  on battery", "Temperature high"}));
  ASSERT_EQ(SetRuleKey(rule, "run", kPager + R"( -q "two words" a"b c"d  # not an argument)"), "");
  EXPECT_EQ(rule.Run, (std::vector<std::string>{kPager, "-q", "two words", "ab cd"}));
  ASSERT_EQ(SetRuleKey(rule, "forward", "SYSLOG+TCP://logs.example:1514"), "");
  EXPECT_EQ(rule.Forward, (TForwardTarget{true, "logs.example", 1514}));
  ASSERT_EQ(SetRuleKey(rule, "forward", "syslog://[::1]"), "");
  EXPECT_EQ(rule.Forward, (TForwardTarget{false, "::1", 514}));
  ASSERT_EQ(SetRuleKey(rule, "facility", "Daemon"), "");
  EXPECT_EQ(rule.Facility, 3);
  EXPECT_EQ(rule.TimeLimit, 30s) << "the default";
  for (const auto& [text, time] : {std::pair{"2m", 120000ms}, {"2", 2000ms}, {"750 MS", 750ms}}) {
    ASSERT_EQ(SetRuleKey(rule, "timeout", text), "") << text;
    EXPECT_EQ(rule.TimeLimit, time) << text;
  }
}

TRule Rule(const std::string& Name, const std::vector<std::pair<std::string, std::string>>& Keys) {
  TRule rule;
  rule.Name = Name;
  for (const auto& [key, value] : Keys) EXPECT_EQ(SetRuleKey(rule, key, value), "") << key;
  return rule;
}

// Whole words and phrases, in any case, in one of the trap's texts: the definition in rulematch.h.
TEST(RuleMatch, WordsAndPhrasesTable) {
  const TTrap trap = NamedTrap(Velmora, 6, 5,  // Running on battery
                               {{Message, "Mains lost!  Load 80%"},
                                {"1.3.6.1.2.1.1.5.0", "ups-07.example"},
                                {"1.3.6.1.4.1.9.9", "caf\xE9 cr\xC3\xA8me\r\nnext"}});
  const TDisplayEntry entry = BuildEntry(trap, "12/18/26 05:00:00");
  const struct {
    const char* Match;
    bool Takes;
  } cases[] = {
      {"Velmora", true},                // the family
      {"running on battery", true},     // the name, a phrase
      {"RUNNING  ON   BATTERY", true},  // any case, any blanks
      {"on battery", true},             // part of the name, whole words
      {"battery running", false},       // the words out of order
      {"Run", false},                   // part of a word
      {"batter", false},
      {"mains lost", true},  // a binding line
      {"lost load", true},   // punctuation only separates
      {"Message", true},     // the binding's label is in its line
      {"10.0.0.5", true},    // the agent
      {"127.0.0.1", true},   // the sender
      {"0.0.5", true},       // words of the address, one after another
      {"ups 07 example", true},
      {"battery mains", false},  // across two texts
      {"UpTime", false},         // the uptime line is not a binding line
      {"00 00 42", false},
      {"caf\xE9", true},  // a code page 1252 letter is part of a word
      {"CAF\xE9", true},
      {"caf", false},
      {"cr\xC3\xA8me next", true},      // a device's CR LF is inside its line, and separates words
      {"nothing here, Velmora", true},  // any term will do
      {"nothing, here", false},
      {"--", false},  // a term of no word is in no trap
  };
  for (const auto& c : cases) {
    std::vector<TRule> rules;
    rules.push_back(Rule("r", {{"match", c.Match}}));
    TRuleSet set(std::move(rules));
    EXPECT_EQ(set.Judge(trap, entry).Rule != nullptr, c.Takes) << c.Match;
  }
}

TEST(RuleMatch, EveryKeyMustHoldTheFirstRuleWinsAndSeverityFallsBackToTheDefault) {
  std::vector<TRule> rules;
  rules.push_back(Rule("other-sender", {{"match", "Powerfail"}, {"sender", "192.0.2.0/24"}, {"severity", "info"}}));
  rules.push_back(Rule("castrel", {{"enterprise", Castrel}, {"severity", "minor"}}));
  rules.push_back(Rule("prefix-only", {{"enterprise", "1.3.6.1.4.1.8743.1"}, {"specific", "2"}}));
  rules.push_back(Rule("loopback", {{"sender", "127.0.0.0/8"}, {"severity", "warning"}}));
  TRuleSet set(std::move(rules));
  const auto judge = [&](const TTrap& trap) { return set.Judge(trap, BuildEntry(trap, "d")); };

  const TRuleVerdict powerfail = judge(NamedTrap(Velmora, 6, 2));
  ASSERT_NE(powerfail.Rule, nullptr);
  EXPECT_EQ(powerfail.Rule->Name, "prefix-only");  // not the first: its sender is another
  EXPECT_EQ(powerfail.Severity, TSeverity::Critical) << "the rule gives none: the default";
  EXPECT_EQ(judge(NamedTrap(Castrel, 6, 8)).Rule->Name, "castrel");
  EXPECT_EQ(judge(NamedTrap(Castrel, 6, 8)).Severity, TSeverity::Minor);
  const TRuleVerdict running = judge(NamedTrap(Velmora, 6, 1));
  EXPECT_EQ(running.Rule->Name, "loopback");
  EXPECT_EQ(running.Severity, TSeverity::Warning);
  EXPECT_EQ(judge(NamedTrap("1.3.6.1.4.1.8743.10", 6, 2)).Rule->Name, "loopback") << "8743.10 is not under 8743.1";
  TTrap far = NamedTrap(Velmora, 6, 1);
  far.Sender = "198.51.100.1";
  EXPECT_EQ(judge(far).Rule, nullptr);
  EXPECT_EQ(judge(far).Severity, TSeverity::Info);
  far.Sender = "192.0.2.77";
  EXPECT_EQ(judge(far).Rule, nullptr) << "Running is no Powerfail";
  TRuleSet none;
  EXPECT_EQ(none.Judge(far, BuildEntry(far, "d")).Severity, TSeverity::Info);
}

// The same trap again within the window folds into its burst; anything else that differs starts
// another; a burst ends at its first trap's time plus the window.
TEST(RepeatFolder, BurstsByContentAndTime) {
  const auto t0 = std::chrono::steady_clock::time_point{} + 1h;
  TRepeatFolder folder(10s);
  const TTrap a = NamedTrap(Velmora, 6, 2, {{Message, "Mains lost"}});
  TTrap b = a;
  b.ClearBindings();
  b.AddBinding(Message, 4, "Mains lost.");
  TTrap c = a;
  c.Sender = "127.0.0.2";
  TTrap d = a;
  d.ClearBindings();
  d.AddBinding(Message, 2, "Mains lost");  // the same octets, another type
  const struct {
    const TTrap* Trap;
    std::chrono::milliseconds At;
    uint64_t Burst;
    uint32_t Repeat;
  } arrivals[] = {
      {&a, 0ms, 1, 0},   {&a, 100ms, 1, 1},  {&b, 200ms, 3, 0},   {&c, 300ms, 4, 0},
      {&d, 400ms, 5, 0}, {&a, 9999ms, 1, 2}, {&a, 10000ms, 7, 0},  // the window ends 10 s after the burst's first trap
  };
  uint64_t number = 0;
  for (const auto& arrival : arrivals) {
    const TRepeatMark mark = folder.Offer(*arrival.Trap, ++number, t0 + arrival.At);
    EXPECT_EQ(mark.Burst, arrival.Burst) << number;
    EXPECT_EQ(mark.Repeat, arrival.Repeat) << number;
  }
  // The first burst ended as the seventh trap came, with two repeats; the others had none.
  const std::vector<TRepeatEnd> ended = folder.Expire(t0 + 10000ms);
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(ended[0].Burst, 1u);
  EXPECT_EQ(ended[0].Repeats, 2u);
  EXPECT_EQ(folder.Offer(a, ++number, t0 + 11s).Repeat, 1u);
  EXPECT_TRUE(folder.Expire(t0 + 19s).empty());
  const std::vector<TRepeatEnd> last = folder.Expire(t0 + 19s, true);
  ASSERT_EQ(last.size(), 1u);
  EXPECT_EQ(last[0].Burst, 7u);

  TRepeatFolder off(0ms);
  EXPECT_EQ(off.Offer(a, 1, t0).Repeat, 0u);
  EXPECT_EQ(off.Offer(a, 2, t0).Repeat, 0u);
  EXPECT_EQ(off.Offer(a, 2, t0).Burst, 2u);
}

TEST(SyslogMessage, FieldsAndEscapesOfRfc5424) {
  TTrap trap = NamedTrap(Velmora, 6, 5);  // Running on battery
  trap.Time.tm_year = 126, trap.Time.tm_mon = 11, trap.Time.tm_mday = 17, trap.Time.tm_hour = 10;
  trap.Time.tm_min = 15, trap.Time.tm_sec = 30;
  trap.Enterprise = "1.3\"]\\x";  // what no decoder makes, escaped all the same
  const std::string message =
      SyslogMessage(trap, TSeverity::Major, "12/17/26 10:15:30\tTrap! \t10.0.0.5\tVelmora\t\xE9t\xE9\x1b[1m", 16);
  const std::string time = IsoTime(trap.Time);
  EXPECT_EQ(message, "<131>1 " + time +
                         " 10.0.0.5 dovrane - Running_on_battery [trap@8743 sender=\"127.0.0.1\" agent=\"10.0.0.5\" "
                         "enterprise=\"1.3\\\"\\]\\\\x\" generic=\"6\" specific=\"5\" severity=\"major\"] "
                         "\xEF\xBB\xBF"
                         "12/17/26 10:15:30 Trap!  10.0.0.5 Velmora \xC3\xA9t\xC3\xA9 [1m");
  EXPECT_EQ(time.substr(0, 19), "2026-12-17T10:15:30");

  // No name: the code; no severity: notice, and no parameter; a long name cut to 32 octets.
  TTrap unnamed = NamedTrap(Velmora, 6, 99);
  unnamed.Agent = "";
  const std::string plain = SyslogMessage(unnamed, TSeverity::None, "x", 23);
  EXPECT_TRUE(plain.starts_with("<189>1 ")) << plain;
  EXPECT_NE(plain.find(" - dovrane - Specific:99 [trap@8743 "), std::string::npos) << plain;
  EXPECT_EQ(plain.find("severity="), std::string::npos);
  unnamed.Name = std::string(40, 'n');
  EXPECT_NE(SyslogMessage(unnamed, TSeverity::None, "x", 16).find(" " + std::string(32, 'n') + " ["),
            std::string::npos);
  // A long first line is cut at a character's start.
  const std::string line = "a" + std::string(600, '\xE9');  // 1201 octets in UTF-8
  const std::string cut = SyslogMessage(unnamed, TSeverity::None, line, 16);
  std::string kept = "a";
  for (int i = 0; i < 511; ++i) kept += "\xC3\xA9";  // 1023 octets: one more character would pass 1024
  EXPECT_EQ(cut.substr(cut.find("\xEF\xBB\xBF") + 3), kept);
  EXPECT_EQ(OctetCounted("<13>1 - - - - - -"), "17 <13>1 - - - - - -");
}

TEST(RateLimit, AtMostSoManyInAnySecondForEachKey) {
  const auto t0 = std::chrono::steady_clock::time_point{} + 1h;
  TRateLimit limit(3);
  const struct {
    size_t Key;
    std::chrono::milliseconds At;
    bool Allowed;
  } events[] = {
      {0, 0ms, true},     {0, 10ms, true},   {0, 20ms, true},   {0, 30ms, false},
      {1, 30ms, true},    {0, 999ms, false}, {0, 1000ms, true},  // the first has left the second before
      {0, 1005ms, false}, {0, 1010ms, true}, {0, 1020ms, true}, {0, 1021ms, false},
  };
  for (const auto& e : events) EXPECT_EQ(limit.Allow(e.Key, t0 + e.At), e.Allowed) << e.Key << " at " << e.At.count();
}

}  // namespace
