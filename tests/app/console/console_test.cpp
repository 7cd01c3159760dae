// The console front end: command line, escaping, and the built program on a loopback port with
// snmptrap as the sender.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <thread>

#include "app/console/console.h"
#include "app/console/terminaltext.h"
#include "app/core/traplog.h"
#include "app/system/logplace.h"
#include "snmp/udpsocket.h"
#include "support/loopback_sender.h"
#include "support/tempfolder.h"
#include "support/trap_builder.h"
#include "tests/common/childprocess.h"
#include "tests/common/occurrences.h"
#include "tests/common/processgone.h"
#include "tests/common/snmptrappeer.h"

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

// A loopback port that is free now: bound, read back and let go.
int FreeLoopbackPort() {
  TUdpSocket probe;
  probe.Bind("127.0.0.1", 0);
  return probe.LocalPort();
}

// Octets as lower-case hex digits, as snmptrap's "x" type and Python's hex() write them.
std::string Hex(const std::string& octets) {
  std::string hex;
  for (const unsigned char c : octets) hex += "0123456789abcdef"[c >> 4], hex += "0123456789abcdef"[c & 15];
  return hex;
}

TEST(FormatEntryForConsole, SplitsAtCrLfPrintsUtf8AndEscapesWhatActsOnATerminal) {
  const std::pair<std::string, std::string> cases[] = {
      {"a\tb\r\n\tc", "a\tb\n\tc\n\n"},
      {"x", "x\n\n"},
      {"", "\n\n"},
      {"\x1b[31m\x00 \x7f\\\xe9\xff"s, "\\x1B[31m\\x00 \\x7F\\\xc3\xa9\xc3\xbf\n\n"},
      {"lone\rcr lone\nlf\r\r\n", "lone\\x0Dcr lone\\x0Alf\\x0D\n\n\n"},
      {"\x01\x1f\x20", "\\x01\\x1F \n\n"},
      // Code page 1252's letters and signs in the C1 row; its undefined octets, C1 controls.
      {"\x9b"
       "2J\x80\x9f\xa0",
       "\xe2\x80\xba"
       "2J\xe2\x82\xac\xc5\xb8\xc2\xa0\n\n"},
      {"\x81\x8d\x8f\x90\x9d]0;t\x07", "\\x81\\x8D\\x8F\\x90\\x9D]0;t\\x07\n\n"},
  };
  for (const auto& [entry, expected] : cases) EXPECT_EQ(FormatEntryForConsole(entry), expected) << entry;
}

// The built program, copied to a temporary folder so that its traps.log lands there.
class ConsoleProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TSnmptrapPeer::Available()) GTEST_SKIP() << "snmptrap is not installed";
    fs::copy_file(DOVRANE_PROGRAM, Program);
  }

  // Argv run as the program's user. Run as users run it: root's receive buffer is not capped at
  // net.core.rmem_max, theirs is; so root runs it as nobody, in a folder open to all.
  std::vector<std::string> AsProgramUser(std::vector<std::string> argv) {
    if (geteuid() == 0) {
      fs::permissions(Folder.Path(), fs::perms::all);
      argv.insert(argv.begin(), {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    }
    return argv;
  }

  // The console with Config, logging to a log of its own, printing text or JSON.
  void StartLogging(const std::string& Config, bool Json) {
    fs::remove(Log);
    std::vector<std::string> options = {"--config", Config, "--log"};
    if (Json) options.push_back("--json");
    Start(options);
  }

  // Starts the program on a free loopback port, through Launcher when one is given. Another test
  // may take a port between its being found free and the program binding it: the program then
  // says so, and it starts on another.
  void Start(const std::vector<std::string>& extra, const std::vector<std::string>& Launcher = {}) {
    for (int attempt = 0; attempt < 10; ++attempt) {
      Port = FreeLoopbackPort();
      ASSERT_GT(Port, 0);
      std::vector<std::string> argv = Launcher;
      argv.insert(argv.end(), {Program, "--console", "--port", PortPrefix + std::to_string(Port)});
      argv.insert(argv.end(), extra.begin(), extra.end());
      argv = AsProgramUser(argv);
      // The SNMPv3 engine's state in the test's own folder.
      std::vector<std::string> env = {"LC_ALL=C", "XDG_STATE_HOME=" + (Folder / "state")};
      env.insert(env.end(), Environment.begin(), Environment.end());
      Child = OutPipe >= 0 ? std::make_unique<TChildProcess>(argv, env, OutPipe, Err)
                           : std::make_unique<TChildProcess>(argv, env, Out, Err);
      // Both lines name the port, so what an earlier run left in the file cannot pass for them.
      std::string endpoints;
      for (size_t i = 0; i + 1 < extra.size(); ++i)
        if (extra[i] == "--listen")
          endpoints += (endpoints.empty() ? "" : " and ") + EndpointText(extra[i + 1], static_cast<uint16_t>(Port));
      if (endpoints.empty()) endpoints = EndpointText("0.0.0.0", static_cast<uint16_t>(Port));
      const std::string listening = "listening on UDP " + endpoints + "\n";
      const std::string taken = ":" + std::to_string(Port) + ": address in use";
      std::string err;
      ASSERT_TRUE(WaitUntil([&] {
        err = ReadFile(Err);
        return err.find(listening) != std::string::npos || err.find(taken) != std::string::npos;
      })) << err;
      if (err.find(listening) != std::string::npos) return;
      Child.reset();
    }
    FAIL() << "no free port in ten tries";
  }

  // Starts the program logging to a traps.log that is a folder, so that it cannot be appended to
  // (one the program's user may write, so that the program does not take its state folder
  // instead), and shows it a trap, whose record then waits.
  void StartWithTheLogBlocked() {
    fs::create_directory(Log);
    fs::permissions(Log, fs::perms::all);
    Start({"--log"});
    ASSERT_EQ(Peer.Send(Port, "1", {"1.3.6.1.4.1.8743.1.3", "127.0.0.1", "6", "2", "0"}), "");
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(Err).find(Log + " for appending") != std::string::npos; }))
        << ReadFile(Err);
  }

  // What Python prints running Script on File: Python's own readers are the oracle for the
  // formats the program writes.
  std::string RunPython(const std::string& Script, const std::string& File) {
    const std::string output = Folder / "python.txt";
    TChildProcess python({"/usr/bin/python3", "-c", Script, File}, {}, output, output);
    const auto status = python.Wait(kEventWait);
    EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << ReadFile(output);
    return ReadFile(output);
  }

  // Ends the program with a signal; true when it exited with status 0.
  bool Stop(int sig = SIGTERM) {
    Child->Signal(sig);
    const auto status = Child->Wait(kEventWait);
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
  }

  TTempFolder Folder;
  const std::string Program = Folder / "dovrane";
  std::string Out = Folder / "stdout.txt";
  const std::string Err = Folder / "stderr.txt";
  const std::string Log = Folder / "traps.log";
  std::unique_ptr<TChildProcess> Child;
  int OutPipe = -1;                      // when set, standard output goes to this descriptor instead of Out
  std::string PortPrefix;                // written before the port's digits on the command line
  std::vector<std::string> Environment;  // the program's environment besides the locale and state folder
  TSnmptrapPeer Peer;
  int Port = 0;
};

TEST_F(ConsoleProgram, PrintsEachEntryEscapedAndLogsIt) {
  Start({"--log"});
  ASSERT_EQ(Peer.Send(Port, "1", {"1.3.6.1.4.1.8743.1.3", "127.0.0.1", "6", "1", "0"}), "");
  // A device value with ESC, NUL, LF, DEL, a backslash and a high octet.
  ASSERT_EQ(Peer.Send(Port, "1",
                      {"1.3.6.1.4.1.8743.1.2", "10.0.0.5", "6", "6", "100", "1.3.6.1.4.1.8743.1.3.2.3", "x",
                       "1B5B33316D00410A7F5CE9"}),
            "");
  // After the date, each tagged with its severity, the default of the maker's trap.
  const std::string first = " [info]\tTrap! \t127.0.0.1\tVelmora\tRunning\n\n";
  const std::string second =
      " [info]\tTrap! \t10.0.0.5/127.0.0.1\tCastrel\tRunning\n\tUpTime: 00:00:01\n"
      "\tMessage: \\x1B[31m\\x00A\\x0A\\x7F\\\xc3\xa9\n\n";
  ASSERT_TRUE(WaitUntil([&] { return ReadFile(Out).find(second) != std::string::npos; })) << ReadFile(Out);
  ASSERT_TRUE(Stop()) << ReadFile(Err);

  const std::string out = ReadFile(Out);
  const size_t a = out.find(first), b = out.find(second);
  ASSERT_NE(a, std::string::npos) << out;
  EXPECT_LT(a, b);  // arrival order
  // Each entry begins with the C locale's date and time: "MM/DD/YY HH:MM:SS".
  EXPECT_EQ(a, 17u);
  EXPECT_EQ(out.size(), b + second.size());
  const std::string log = ReadFile(Log);
  EXPECT_NE(log.find("\",\"Trap!\",\"127.0.0.1\",\"Velmora\",\"Running\"\r\n\""), std::string::npos) << log;
  // The log escapes the controls; the backslash, before no escape, and the code page 1252 octet stay.
  EXPECT_NE(log.find("\"Message: \\x1B[31m\\x00A\\x0A\\x7F\\\xe9\"\r\n"), std::string::npos) << log;
}

// A device's value with quotes, a comma and a TAB cannot add fields to the log: Python's csv
// module, a real CSV reader, gives back the value's octets in the one field of its binding.
TEST_F(ConsoleProgram, HostileValueReadsBackFromTheLogAsOneField) {
  Start({"--log"});
  const std::string hostile = "xx\",\"Forged\tand \"more\"";
  ASSERT_EQ(
      Peer.Send(Port, "1",
                {"1.3.6.1.4.1.8743.1.3", "127.0.0.1", "6", "3", "0", "1.3.6.1.4.1.8743.1.3.2.3", "x", Hex(hostile)}),
      "");
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(Log) && ReadFile(Log).ends_with("\r\n"); })) << ReadFile(Err);
  ASSERT_TRUE(Stop()) << ReadFile(Err);

  const std::string fields = RunPython(
      "import csv, sys\n"
      "for row in csv.reader(open(sys.argv[1], newline='', encoding='latin-1')):\n"
      "    print(len(row), row[-1].encode('latin-1').hex())\n",
      Log);
  EXPECT_EQ(fields, "6 " + Hex("Message: " + hostile) + "\n") << ReadFile(Log);
}

// Nothing a device sends acts on a terminal that shows the console or follows the log: the
// console's output is strict UTF-8 with no control but TAB and LF; the log holds no control but
// TAB, and its fields, read by Python's csv module and unescaped by the log's rule, are the
// device's octets.
TEST_F(ConsoleProgram, NoOctetADeviceSendsActsOnATerminal) {
  Start({"--log"});
  const std::string hostile =
      "\x1b[31m\x9b"
      "2J\x9d]0;title\x07 caf\xe9 \\x1B \\\x1b\r\n";
  ASSERT_EQ(
      Peer.Send(Port, "1",
                {"1.3.6.1.4.1.8743.1.3", "127.0.0.1", "6", "3", "0", "1.3.6.1.4.1.8743.1.3.2.3", "x", Hex(hostile)}),
      "");
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(Log) && ReadFile(Log).ends_with("\r\n"); })) << ReadFile(Err);
  ASSERT_TRUE(Stop()) << ReadFile(Err);

  EXPECT_EQ(RunPython(R"PY(import sys
text = open(sys.argv[1], 'rb').read().decode('utf-8', errors='strict')
print(sum((c < ' ' and c not in '\t\n') or '\x7f' <= c <= '\x9f' for c in text), '\u203a' in text, 'caf\u00e9' in text)
)PY",
                      Out),
            "0 True True\n")
      << ReadFile(Out);
  EXPECT_EQ(RunPython(R"PY(import csv, re, sys
data = open(sys.argv[1], 'rb').read()
print(sum(b < 0x20 and b != 9 for b in data.replace(b'\r\n', b'')), data.count(0x7f))
def unescape(field):
    return re.sub(r'\\(\\|x[0-9A-F]{2})', lambda m: '\\' if m[1] == '\\' else chr(int(m[1][1:], 16)), field)
for row in csv.reader(open(sys.argv[1], newline='', encoding='latin-1')):
    print(len(row), unescape(row[-1]).encode('latin-1').hex())
)PY",
                      Log),
            "0 0\n6 " + Hex("Message: " + hostile) + "\n")
      << ReadFile(Log);
}

