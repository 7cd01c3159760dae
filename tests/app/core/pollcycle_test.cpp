// The polling cycle end to end: a real TTrapListener on a loopback port, traps from net-snmp's
// snmptrap or raw datagrams, the pane's lines object and a real traps.log in a temporary folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "app/core/logoutput.h"
#include "app/core/lossreport.h"
#include "app/core/paneoutput.h"
#include "app/core/pollcycle.h"
#include "app/core/polling.h"
#include "app/core/trapjson.h"
#include "app/system/logplace.h"
#include "snmp/traplistener.h"
#include "support/awaitingreceiver.h"
#include "support/loopback_sender.h"
#include "support/tempfolder.h"
#include "support/trap_builder.h"
#include "tests/common/occurrences.h"
#include "tests/common/snmptrappeer.h"

namespace {

// The timer's calls in order: "off", "on", "now" (run the next cycle at once).
class TRecordingTimer : public TCycleTimer {
 public:
  void SetEnabled(bool Enabled) override { Calls += Enabled ? "on " : "off "; }
  void RunNextCycleAtOnce() override { Calls += "now "; }
  std::string Calls;
};

// 24 January 2014, at 10:15:30 unless a test sets another time of day: the C locale shows it as
// "01/24/14 10:15:30". Its monotonic time moves on by Step at every reading.
class TFixedClock : public TClock {
 public:
  std::chrono::steady_clock::time_point Monotonic() override {
    const auto moment = FMoment;
    FMoment += Step;
    return moment;
  }
  std::chrono::milliseconds Step{0};
  int Hour = 10, Minute = 15, Second = 30;

  std::tm Now() override {
    std::tm t{};
    t.tm_year = 114;
    t.tm_mday = 24;
    t.tm_hour = Hour;
    t.tm_min = Minute;
    t.tm_sec = Second;
    return t;
  }

 private:
  std::chrono::steady_clock::time_point FMoment;
};

constexpr const char* DateTime = "01/24/14 10:15:30";

// What the cycle hands its outputs, kept: each trap's entry and JSON. The write of trap FailAt
// (counted from 1) throws.
class TRecordingOutput : public TTrapOutput {
 public:
  void Write(const TShownTrap& Shown) override {
    Entries.push_back(Shown.Entry.Text());
    Jsons.push_back(TrapJson(Shown.Trap));
    if (Entries.size() == FailAt) throw std::runtime_error("display failed");
  }
  std::vector<std::string> Entries, Jsons;
  size_t FailAt = 0;
};

class PollCycle : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TSnmptrapPeer::Available()) GTEST_SKIP() << "snmptrap is not installed";
    std::setlocale(LC_TIME, "C");
    ASSERT_EQ(Snmp.Receive(0), TListenResult::NothingWaiting);  // binds; nothing is waiting yet
    Port = Snmp.Socket().LocalPort();
    ASSERT_GT(Port, 0);
    Lines.OnChange = [this] { ++PaneChanges; };
  }

  void SendTrap(const std::string& version, const std::vector<std::string>& pdu) {
    ASSERT_EQ(Peer.Send(Port, version, pdu), "");
    Receiver.Expect(1);
  }

  void SendDatagram(const std::string& datagram) {
    ASSERT_TRUE(Sender.Send(Port, datagram));
    Receiver.Expect(1);
  }

  std::string LogText() const { return ReadFile(LogFile.Path()); }
  bool LogExists() const { return std::filesystem::exists(LogFile.Path()); }

  TTempFolder Folder;
  TTrapListener Snmp{"127.0.0.1", 0};
  TAwaitingReceiver Receiver{Snmp};
  TPaneLines Lines;
  TRecordingTimer Timer;
  TLogQueue Queue;
  TTrapLogFile LogFile{TrapLogPathIn(Folder.Path().string())};
  TFixedClock Clock;
  bool LogToFile = true;
  TTrapCatalogue Catalogue;
  TTrapOutputs Outputs;
  TPaneOutput& Pane = Outputs.Add<TPaneOutput>(Lines);
  TLogOutput& Log = Outputs.Add<TLogOutput>(Queue, LogFile, [this] { return LogToFile; });
  TRecordingOutput& Shown = Outputs.Add<TRecordingOutput>();
  TPollCycle Cycle{Receiver, Catalogue, Outputs, Timer, Clock};
  TSnmptrapPeer Peer;
  TLoopbackSender Sender;
  int PaneChanges = 0;
  int Port = 0;
};

