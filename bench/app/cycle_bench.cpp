// Where a trap's time goes after it is decoded: building its entry, the pane's insert plus trim
// (on a full pane against an empty one), the console's output and the log record; the whole of
// it, decoding included, for hostile traps of growing size; then one whole polling cycle that
// handles 1,000 waiting traps on a loopback socket, logging on. Receiving and decoding alone are
// measured by the benchmarks under bench/snmp.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>

#include "app/console/terminaltext.h"
#include "app/core/bindingtext.h"
#include "app/core/paneoutput.h"
#include "app/core/pollcycle.h"
#include "app/core/polling.h"
#include "app/core/trapcatalogue.h"
#include "app/core/trapjson.h"
#include "app/system/logplace.h"
#include "snmp/traplistener.h"
#include "support/eventwait.h"
#include "support/loopback_sender.h"
#include "support/tempfolder.h"
#include "support/trap_builder.h"

namespace {

// A typical entry: line 1, uptime and three bindings, about 180 characters.
const std::string& SampleEntry() {
  static const std::string entry =
      "01/24/14 10:15:30\tTrap! \t10.0.0.5/192.168.1.9\tVelmora\tPowerfail\r\n\tUpTime: 1-02:03:04\r\n"
      "\tName: Front office\r\n\tMessage: Mains lost\r\n\t1.3.6.1.2.1.1.5.0: velmora-ups-07\r\n";
  return entry;
}

// A typical trap: three bindings.
const std::string& SampleTrap() {
  static const std::string trap = trap_builder::V1Trap("1.3.6.1.4.1.8743.1.3", 2,
                                                       {{"1.3.6.1.2.1.1.1.0", "Front office"},
                                                        {"1.3.6.1.4.1.8743.1.3.2.3", "Mains lost"},
                                                        {"1.3.6.1.2.1.1.5.0", "velmora-ups-07"}});
  return trap;
}

// A datagram decoded as a receive leaves it, without a socket: the record and the datagram's size.
class TDecodedTrap : public TRecordTrapReceiver {
 public:
  TDecodedTrap() : TRecordTrapReceiver(FRecord) {}
  bool Decode(const std::string& Datagram) {
    FSize = Datagram.size();
    return FRecord.ParseMessage(Datagram);
  }
  TReceiveOutcome ReceiveTrap() override { return TReceiveOutcome::Received; }
  const std::string& HostIP() const override { return FHost; }
  size_t DatagramSize() const override { return FSize; }