// --json: one object a line that Python's json module reads back field by field, whatever octets
// the device sent (quote, backslash, control octets, code page 1252 letters and undefined octets).
TEST_F(ConsoleProgram, JsonLinesReadBackFieldByField) {
  Start({"--json"});
  ASSERT_EQ(Peer.Send(Port, "1",
                      {"1.3.6.1.4.1.8743.1.3", "10.0.0.5", "6", "9", "3000000000",  //
                       "1.3.6.1.4.1.8743.1.3.2.3", "x", "225C011B7F80E98109",       //
                       "1.3.6.1.4.1.8743.1.3.2.6", "c", "4000000000"}),
            "");
  // A generic trap (linkDown) with a MAC address.
  ASSERT_EQ(
      Peer.Send(Port, "1",
                {"1.3.6.1.4.1.8743.1.2", "10.0.0.6", "2", "0", "0", "1.3.6.1.2.1.2.2.1.6.1", "x", "00A0C9144E2F"}),
      "");
  ASSERT_TRUE(WaitUntil([&] { return Occurrences(ReadFile(Out), "}\n") == 2; })) << ReadFile(Err);
  ASSERT_TRUE(Stop()) << ReadFile(Err);

  const std::string fields = RunPython(
      "import json, re, sys\n"
      "for line in open(sys.argv[1], encoding='utf-8'):\n"
      "    o = json.loads(line)\n"
      "    t = o.pop('time')\n"
      "    print(bool(re.fullmatch(r'\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d[+-]\\d\\d:\\d\\d', t)))\n"
      "    print(json.dumps(o, sort_keys=True))\n",
      Out);
  EXPECT_EQ(
      fields,
      R"(True
{"agent": "10.0.0.5", "bindings": [{"hex": "22:5C:01:1B:7F:80:E9:81:09", )"
      R"("line": "Message: \"\\\u0001\u001b\u007f\u20ac\u00e9\u0081\t", )"
      R"("name": null, "oid": "1.3.6.1.4.1.8743.1.3.2.3", "tag": 4, "type": "OCTET STRING", "value": "22:5C:01:1B:7F:80:E9:81:09"}, )"
      R"({"line": "Memory: 4000000000%", "name": null, "oid": "1.3.6.1.4.1.8743.1.3.2.6", "tag": 65, )"
      R"("type": "Counter32", )"
      R"("value": 4000000000}], )"
      R"("enterprise": "1.3.6.1.4.1.8743.1.3", "family": "Velmora", "generic": 6, "module": null, )"
      R"("notification": null, "pdu": "trap", "sender": "127.0.0.1", "severity": "info", "specific": 9, "trap": "User message", "uptime": "347-05:20:00", "uptime_ticks": 3000000000, )"
      R"("version": "1"}
True
{"agent": "10.0.0.6", "bindings": [{"hex": "00:A0:C9:14:4E:2F", "line": "1.3.6.1.2.1.2.2.1.6.1: 00:A0:C9:14:4E:2F", )"
      R"("name": "ifPhysAddress.1", "oid": "1.3.6.1.2.1.2.2.1.6.1", "tag": 4, "type": "OCTET STRING", )"
      R"("value": "00:A0:C9:14:4E:2F"}], "enterprise": "1.3.6.1.4.1.8743.1.2", "family": "Castrel", "generic": 2, )"
      R"("module": "IF-MIB", "notification": "linkDown", "pdu": "trap", "sender": "127.0.0.1", "severity": "major", )"
      R"("specific": 0, "trap": "linkDown", "uptime": "00:00:00", "uptime_ticks": 0, "version": "1"}
)") << ReadFile(Out);
}

// A real linkDown from net-snmp, with a MAC address: the console and the log name the generic trap
// beside the enterprise's family and show the MAC as hex pairs.
TEST_F(ConsoleProgram, GenericTrapIsNamedAndAMacAddressShownAsHexPairs) {
  Start({"--log"});
  ASSERT_EQ(Peer.Send(Port, "1",
                      {"1.3.6.1.4.1.8743.1.2", "10.0.0.6", "2", "0", "", "1.3.6.1.2.1.2.2.1.6.1", "x", "00A0C9144E2F"}),
            "");
  const std::string mac = "\t1.3.6.1.2.1.2.2.1.6.1: 00:A0:C9:14:4E:2F\n\n";
  ASSERT_TRUE(WaitUntil([&] { return ReadFile(Out).ends_with(mac); })) << ReadFile(Out);
  ASSERT_TRUE(Stop()) << ReadFile(Err);
  const std::string out = ReadFile(Out);
  EXPECT_NE(out.find("\tTrap! \t10.0.0.6/127.0.0.1\tCastrel\tlinkDown\n"), std::string::npos) << out;
  const std::string log = ReadFile(Log);
  EXPECT_NE(log.find("\",\"Trap!\",\"10.0.0.6/127.0.0.1\",\"Castrel\",\"linkDown\","), std::string::npos) << log;
  EXPECT_TRUE(log.ends_with(",\"1.3.6.1.2.1.2.2.1.6.1: 00:A0:C9:14:4E:2F\"\r\n")) << log;
  EXPECT_EQ(Occurrences(log, "\r\n"), 1u) << log;
}

// --log-file: a file in folders yet to be made is made on the first write; one that cannot be
// written is reported and its records wait, to be written once it can.
TEST_F(ConsoleProgram, LogFileOptionMakesItsFoldersOrReportsAndKeepsRecords) {
  const std::string made = Folder / "logs/dovrane/traps.csv";
  Start({"--log", "--log-file", made});
  ASSERT_EQ(Peer.Send(Port, "1", {"1.3.6.1.4.1.8743.1.3", "127.0.0.1", "6", "1", "0"}), "");
  ASSERT_TRUE(WaitUntil([&] { return ReadFile(made).ends_with("\"Velmora\",\"Running\"\r\n"); })) << ReadFile(Err);
  ASSERT_TRUE(Stop()) << ReadFile(Err);
  EXPECT_FALSE(fs::exists(Log));

  const std::string locked = Folder / "locked";
  fs::create_directory(locked);  // nobody may write here, not even the program's owner
  fs::permissions(locked,
                  fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read | fs::perms::others_exec);
  Start({"--log", "--log-file", locked + "/traps.log"});
  ASSERT_EQ(Peer.Send(Port, "1", {"1.3.6.1.4.1.8743.1.3", "127.0.0.1", "6", "2", "0"}), "");
  ASSERT_TRUE(WaitUntil([&] {
    return ReadFile(Err).find("dovrane: Cannot create " + locked + "/traps.log: Permission denied") !=
           std::string::npos;
  })) << ReadFile(Err);
  fs::permissions(locked, fs::perms::all);
  ASSERT_TRUE(WaitUntil([&] { return ReadFile(Err).find("is written again") != std::string::npos; })) << ReadFile(Err);
  ASSERT_TRUE(Stop()) << ReadFile(Err);
  EXPECT_NE(ReadFile(locked + "/traps.log").find("\"Velmora\",\"Powerfail\"\r\n"), std::string::npos);
}

// Whether Text is Count records of the trap Running() sends, whatever their date and time.
bool RunningRecords(const std::string& text, int count) {
  const std::string record = R"("[0-9/: ]+","Trap!","127\.0\.0\.1","Velmora","Running"\r\n)";
  return std::regex_match(text, std::regex("(?:" + record + "){" + std::to_string(count) + "}"));
}

const std::vector<std::string> Running = {"1.3.6.1.4.1.8743.1.3", "127.0.0.1", "6", "1", "0"};

// A log that ended in a torn record (a run killed while writing it) loses the fragment at the
// first write-out, which says so once; any other end is kept, another writer's unended line on a
// line of its own. Every record written is whole: Python's csv module reads the file back.
TEST_F(ConsoleProgram, TornEndOfTheLogIsCutOffAndToldOnceOtherEndsAreKept) {
  const std::string record = "\"01/24/14 10:15:30\",\"Trap!\",\"127.0.0.1\",\"Velmora\",\"Powerfail\"\r\n";
  const std::string torn = "\"01/24/14 10:15:30\",\"Tr";
  const fs::perms writeOnly = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  const struct {
    std::string Before, Kept;
    fs::perms Mode;
    std::string Notice, Rows;
  } cases[] = {
      {record + torn, record, fs::perms::all, " ended in a torn record: its last 23 octets were removed",
       "5 Powerfail\n5 Running\n5 Running\n"},
      {record, record, fs::perms::all, "", "5 Powerfail\n5 Running\n5 Running\n"},
      {"foreign 1\nforeign 2", "foreign 1\nforeign 2\r\n", fs::perms::all, "", "1 -\n1 -\n5 Running\n5 Running\n"},
      // A file the program may append to but not read: its end cannot be looked at, the records
      // are still written.
      {record, record, writeOnly, "", "5 Powerfail\n5 Running\n5 Running\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Before);
    std::ofstream(Log, std::ios::binary | std::ios::trunc) << c.Before;
    fs::permissions(Log, c.Mode);
    Start({"--log"});
    // Each trap in a write-out of its own: its entry is printed once its record is written.
    for (const size_t shown : {1u, 2u}) {
      ASSERT_EQ(Peer.Send(Port, "1", Running), "");
      ASSERT_TRUE(WaitUntil([&] { return Occurrences(ReadFile(Out), "\tTrap! \t") == shown; })) << ReadFile(Err);
    }
    ASSERT_TRUE(Stop()) << ReadFile(Err);
    fs::permissions(Log, fs::perms::all);
    const std::string log = ReadFile(Log);
    ASSERT_TRUE(log.starts_with(c.Kept)) << log;
    EXPECT_TRUE(RunningRecords(log.substr(c.Kept.size()), 2)) << log;
    const std::string err = ReadFile(Err);
    EXPECT_EQ(Occurrences(err, "torn"), c.Notice.empty() ? 0u : 1u) << err;
    if (!c.Notice.empty()) {
      EXPECT_NE(err.find("dovrane: " + Log + c.Notice + "\n"), std::string::npos) << err;
    }
    EXPECT_EQ(RunPython("import csv, sys\n"
                        "for row in csv.reader(open(sys.argv[1], newline='', encoding='latin-1')):\n"
                        "    print(len(row), row[4] if len(row) > 4 else '-')\n",
                        Log),
              c.Rows);
  }
}

TEST_F(ConsoleProgram, WithoutLogOptionNoFileAndJunkIsSkipped) {
  Start({});
  const TLoopbackSender sender;
  ASSERT_TRUE(sender.Send(Port, "junk"));
  ASSERT_EQ(Peer.Send(Port, "1", {"1.3.6.1.4.1.8743.1.1.6.1", "127.0.0.1", "6", "0", "0"}), "");
  ASSERT_TRUE(WaitUntil([&] { return ReadFile(Out).find("Castrel-\tPowerfail\n\n") != std::string::npos; }));
  ASSERT_TRUE(Stop(SIGINT));
  EXPECT_FALSE(fs::exists(Log));
}

// A user without the right to a privileged port is told both ways out, with the command that
// gives this very program the right; the program keeps retrying until it is stopped.
TEST_F(ConsoleProgram, PrivilegedPortRefusedToAUserNamesAnotherPortAndSetcap) {
  int unprivilegedStart = 1024;
  std::ifstream("/proc/sys/net/ipv4/ip_unprivileged_port_start") >> unprivilegedStart;
  if (unprivilegedStart <= 162) GTEST_SKIP() << "port 162 is not privileged here";
  Child = std::make_unique<TChildProcess>(AsProgramUser({Program, "--console", "--port", "162"}),
                                          std::vector<std::string>{"LC_ALL=C"}, Out, Err);
  const std::string said =
      "dovrane: UDP 0.0.0.0:162: permission denied, retrying (use --port 10162, or allow the program the port: "
      "sudo setcap cap_net_bind_service=+ep " +
      Program + ")\n";
  EXPECT_TRUE(WaitUntil([&] { return ReadFile(Err).find(said) != std::string::npos; })) << ReadFile(Err);
  EXPECT_TRUE(Stop()) << ReadFile(Err);
  EXPECT_EQ(ReadFile(Out), "");
}

// --log-file without --log logs nothing, and the console says so at the start, with the reason.
TEST_F(ConsoleProgram, LogFileWithoutLogOptionIsToldAndLogsNothing) {
  const std::string named = Folder / "named.log";
  Start({"--log-file", named});
  ASSERT_EQ(Peer.Send(Port, "1", {"1.3.6.1.4.1.8743.1.1.6.1", "127.0.0.1", "6", "0", "0"}), "");
  ASSERT_TRUE(WaitUntil([&] { return ReadFile(Out).find("\tPowerfail\n\n") != std::string::npos; }));
  ASSERT_TRUE(Stop());
  EXPECT_NE(
      ReadFile(Err).find("dovrane: --log-file without --log: nothing is logged (the console logs only with --log)\n"),
      std::string::npos)
      << ReadFile(Err);
  EXPECT_FALSE(fs::exists(named));
  EXPECT_FALSE(fs::exists(Log));
}

// Records a failed write-out kept get one last write-out at the end. Where it works, it also mends
// a torn end (here one that a run killed while writing left where the blocked log was) and the
// program ends with status 0; where the log still cannot be written, the last lines say how many
// records were not written, before the totals, and the status is 1.
TEST_F(ConsoleProgram, RecordsKeptFromAFailedWriteOutGetALastWriteOutAtTheEnd) {
  const std::string totals = "dovrane: 1 trap shown, 0 lost, 0 ignored\n";
  const struct {
    const char* Case;
    bool Mend;
    int Status;
    std::string LastLines;  // of standard error
  } cases[] = {
      {"mended", true, 0, "dovrane: " + Log + " ended in a torn record: its last 5 octets were removed\n" + totals},
      {"still blocked", false, 1,
       "dovrane: Cannot open " + Log + " for appending: Is a directory\ndovrane: 1 record could not be written to " +
           Log + "\n" + totals},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    fs::remove_all(Log);
    StartWithTheLogBlocked();
    Child->Signal(SIGSTOP);  // no write-out between the blocking folder's going and the file's coming
    if (c.Mend) {
      fs::remove(Log);
      std::ofstream(Log, std::ios::binary) << "\"torn";
      fs::permissions(Log, fs::perms::all);
    }
    Child->Signal(SIGTERM);
    Child->Signal(SIGCONT);
    const auto status = Child->Wait(kEventWait);
    const std::string err = ReadFile(Err);
    ASSERT_TRUE(status && WIFEXITED(*status)) << err;
    EXPECT_EQ(WEXITSTATUS(*status), c.Status) << err;
    EXPECT_TRUE(err.ends_with(c.LastLines)) << err;
    EXPECT_LE(Occurrences(err, " torn record"), 1u) << err;
    if (c.Mend) {
      const std::string log = ReadFile(Log);
      EXPECT_TRUE(log.starts_with("\"") && log.ends_with("\"Velmora\",\"Powerfail\"\r\n") &&
                  Occurrences(log, "\r\n") == 1)
          << log;
    }
  }
}

TEST_F(ConsoleProgram, LogWrittenAgainAfterAFailureIsToldOnce) {
  StartWithTheLogBlocked();
  fs::remove(Log);
  const std::string again = "dovrane: " + Log + " is written again\n";
  ASSERT_TRUE(WaitUntil([&] { return ReadFile(Err).find(again) != std::string::npos; })) << ReadFile(Err);
  ASSERT_EQ(Peer.Send(Port, "1", {"1.3.6.1.4.1.8743.1.3", "127.0.0.1", "6", "3", "0"}), "");
  ASSERT_TRUE(WaitUntil([&] { return Occurrences(ReadFile(Log), "\r\n") == 2; })) << ReadFile(Log);
  ASSERT_TRUE(Stop()) << ReadFile(Err);
  EXPECT_EQ(Occurrences(ReadFile(Err), again), 1u) << ReadFile(Err);
}

// Traps that arrive while the program cannot run (stopped) wait in the system's buffer; the end
// asked for, by a service manager or by the terminal hanging up, then still shows and logs every
// one of them.
TEST_F(ConsoleProgram, TrapsWaitingAtTheEndAreStillShownAndLogged) {
  for (const int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    fs::remove(Log);
    Start({"--log"});
    Child->Signal(SIGSTOP);
    const TLoopbackSender sender;
    for (int32_t i = 1; i <= 5; ++i)
      ASSERT_TRUE(sender.Send(Port, trap_builder::V1Trap("1.3.6.1.4.1.8743.1.3", i, {})));
    Child->Signal(sig);
    Child->Signal(SIGCONT);
    const auto status = Child->Wait(kEventWait);
    ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << ReadFile(Err);
    EXPECT_EQ(Occurrences(ReadFile(Out), "\tTrap! \t"), 5u);
    EXPECT_EQ(Occurrences(ReadFile(Log), "\r\n"), 5u);
    EXPECT_TRUE(ReadFile(Err).ends_with("dovrane: 5 traps shown, 0 lost, 0 ignored\n")) << ReadFile(Err);
  }
}

// The first line that comes through Descriptor (at most kEventWait for each octet).
std::string ReadLine(int Descriptor) {
  std::string line;
  char c = 0;
  while (!line.ends_with('\n')) {
    pollfd ready{Descriptor, POLLIN, 0};
    if (poll(&ready, 1, kEventWaitMs) != 1 || read(Descriptor, &c, 1) != 1) break;
    line += c;
  }
  return line;
}

// Standard output whose reader has gone (as in `dovrane --console | head -1`): the first write
// that fails ends the program by itself, once the traps that had arrived are logged, with the
// totals on standard error and status 3.
TEST_F(ConsoleProgram, OutputWhoseReaderHasGoneEndsItWithStatusThree) {
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
  OutPipe = ends[1];
  Start({"--log"});
  close(ends[1]);
  ASSERT_EQ(Peer.Send(Port, "1", Running), "");
  EXPECT_TRUE(ReadLine(ends[0]).ends_with("\tTrap! \t127.0.0.1\tVelmora\tRunning\n"));
  // More traps wait in the system's buffer while the reader goes.
  Child->Signal(SIGSTOP);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(Peer.Send(Port, "1", Running), "");
  close(ends[0]);
  Child->Signal(SIGCONT);
  const auto status = Child->Wait(kEventWait);
  const std::string err = ReadFile(Err);
  ASSERT_TRUE(status && WIFEXITED(*status)) << err;
  EXPECT_EQ(WEXITSTATUS(*status), 3) << err;
  EXPECT_EQ(Occurrences(err, "dovrane: standard output could not be written: Broken pipe\n"), 1u) << err;
  EXPECT_TRUE(err.ends_with("dovrane: 4 traps shown, 0 lost, 0 ignored\n")) << err;
  EXPECT_TRUE(RunningRecords(ReadFile(Log), 4)) << ReadFile(Log);
}

// A file size limit reached while logging (what `ulimit -f` sets) fails the write instead of
// ending the program: the records wait, the failure is told once, and once the limit is lifted,
// or the file renamed away for rotation, they are written, each once, and no line is ever torn.
TEST_F(ConsoleProgram, FileSizeLimitMakesRecordsWaitUntilItIsLiftedOrTheFileRotated) {
  if (access("/usr/bin/prlimit", X_OK) != 0) GTEST_SKIP() << "prlimit (util-linux) is not installed";
  constexpr size_t Limit = 65536;
  std::string filled;  // whole records up to less than a record below the limit
  while (filled.size() + 10 <= Limit - 20) filled += "\"filler\"\r\n";
  const std::string tooLarge = "dovrane: Cannot write to " + Log + ": File too large\n";
  for (const bool rotate : {false, true}) {
    SCOPED_TRACE(rotate ? "rotated" : "lifted");
    std::ofstream(Log, std::ios::binary | std::ios::trunc) << filled;
    fs::permissions(Log, fs::perms::all);
    fs::remove(Log + ".1");
    Start({"--log"}, {"/usr/bin/prlimit", "--fsize=" + std::to_string(Limit) + ":unlimited", "--"});
    ASSERT_EQ(Peer.Send(Port, "1", Running), "");
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(Err).find(tooLarge) != std::string::npos; })) << ReadFile(Err);
    ASSERT_EQ(Peer.Send(Port, "1", Running), "");
    ASSERT_TRUE(WaitUntil([&] { return Occurrences(ReadFile(Out), "\tTrap! \t") == 2; })) << ReadFile(Err);
    EXPECT_EQ(ReadFile(Log), filled);
    if (rotate) {
      fs::rename(Log, Log + ".1");
    } else {
      const std::string output = Folder / "prlimit.txt";
      // By the program's own user: changing another user's limits takes a privilege root may lack.
      TChildProcess lift(
          AsProgramUser({"/usr/bin/prlimit", "--pid", std::to_string(Child->Pid()), "--fsize=unlimited:unlimited"}), {},
          output, output);
      const auto status = lift.Wait(kEventWait);
      ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << ReadFile(output);
    }
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(Err).find(Log + " is written again\n") != std::string::npos; }))
        << ReadFile(Err);
    ASSERT_TRUE(Stop()) << ReadFile(Err);
    EXPECT_EQ(Occurrences(ReadFile(Err), tooLarge), 1u) << ReadFile(Err);
    const std::string log = ReadFile(Log);
    if (rotate) {
      EXPECT_EQ(ReadFile(Log + ".1"), filled);
      EXPECT_TRUE(RunningRecords(log, 2)) << log;
    } else {
      ASSERT_TRUE(log.starts_with(filled));
      EXPECT_TRUE(RunningRecords(log.substr(filled.size()), 2)) << log.substr(filled.size());
    }
  }
}