TEST_F(PollCycle, EntriesNewestFirstAndLogRecordsInArrivalOrder) {
  // Agent address differing from the sender, uptime and two labelled bindings.
  SendTrap("1", {"1.3.6.1.4.1.8743.1.3", "10.0.0.5", "6", "2", "12345", "1.3.6.1.2.1.1.1.0", "s", "Front office",
                 "1.3.6.1.4.1.8743.1.2.1.3", "x", "05"});
  // Agent address equal to the sender; TimeTicks above 2^31, which the record holds as negative:
  // a device up for 347 days.
  SendTrap("1", {"1.3.6.1.4.1.8743.1.2", "127.0.0.1", "6", "8", "3000000000", "1.3.6.1.4.1.8743.1.2.1.1", "x",
                 "001A2B3C4D5E"});
  // No bindings and zero uptime: a single line.
  SendTrap("1", {"1.3.6.1.4.1.8743.1.1.4.2", "127.0.0.1", "6", "0", "0"});
  // Unnamed trap, a day of uptime, a number binding and a Gauge32 above 2^31, shown unsigned.
  SendTrap("1", {"1.3.6.1.4.1.8743.2", "10.0.0.5", "6", "7", "8640000", "1.3.6.1.4.1.8743.1.3.2.5", "i", "41",
                 "1.3.6.1.4.1.8743.1.3.2.6", "u", "4000000000"});
  Cycle.Run();

  const std::string a = std::string(DateTime) +
                        "\tTrap! \t10.0.0.5/127.0.0.1\tVelmora\tPowerfail\r\n\tUpTime: 00:02:03\r\n"
                        "\tName: Front office\r\n\tConnected: SRC LIVE ";
  const std::string b = std::string(DateTime) +
                        "\tTrap! \t127.0.0.1\tCastrel\tPowerfail\r\n\tUpTime: 347-05:20:00\r\n"
                        "\tSerial: 00-1A-2B-3C-4D-5E";
  const std::string c = std::string(DateTime) + "\tTrap! \t127.0.0.1\tCastrel-\tDestination connected";
  const std::string d = std::string(DateTime) +
                        "\tTrap! \t10.0.0.5/127.0.0.1\tOID:1.3.6.1.4.1.8743.2 \tSpecific:7\r\n\tUpTime: 1-00:00:00\r\n"
                        "\tTemperature: 41C\r\n\tMemory: 4000000000%";
  EXPECT_EQ(Lines.Text(), d + "\r\n\r\n" + c + "\r\n\r\n" + b + "\r\n\r\n" + a + "\r\n\r\n");
  EXPECT_EQ(PaneChanges, 1);
  EXPECT_EQ(Cycle.ShownCount(), 4u);
  EXPECT_EQ(LogText(),
            "\"01/24/14 10:15:30\",\"Trap!\",\"10.0.0.5/127.0.0.1\",\"Velmora\",\"Powerfail\",\"UpTime: 00:02:03\","
            "\"Name: Front office\",\"Connected: SRC LIVE \"\r\n"
            "\"01/24/14 10:15:30\",\"Trap!\",\"127.0.0.1\",\"Castrel\",\"Powerfail\",\"UpTime: 347-05:20:00\","
            "\"Serial: 00-1A-2B-3C-4D-5E\"\r\n"
            "\"01/24/14 10:15:30\",\"Trap!\",\"127.0.0.1\",\"Castrel-\",\"Destination connected\"\r\n"
            "\"01/24/14 10:15:30\",\"Trap!\",\"10.0.0.5/127.0.0.1\",\"OID:1.3.6.1.4.1.8743.2\",\"Specific:7\","
            "\"UpTime: 1-00:00:00\",\"Temperature: 41C\",\"Memory: 4000000000%\"\r\n");
  EXPECT_TRUE(Queue.Empty());
  EXPECT_EQ(Timer.Calls, "off on ");
}