 private:
  TSNMPRec FRecord;
  std::string FHost = "192.168.1.9";
  size_t FSize = 0;
};

// The trap the cycle makes of what the receiver decoded: its record, named by the catalogue.
void MakeTrap(const TTrapReceiver& Receiver, const TTrapCatalogue& Catalogue, TClock& Clock, TTrap& Trap) {
  Receiver.CopyTrap(Trap);
  Trap.Time = Clock.Now();
  Catalogue.NameTrap(Trap);
}

// The entry of the sample trap.
TDisplayEntry SampleTrapEntry() {
  TDecodedTrap receiver;
  receiver.Decode(SampleTrap());
  TSystemClock clock;
  TTrap trap;
  MakeTrap(receiver, TTrapCatalogue(), clock, trap);
  return BuildEntry(trap, DateTimeText(trap.Time));
}

// The record and entry of a decoded trap: date-time, host, description, uptime and three binding
// lines, into a record kept from one trap to the next, as the cycle keeps it.
void BM_BuildEntry(benchmark::State& state) {
  TDecodedTrap receiver;
  if (!receiver.Decode(SampleTrap())) {
    state.SkipWithError("the sample trap does not decode");
    return;
  }
  TSystemClock clock;
  const TTrapCatalogue catalogue;
  TDateTimeTexts dateTimes;  // as the cycle keeps them
  TTrap trap;
  for (auto _ : state) {
    MakeTrap(receiver, catalogue, clock, trap);
    benchmark::DoNotOptimize(BuildEntry(trap, dateTimes.TextOf(trap.Time)));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BuildEntry);

// The console's output of one entry: escaped, split into lines and written to a file.
void BM_ConsoleOutput(benchmark::State& state) {
  std::FILE* out = std::fopen("/dev/null", "w");
  const std::string entry = SampleTrapEntry().Text();
  for (auto _ : state) std::fputs(FormatEntryForConsole(entry).c_str(), out);
  std::fclose(out);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ConsoleOutput);

// The log record of one entry, and its share of one write-out of 1,000 records to traps.log.
void BM_LogRecord(benchmark::State& state) {
  constexpr int Batch = 1000;
  TTempFolder folder;
  const TTrapLogFile logFile(TrapLogPathIn(folder.Path().string()));
  TLogQueue queue;
  const TDisplayEntry entry = SampleTrapEntry();
  for (auto _ : state) {
    for (int i = 0; i < Batch; ++i) queue.Push(QuoteForLog(entry));
    logFile.FlushLogQueue(queue);
    state.PauseTiming();
    std::filesystem::remove(logFile.Path());
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * Batch);
}
BENCHMARK(BM_LogRecord);

// What the cycle does to the pane per entry: insert at the top, then trim from the bottom.
void InsertAndTrim(TPaneLines& lines, const std::string& entry = SampleEntry()) {
  lines.Insert(0, entry);
  while (lines.TextLength() > TPaneOutput::PaneLimit) lines.Delete(lines.Count() - 1);
}

// Everything a trap of the costliest shape makes, after it is received: decoding, the entry, the
// pane's insert and trim, the log record, the console's text and the JSON. Variable-bindings nest
// Depth SEQUENCEs, so that every binding's name and value is the rest of the message; the time
// per octet stays within a small factor as the depth grows, and entries stop growing once the
// bindings shown reach their bound.
void BM_NestedBindingsTrap(benchmark::State& state) {
  const std::string trap = trap_builder::V1TrapWithBindingContent(
      "1.3.6.1.4.1.8743.1.3", 1, trap_builder::NestedSequences(static_cast<size_t>(state.range(0))));
  TDecodedTrap receiver;
  TSystemClock clock;
  const TTrapCatalogue catalogue;
  const std::string dateTime = DateTimeText(clock.Now());
  TTrap record;
  for (auto _ : state) {
    receiver.Decode(trap);
    MakeTrap(receiver, catalogue, clock, record);
    const TDisplayEntry entry = BuildEntry(record, dateTime);
    TPaneLines lines;
    InsertAndTrim(lines, entry.Text() + "\r\n");
    benchmark::DoNotOptimize(QuoteForLog(entry));
    benchmark::DoNotOptimize(FormatEntryForConsole(entry.Text()));
    benchmark::DoNotOptimize(TrapJson(record));
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(trap.size()));
}
BENCHMARK(BM_NestedBindingsTrap)->Arg(1000)->Arg(4000)->Arg(16400)->Unit(benchmark::kMillisecond);

// Entries into a pane that starts empty; refilled from empty every 500 entries (about 95,000
// characters, below the limit, so nothing is trimmed).
void BM_PaneInsertEmpty(benchmark::State& state) {
  constexpr int Batch = 500;
  for (auto _ : state) {
    state.PauseTiming();
    TPaneLines lines;
    state.ResumeTiming();
    for (int i = 0; i < Batch; ++i) InsertAndTrim(lines);
    benchmark::DoNotOptimize(lines.TextLength());
    state.PauseTiming();
    lines = TPaneLines();  // freed outside the timing
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * Batch);
}
BENCHMARK(BM_PaneInsertEmpty);

// Entries into a pane kept full at the limit: every insert trims old lines from the bottom.
void BM_PaneInsertFull(benchmark::State& state) {
  constexpr int Batch = 500;
  TPaneLines lines;
  const size_t entriesToFill = TPaneOutput::PaneLimit / SampleEntry().size() + 1;
  for (size_t i = 0; i < entriesToFill; ++i) InsertAndTrim(lines);
  for (auto _ : state) {
    for (int i = 0; i < Batch; ++i) InsertAndTrim(lines);
    benchmark::DoNotOptimize(lines.TextLength());
  }
  state.SetItemsProcessed(state.iterations() * Batch);
}
BENCHMARK(BM_PaneInsertFull);

class TIdleTimer : public TCycleTimer {
 public:
  void SetEnabled(bool) override {}
  void RunNextCycleAtOnce() override {}
};

// The program's polling over listeners on loopback ports, showing traps on a pane and appending
// their records to traps.log in a temporary folder.
class TBenchCycle {
 public:
  explicit TBenchCycle(size_t ListenerCount)
      : FPolling(Settings(ListenerCount, FFolder), FLines, FTimer, [] { return true; }) {
    FPolling.Cycle().SetReceiveBudget(std::chrono::seconds(60));
    FPolling.Cycle().Run();  // binds every listener, which then drains its socket
  }

  // Sends Count copies of Datagram to the first listener and waits until its queue holds them.
  bool Queue(const std::string& Datagram, size_t Count) {
    TUdpSocket& sock = FPolling.Listener(0).Socket();
    for (size_t i = 0; i < Count; ++i) FSender.Send(sock.LocalPort(), Datagram);
    return WaitUntil([&] { return sock.QueuedCount() == Count; });
  }

  TPollCycle& Cycle() { return FPolling.Cycle(); }
  const TPaneLines& Lines() const { return FLines; }
  void RemoveLog() { std::filesystem::remove(FPolling.LogFile().Path()); }

 private:
  static TPollingSettings Settings(size_t ListenerCount, const TTempFolder& Folder) {
    TPollingSettings settings;
    settings.LogFile = TrapLogPathIn(Folder.Path().string());
    settings.TrapPort = 0;  // each listener its own free port
    settings.Listen.assign(ListenerCount, "127.0.0.1");
    return settings;
  }

  TTempFolder FFolder;
  TPaneLines FLines;
  TIdleTimer FTimer;
  TPolling FPolling;
  const TLoopbackSender FSender;
};

// One cycle that takes 1,000 queued v1 traps, shows them on a full pane and appends their records
// to traps.log; with a second listener beside the first, idle, which must cost the storm nothing.
void BM_CycleWithThousandTraps(benchmark::State& state) {
  constexpr size_t Traps = 1000;
  TBenchCycle bench(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    const uint64_t before = bench.Cycle().ShownCount();
    if (!bench.Queue(SampleTrap(), Traps)) {
      state.SkipWithError("not every trap was queued");
      return;
    }
    state.ResumeTiming();
    bench.Cycle().Run();
    if (bench.Cycle().ShownCount() - before != Traps) {
      state.SkipWithError("not every queued trap was shown");
      return;
    }
    state.PauseTiming();
    bench.RemoveLog();  // keep the file small between iterations
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(Traps));
}
BENCHMARK(BM_CycleWithThousandTraps)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// One cycle that takes 1,000 queued datagrams that are no SNMP message: what a flood of junk costs
// the cycle, counted as ignored and shown nowhere.
void BM_CycleWithThousandJunkDatagrams(benchmark::State& state) {
  constexpr size_t Datagrams = 1000;
  TBenchCycle bench(1);
  for (auto _ : state) {
    state.PauseTiming();
    const uint64_t before = bench.Cycle().Ignored().Total();
    if (!bench.Queue("\x01\x02 not an SNMP message", Datagrams)) {
      state.SkipWithError("not every datagram was queued");
      return;
    }
    state.ResumeTiming();
    bench.Cycle().Run();
    if (bench.Cycle().Ignored().Total() - before != Datagrams || bench.Lines().Count() != 0) {
      state.SkipWithError("a datagram was left or shown");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(Datagrams));
}
BENCHMARK(BM_CycleWithThousandJunkDatagrams)->Unit(benchmark::kMillisecond);

}  // namespace