// A log path that is no regular file is refused with one clear line, at once, and the traps are
// still shown: a FIFO neither swallows the records nor holds the program, and a link (planted in a
// shared folder) is not followed, its target untouched.
TEST_F(ConsoleProgram, ALogPathThatIsNoRegularFileIsRefusedAndNothingHangs) {
  const std::string target = Folder / "target.txt";
  std::ofstream(target) << "precious\n";
  fs::create_symlink(target, Folder / "link.log");
  ASSERT_EQ(mkfifo((Folder / "fifo.log").c_str(), 0600), 0);
  fs::permissions(Folder / "fifo.log", fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read |
                                           fs::perms::others_write);  // the program's user may write it
  const struct {
    std::string Path;
    std::string Reason;
  } cases[] = {{Folder / "fifo.log", "it is a FIFO, not a regular file"},
               {Folder / "link.log", "it is a symbolic link"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Path);
    Start({"--log", "--log-file", c.Path});
    ASSERT_EQ(Peer.Send(Port, "1", Running), "");
    const std::string refused = "dovrane: Cannot open " + c.Path + " for appending: " + c.Reason + "\n";
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(Err).find(refused) != std::string::npos; })) << ReadFile(Err);
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(Out).find("\tVelmora\tRunning") != std::string::npos; }));
    Stop();
    Child.reset();
  }
  EXPECT_EQ(ReadFile(target), "precious\n");
}

// Standard output past a file size limit (the log, elsewhere, below it): told once, the traps still
// logged, and once the limit is lifted what waited is written, each entry once and whole, status 0.
TEST_F(ConsoleProgram, StandardOutputPastAFileSizeLimitWaitsAndTheTrapsAreStillLogged) {
  if (access("/usr/bin/prlimit", X_OK) != 0) GTEST_SKIP() << "prlimit (util-linux) is not installed";
  constexpr size_t Limit = 65536;
  const std::string filled(Limit - 20, '#');  // room for part of one entry
  std::ofstream(Out, std::ios::binary | std::ios::trunc) << filled;
  fs::permissions(Out, fs::perms::all);
  OutPipe = open(Out.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(OutPipe, 0);
  Start({"--log"}, {"/usr/bin/prlimit", "--fsize=" + std::to_string(Limit) + ":unlimited", "--"});
  close(OutPipe);
  const std::string tooLarge = "dovrane: standard output cannot be written: File too large;";
  ASSERT_EQ(Peer.Send(Port, "1", Running), "");
  ASSERT_TRUE(WaitUntil([&] { return ReadFile(Err).find(tooLarge) != std::string::npos; })) << ReadFile(Err);
  ASSERT_EQ(Peer.Send(Port, "1", Running), "");
  ASSERT_TRUE(WaitUntil([&] { return RunningRecords(ReadFile(Log), 2); })) << ReadFile(Log) << ReadFile(Err);
  const std::string output = Folder / "prlimit.txt";
  TChildProcess lift(
      AsProgramUser({"/usr/bin/prlimit", "--pid", std::to_string(Child->Pid()), "--fsize=unlimited:unlimited"}), {},
      output, output);
  const auto lifted = lift.Wait(kEventWait);
  ASSERT_TRUE(lifted && WIFEXITED(*lifted) && WEXITSTATUS(*lifted) == 0) << ReadFile(output);
  ASSERT_TRUE(WaitUntil([&] { return ReadFile(Err).find("standard output is written again\n") != std::string::npos; }))
      << ReadFile(Err);
  ASSERT_TRUE(Stop()) << ReadFile(Err);
  EXPECT_EQ(Occurrences(ReadFile(Err), tooLarge), 1u) << ReadFile(Err);
  const std::string out = ReadFile(Out);
  ASSERT_TRUE(out.starts_with(filled));
  EXPECT_TRUE(
      std::regex_match(out.substr(filled.size()),
                       std::regex("(?:[0-9/: ]+ \\[info\\]\tTrap! \t127\\.0\\.0\\.1\tVelmora\tRunning\n\n){2}")))
      << out.substr(filled.size());
  EXPECT_TRUE(RunningRecords(ReadFile(Log), 2)) << ReadFile(Log);
}

// A disk that fills up under both standard output and the log: both are told once, the traps wait
// for both, and when the room comes back every trap is written to each exactly once, status 0. A
// small tmpfs in a mount namespace of this test's process and the program it starts.
TEST_F(ConsoleProgram, ADiskThatFillsUnderOutputAndLogLosesNothingOnceRoomReturns) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
  if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    GTEST_SKIP() << "no mount namespace here: " << std::strerror(errno);
  const std::string disk = Folder / "disk";
  fs::create_directory(disk);
  ASSERT_EQ(mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=256k,mode=0777"), 0) << std::strerror(errno);
  Out = disk + "/stdout.txt";
  const std::string log = disk + "/traps.log";
  Start({"--log", "--log-file", log});
  {
    std::ofstream filler(disk + "/filler", std::ios::binary);
    while (filler.put('f') && filler.flush()) {
    }
  }
  for (int i = 0; i < 3; ++i) ASSERT_EQ(Peer.Send(Port, "1", Running), "");
  ASSERT_TRUE(WaitUntil([&] {
    const std::string err = ReadFile(Err);
    return err.find("standard output cannot be written: No space left on device") != std::string::npos &&
           err.find("Cannot write to " + log + ": No space left on device") != std::string::npos;
  })) << ReadFile(Err);
  fs::remove(disk + "/filler");
  ASSERT_TRUE(WaitUntil([&] {
    const std::string err = ReadFile(Err);
    return err.find("standard output is written again") != std::string::npos &&
           err.find(log + " is written again") != std::string::npos;
  })) << ReadFile(Err);
  ASSERT_EQ(Peer.Send(Port, "1", Running), "");
  ASSERT_TRUE(WaitUntil([&] { return RunningRecords(ReadFile(log), 4); })) << ReadFile(log);
  ASSERT_TRUE(Stop()) << ReadFile(Err);
  EXPECT_EQ(Occurrences(ReadFile(Out), "\tVelmora\tRunning\n\n"), 4u) << ReadFile(Out);
  EXPECT_EQ(Occurrences(ReadFile(Err), "standard output cannot be written"), 1u) << ReadFile(Err);
  EXPECT_EQ(ReadFile(Err).find("could not be written"), std::string::npos) << ReadFile(Err);
  ASSERT_EQ(umount(disk.c_str()), 0);
}

// More traps than the system's buffer holds arrive while the program is stopped: the loss is told
// as soon as the program runs again, and the totals at the end account for every trap sent.
TEST_F(ConsoleProgram, LossIsToldWhenItHappensAndInTheTotals) {
  long rmemMax = 0;
  std::ifstream("/proc/sys/net/core/rmem_max") >> rmemMax;
  // The largest buffer the program can get, and more small traps than it can hold.
  const long buffer = std::max(2 * rmemMax, 16L << 20);
  const long sent = buffer / 512 + 1000;
  if (sent > 200000) GTEST_SKIP() << "net.core.rmem_max is too large to overflow in a test";
  Start({});
  Child->Signal(SIGSTOP);
  const TLoopbackSender sender;
  const std::string trap = trap_builder::V1Trap("1.3.6.1.4.1.8743.1.3", 2, {});
  for (long i = 0; i < sent; ++i) ASSERT_TRUE(sender.Send(Port, trap));
  Child->Signal(SIGCONT);
  ASSERT_TRUE(WaitUntil([&] { return ReadFile(Err).find("dovrane: lost ") != std::string::npos; })) << ReadFile(Err);
  ASSERT_TRUE(Stop()) << ReadFile(Err);

  const std::string err = ReadFile(Err);
  unsigned long shown = 0, lost = 0;
  const size_t totals = err.rfind("dovrane: ");
  ASSERT_EQ(std::sscanf(err.c_str() + totals, "dovrane: %lu traps shown, %lu lost\n", &shown, &lost), 2) << err;
  EXPECT_EQ(shown, Occurrences(ReadFile(Out), "\tTrap! \t"));
  EXPECT_EQ(shown + lost, static_cast<unsigned long>(sent));
  EXPECT_GT(lost, 0u);
}

// Writes Text as a configuration file the program's user alone may read.
std::string WriteConfiguration(const fs::path& Path, const std::string& Text) {
  std::ofstream(Path, std::ios::binary) << Text;
  fs::permissions(Path, fs::perms::owner_read | fs::perms::owner_write);
  if (geteuid() == 0 && chown(Path.c_str(), 65534, 65534) != 0) ADD_FAILURE() << "chown " << Path;
  return Path.string();
}

// Values as devices mean them, from a real SNMPv2c notification: a Counter64 as its 64-bit number
// and UTF-8 text as UTF-8, in the console's text and in its JSON; the log keeps the octets.
TEST_F(ConsoleProgram, Counter64AndUtf8TextAreShownAsTheDeviceMeansThem) {
  const std::string config = WriteConfiguration(Folder / "dovrane.conf", "[notifications]\naccept = v1 v2c\n");
  const std::vector<std::string> notification = {"777",
                                                 "1.3.6.1.4.1.8743.1.3.0.9",  //
                                                 "1.3.6.1.2.1.31.1.1.1.6.1",
                                                 "C",
                                                 "5000000000",  //
                                                 "1.3.6.1.4.1.8743.1.3.2.3",
                                                 "s",
                                                 "\xC3\xBCn\xC3\xAF"
                                                 "code"};
  for (const bool json : {false, true}) {
    SCOPED_TRACE(json ? "json" : "text");
    StartLogging(config, json);
    ASSERT_EQ(Peer.Send(Port, "2c", notification), "");
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(Out).find("Message: ") != std::string::npos; })) << ReadFile(Err);
    ASSERT_TRUE(Stop()) << ReadFile(Err);
    const std::string out = ReadFile(Out);
    if (json) {
      EXPECT_NE(out.find(R"("type":"Counter64","value":5000000000,)"), std::string::npos) << out;
      EXPECT_NE(out.find("\"value\":\"\xC3\xBCn\xC3\xAF"
                         "code\""),
                std::string::npos)
          << out;
    } else {
      EXPECT_NE(out.find("\t1.3.6.1.2.1.31.1.1.1.6.1: 5000000000\n"), std::string::npos) << out;
      EXPECT_NE(out.find("\tMessage: \xC3\xBCn\xC3\xAF"
                         "code\n"),
                std::string::npos)
          << out;
    }
    EXPECT_NE(ReadFile(Log).find("\"Message: \xC3\xBCn\xC3\xAF"
                                 "code\""),
              std::string::npos)
        << ReadFile(Log);
    Child.reset();
  }
}