// Real traps at midnight: the time is shown; generic traps are named beside the family the
// enterprise has; an OCTET STRING that is not text (a MAC address) shows as hex pairs where the
// catalogue has no label for it, text and labelled forms as before.
TEST_F(PollCycle, MidnightGenericTrapsAndBinaryValues) {
  Clock.Hour = Clock.Minute = Clock.Second = 0;
  SendTrap("1", {"1.3.6.1.4.1.8743.1.2", "10.0.0.6", "2", "0", "0", "1.3.6.1.2.1.2.2.1.6.1", "x", "00A0C9144E2F",
                 "1.3.6.1.2.1.2.2.1.2.1", "s", "eth0\tuplink", "1.3.6.1.4.1.8743.1.2.1.1", "x", "00A0C9144E2F"});
  SendTrap("1", {"1.3.6.1.4.1.8743.2", "127.0.0.1", "0", "7", "0", "1.3.6.1.2.1.1.5.0", "x", "7F80FF"});
  SendTrap("1", {"1.3.6.1.4.1.8743.1.3", "127.0.0.1", "6", "2", "0"});
  Cycle.Run();
  EXPECT_EQ(Lines.Text(),
            "01/24/14 00:00:00\tTrap! \t127.0.0.1\tVelmora\tPowerfail\r\n\r\n"
            "01/24/14 00:00:00\tTrap! \t127.0.0.1\tOID:1.3.6.1.4.1.8743.2 \tcoldStart\r\n"
            "\t1.3.6.1.2.1.1.5.0: \x7F\x80\xFF\r\n\r\n"
            "01/24/14 00:00:00\tTrap! \t10.0.0.6/127.0.0.1\tCastrel\tlinkDown\r\n"
            "\t1.3.6.1.2.1.2.2.1.6.1: 00:A0:C9:14:4E:2F\r\n\t1.3.6.1.2.1.2.2.1.2.1: eth0\tuplink\r\n"
            "\tSerial: 00-A0-C9-14-4E-2F\r\n\r\n");
  EXPECT_EQ(LogText(),
            "\"01/24/14 00:00:00\",\"Trap!\",\"10.0.0.6/127.0.0.1\",\"Castrel\",\"linkDown\","
            "\"1.3.6.1.2.1.2.2.1.6.1: 00:A0:C9:14:4E:2F\",\"1.3.6.1.2.1.2.2.1.2.1: eth0\tuplink\","
            "\"Serial: 00-A0-C9-14-4E-2F\"\r\n"
            "\"01/24/14 00:00:00\",\"Trap!\",\"127.0.0.1\",\"OID:1.3.6.1.4.1.8743.2\",\"coldStart\","
            "\"1.3.6.1.2.1.1.5.0: \\x7F\x80\xFF\"\r\n"
            "\"01/24/14 00:00:00\",\"Trap!\",\"127.0.0.1\",\"Velmora\",\"Powerfail\"\r\n");
}

TEST_F(PollCycle, ForeignTrapsAndVersion2cAreDroppedWithoutTouchingPaneOrFile) {
  SendTrap("1", {"1.3.6.1.4.1.87430.1", "10.0.0.5", "6", "1", "100"});
  SendTrap("2c", {"100", "1.3.6.1.4.1.8743.1.3", "1.3.6.1.2.1.1.1.0", "s", "Front office"});
  Cycle.Run();
  EXPECT_EQ(PaneChanges, 0);
  EXPECT_EQ(Lines.Count(), 0);
  EXPECT_FALSE(LogExists());
  EXPECT_EQ(Timer.Calls, "off on ");
}

TEST_F(PollCycle, NothingWaitingTouchesNeitherPaneNorFile) {
  Cycle.Run();
  EXPECT_EQ(PaneChanges, 0);
  EXPECT_EQ(Lines.UpdateCount(), 0);
  EXPECT_FALSE(LogExists());
  EXPECT_EQ(Timer.Calls, "off on ");
}

TEST_F(PollCycle, LoggingOffDiscardsRecordsAndNeverCreatesTheFile) {
  LogToFile = false;
  SendTrap("1", {"1.3.6.1.4.1.8743.1.3", "10.0.0.5", "6", "1", "0"});
  Cycle.Run();
  EXPECT_EQ(Lines.Count(), 2);
  EXPECT_TRUE(Queue.Empty());
  EXPECT_FALSE(LogExists());
}

TEST_F(PollCycle, PaneIsTrimmedFromTheBottomToTheLimit) {
  const std::string entry = std::string(DateTime) + "\tTrap! \t127.0.0.1\tVelmora\tRunning";
  const size_t entryInPane = entry.size() + 4;  // the entry, its CR LF and the empty separator line
  // Old lines of 100 characters (102 with CR LF), then one short line, so that the next entry
  // makes the text exactly as long as the limit.
  const size_t room = TPaneOutput::PaneLimit - entryInPane;
  for (size_t i = 0; i < room / 102; ++i) Lines.Insert(0, std::string(100, 'o'));
  Lines.Insert(0, std::string(room % 102 - 2, 's'));
  ASSERT_EQ(Lines.TextLength(), room);
  PaneChanges = 0;

  SendTrap("1", {"1.3.6.1.4.1.8743.1.3", "127.0.0.1", "6", "1", "0"});
  Cycle.Run();
  EXPECT_EQ(Lines.TextLength(), TPaneOutput::PaneLimit);  // exactly the limit: nothing removed
  EXPECT_EQ(Lines.Strings(Lines.Count() - 1), std::string(100, 'o'));

  SendTrap("1", {"1.3.6.1.4.1.8743.1.3", "127.0.0.1", "6", "1", "0"});
  SendTrap("1", {"1.3.6.1.4.1.8743.1.3", "127.0.0.1", "6", "1", "0"});
  Cycle.Run();
  // Two more entries: old lines went one at a time from the bottom until the text fit.
  EXPECT_LE(Lines.TextLength(), TPaneOutput::PaneLimit);
  EXPECT_GT(Lines.TextLength() + 102, TPaneOutput::PaneLimit);
  EXPECT_EQ(Lines.TextLength(), Lines.Text().size());
  EXPECT_EQ(Lines.Text().substr(0, 3 * entryInPane), entry + "\r\n\r\n" + entry + "\r\n\r\n" + entry + "\r\n\r\n");
  EXPECT_EQ(PaneChanges, 2);
  EXPECT_EQ(Lines.UpdateCount(), 0);
}

