// The polling cycle end to end: a real TTrapListener on a loopback port, traps from net-snmp's
// snmptrap or raw datagrams, the pane's lines object and a real traps.log in a temporary folder.
#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "app/core/logoutput.h"
#include "app/core/paneoutput.h"
#include "app/core/pollcycle.h"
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

// A cycle whose log cannot be written until Mend() is called: a file stands where the log's folder
// should be. It keeps the notices the cycle gives.
class BlockedLog : public PollCycle {
 protected:
  void SetUp() override {
    PollCycle::SetUp();
    std::ofstream(Folder / "blocked");
    UnwritableLog.OnNotice = [this](const std::string& text) { Notices.push_back(text); };
  }
  void Mend() { std::filesystem::remove(Folder / "blocked"); }

  const TTrapLogFile Unwritable{TrapLogPathIn(Folder / "blocked")};
  TTrapOutputs BlockedOutputs;
  TPaneOutput& BlockedPane = BlockedOutputs.Add<TPaneOutput>(Lines);
  TLogOutput& UnwritableLog = BlockedOutputs.Add<TLogOutput>(Queue, Unwritable, [] { return true; });
  TPollCycle BlockedCycle{Receiver, Catalogue, BlockedOutputs, Timer, Clock};
  std::vector<std::string> Notices;
};

TEST_F(BlockedLog, FailureRestartsTimerAndKeepsRecordsForTheNextCycle) {
  SendTrap("1", {"1.3.6.1.4.1.8743.1.3", "127.0.0.1", "6", "1", "0"});
  EXPECT_THROW(BlockedCycle.Run(), EInOutError);
  EXPECT_EQ(Timer.Calls, "off on ");
  EXPECT_EQ(Queue.Count(), 1u);
  Mend();
  BlockedCycle.Run();
  EXPECT_TRUE(Queue.Empty());
  EXPECT_EQ(ReadFile(Unwritable.Path()), "\"01/24/14 10:15:30\",\"Trap!\",\"127.0.0.1\",\"Velmora\",\"Running\"\r\n");
  // Told once that the failure is over; later write-outs are not news.
  SendTrap("1", {"1.3.6.1.4.1.8743.1.3", "127.0.0.1", "6", "1", "0"});
  BlockedCycle.Run();
  EXPECT_EQ(Notices, std::vector<std::string>{Unwritable.Path() + " is written again"});
}

// While the log cannot be written its records wait up to the queue's limit; what finds the queue
// full is not kept, which is said once when it begins and counted when writing works again.
TEST_F(BlockedLog, RecordsBeyondTheQueueLimitAreCountedNotKept) {
  Queue.SetLimits(2, TLogQueue::DefaultMaxBytes);
  for (const char* specific : {"1", "2"}) SendTrap("1", {"1.3.6.1.4.1.8743.1.3", "127.0.0.1", "6", specific, "0"});
  EXPECT_THROW(BlockedCycle.Run(), EInOutError);
  for (const char* specific : {"3", "4"}) SendTrap("1", {"1.3.6.1.4.1.8743.1.3", "127.0.0.1", "6", specific, "0"});
  EXPECT_THROW(BlockedCycle.Run(), EInOutError);
  EXPECT_EQ(BlockedCycle.ShownCount(), 4u);  // the pane shows them all
  EXPECT_EQ(Notices, std::vector<std::string>{Unwritable.Path() +
                                              " cannot be written and 2 records wait for it: newer records are not "
                                              "kept until it can"});
  Mend();
  BlockedCycle.Run();
  EXPECT_EQ(Notices.back(), Unwritable.Path() + " is written again; 2 records lost while it could not be written");
  EXPECT_EQ(ReadFile(Unwritable.Path()),
            "\"01/24/14 10:15:30\",\"Trap!\",\"127.0.0.1\",\"Velmora\",\"Running\"\r\n"
            "\"01/24/14 10:15:30\",\"Trap!\",\"127.0.0.1\",\"Velmora\",\"Powerfail\"\r\n");
}

// A record larger than the queue's byte limit could never be kept, whatever the log: it is told
// as such, with its size, and counted; it does not pass for a log that cannot be written, nor
// silence the notice of the full queue that follows.
TEST_F(BlockedLog, RecordTooLargeToKeepIsToldAsSuchAndDoesNotSilenceAFullQueue) {
  Queue.SetLimits(1, 100);
  const std::string message(100, 'm');
  SendTrap("1", {"1.3.6.1.4.1.8743.1.3", "127.0.0.1", "6", "1", "0", "1.3.6.1.4.1.8743.1.3.2.3", "s", message});
  BlockedCycle.Run();  // nothing was kept, so nothing is written and nothing fails
  const std::string large =
      "\"01/24/14 10:15:30\",\"Trap!\",\"127.0.0.1\",\"Velmora\",\"Running\",\"Message: " + message + "\"";
  EXPECT_EQ(Notices, std::vector<std::string>{Unwritable.Path() + ": a record of " + std::to_string(large.size()) +
                                              " octets was too large to keep"});
  SendTrap("1", {"1.3.6.1.4.1.8743.1.3", "127.0.0.1", "6", "2", "0"});
  EXPECT_THROW(BlockedCycle.Run(), EInOutError);
  SendTrap("1", {"1.3.6.1.4.1.8743.1.3", "127.0.0.1", "6", "3", "0"});
  EXPECT_THROW(BlockedCycle.Run(), EInOutError);
  ASSERT_EQ(Notices.size(), 2u);
  EXPECT_EQ(Notices[1],
            Unwritable.Path() + " cannot be written and 1 record wait for it: newer records are not kept until it can");
  Mend();
  BlockedCycle.Run();
  // Only the record the full queue refused was lost to the failure.
  EXPECT_EQ(Notices.back(), Unwritable.Path() + " is written again; 1 record lost while it could not be written");
  EXPECT_EQ(UnwritableLog.RecordsDropped(), 2u);
  EXPECT_EQ(ReadFile(Unwritable.Path()), "\"01/24/14 10:15:30\",\"Trap!\",\"127.0.0.1\",\"Velmora\",\"Powerfail\"\r\n");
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
  constexpr int Total = 10000, Batch = 1000;
  for (int sent = 0; sent < Total;) {
    for (int i = 0; i < Batch; ++i, ++sent) ASSERT_TRUE(Sender.Send(Port, WithSequence(datagram, at, sent)));
    // Cycles as the timer would run them, until this batch is in: the repeated cycles wait for
    // late datagrams, so the receiver is not told to expect them.
    const auto deadline = std::chrono::steady_clock::now() + kEventWait;
    while (Cycle.ShownCount() < static_cast<uint64_t>(sent) && std::chrono::steady_clock::now() < deadline) Cycle.Run();
    ASSERT_EQ(Cycle.ShownCount(), static_cast<uint64_t>(sent));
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