// The trap 1.3.6.1.4.1.8743.1.3, specific 1, with its one binding, as each version sends it:
// every notification that stands for it is shown as the very same entry as the version-1 trap.
const std::vector<std::string> kV1Running = {"1.3.6.1.4.1.8743.1.3",     "127.0.0.1", "6", "1", "777",
                                             "1.3.6.1.4.1.8743.1.3.1.0", "i",         "5"};
const std::vector<std::string> kNotificationRunning = {"777", "1.3.6.1.4.1.8743.1.3.0.1", "1.3.6.1.4.1.8743.1.3.1.0",
                                                       "i", "5"};

std::vector<std::string> V3(const std::string& User, const std::vector<std::string>& Security) {
  std::vector<std::string> options = {"-v", "3", "-e", "0x8000219C0102030405", "-u", User};
  options.insert(options.end(), Security.begin(), Security.end());
  return options;
}

// Every version's notification of one trap, an inform among them, is shown as that trap is; what
// fails the security check is counted with its reason; no password is ever said.
TEST_F(ConsoleProgram, NotificationsOfEveryVersionAndSnmpV3UsersByConfiguration) {
  const std::string config = WriteConfiguration(Folder / "dovrane.conf", R"(# users of the test devices
[notifications]
accept = v1 v2c v3

[user md5user]
auth = md5
auth-password = md5-password

[user shaaes]
auth = sha1
auth-password = sha-password
priv = aes
priv-password = aes-password

[user md5des]
auth = md5
auth-password = md5-password
priv = des
priv-password = des-password

[user sha3des]
auth = sha1
auth-password = sha-password
priv = 3des
priv-password = 3des-password
)");
  Start({"--config", config, "--show-ignored"});
  ASSERT_EQ(Peer.Send(Port, "1", kV1Running), "");
  ASSERT_EQ(Peer.Send(Port, "2c", kNotificationRunning), "");
  for (const auto& security : std::vector<std::vector<std::string>>{
           V3("md5user", {"-l", "authNoPriv", "-a", "MD5", "-A", "md5-password"}),
           V3("shaaes", {"-l", "authPriv", "-a", "SHA", "-A", "sha-password", "-x", "AES", "-X", "aes-password"}),
           V3("md5des", {"-l", "authPriv", "-a", "MD5", "-A", "md5-password", "-x", "DES", "-X", "des-password"}),
           V3("md5user", {"-l", "authNoPriv", "-a", "MD5", "-A", "not-the-password"}),
           V3("stranger", {"-l", "authNoPriv", "-a", "MD5", "-A", "md5-password"}),
       })
    ASSERT_EQ(Peer.SendWith(Port, security, kNotificationRunning), "");
  // snmptrap has no triple DES: pysnmp sends the same notification with it, as an engine of its own
  // (one engine id is one clock, which snmptrap has moved on with every run).
  const std::string pysnmpOutput = Folder / "pysnmp.txt";
  TChildProcess pysnmp({"/usr/bin/python3", DOVRANE_PYSNMP_TRAP, std::to_string(Port), "8000219C01020304AA", "sha3des",
                        "SHA", "sha-password", "3DES", "3des-password"},
                       {"HOME=" + Folder.Path().string()}, pysnmpOutput, pysnmpOutput);
  const auto sent = pysnmp.Wait(std::chrono::seconds(60));
  ASSERT_TRUE(sent && WIFEXITED(*sent) && WEXITSTATUS(*sent) == 0) << ReadFile(pysnmpOutput);
  // An InformRequest is shown as the trap it stands for, like the SNMPv2-Trap it is made from here,
  // but as an inform.
  TUdpSocket capture;
  capture.Bind("127.0.0.1", 0);
  ASSERT_EQ(Peer.Send(capture.LocalPort(), "2c", kNotificationRunning), "");
  ASSERT_EQ(capture.Receive(std::chrono::milliseconds(kEventWaitMs)), TReceiveResult::Datagram);
  std::string inform = capture.Taken().Bytes;
  ASSERT_EQ(inform.substr(7, 6), "public");
  ASSERT_EQ(inform[13], '\xA7');  // the PDU's tag, after the version and the community
  inform[13] = '\xA6';
  ASSERT_TRUE(TLoopbackSender().Send(Port, inform));
  // A standard linkDown, of the enterprise snmpTrapEnterprise.0 names, and a trap of another maker.
  ASSERT_EQ(Peer.Send(Port, "2c", {"0", "1.3.6.1.6.3.1.1.5.3", "1.3.6.1.6.3.1.1.4.3.0", "o", "1.3.6.1.4.1.8743.1.2"}),
            "");
  ASSERT_EQ(Peer.Send(Port, "1", {"1.3.6.1.4.1.9999.1", "127.0.0.1", "6", "1", "0"}), "");
  ASSERT_TRUE(WaitUntil([&] { return Occurrences(ReadFile(Err), "dovrane: ignored ") == 3; })) << ReadFile(Err);
  ASSERT_TRUE(WaitUntil([&] { return Occurrences(ReadFile(Out), "\tTrap! ") == 7; })) << ReadFile(Out);
  ASSERT_TRUE(Stop()) << ReadFile(Err);

  const std::string out = ReadFile(Out), err = ReadFile(Err);
  const std::string running = "\tTrap! \t127.0.0.1\tVelmora\tRunning\n\tUpTime: 00:00:07\n";
  EXPECT_EQ(Occurrences(out, running), 6u) << out;
  EXPECT_EQ(Occurrences(out, "\tInform\t127.0.0.1\tVelmora\tRunning\n\tUpTime: 00:00:07\n"), 1u) << out;
  EXPECT_NE(out.find("\tTrap! \t127.0.0.1\tCastrel\tlinkDown\n"), std::string::npos) << out;
  EXPECT_NE(err.find(" from 127.0.0.1 (failed the security check: wrong digest)\n"), std::string::npos) << err;
  EXPECT_NE(err.find(" from 127.0.0.1 (failed the security check: unknown SNMPv3 user)\n"), std::string::npos) << err;
  EXPECT_NE(err.find(" from 127.0.0.1 (of another enterprise: 1.3.6.1.4.1.9999.1)\n"), std::string::npos) << err;
  EXPECT_NE(err.find("dovrane: 8 traps shown, 0 lost, 3 ignored (2 failed the security check, 1 of another "
                     "enterprise)\n"),
            std::string::npos)
      << err;
  // No password reaches any output.
  for (const char* secret : {"md5-password", "sha-password", "aes-password", "des-password", "3des-password"})
    EXPECT_EQ((out + err).find(secret), std::string::npos) << secret;
}

// The informs of real agents, each user from a configuration file: net-snmp's snmpinform for
// SNMPv2c and for SNMPv3 users of MD5 with DES, SHA-1 with AES, SHA-256 with AES-192 and SHA-512
// with AES-256 (net-snmp's extension), and pysnmp for SHA-384 with AES-256 extended as Cisco does.
// Each agent discovers the program's engine, gets its Response (it exits 0) and is shown once.
TEST_F(ConsoleProgram, InformsOfRealAgentsAreAnsweredAndShownOnce) {
  if (access(DOVRANE_SNMPINFORM, X_OK) != 0) GTEST_SKIP() << "snmpinform is not installed";
  const std::string config = WriteConfiguration(Folder / "dovrane.conf", R"([notifications]
accept = v2c v3

[user md5des]
auth = md5
auth-password = md5-password
priv = des
priv-password = des-password

[user shaaes]
auth = sha1
auth-password = sha-password
priv = aes
priv-password = aes-password

[user sha256aes192]
auth = sha256
auth-password = sha-password
priv = aes192
priv-password = aes-password

[user sha512aes256]
auth = sha512
auth-password = sha-password
priv = aes256
priv-password = aes-password

[user sha384aes256c]
auth = sha384
auth-password = sha-password
priv = aes256c
priv-password = aes-password
)");
  Start({"--config", config});
  const std::vector<std::vector<std::string>> agents = {
      {"-v", "2c", "-c", "public"},
      {"-v", "3", "-u", "md5des", "-l", "authPriv", "-a", "MD5", "-A", "md5-password", "-x", "DES", "-X",
       "des-password"},
      {"-v", "3", "-u", "shaaes", "-l", "authPriv", "-a", "SHA", "-A", "sha-password", "-x", "AES", "-X",
       "aes-password"},
      {"-v", "3", "-u", "sha256aes192", "-l", "authPriv", "-a", "SHA-256", "-A", "sha-password", "-x", "AES-192", "-X",
       "aes-password"},
  };
  // Each inform's one binding holds its own number, 1 to 4, 6; pysnmp's holds 5.
  for (size_t i = 0; i < agents.size(); ++i)
    ASSERT_EQ(Peer.Inform(Port, agents[i],
                          {"777", "1.3.6.1.4.1.8743.1.3.0.1", "1.3.6.1.4.1.8743.1.3.1.0", "i", std::to_string(i + 1)}),
              "");
  ASSERT_EQ(Peer.Inform(Port,
                        {"-v", "3", "-u", "sha512aes256", "-l", "authPriv", "-a", "SHA-512", "-A", "sha-password", "-x",
                         "AES-256", "-X", "aes-password"},
                        {"777", "1.3.6.1.4.1.8743.1.3.0.1", "1.3.6.1.4.1.8743.1.3.1.0", "i", "6"}),
            "");
  const std::string pysnmpOutput = Folder / "pysnmp.txt";
  TChildProcess pysnmp({"/usr/bin/python3", DOVRANE_PYSNMP_TRAP, std::to_string(Port), "8000219C0102030405",
                        "sha384aes256c", "SHA-384", "sha-password", "AES-256-C", "aes-password", "inform"},
                       {"HOME=" + Folder.Path().string()}, pysnmpOutput, pysnmpOutput);
  const auto sent = pysnmp.Wait(std::chrono::seconds(60));
  ASSERT_TRUE(sent && WIFEXITED(*sent) && WEXITSTATUS(*sent) == 0) << ReadFile(pysnmpOutput);
  ASSERT_TRUE(WaitUntil([&] { return Occurrences(ReadFile(Out), "\tInform\t") == 6; })) << ReadFile(Out);
  ASSERT_TRUE(Stop()) << ReadFile(Err);

  const std::string out = ReadFile(Out), err = ReadFile(Err);
  EXPECT_EQ(Occurrences(out, "\tInform\t127.0.0.1\tVelmora\tRunning\n\tUpTime: 00:00:07\n"), 6u) << out;
  for (int value = 1; value <= 6; ++value)
    EXPECT_EQ(Occurrences(out, "\t1.3.6.1.4.1.8743.1.3.1.0: " + std::to_string(value) + "\n"), 1u) << value << out;
  EXPECT_EQ(Occurrences(out, "\tTrap! "), 0u) << out;
  EXPECT_TRUE(
      std::regex_search(err, std::regex("(^|\n)dovrane: SNMPv3 engine ID 0x80002227[0-9A-F]{18} \\(boots 1\\)\n")))
      << err;
  EXPECT_NE(err.find("dovrane: 6 traps shown, 0 lost, "), std::string::npos) << err;
  for (const char* secret : {"md5-password", "sha-password", "aes-password", "des-password"})
    EXPECT_EQ((out + err).find(secret), std::string::npos) << secret;
}