// Items nested in bindings make every name and value the rest of the message: the entry shows the
// bindings while their names and values take at most four times the datagram's octets, then one
// line counts the rest, and the JSON lists the same bindings. A datagram as large whose items do not
// nest is shown whole, even where its octets become nearly four times as much text.
TEST_F(PollCycle, BindingsAreShownWholeUpToABoundAndTheRestIsCounted) {
  using namespace trap_builder;
  const std::string velmora = "1.3.6.1.4.1.8743.1.3";
  const std::string address(65400, '\xFF');
  const std::string wide =
      V1TrapWithBindingContent(velmora, 1, Tlv(0x30, Oid("1.3.6.1.4.1.8743.1.3.2.3") + Tlv(0x40, address)));
  const std::string nested = V1TrapWithBindingContent(velmora, 1, NestedSequences(16400));
  const std::vector<std::string>& entries = Shown.Entries;
  const std::vector<std::string>& jsons = Shown.Jsons;
  SendDatagram(wide);
  SendDatagram(nested);
  Cycle.Run();
  ASSERT_EQ(entries.size(), 2u);

  std::string dotted = "255";
  for (size_t i = 1; i < address.size(); ++i) dotted += ".255";
  EXPECT_TRUE(entries[0].ends_with("\tUpTime: 00:00:01\r\n\tMessage: " + dotted));
  EXPECT_EQ(jsons[0].find("bindings_not_shown"), std::string::npos);

  TSNMPRec decoded;
  ASSERT_TRUE(decoded.ParseMessage(nested));
  const auto size = [&](size_t i) {
    return decoded.BindingList[i].ObjectId.size() + decoded.BindingList[i].ValueText.size();
  };
  size_t shown = 0, octets = 0, leftOctets = 0;
  while (octets + size(shown) <= 4 * nested.size()) octets += size(shown++);
  for (size_t i = shown; i < decoded.BindingList.size(); ++i) leftOctets += size(i);
  const size_t left = decoded.BindingList.size() - shown;
  ASSERT_GT(left, 1000u);
  const std::string lastLine =
      "\r\n\t[" + std::to_string(left) + " more bindings not shown: " + std::to_string(leftOctets) + " octets]";
  EXPECT_TRUE(entries[1].ends_with(lastLine)) << entries[1].substr(entries[1].rfind('\t'));
  EXPECT_TRUE(jsons[1].ends_with("],\"bindings_not_shown\":" + std::to_string(left) + "}"));
  EXPECT_EQ(Occurrences(jsons[1], "{\"oid\":"), shown);
  EXPECT_TRUE(LogText().ends_with(lastLine.substr(3) + "\"\r\n"));
}

// An output that throws keeps neither the trap nor the end of the cycle from the outputs after it:
// the pane and the log have the trap it failed on, the log is written, the timer restarts, and
// its failure passes through; the traps still waiting are shown by the next cycle.
TEST_F(PollCycle, AnOutputThatThrowsDoesNotStopTheOthers) {
  for (const char* code : {"1", "2", "3"}) SendTrap("1", {"1.3.6.1.4.1.8743.1.3", "127.0.0.1", "6", code, "0"});
  TTrapOutputs outputs;
  outputs.Add<TRecordingOutput>().FailAt = 2;
  outputs.Add<TPaneOutput>(Lines);
  outputs.Add<TLogOutput>(Queue, LogFile, [] { return true; });
  TPollCycle cycle{Receiver, Catalogue, outputs, Timer, Clock};
  EXPECT_THROW(cycle.Run(), std::runtime_error);
  EXPECT_EQ(Timer.Calls, "off on ");
  EXPECT_EQ(Lines.UpdateCount(), 0);
  EXPECT_EQ(PaneChanges, 1);
  EXPECT_EQ(Lines.Count(), 4);
  const std::string prefix = "\"01/24/14 10:15:30\",\"Trap!\",\"127.0.0.1\",\"Velmora\",\"";
  EXPECT_EQ(LogText(), prefix + "Running\"\r\n" + prefix + "Powerfail\"\r\n");
  EXPECT_TRUE(Queue.Empty());

  cycle.Run();
  EXPECT_EQ(cycle.ShownCount(), 3u);
  EXPECT_EQ(LogText(), prefix + "Running\"\r\n" + prefix + "Powerfail\"\r\n" + prefix + "Reboot request\"\r\n");
}