// Real datagrams from the sender's side, where every datagram the program sends arrives: an SNMPv1
// trap, an SNMPv2-Trap and an SNMPv3 trap get nothing; one inform sent three times as the same
// datagram is answered three times, from the program's port, and shown once.
TEST_F(ConsoleProgram, ARepeatedInformIsAnsweredEachTimeAndShownOnceAndTrapsGetNothing) {
  const std::string config = WriteConfiguration(Folder / "dovrane.conf", R"([notifications]
accept = v1 v2c v3
[user shaaes]
auth = sha1
auth-password = sha-password
priv = aes
priv-password = aes-password
)");
  Start({"--config", config, "--show-ignored"});
  TUdpSocket capture;
  ASSERT_TRUE(capture.Bind("127.0.0.1", 0));
  const auto captured = [&](const std::string& Failure) {
    EXPECT_EQ(Failure, "");
    EXPECT_EQ(capture.Receive(std::chrono::milliseconds(kEventWaitMs)), TReceiveResult::Datagram);
    return capture.Taken().Bytes;
  };
  const std::vector<std::string> traps = {
      captured(Peer.Send(capture.LocalPort(), "1", kV1Running)),
      captured(Peer.Send(capture.LocalPort(), "2c", kNotificationRunning)),
      captured(Peer.SendWith(
          capture.LocalPort(),
          V3("shaaes", {"-l", "authPriv", "-a", "SHA", "-A", "sha-password", "-x", "AES", "-X", "aes-password"}),
          kNotificationRunning)),
  };
  // The SNMPv2-Trap made an inform: only the PDU's tag, after the version and the community, differs.
  std::string inform = traps[1];
  ASSERT_EQ(inform[13], '\xA7');
  inform[13] = '\xA6';
  std::string response = inform;
  response[13] = '\xA2';

  TUdpSocket agent;
  ASSERT_TRUE(agent.Bind("127.0.0.1", 0));
  for (const std::string& trap : traps) ASSERT_TRUE(agent.SendTo(trap, "127.0.0.1", static_cast<uint16_t>(Port)));
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(agent.SendTo(inform, "127.0.0.1", static_cast<uint16_t>(Port)));
    // An answer to a trap would have come first.
    ASSERT_EQ(agent.Receive(std::chrono::milliseconds(kEventWaitMs)), TReceiveResult::Datagram) << ReadFile(Err);
    EXPECT_EQ(agent.Taken().Bytes, response) << i;
    EXPECT_EQ(agent.Taken().SenderPort, Port);
  }
  ASSERT_TRUE(WaitUntil([&] { return Occurrences(ReadFile(Err), "(repeated inform: ") == 2; })) << ReadFile(Err);
  ASSERT_TRUE(Stop()) << ReadFile(Err);
  EXPECT_EQ(agent.Receive(std::chrono::milliseconds(0)), TReceiveResult::NothingArrived);

  const std::string out = ReadFile(Out), err = ReadFile(Err);
  EXPECT_EQ(Occurrences(out, "\tTrap! \t127.0.0.1\tVelmora\tRunning\n"), 3u) << out;
  EXPECT_EQ(Occurrences(out, "\tInform\t127.0.0.1\tVelmora\tRunning\n"), 1u) << out;
  EXPECT_NE(err.find("dovrane: 3 informs answered, 0 reports sent\n"), std::string::npos) << err;
  EXPECT_NE(err.find("dovrane: 4 traps shown, 0 lost, 2 ignored (2 repeated inform)\n"), std::string::npos) << err;
}

// An authenticated SNMPv3 trap whose engine's time lies more than 150 s behind what an earlier trap
// of that engine said is a replay: ignored as outside the time window. A reboot of the engine (its
// boots one more) starts its time anew.
TEST_F(ConsoleProgram, AnSnmpV3TrapBehindItsEnginesTimeIsIgnored) {
  const std::string config = WriteConfiguration(Folder / "dovrane.conf", R"([notifications]
accept = v3
[user shaaes]
auth = sha1
auth-password = sha-password
priv = aes
priv-password = aes-password
)");
  Start({"--config", config, "--show-ignored"});
  for (const char* bootsAndTime : {"1,5000", "1,1000", "2,10"}) {
    std::vector<std::string> options =
        V3("shaaes", {"-l", "authPriv", "-a", "SHA", "-A", "sha-password", "-x", "AES", "-X", "aes-password"});
    options.insert(options.end(), {"-Z", bootsAndTime});
    ASSERT_EQ(Peer.SendWith(Port, options, kNotificationRunning), "");
  }
  ASSERT_TRUE(WaitUntil([&] {
    return Occurrences(ReadFile(Out), "\tTrap! ") == 2 && Occurrences(ReadFile(Err), "dovrane: ignored ") == 1;
  })) << ReadFile(Err);
  ASSERT_TRUE(Stop()) << ReadFile(Err);
  const std::string err = ReadFile(Err);
  EXPECT_NE(err.find(" from 127.0.0.1 (failed the security check: outside the time window)\n"), std::string::npos)
      << err;
  EXPECT_NE(err.find("dovrane: SNMPv3: 1 not in time window\n"), std::string::npos) << err;
  EXPECT_NE(err.find("dovrane: 2 traps shown, 0 lost, 1 ignored (1 failed the security check)\n"), std::string::npos)
      << err;
}

// The engine's id is made once and kept in the state folder, only for its user; its boots grow by
// one at each start.
TEST_F(ConsoleProgram, TheEngineIdSurvivesARestartAndItsBootsGrowByOne) {
  const std::regex first("(^|\n)dovrane: SNMPv3 engine ID (0x80002227[0-9A-F]{18}) \\(boots ([0-9]+)\\)\n");
  std::vector<std::string> ids;
  for (const char* boots : {"1", "2"}) {
    Start({});
    ASSERT_TRUE(Stop()) << ReadFile(Err);
    const std::string err = ReadFile(Err);
    std::smatch match;
    ASSERT_TRUE(std::regex_search(err, match, first)) << err;
    EXPECT_EQ(match[3], boots) << err;
    ids.push_back(match[2]);
  }
  EXPECT_EQ(ids[0], ids[1]);
  const fs::path state = Folder.Path() / "state/dovrane/snmp-engine";
  EXPECT_EQ(fs::status(state).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_NE(ReadFile(state.string()).find("engine-id = " + ids[0].substr(2) + "\nboots = 2\n"), std::string::npos);
}

// --listen :: beside an IPv4 address: both heard, the IPv6 sender shown in full; with no
// configuration only version-1 traps are shown, and a notification is counted as not accepted.
TEST_F(ConsoleProgram, ListensOnIPv6AndIPv4AndCountsWhatIsNotAccepted) {
  if (TUdpSocket probe; probe.Bind("::1", 0), !probe.IsBound()) GTEST_SKIP() << "no IPv6 loopback here";
  Start({"--json", "--show-ignored", "--listen", "::", "--listen", "127.0.0.1"});
  const std::string port = std::to_string(Port);
  ASSERT_EQ(Peer.SendTo("udp6:[::1]:" + port, {"-v", "1", "-c", "public"}, kV1Running), "");
  ASSERT_EQ(Peer.Send(Port, "1", kV1Running), "");
  ASSERT_EQ(Peer.SendTo("udp6:[::1]:" + port, {"-v", "2c", "-c", "public"}, kNotificationRunning), "");
  ASSERT_TRUE(WaitUntil([&] {
    return Occurrences(ReadFile(Out), "\n") == 2 && ReadFile(Err).find("ignored 2") != std::string::npos;
  })) << ReadFile(Out)
      << ReadFile(Err);
  ASSERT_TRUE(Stop()) << ReadFile(Err);

  const std::string out = ReadFile(Out), err = ReadFile(Err);
  EXPECT_NE(out.find("\"agent\":\"127.0.0.1\",\"sender\":\"::1\""), std::string::npos) << out;
  EXPECT_NE(out.find("\"agent\":\"127.0.0.1\",\"sender\":\"127.0.0.1\""), std::string::npos) << out;
  EXPECT_NE(err.find(" from ::1 (not accepted: SNMPv2c SNMPv2-Trap)\n"), std::string::npos) << err;
  EXPECT_NE(err.find("dovrane: 2 traps shown, 0 lost, 1 ignored (1 not accepted)\n"), std::string::npos) << err;
}

// Another user's home as HOME (HOME=/root for nobody, as sudo without -H leaves it) hides the default
// configuration place: it is passed over with a line, and the program starts and listens.
TEST_F(ConsoleProgram, ADefaultConfigurationPlaceItMayNotLookAtIsPassedOver) {
  if (geteuid() != 0) GTEST_SKIP() << "runs the program as another user than the folder's owner";
  const std::string home = Folder / "home";
  fs::create_directories(home + "/.config/dovrane");
  fs::permissions(home, fs::perms::owner_all);  // root's alone
  Environment = {"HOME=" + home};
  Start({});
  ASSERT_EQ(Peer.Send(Port, "1", Running), "");
  ASSERT_TRUE(WaitUntil([&] { return ReadFile(Out).find("\tVelmora\tRunning") != std::string::npos; }));
  ASSERT_TRUE(Stop()) << ReadFile(Err);
  EXPECT_NE(ReadFile(Err).find("dovrane: " + home +
                               "/.config/dovrane/dovrane.conf: cannot be looked at (Permission denied), so it is "
                               "passed over\n"),
            std::string::npos)
      << ReadFile(Err);
}

// A port written with leading zeros is the number it is, where it is bound and where it is named.
TEST_F(ConsoleProgram, PortWithLeadingZerosIsTheNumberItIs) {
  PortPrefix = "00";
  Start({"--listen", "127.0.0.1"});  // waits for "listening on UDP 127.0.0.1:<the port's number>"
  ASSERT_EQ(Peer.Send(Port, "1", kV1Running), "");
  ASSERT_TRUE(WaitUntil([&] { return ReadFile(Out).find("\tVelmora\tRunning") != std::string::npos; }))
      << ReadFile(Err);
  ASSERT_TRUE(Stop()) << ReadFile(Err);
  EXPECT_EQ(ReadFile(Err).find(":00"), std::string::npos) << ReadFile(Err);
}

// A configuration file the program cannot use ends it at once with status 2 and one line that
// names the file (and the line), before any port is bound; no password is ever repeated.
TEST(ConsoleConfiguration, AFileThatCannotBeUsedEndsTheProgramWithStatusTwo) {
  TTempFolder folder;
  const std::string path = folder / "dovrane.conf";
  const std::string user = "[user ops]\nauth = sha1\nauth-password = secret-passphrase\n";
  const struct {
    const char* Case;
    std::string Text;
    fs::perms Mode;
    std::string Said;
  } cases[] = {
      {"a password others may read", user, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read,
       path + ": holds SNMPv3 passwords but other users may read it (mode 0604); run: chmod 600 " + path},
      {"a line it does not understand", "[notifications]\naccept = v1 v4\n", fs::perms::owner_read, path + ":2: "},
      {"binary octets", std::string("[user ops]\nauth = md5\x00\x01\x02", 22), fs::perms::owner_read,
       path + ":2: not a text file"},
      {"an unterminated section", "[user ops\nauth-password = secret-passphrase\n", fs::perms::owner_read,
       path + ":1: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    fs::remove(path);
    std::ofstream(path, std::ios::binary) << c.Text;
    fs::permissions(path, c.Mode);
    TChildProcess child({DOVRANE_PROGRAM, "--console", "--port", "1", "--config", path}, {"LC_ALL=C"}, folder / "out",
                        folder / "err");
    const auto status = child.Wait(kEventWait);
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 2);
    const std::string err = ReadFile(folder / "err");
    EXPECT_TRUE(err.starts_with("dovrane: " + c.Said)) << err;
    EXPECT_EQ(Occurrences(err, "\n"), 1u) << err;
    EXPECT_EQ(err.find("secret-passphrase"), std::string::npos) << err;
    EXPECT_EQ(ReadFile(folder / "out"), "");
  }
}

// A datagram whose nested bindings once cost seconds of work and gigabytes of text stalls nothing:
// the trap sent right behind it is shown and logged, and the entry says what it left out. How
// little time and memory it costs is bounded in the core's own test of linear cost.
TEST_F(ConsoleProgram, NestedBindingsDoNotStallTheTrapsBehindThem) {
  Start({"--log"});
  const TLoopbackSender sender;
  ASSERT_TRUE(sender.Send(
      Port, trap_builder::V1TrapWithBindingContent("1.3.6.1.4.1.8743.1.3", 1, trap_builder::NestedSequences(16400))));
  ASSERT_EQ(Peer.Send(Port, "1", {"1.3.6.1.4.1.8743.1.2", "127.0.0.1", "6", "6", "0"}), "");
  EXPECT_TRUE(WaitUntil([&] { return ReadFile(Out).find("\tCastrel\tRunning\n") != std::string::npos; }))
      << ReadFile(Err);
  EXPECT_NE(ReadFile(Out).find(" more bindings not shown: "), std::string::npos);
  ASSERT_TRUE(Stop()) << ReadFile(Err);
  EXPECT_EQ(Occurrences(ReadFile(Log), "\"Trap!\""), 2u);
  EXPECT_LT(ReadFile(Log).size(), 4u << 20);
}

// A bad command line is told in one line that points to --help, and nothing else is printed.
TEST(ConsoleCommandLine, BadOptionExitsWithStatusTwoAndOneLine) {
  TTempFolder folder;
  const struct {
    std::vector<std::string> Args;
    std::string Said;
  } cases[] = {
      {{"--port", "70000"}, "invalid port '70000' (expected 1 to 65535)"},
      {{"--console", "--bogus"}, "unknown option '--bogus'"},
      {{"--bogus", "--help"}, "unknown option '--bogus'"},
      {{"--port"}, "--port needs a port number"},
      {{"--json"}, "--json works with --console only"},
      {{"--console", "--listen", "localhost"},
       "invalid address 'localhost' (expected an IPv4 or IPv6 address such as 0.0.0.0 or ::)"},
      {{"--log-file=/"}, "--log-file names a folder: /"},
      {{"--console", "--log-file", ""}, "--log-file needs a file name"},
      {{"--log-file="}, "--log-file needs a file name"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv = {DOVRANE_PROGRAM};
    argv.insert(argv.end(), c.Args.begin(), c.Args.end());
    SCOPED_TRACE(::testing::PrintToString(c.Args));
    TChildProcess child(argv, {"LC_ALL=C"}, folder / "out", folder / "err");
    const auto status = child.Wait(kEventWait);
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 2);
    EXPECT_EQ(ReadFile(folder / "err"), "dovrane: " + c.Said + "; try dovrane --help\n");
    EXPECT_EQ(ReadFile(folder / "out"), "");
  }
}

TEST(ConsoleCommandLine, HelpAndVersionPrintOnStandardOutput) {
  TTempFolder folder;
  const std::string usage =
      UsageText() + "The log goes to " + TrapLogPathIn(fs::path(DOVRANE_PROGRAM).parent_path().string()) +
      "\nThe SNMPv3 engine's identity and boots are kept in " + (folder / ".local/state/dovrane/snmp-engine") +
      "\nThe history is kept in " + (folder / ".local/state/dovrane/history.sqlite3") +
      " unless --history-file names another\n";
  const std::string config = folder / "my.conf";
  const struct {
    std::vector<std::string> Args;
    std::string Expected;
  } cases[] = {
      {{"--help"},
       usage + "No configuration file, so only SNMPv1 traps are shown; one is looked for in " +
           (folder / ".config/dovrane/dovrane.conf") + " and /etc/dovrane/dovrane.conf\n"},
      {{"--config", config, "--help"}, usage + "The configuration is read from " + config + "\n"},
      {{"--version"}, "Dovrane " DOVRANE_VERSION " (2014-01-24)\n\xc2\xa9 2014 Velmora Castrel Networks\n"},
  };
  for (const auto& [args, expected] : cases) {
    std::vector<std::string> argv = {DOVRANE_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    TChildProcess child(argv, {"LC_ALL=C", "HOME=" + folder.Path().string()}, folder / "out", folder / "err");
    const auto status = child.Wait(kEventWait);
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << args.back();
    EXPECT_EQ(ReadFile(folder / "out"), expected) << args.back();
  }
}

// Another vendor's traps, shown when the configuration asks for them and named from the MIB modules
// of the folder it lists (an SMIv2 NOTIFICATION-TYPE, an SMIv1 TRAP-TYPE) and from those built in,
// alike in the console's text, its JSON and the log.
TEST_F(ConsoleProgram, AnyEnterprisesTrapsAreNamedFromTheMibModulesLoaded) {
  const std::string config = WriteConfiguration(Folder / "dovrane.conf",
                                                "[notifications]\naccept = v1 v2c\n"
                                                "enterprises = any\n[mibs]\nfolders = \"" +
                                                    std::string(TEST_MIB_DIR) + "\"\n");
  const std::vector<std::string> doorOpened = {
      "0", "1.3.6.1.4.1.99999.0.1", "1.3.6.1.4.1.99999.1.1.1.2.3", "i", "2", "1.3.6.1.4.1.99999.1.1.1.3.3",
      "x", "00A0C9144E2F",          "1.3.6.1.4.1.99999.1.1.1.4.3", "i", "21"};
  const std::vector<std::string> onBattery = {"1.3.6.1.4.1.99998",     "127.0.0.1", "6", "5", "0",
                                              "1.3.6.1.4.1.99998.1.0", "i",         "40"};
  const std::vector<std::string> linkDown = {
      "1.3.6.1.4.1.9.1",       "127.0.0.1", "2", "0", "0", "1.3.6.1.2.1.2.2.1.1.3", "i", "3",
      "1.3.6.1.2.1.2.2.1.8.3", "i",         "2"};
  for (const bool json : {false, true}) {
    SCOPED_TRACE(json ? "json" : "text");
    StartLogging(config, json);
    ASSERT_EQ(Peer.Send(Port, "2c", doorOpened), "");
    ASSERT_EQ(Peer.Send(Port, "1", onBattery), "");
    ASSERT_EQ(Peer.Send(Port, "1", linkDown), "");
    ASSERT_TRUE(WaitUntil([&] { return Occurrences(ReadFile(Log), "\n") == 3; })) << ReadFile(Err);
    ASSERT_TRUE(Stop()) << ReadFile(Err);
    const std::string out = ReadFile(Out);
    if (json) {
      for (
          const char* expected :
          {R"j("family":"ACME-DOOR-MIB","trap":"acmeDoorOpened","module":"ACME-DOOR-MIB","notification":"acmeDoorOpened",)j",
           R"j("oid":"1.3.6.1.4.1.99999.1.1.1.2.3","name":"acmeDoorState.3","tag":2,"type":"INTEGER","value":2,)j"
           R"j("line":"acmeDoorState.3: open(2)"})j",
           R"j("family":"ACME-UPS-MIB","trap":"upsOnBattery","module":"ACME-UPS-MIB","notification":"upsOnBattery",)j",
           R"j("family":"IF-MIB","trap":"linkDown","module":"IF-MIB","notification":"linkDown",)j"
           R"j("enterprise":"1.3.6.1.4.1.9.1",)j"})
        EXPECT_NE(out.find(expected), std::string::npos) << expected << "\n" << out;
    } else {
      for (const char* expected : {"\tTrap! \t127.0.0.1\tACME-DOOR-MIB\tacmeDoorOpened\n"
                                   "\tacmeDoorState.3: open(2)\n"
                                   "\tacmeDoorReader.3: 00:a0:c9:14:4e:2f\n"
                                   "\tacmeDoorTemperature.3: 21 degrees Celsius\n\n",
                                   "\tTrap! \t127.0.0.1\tACME-UPS-MIB\tupsOnBattery\n"
                                   "\tupsBatteryCharge.0: 40\n\n",
                                   // a generic trap keeps its enterprise's identifier
                                   "\tTrap! \t127.0.0.1\tIF-MIB\tOID:1.3.6.1.4.1.9.1 \tlinkDown\n"
                                   "\tifIndex.3: 3\n"
                                   "\tifOperStatus.3: down(2)\n\n"})
        EXPECT_NE(out.find(expected), std::string::npos) << expected << "\n" << out;
    }
    const std::string log = ReadFile(Log);
    EXPECT_NE(log.find(R"j("ACME-DOOR-MIB","acmeDoorOpened","acmeDoorState.3: open(2)",)j"
                       R"j("acmeDoorReader.3: 00:a0:c9:14:4e:2f","acmeDoorTemperature.3: 21 degrees Celsius")j"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find(R"j("ACME-UPS-MIB","upsOnBattery","upsBatteryCharge.0: 40")j"), std::string::npos) << log;
    Child.reset();
  }
}

// Without a configuration only the maker's traps are shown: another enterprise's is counted as
// ignored, and the operator is told once how to have it shown.
TEST_F(ConsoleProgram, AnotherEnterprisesTrapIsIgnoredUnlessAskedFor) {
  Start({"--show-ignored"});
  for (int i = 0; i < 2; ++i)
    ASSERT_EQ(Peer.Send(Port, "1", {"1.3.6.1.4.1.9.1", "127.0.0.1", "2", "0", "0", "1.3.6.1.2.1.2.2.1.1.3", "i", "3"}),
              "");
  ASSERT_EQ(Peer.Send(Port, "1", {"1.3.6.1.4.1.8743.1.1.6.1", "127.0.0.1", "6", "0", "0"}), "");
  ASSERT_TRUE(WaitUntil([&] { return ReadFile(Out).find("\tPowerfail\n\n") != std::string::npos; }));
  ASSERT_TRUE(Stop());
  const std::string out = ReadFile(Out), err = ReadFile(Err);
  EXPECT_EQ(out.find("linkDown"), std::string::npos) << out;
  EXPECT_EQ(Occurrences(err, "traps of enterprise 1.3.6.1.4.1.9.1 are not shown"), 1u) << err;
  EXPECT_NE(err.find("2 ignored (2 of another enterprise)"), std::string::npos) << err;
}

// --list-mibs prints each module with the file it came from, then each loading error as
// FILE:LINE: reason; its status says whether there was any.
TEST(ConsoleCommandLine, ListMibsPrintsModulesAndErrorsAndSaysByItsStatus) {
  TTempFolder folder;
  const fs::path mibs = folder / "mibs";
  fs::create_directory(mibs);
  fs::copy_file(fs::path(TEST_MIB_DIR) / "ACME-UPS-MIB.txt", mibs / "ACME-UPS-MIB.txt");
  const std::string config = folder / "dovrane.conf";
  std::ofstream(config) << "[mibs]\nfolders = \"" << mibs.string() << "\"\n";
  fs::permissions(config, fs::perms::owner_read | fs::perms::owner_write);
  const struct {
    const char* Broken;  // a module written beside the good one, or none
    int Status;
    std::string Said;
  } cases[] = {
      {nullptr, 0, ""},
      {"BROKEN-MIB DEFINITIONS ::= BEGIN\nbroken OBJECT IDENTIFIER ::= {\n", 1,
       (mibs / "BROKEN-MIB.txt").string() + ":3: "},
  };
  for (const auto& c : cases) {
    if (c.Broken) std::ofstream(mibs / "BROKEN-MIB.txt") << c.Broken;
    TChildProcess child({DOVRANE_PROGRAM, "--config", config, "--list-mibs"},
                        {"LC_ALL=C", "HOME=" + folder.Path().string()}, folder / "out", folder / "err");
    const auto status = child.Wait(kEventWait);
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == c.Status) << ReadFile(folder / "err");
    const std::string out = ReadFile(folder / "out");
    EXPECT_NE(out.find("ACME-UPS-MIB  " + (mibs / "ACME-UPS-MIB.txt").string() + "\n"), std::string::npos) << out;
    EXPECT_NE(out.find("IF-MIB  (built in)\n"), std::string::npos) << out;
    if (c.Broken) {
      EXPECT_NE(out.find(c.Said), std::string::npos) << out;
    }
  }
}

// An executable shell script in the test's folder, which the program's user may run.
std::string WriteScript(const fs::path& Path, const std::string& Body) {
  std::ofstream(Path, std::ios::binary) << "#!/bin/sh\n" << Body;
  fs::permissions(Path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                            fs::perms::others_exec);
  return Path.string();
}

// The numbers of the console's closing count of actions, "N actions run, M skipped".
std::optional<std::pair<int, int>> ActionCounts(const std::string& Err) {
  std::smatch match;
  if (!std::regex_search(Err, match, std::regex("dovrane: (\\d+) actions? run, (\\d+) skipped\n"))) return std::nullopt;
  return std::pair{std::stoi(match[1]), std::stoi(match[2])};
}

// Rules at work in the program: a Powerfail runs its rule's program, which gets the trap as a JSON
// line on standard input and its values in the environment, the device's text never read by a
// shell; a program that hangs is killed with its child at its rule's time limit, and told; each
// entry is tagged with its severity; the same Powerfail four times more is one burst, which runs
// nothing more and is told in one line when it ends, while the log keeps every trap.
TEST_F(ConsoleProgram, RulesRunProgramsKillOneThatHangsTagEntriesAndFoldRepeats) {
  const std::string record = WriteScript(Folder / "record.sh",
                                         "cat > \"$1.tmp\"\n"
                                         "env | grep '^DOVRANE_' | sort >> \"$1.tmp\"\n"
                                         "mv \"$1.tmp\" \"$1\"\n");
  const std::string hang = WriteScript(Folder / "hang.sh",
                                       "sleep 600 &\n"
                                       "echo $$ $! > \"$1.tmp\"\n"
                                       "mv \"$1.tmp\" \"$1\"\n"
                                       "wait\n");
  const std::string recorded = Folder / "power out", pids = Folder / "hang.pids";
  const std::string config = WriteConfiguration(Folder / "dovrane.conf",
                                                "[rule power]\nmatch = Powerfail\nrun = " + record + " \"" + recorded +
                                                    "\"\n\n"
                                                    "[rule battery]\nenterprise = 1.3.6.1.4.1.8743\nspecific = 5\n"
                                                    "severity = warning\nrun = " +
                                                    hang + " " + pids + "\ntimeout = 1s\n[repeats]\nwindow = 10s\n");
  Start({"--config", config, "--log"});
  const std::vector<std::string> powerfail = {
      "1.3.6.1.4.1.8743.1.3",           "127.0.0.1", "6", "2", "0", "1.3.6.1.4.1.8743.1.3.2.3", "s",
      "Mains lost $(touch pwned) `id`;"};
  ASSERT_EQ(Peer.Send(Port, "1", powerfail), "");
  ASSERT_EQ(Peer.Send(Port, "1", {"1.3.6.1.4.1.8743.1.3", "127.0.0.1", "6", "5", "0"}), "");

  ASSERT_TRUE(WaitUntil([&] { return fs::exists(recorded); })) << ReadFile(Err);
  const std::string input = ReadFile(recorded);
  const size_t json = input.find('\n');
  ASSERT_NE(json, std::string::npos) << input;
  EXPECT_TRUE(input.starts_with("{")) << input;
  EXPECT_NE(input.find("\"value\":\"Mains lost $(touch pwned) `id`;\""), std::string::npos) << input;
  EXPECT_NE(input.find("\"severity\":\"critical\"}\n"), std::string::npos) << input;
  EXPECT_EQ(input.substr(json + 1),
            "DOVRANE_ENTERPRISE=1.3.6.1.4.1.8743.1.3\nDOVRANE_FAMILY=Velmora\nDOVRANE_SENDER=127.0.0.1\n"
            "DOVRANE_SEVERITY=critical\nDOVRANE_SPECIFIC=2\nDOVRANE_TRAP=Powerfail\n");

  ASSERT_TRUE(WaitUntil([&] {
    return ReadFile(Err).find("rule battery: " + hang + " killed after 1 s\n") != std::string::npos;
  })) << ReadFile(Err);
  std::ifstream in(pids);
  long shell = 0, child = 0;
  ASSERT_TRUE(in >> shell >> child) << ReadFile(pids);
  EXPECT_TRUE(WaitUntil([&] { return ProcessGone(shell) && ProcessGone(child); }));

  for (int i = 0; i < 4; ++i) ASSERT_EQ(Peer.Send(Port, "1", powerfail), "");
  ASSERT_TRUE(WaitUntil([&] { return Occurrences(ReadFile(Log), "\"Trap!\"") == 6; })) << ReadFile(Err);
  ASSERT_TRUE(Stop()) << ReadFile(Err);

  const std::string out = ReadFile(Out);
  EXPECT_EQ(Occurrences(out, " [critical]\tTrap! \t127.0.0.1\tVelmora\tPowerfail\n"), 1u) << out;
  EXPECT_EQ(Occurrences(out, " [warning]\tTrap! \t127.0.0.1\tVelmora\tRunning on battery\n"), 1u) << out;
  EXPECT_TRUE(std::regex_search(out, std::regex(" \\[critical\\]\tTrap! \t127\\.0\\.0\\.1\tVelmora\tPowerfail\t"
                                                "\\(repeated 4 times, last at [0-9/]+ [0-9:]+\\)\n")))
      << out;
  EXPECT_EQ(Occurrences(out, "Trap!"), 3u) << out;
  const std::string err = ReadFile(Err);
  EXPECT_EQ(ActionCounts(err), (std::pair{2, 0})) << err;
  EXPECT_FALSE(fs::exists(Folder / "pwned"));
  EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));
}