// A log that cannot be written while a file stands where its folder should be, until Mend().
class BlockedLog : public PollCycle {
 protected:
  void Mend() { std::filesystem::remove(Folder / "blocked"); }

  // The record of a Velmora trap of this name sent from 127.0.0.1 at the clock's time.
  static std::string Record(const std::string& Name) {
    return "\"01/24/14 10:15:30\",\"Trap!\",\"127.0.0.1\",\"Velmora\",\"" + Name + "\"\r\n";
  }

  const TTrapLogFile Unwritable{TrapLogPathIn(Folder / "blocked")};
  std::vector<std::string> Notices;
};

// While the log cannot be written its records wait up to the queue's limits; what finds the queue
// full is not kept, which is said once when it begins and counted when writing works again. A
// record larger than the byte limit could never be kept, whatever the log: it is told as such,
// with its size, and counted; it does not pass for a log that cannot be written, nor silence the
// notice of the full queue that follows. Once the log is written again that is told once; later
// write-outs are not news.
TEST_F(BlockedLog, RecordsWaitUpToTheQueueLimitsAndWhatIsNotKeptIsToldAndCounted) {
  const std::string message(100, 'm');
  const std::string large =
      "\"01/24/14 10:15:30\",\"Trap!\",\"127.0.0.1\",\"Velmora\",\"Running\",\"Message: " + message + "\"";
  const std::string path = Unwritable.Path();
  const std::string again = path + " is written again";
  const auto full = [&path](const char* waiting) {
    return path + " cannot be written and " + waiting + " wait for it: newer records are not kept until it can";
  };
  struct TCycle {
    std::vector<std::vector<std::string>> Traps;  // each one's specific code, then its bindings
    bool Fails;
  };
  const struct {
    const char* Case;
    size_t MaxRecords, MaxBytes;
    std::vector<TCycle> Cycles;  // before the log is mended
    size_t Waiting;              // records then
    std::vector<std::string> Notices;
    uint64_t Dropped;
    std::vector<std::string> Written;  // the trap names of the records written once it is mended
  } cases[] = {
      {"one record waits",
       TLogQueue::DefaultMaxRecords,
       TLogQueue::DefaultMaxBytes,
       {{{{"1"}}, true}},
       1,
       {again},
       0,
       {"Running"}},
      {"beyond the queue's count",
       2,
       TLogQueue::DefaultMaxBytes,
       {{{{"1"}, {"2"}}, true}, {{{"3"}, {"4"}}, true}},
       2,
       {full("2 records"), again + "; 2 records lost while it could not be written"},
       2,
       {"Running", "Powerfail"}},
      {"too large to keep",
       1,
       100,
       {{{{"1", "1.3.6.1.4.1.8743.1.3.2.3", "s", message}}, false}, {{{"2"}}, true}, {{{"3"}}, true}},
       1,
       {path + ": a record of " + std::to_string(large.size()) + " octets was too large to keep", full("1 record"),
        again + "; 1 record lost while it could not be written"},
       2,
       {"Powerfail"}},
  };
  const auto send = [this](const std::vector<std::string>& trap) {
    std::vector<std::string> pdu = {"1.3.6.1.4.1.8743.1.3", "127.0.0.1", "6", trap.front(), "0"};
    pdu.insert(pdu.end(), trap.begin() + 1, trap.end());
    SendTrap("1", pdu);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    std::filesystem::remove_all(Folder / "blocked");  // the folder the case before mended
    std::ofstream(Folder / "blocked");
    Notices.clear();
    Timer.Calls.clear();
    TLogQueue queue;
    queue.SetLimits(c.MaxRecords, c.MaxBytes);
    TTrapOutputs outputs;
    outputs.Add<TPaneOutput>(Lines);
    TLogOutput& log = outputs.Add<TLogOutput>(queue, Unwritable, [] { return true; });
    log.OnNotice = [this](const std::string& text) { Notices.push_back(text); };
    TPollCycle cycle{Receiver, Catalogue, outputs, Timer, Clock};
    size_t sent = 0;
    for (const TCycle& before : c.Cycles) {
      for (const auto& trap : before.Traps) send(trap);
      sent += before.Traps.size();
      if (before.Fails)
        EXPECT_THROW(cycle.Run(), EInOutError);
      else
        EXPECT_NO_THROW(cycle.Run());
    }
    EXPECT_EQ(cycle.ShownCount(), sent);  // the pane shows them all
    EXPECT_EQ(queue.Count(), c.Waiting);
    std::string restarts;
    for (size_t i = 0; i < c.Cycles.size(); ++i) restarts += "off on ";
    EXPECT_EQ(Timer.Calls, restarts);  // a failed write-out still restarts the timer
    Mend();
    cycle.Run();
    EXPECT_TRUE(queue.Empty());
    send({"1"});
    cycle.Run();
    EXPECT_EQ(Notices, c.Notices);
    EXPECT_EQ(log.RecordsDropped(), c.Dropped);
    std::string written;
    for (const std::string& name : c.Written) written += Record(name);
    EXPECT_EQ(ReadFile(Unwritable.Path()), written + Record("Running"));
  }
}

// A queue that fills while the log can be written (limits far below the defaults) is told for
// each stretch: the notice comes again once the queue has drained and fills anew.
TEST_F(PollCycle, EachStretchOfAFullQueueIsTold) {
  std::vector<std::string> notices;
  Log.OnNotice = [&](const std::string& text) { notices.push_back(text); };
  Queue.SetLimits(1, TLogQueue::DefaultMaxBytes);
  for (int stretch = 1; stretch <= 2; ++stretch) {
    SendTrap("1", {"1.3.6.1.4.1.8743.1.3", "127.0.0.1", "6", "1", "0"});
    SendTrap("1", {"1.3.6.1.4.1.8743.1.3", "127.0.0.1", "6", "2", "0"});
    Cycle.Run();
    EXPECT_EQ(notices.size(), static_cast<size_t>(stretch));
  }
  EXPECT_EQ(notices.back(), LogFile.Path() +
                                ": 1 record wait for it, as many as are kept: newer records are not "
                                "kept until they are written");
  EXPECT_EQ(Log.RecordsDropped(), 2u);
  const std::string running = "\"01/24/14 10:15:30\",\"Trap!\",\"127.0.0.1\",\"Velmora\",\"Running\"\r\n";
  EXPECT_EQ(LogText(), running + running);
}

// Every datagram is shown or counted under its reason, and told of with its sender; none of the
// ignored ones ends the loop before the trap behind them.
TEST_F(PollCycle, EveryDatagramIsShownOrCountedAsIgnoredByReason) {
  std::vector<std::string> told;
  Cycle.OnIgnored = [&told](const TIgnoredDatagram& ignored) {
    told.push_back(std::string(IgnoreReasonText(ignored.Reason)) + " / " + ignored.Detail + " / " + ignored.Sender);
  };
  SendDatagram("junk");
  SendDatagram("");
  // Well-formed but for its PDU's tag, 0xE3: junk that parses is still junk.
  SendDatagram(std::string("\x30\x07\x02\x01\x00\x04\x00\xE3\x00", 9));
  SendTrap("1", {"1.3.6.1.4.1.87430.1", "10.0.0.5", "6", "1", "100"});
  SendTrap("2c", {"100", "1.3.6.1.4.1.8743.1.3.0.1"});  // notifications are not accepted by default
  SendTrap("1", {"1.3.6.1.4.1.8743.1.3", "127.0.0.1", "6", "1", "0"});
  Cycle.Run();
  EXPECT_EQ(Cycle.ShownCount(), 1u);
  EXPECT_EQ(Lines.Count(), 2);
  const TIgnoredCounts& ignored = Cycle.Ignored();
  EXPECT_EQ(ignored.ByReason(), "3 not decodable, 1 not accepted, 1 of another enterprise");
  EXPECT_EQ(told,
            (std::vector<std::string>{"not decodable /  / 127.0.0.1", "not decodable / empty datagram / 127.0.0.1",
                                      "not decodable / unknown PDU type 0xE3 / 127.0.0.1",
                                      "of another enterprise / 1.3.6.1.4.1.87430.1 / 127.0.0.1",
                                      "not accepted / SNMPv2c SNMPv2-Trap / 127.0.0.1"}));
}

// The program's polling, as a front end makes it, over two listeners on loopback ports of their
// own, logging off. Datagrams are sent before a cycle runs; the cycles run once every one is
// waiting in the process or lost, so that none can come late.
class Polling : public ::testing::Test {
 protected:
  void Open(TAcceptedVersions Accepted) {
    TPollingSettings settings;
    settings.TrapPort = 0;
    settings.Listen = {"127.0.0.1", "127.0.0.1"};
    settings.Accepted = Accepted;
    Program = std::make_unique<TPolling>(settings, Lines, Timer, [] { return false; });
  }

  TUdpSocket& Socket(size_t Index) { return Program->Listener(Index).Socket(); }

  // Binds listener Index without draining its socket yet.
  void Bind(size_t Index) { ASSERT_TRUE(Socket(Index).Bind("127.0.0.1", 0)); }

  void Send(size_t Index, const std::string& Datagram) {
    ASSERT_TRUE(Sender.Send(Socket(Index).LocalPort(), Datagram));
  }