// A storm of distinct traps, each taken by a rule with a program: at most 10 starts a second, the
// rest skipped, told and counted in the closing counts, which count every program that started.
TEST_F(ConsoleProgram, AStormStartsAtMostTenActionsASecondAndCountsTheRest) {
  const std::string started = Folder / "started.txt";
  const std::string script = WriteScript(Folder / "start.sh", "echo started >> \"$1\"\n");
  const std::string config =
      WriteConfiguration(Folder / "dovrane.conf", "[rule all]\nrun = " + script + " " + started + "\n");
  Start({"--config", config});
  const TLoopbackSender sender;
  for (int i = 0; i < 100; ++i)
    ASSERT_TRUE(sender.Send(Port, trap_builder::V1Trap("1.3.6.1.4.1.8743.1.3", 1,
                                                       {{"1.3.6.1.4.1.8743.1.3.2.3", "storm " + std::to_string(i)}})));
  ASSERT_TRUE(WaitUntil([&] { return Occurrences(ReadFile(Out), "storm ") == 100; })) << ReadFile(Err);
  ASSERT_TRUE(WaitUntil([&] { return Occurrences(ReadFile(started), "\n") >= 10; })) << ReadFile(Err);
  ASSERT_TRUE(Stop()) << ReadFile(Err);
  const std::string err = ReadFile(Err);
  const auto counts = ActionCounts(err);
  ASSERT_TRUE(counts) << err;
  EXPECT_EQ(counts->first + counts->second, 100) << err;
  EXPECT_EQ(static_cast<size_t>(counts->first), Occurrences(ReadFile(started), "\n")) << err;
  // The hundred are judged within milliseconds of each other; even a second's stall of a loaded
  // machine in between could let only ten more start.
  EXPECT_LE(counts->first, 20) << err;
  EXPECT_NE(err.find("dovrane: rule all: "), std::string::npos) << err;
  EXPECT_NE(err.find(" actions skipped (at most 10 a second, 4 running at once)\n"), std::string::npos) << err;
}

// A free TCP port on 127.0.0.1: bound, read back and let go.
int FreeTcpPort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  int port = 0;
  if (bind(s, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) == 0)
    port = ntohs(address.sin_port);
  close(s);
  return port;
}

// Whether something listens on TCP Port of 127.0.0.1.
bool TcpListening(int Port) {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(Port));
  const bool connected = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(s);
  return connected;
}

// Whether UDP Port of 127.0.0.1 is taken.
bool UdpTaken(int Port) {
  TUdpSocket probe;
  return !probe.Bind("127.0.0.1", static_cast<uint16_t>(Port));
}

// rsyslogd, a real syslog receiver, in the foreground with a configuration of its own: RFC 5424
// over UDP and octet-counted over TCP on free loopback ports, each message written to a file as
// APP-NAME|MSGID|STRUCTURED-DATA|MSG.
class SyslogReceiver {
 public:
  static constexpr const char* Program = "/usr/sbin/rsyslogd";

  explicit SyslogReceiver(const fs::path& Folder) : FFolder(Folder) {
    for (int attempt = 0; attempt < 10 && !FChild; ++attempt) {
      UdpPort = FreeLoopbackPort();
      TcpPort = FreeTcpPort();
      std::ofstream(FFolder / "rsyslog.conf")
          << "global(workDirectory=\"" << FFolder.string() << "\")\n"
          << "module(load=\"imudp\")\nmodule(load=\"imtcp\")\n"
          << "template(name=\"fields\" type=\"string\" string=\"%app-name%|%msgid%|%structured-data%|%msg%\\n\")\n"
          << "input(type=\"imudp\" address=\"127.0.0.1\" port=\"" << UdpPort << "\")\n"
          << "input(type=\"imtcp\" address=\"127.0.0.1\" port=\"" << TcpPort << "\")\n"
          << "action(type=\"omfile\" file=\"" << Received() << "\" template=\"fields\")\n";
      const std::string log = FFolder / "rsyslogd.txt";
      FChild = std::make_unique<TChildProcess>(
          std::vector<std::string>{Program, "-n", "-f", FFolder / "rsyslog.conf", "-i", FFolder / "rsyslogd.pid"},
          std::vector<std::string>{}, log, log);
      // Another test may take a port between its being found free and rsyslogd binding it: then
      // rsyslogd fails that input, and it starts again on others.
      if (!WaitUntil([&] {
            return (UdpTaken(UdpPort) && TcpListening(TcpPort)) || FChild->Wait(std::chrono::milliseconds(0));
          }) ||
          FChild->Wait(std::chrono::milliseconds(0)) || ReadFile(log).find("error") != std::string::npos)
        FChild.reset();
    }
  }
  ~SyslogReceiver() {
    if (!FChild) return;
    FChild->Signal(SIGTERM);
    FChild->Wait(kEventWait);
  }
  bool Running() const { return FChild != nullptr; }
  std::string Received() const { return FFolder / "received.log"; }

  int UdpPort = 0, TcpPort = 0;

 private:
  fs::path FFolder;
  std::unique_ptr<TChildProcess> FChild;
};

// Rules forward their traps to a real rsyslogd, as RFC 5424 messages over UDP and over TCP with
// octet counting: APP-NAME dovrane, MSGID the trap's name, the structured data with sender,
// enterprise, codes and severity, and the entry's first line as MSG (rsyslogd writes a TAB as
// #011).
TEST_F(ConsoleProgram, RulesForwardRfc5424MessagesToRsyslogOverUdpAndTcp) {
  if (access(SyslogReceiver::Program, X_OK) != 0) GTEST_SKIP() << "rsyslogd is not installed (rsyslog)";
  TTempFolder receiverFolder;
  SyslogReceiver receiver(receiverFolder.Path());
  ASSERT_TRUE(receiver.Running()) << ReadFile(receiverFolder / "rsyslogd.txt");
  const std::string config = WriteConfiguration(
      Folder / "dovrane.conf",
      "[rule power]\nmatch = Powerfail\nforward = syslog://127.0.0.1:" + std::to_string(receiver.UdpPort) +
          "\n[rule battery]\nspecific = 5\nseverity = minor\nforward = syslog+tcp://127.0.0.1:" +
          std::to_string(receiver.TcpPort) + "\n");
  Start({"--config", config});
  ASSERT_EQ(Peer.Send(Port, "1", {"1.3.6.1.4.1.8743.1.3", "10.0.0.5", "6", "2", "0"}), "");
  ASSERT_EQ(Peer.Send(Port, "1", {"1.3.6.1.4.1.8743.1.3", "127.0.0.1", "6", "5", "0"}), "");
  ASSERT_EQ(Peer.Send(Port, "1", {"1.3.6.1.4.1.8743.1.3", "127.0.0.1", "6", "1", "0"}), "");  // no rule's
  ASSERT_TRUE(WaitUntil([&] { return Occurrences(ReadFile(receiver.Received()), "\n") == 2; }))
      << ReadFile(receiver.Received()) << ReadFile(Err);
  ASSERT_TRUE(Stop()) << ReadFile(Err);
  const std::string received = ReadFile(receiver.Received());
  const std::string date = "[0-9]{2}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}";
  EXPECT_TRUE(std::regex_search(
      received,
      std::regex("(^|\n)dovrane\\|Powerfail\\|\\[trap@8743 sender=\"127\\.0\\.0\\.1\" agent=\"10\\.0\\.0\\.5\" "
                 "enterprise=\"1\\.3\\.6\\.1\\.4\\.1\\.8743\\.1\\.3\" generic=\"6\" specific=\"2\" "
                 "severity=\"critical\"\\]\\|\xEF\xBB\xBF" +
                 date + " Trap!  10\\.0\\.0\\.5/127\\.0\\.0\\.1 Velmora Powerfail\n")))
      << received;
  EXPECT_TRUE(std::regex_search(
      received,
      std::regex("(^|\n)dovrane\\|Running_on_battery\\|\\[trap@8743 sender=\"127\\.0\\.0\\.1\" "
                 "agent=\"127\\.0\\.0\\.1\" enterprise=\"1\\.3\\.6\\.1\\.4\\.1\\.8743\\.1\\.3\" generic=\"6\" "
                 "specific=\"5\" severity=\"minor\"\\]\\|\xEF\xBB\xBF" +
                 date + " Trap!  127\\.0\\.0\\.1 Velmora Running on battery\n")))
      << received;
  EXPECT_EQ(ReadFile(Err).find("syslog message"), std::string::npos) << "nothing lost";
}

// Severity in the JSON: the default of the maker's trap, and the one a rule gives; a burst of the
// same trap is one object, and one more with its count once the burst ends ([repeats] window);
// window = 0 folds nothing.
TEST_F(ConsoleProgram, JsonGivesTheSeverityAndOneLineABurstOfRepeats) {
  for (const std::string window : {"1s", "0"}) {
    SCOPED_TRACE("window " + window);
    fs::remove(Out);
    const std::string config =
        WriteConfiguration(Folder / "dovrane.conf",
                           "[rule quiet]\nmatch = Running\nseverity = clear\n[repeats]\nwindow = " + window + "\n");
    Start({"--config", config, "--json", "--log"});
    ASSERT_EQ(Peer.Send(Port, "1", {"1.3.6.1.4.1.8743.1.3", "127.0.0.1", "6", "1", "0"}), "");
    for (int i = 0; i < 5; ++i)
      ASSERT_EQ(Peer.Send(Port, "1", {"1.3.6.1.4.1.8743.1.3", "127.0.0.1", "6", "2", "0"}), "");
    if (window == "0") {
      ASSERT_TRUE(WaitUntil([&] { return Occurrences(ReadFile(Out), "\n") == 6; })) << ReadFile(Err);
    } else {
      ASSERT_TRUE(WaitUntil([&] { return ReadFile(Out).find("\"repeated\":4}\n") != std::string::npos; }))
          << ReadFile(Out) << ReadFile(Err);
    }
    ASSERT_TRUE(Stop()) << ReadFile(Err);
    const std::string out = ReadFile(Out);
    EXPECT_EQ(Occurrences(out, "\"trap\":\"Running\""), 1u) << out;
    EXPECT_EQ(Occurrences(out, "\"severity\":\"clear\"}\n"), 1u) << out;
    EXPECT_EQ(Occurrences(out, "\"severity\":\"critical\"}\n"), window == "0" ? 5u : 1u) << out;
    EXPECT_EQ(Occurrences(out, "\"severity\":\"critical\",\"repeated\":4}\n"), window == "0" ? 0u : 1u) << out;
    EXPECT_EQ(Occurrences(out, "\n"), window == "0" ? 6u : 3u) << out;
  }
  EXPECT_EQ(Occurrences(ReadFile(Log), "\"Trap!\""), 12u) << "the log keeps every trap";
}