  // Cycles until no listener holds a datagram.
  void RunCycles() {
    while (Program->QueuedCount() > 0) Program->Cycle().Run();
  }

  TPaneLines Lines;
  TRecordingTimer Timer;
  std::unique_ptr<TPolling> Program;
  TLoopbackSender Sender;
};

// Each listener loses datagrams both ways, the system's buffer full while nobody drains it and
// the process's queue full: the polling's loss, which the status bar and the console's totals
// tell, is every listener's, so that with what was shown it accounts for every datagram sent.
TEST_F(Polling, LossIsSummedOverEveryListener) {
  Open({});
  constexpr uint64_t Sent = 50;  // to each listener: far more than its buffer of a few holds
  uint64_t takenByTheTest = 0;
  TDatagramLoss each[2];
  for (size_t i = 0; i < 2; ++i) {
    Socket(i).RecvBufferSize = 4096;
    Socket(i).QueueMaxDatagrams = 1;
    Bind(i);
    for (uint64_t n = 0; n < Sent; ++n) Send(i, trap_builder::V1Trap("1.3.6.1.4.1.8743.1.3", 1, {}));
    // Starts the draining; the datagram this receive may take is not shown.
    const uint64_t taken = Program->Listener(i).Receive(0) == TListenResult::Decoded ? 1 : 0;
    takenByTheTest += taken;
    ASSERT_TRUE(WaitUntil([&] { return taken + Socket(i).QueuedCount() + Socket(i).Loss().Total() == Sent; }));
    each[i] = Socket(i).Loss();
    EXPECT_GT(each[i].System, 0u);
    EXPECT_GT(each[i].QueueFull, 0u);
  }
  RunCycles();
  const TDatagramLoss loss = Program->Loss();
  EXPECT_EQ(loss.System, each[0].System + each[1].System);
  EXPECT_EQ(loss.QueueFull, each[0].QueueFull + each[1].QueueFull);
  const uint64_t shown = Program->Cycle().ShownCount();
  EXPECT_EQ(takenByTheTest + shown + loss.Total(), 2 * Sent);
  EXPECT_EQ(Program->Count(), ShownText(shown, loss.Total()));
}

// SNMPv2c notifications accepted, SNMPv1 traps not: what is not shown is counted under its reason
// and told with what it was, and none of it holds back the traps behind it on either listener.
TEST_F(Polling, EachDatagramNotShownIsCountedUnderItsReason) {
  using namespace trap_builder;
  Open({.V1 = false, .V2c = true});
  Socket(1).MaxDatagramSize = 200;
  for (size_t i = 0; i < 2; ++i) {
    Bind(i);
    ASSERT_EQ(Program->Listener(i).Receive(0), TListenResult::NothingWaiting);  // starts the draining
  }
  // An SNMPv2c message of the PDU Tag whose variable-bindings hold these bindings.
  const auto v2c = [](uint8_t tag, const std::string& bindings) {
    return Tlv(0x30, Integer(1) + OctetString("public") +
                         Tlv(tag, Integer(7) + Integer(0) + Integer(0) + Tlv(0x30, bindings)));
  };
  const std::string upTime = Tlv(0x30, Oid("1.3.6.1.2.1.1.3.0") + Tlv(0x43, std::string(1, '\0')));
  const std::string running = Tlv(0x30, Oid("1.3.6.1.6.3.1.1.4.1.0") + Oid("1.3.6.1.4.1.8743.1.3.0.1"));
  std::vector<std::string> told;
  Program->Cycle().OnIgnored = [&told](const TIgnoredDatagram& ignored) {
    told.push_back(std::string(IgnoreReasonText(ignored.Reason)) + " / " + ignored.Detail + " / " + ignored.Sender);
  };
  Send(0, V1Trap("1.3.6.1.4.1.8743.1.3", 1, {}));
  Send(0, v2c(0xA0, Tlv(0x30, Oid("1.3.6.1.2.1.1.3.0") + Tlv(0x05, ""))));  // a GetRequest
  Send(0, v2c(0xA7, upTime));                                               // no snmpTrapOID.0
  Send(0, v2c(0xA7, upTime + running));
  Send(1, V1Trap("1.3.6.1.4.1.8743.1.3", 2, {{"1.3.6.1.4.1.8743.1.3.2.3", std::string(200, 'm')}}));
  Send(1, v2c(0xA7, upTime + running));
  ASSERT_TRUE(WaitUntil([&] { return Program->QueuedCount() == 6; }));
  RunCycles();
  EXPECT_EQ(Program->Cycle().ShownCount(), 2u);
  EXPECT_EQ(Program->Cycle().Ignored().ByReason(), "2 not decodable, 2 not accepted");
  std::sort(told.begin(), told.end());
  EXPECT_EQ(told, (std::vector<std::string>{"not accepted / SNMPv1 trap / 127.0.0.1",
                                            "not accepted / SNMPv2c GetRequest / 127.0.0.1",
                                            "not decodable / SNMPv2c SNMPv2-Trap without snmpTrapOID.0 / 127.0.0.1",
                                            "not decodable / datagram too long / 127.0.0.1"}));
  EXPECT_EQ(Occurrences(Lines.Text(), "\tVelmora\tRunning\r\n"), 2u) << Lines.Text();
}