// The history store: every trap the console shows is kept, and `dovrane history` prints it back.
class HistoryProgram : public ConsoleProgram {
 protected:
  // A maker's trap whose Message binding is Word, so that its entry and JSON can be told apart.
  static std::string Trap(const std::string& Word) {
    return trap_builder::V1Trap("1.3.6.1.4.1.8743.1.3", 3, {{"1.3.6.1.4.1.8743.1.3.2.3", Word}});
  }

  // Runs `dovrane history` with Args as the program's user, with the test's state folder: its
  // standard output, and its exit status in Status.
  std::string History(const std::vector<std::string>& Args, int* Status = nullptr) {
    std::vector<std::string> argv = {Program, "history"};
    argv.insert(argv.end(), Args.begin(), Args.end());
    const std::string out = Folder / "history-out.txt", err = Folder / "history-err.txt";
    TChildProcess child(AsProgramUser(argv), {"LC_ALL=C", "XDG_STATE_HOME=" + (Folder / "state")}, out, err);
    const auto status = child.Wait(kEventWait);
    EXPECT_TRUE(status && WIFEXITED(*status)) << ReadFile(err);
    if (Status) *Status = status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
    HistoryErr = ReadFile(err);
    return ReadFile(out);
  }

  // Sends Word's trap and waits until the console has shown it.
  void SendAndWait(const std::string& Word, const TLoopbackSender& Sender) {
    ASSERT_TRUE(Sender.Send(Port, Trap(Word)));
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(Out).find(Word) != std::string::npos; })) << ReadFile(Err);
  }

  // The store's integrity as SQLite itself finds it, read by Python's sqlite3 module.
  std::string IntegrityCheck(const std::string& Store) {
    return RunPython(
        "import sqlite3, sys\nprint(sqlite3.connect(sys.argv[1]).execute('PRAGMA integrity_check').fetchone()[0])\n",
        Store);
  }

  const std::string Store = Folder / "state/dovrane/history.sqlite3";
  std::string HistoryErr;  // what the last `dovrane history` said on standard error
};

// Two runs of the console, the second after a restart: the history lists each trap shown once, in
// the order shown, as the same JSON the console printed, and as the same entries; the store is in
// the state folder, the user's alone.
TEST_F(HistoryProgram, KeepsEveryTrapShownOnceAcrossARestart) {
  const TLoopbackSender sender;
  Start({"--json"});
  SendAndWait("alpha", sender);
  SendAndWait("bravo", sender);
  ASSERT_EQ(
      Peer.Send(Port, "1", {"1.3.6.1.4.1.8743.1.2", "10.0.0.6", "2", "0", "0", "1.3.6.1.2.1.2.2.1.1.7", "i", "7"}), "");
  ASSERT_TRUE(WaitUntil([&] { return Occurrences(ReadFile(Out), "\n") == 3; })) << ReadFile(Err);
  ASSERT_TRUE(Stop()) << ReadFile(Err);
  const std::string json = ReadFile(Out);

  Out = Folder / "stdout-text.txt";
  Start({});
  SendAndWait("charlie", sender);
  ASSERT_TRUE(Stop()) << ReadFile(Err);
  const std::string text = ReadFile(Out);

  int status = -1;
  const std::string listed = History({"--json"}, &status);
  EXPECT_EQ(status, 0) << HistoryErr;
  ASSERT_TRUE(listed.starts_with(json)) << listed;
  EXPECT_EQ(Occurrences(listed, "\n"), 4u) << listed;
  EXPECT_EQ(RunPython("import json, sys\n"
                      "for line in open(sys.argv[1]):\n"
                      "    o = json.loads(line)\n"
                      "    print(o['sender'], o['version'], o['pdu'], o['family'], o['trap'], o['specific'],\n"
                      "          [b['value'] for b in o['bindings']])\n",
                      Folder / "history-out.txt"),
            "127.0.0.1 1 trap Velmora Reboot request 3 ['alpha']\n"
            "127.0.0.1 1 trap Velmora Reboot request 3 ['bravo']\n"
            "127.0.0.1 1 trap Castrel linkDown 0 [7]\n"
            "127.0.0.1 1 trap Velmora Reboot request 3 ['charlie']\n");
  EXPECT_TRUE(History({}).ends_with(text));
  struct stat info {};
  ASSERT_EQ(lstat(Store.c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// The options of `dovrane history`, each alone and together, over three traps from two senders;
// a bad option or an unreadable store ends with status 2.
TEST_F(HistoryProgram, SelectsBySinceUntilSenderGrepAndLimit) {
  Start({"--listen", "127.0.0.1", "--listen", "::1"});
  SendAndWait("alpha", TLoopbackSender());
  SendAndWait("Bravo", TLoopbackSender(AF_INET6));
  SendAndWait("charlie", TLoopbackSender());
  ASSERT_TRUE(Stop()) << ReadFile(Err);
  ASSERT_NE(ReadFile(Out).find("::1"), std::string::npos) << ReadFile(Out);

  const std::string notStore = Folder / "not-a-store";
  std::ofstream(notStore) << "not a database at all, but long enough to be read as one's first page";
  const struct {
    std::vector<std::string> Args;
    std::string Words;  // the traps listed, in order
    int Status;
  } cases[] = {
      {{}, "alpha Bravo charlie", 0},
      {{"--since", "1h"}, "alpha Bravo charlie", 0},
      {{"--since", "2099-01-01"}, "", 0},
      {{"--until", "1h"}, "", 0},
      {{"--until=2099-01-01T00:00"}, "alpha Bravo charlie", 0},
      {{"--sender", "::1"}, "Bravo", 0},
      {{"--sender", "127.0.0.1"}, "alpha charlie", 0},
      {{"--sender", "127.0.0.2"}, "", 0},
      {{"--grep", "BRAVO"}, "Bravo", 0},
      {{"--grep", "reboot", "--sender", "127.0.0.1", "--limit", "1"}, "charlie", 0},
      {{"--limit", "2"}, "Bravo charlie", 0},
      {{"--since", "soon"}, "", 2},
      {{"--limit", "0"}, "", 2},
      {{"--history-file", Folder / "none.sqlite3"}, "", 2},
      {{"--history-file", notStore}, "", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.Args));
    int status = -1;
    const std::string listed = History(c.Args, &status);
    EXPECT_EQ(status, c.Status) << HistoryErr;
    std::string words;
    for (size_t at = 0; (at = listed.find("Message: ", at)) != std::string::npos;) {
      at += 9;
      words += (words.empty() ? "" : " ") + listed.substr(at, listed.find('\n', at) - at);
    }
    EXPECT_EQ(words, c.Words) << listed;
    EXPECT_EQ(HistoryErr.empty(), c.Status == 0) << HistoryErr;
  }
}

// Killed at once in the middle of a stream of traps: the store is intact, and what it keeps is
// what was shown, from the first trap on, without a gap (a cycle's rows are written after they
// were shown), up to a cycle before the last at least.
TEST_F(HistoryProgram, KilledMidStreamLeavesAnIntactPrefixOfWhatWasShown) {
  Start({});
  std::atomic<bool> stop = false;
  std::thread stream([&] {
    const TLoopbackSender sender;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (int i = 0; i < 5000 && !stop && std::chrono::steady_clock::now() < end; ++i) {
      sender.Send(Port, Trap("n" + std::to_string(i)));
      if (i % 10 == 9) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  // Once a cycle has shown more after one that showed 300, that one's rows were written: the kill
  // comes in the middle of the stream with rows in the store.
  size_t before = 0;
  const bool shown = WaitUntil([&] { return (before = Occurrences(ReadFile(Out), "Message: n")) >= 300; }) &&
                     WaitUntil([&] { return Occurrences(ReadFile(Out), "Message: n") > before; });
  Child->Signal(SIGKILL);
  Child->Wait(kEventWait);
  stop = true;
  stream.join();
  ASSERT_TRUE(shown) << ReadFile(Err);

  const std::string kept = History({});
  const std::string out = ReadFile(Out);
  EXPECT_GE(Occurrences(kept, "Message: n"), before) << HistoryErr;
  EXPECT_TRUE(out.starts_with(kept)) << Occurrences(kept, "Message: n") << " kept, " << Occurrences(out, "Message: n")
                                     << " shown";
  EXPECT_EQ(IntegrityCheck(Store), "ok\n");
}

// max-size holds while traps arrive: the store keeps the newest traps within the size, the oldest
// removed cycle by cycle, and gives the file system back what it no longer needs.
TEST_F(HistoryProgram, RetentionTrimsToTheConfiguredSizeWhileTrapsArrive) {
  const std::string config = Folder / "dovrane.conf";
  std::ofstream(config) << "[history]\nmax-size = 128KiB\n";
  Start({"--config", config});
  const TLoopbackSender sender;
  const std::string filler(300, 'f');
  // Bursts of 50, each shown before the next is sent: none is lost, and many cycles trim.
  for (int burst = 0; burst < 30; ++burst) {
    for (int i = burst * 50; i < (burst + 1) * 50; ++i)
      ASSERT_TRUE(sender.Send(Port, Trap("n" + std::to_string(i) + " " + filler)));
    const std::string last = "Message: n" + std::to_string(burst * 50 + 49) + " ";
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(Out).find(last) != std::string::npos; })) << ReadFile(Err);
  }
  ASSERT_TRUE(Stop()) << ReadFile(Err);

  const std::string kept = History({});
  EXPECT_TRUE(kept.ends_with("Message: n1499 " + filler + "\n\n"));
  EXPECT_EQ(kept.find("Message: n0 "), std::string::npos);
  EXPECT_GT(Occurrences(kept, "Message: n"), 20u);
  // The rows' pages within the size; the file within it and the slack kept for reuse.
  EXPECT_EQ(
      RunPython(
          "import sqlite3, sys\n"
          "db = sqlite3.connect(sys.argv[1])\n"
          "page = db.execute('PRAGMA page_size').fetchone()[0]\n"
          "used = db.execute('PRAGMA page_count').fetchone()[0] - db.execute('PRAGMA freelist_count').fetchone()[0]\n"
          "print(used * page <= 128 * 1024, db.execute('PRAGMA page_count').fetchone()[0] * page <= 136 * 1024 + "
          "page)\n",
          Store),
      "True True\n");
  EXPECT_EQ(IntegrityCheck(Store), "ok\n");
}

// A history that cannot be written (its folder the program's user may not write) is told once;
// the traps are still shown and logged.
TEST_F(HistoryProgram, AStoreThatCannotBeWrittenIsToldOnceAndTrapsAreStillShown) {
  const std::string locked = Folder / "locked";
  fs::create_directory(locked);
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  if (geteuid() != 0 && access(locked.c_str(), W_OK) == 0) GTEST_SKIP() << "this user may write any folder";
  Start({"--log", "--history-file", locked + "/history.sqlite3"});
  const TLoopbackSender sender;
  SendAndWait("alpha", sender);
  SendAndWait("bravo", sender);
  SendAndWait("charlie", sender);
  ASSERT_TRUE(Stop()) << ReadFile(Err);
  const std::string err = ReadFile(Err);
  EXPECT_EQ(Occurrences(err, "the history is not written until it can be"), 1u) << err;
  EXPECT_NE(err.find(locked + "/history.sqlite3"), std::string::npos) << err;
  EXPECT_EQ(Occurrences(ReadFile(Log), "\"Message: "), 3u);
  EXPECT_FALSE(fs::exists(locked + "/history.sqlite3"));
}

// --replay N prints the history's newest N traps first, under a line that says where they come
// from, then the new ones; the earlier ones are neither logged nor kept again. With --json, the
// line goes to standard error and standard output holds JSON lines only.
TEST_F(HistoryProgram, ReplayShowsEarlierTrapsUnderTheSeparator) {
  const TLoopbackSender sender;
  Start({});
  for (const char* word : {"alpha", "bravo", "charlie"}) SendAndWait(word, sender);
  ASSERT_TRUE(Stop()) << ReadFile(Err);
  const std::string first = ReadFile(Out);
  const std::string alphaEnd = "Message: alpha\n\n";
  ASSERT_NE(first.find(alphaEnd), std::string::npos) << first;
  const std::string bravoOn = first.substr(first.find(alphaEnd) + alphaEnd.size());  // bravo's and charlie's entries

  Out = Folder / "replayed.txt";
  Start({"--replay", "2", "--log"});
  const std::string expected = "earlier traps from history\n\n" + bravoOn;
  ASSERT_TRUE(WaitUntil([&] { return ReadFile(Out).size() >= expected.size(); })) << ReadFile(Out);
  SendAndWait("delta", sender);
  ASSERT_TRUE(Stop()) << ReadFile(Err);
  const std::string replayed = ReadFile(Out);
  ASSERT_TRUE(replayed.starts_with(expected)) << replayed;
  EXPECT_NE(replayed.find("Message: delta", expected.size()), std::string::npos);
  EXPECT_EQ(Occurrences(ReadFile(Log), "\"Message: "), 1u) << "only delta is logged";
  EXPECT_EQ(Occurrences(History({}), "Message: "), 4u) << "each trap kept once";

  Out = Folder / "replayed.json";
  Start({"--replay", "1", "--json"});
  ASSERT_TRUE(WaitUntil([&] { return ReadFile(Out).ends_with("\n"); })) << ReadFile(Err);
  ASSERT_TRUE(Stop()) << ReadFile(Err);
  EXPECT_EQ(ReadFile(Out), History({"--json", "--limit", "1"}));
  EXPECT_NE(ReadFile(Err).find("dovrane: earlier traps from history: 1 trap\n"), std::string::npos) << ReadFile(Err);
}

// --no-history keeps none.
TEST_F(HistoryProgram, NoHistoryKeepsNone) {
  Start({"--no-history"});
  SendAndWait("alpha", TLoopbackSender());
  ASSERT_TRUE(Stop()) << ReadFile(Err);
  EXPECT_FALSE(fs::exists(Store));
}

}  // namespace