// A datagram captured from snmptrap with a six-digit sequence number in a binding's value, which
// the bulk tests patch for each copy.
std::string CaptureSequencedTrap(const TSnmptrapPeer& peer) {
  TUdpSocket capture;
  capture.Bind("127.0.0.1", 0);
  const std::string error =
      peer.Send(capture.LocalPort(), "1",
                {"1.3.6.1.4.1.8743.1.3", "10.0.0.5", "6", "9", "100", "1.3.6.1.4.1.8743.1.3.2.3", "s", "seq=000000"});
  if (!error.empty()) throw std::runtime_error(error);
  if (capture.Receive(std::chrono::milliseconds(kEventWaitMs)) != TReceiveResult::Datagram)
    throw std::runtime_error("no datagram captured");
  return capture.Taken().Bytes;
}

std::string WithSequence(std::string datagram, size_t at, int n) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%06d", n);
  datagram.replace(at, 6, digits);
  return datagram;
}

TEST_F(PollCycle, SpentBudgetEndsTheCycleNormallyAndAsksForTheNextAtOnce) {
  const std::string datagram = CaptureSequencedTrap(Peer);
  const size_t at = datagram.find("seq=") + 4;
  for (int i = 0; i < 5; ++i) SendDatagram(WithSequence(datagram, at, i));
  // Each receive takes a millisecond of the clock: two fit a budget of two.
  Clock.Step = std::chrono::milliseconds(1);
  Cycle.SetReceiveBudget(std::chrono::milliseconds(2));
  Cycle.Run();
  EXPECT_EQ(Timer.Calls, "off on now ");
  EXPECT_EQ(Cycle.ShownCount(), 2u);
  EXPECT_NE(LogText().find("seq=000001"), std::string::npos);  // the write-out still ran
  Cycle.Run();
  EXPECT_EQ(Cycle.ShownCount(), 4u);
  Timer.Calls.clear();
  Cycle.Run();  // the last one, then nothing waits: a normal end
  EXPECT_EQ(Cycle.ShownCount(), 5u);
  EXPECT_EQ(Timer.Calls, "off on ");
}

TEST_F(PollCycle, BurstOfTenThousandTrapsAllShownAndLoggedInOrder) {
  const std::string datagram = CaptureSequencedTrap(Peer);
  const size_t at = datagram.find("seq=") + 4;
  // A hundred receives a cycle, as a storm cuts cycles short.
  Clock.Step = std::chrono::milliseconds(1);
  Cycle.SetReceiveBudget(std::chrono::milliseconds(100));
  // A chunk must fit the system's receive buffer even while the socket's reader does not run: an
  // unprivileged process gets twice net.core.rmem_max, 416 KiB on a stock kernel, where a small
  // datagram takes about 830 octets on loopback, so about 500 of them fill it.
  constexpr int Total = 10000, Chunk = 100;
  for (int sent = 0; sent < Total;) {
    for (int i = 0; i < Chunk; ++i, ++sent) ASSERT_TRUE(Sender.Send(Port, WithSequence(datagram, at, sent)));
    // Cycles as the timer would run them, until this chunk is in: the repeated cycles wait for
    // late datagrams, so the receiver is not told to expect them.
    const auto deadline = std::chrono::steady_clock::now() + kEventWait;
    while (Cycle.ShownCount() < static_cast<uint64_t>(sent) && std::chrono::steady_clock::now() < deadline) Cycle.Run();
    ASSERT_EQ(Cycle.ShownCount(), static_cast<uint64_t>(sent)) << Snmp.Socket().Loss().Total() << " lost";
  }
  std::istringstream log(LogText());
  int n = 0;
  for (std::string line; std::getline(log, line); ++n) {
    char expected[16];
    std::snprintf(expected, sizeof expected, "seq=%06d", n);
    ASSERT_NE(line.find(expected), std::string::npos) << "record " << n << ": " << line;
  }
  EXPECT_EQ(n, Total);
  EXPECT_LE(Lines.TextLength(), TPaneOutput::PaneLimit);
  EXPECT_NE(Lines.Strings(2).find("seq=009999"), std::string::npos);
}

}  // namespace
