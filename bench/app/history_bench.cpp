// The history store's speed: Append of 1,000 rows a transaction, as one cycle of a storm hands
// them over, into a growing store and into one held at its size limit; then the reader's queries
// over a store of 1,000,000 rows (100 senders, 30 days): the newest rows, a time window, a sender,
// a search of the texts, a follower's poll when nothing is new, and the restart view.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "app/history/historyreader.h"
#include "app/history/historywriter.h"
#include "support/tempfolder.h"

namespace {

constexpr int64_t kSecondUs = 1'000'000;

// A typical shown trap: three bindings, an entry of about 180 characters.
THistoryRow SampleRow(int64_t Number, int64_t ReceivedUs) {
  return THistoryRow{
      ReceivedUs,
      60,
      std::string("10.0.").append(std::to_string(Number % 100 / 10)).append(".").append(std::to_string(Number % 100)),
      "192.168.1.9",
      "1",
      "trap",
      "1.3.6.1.4.1.8743.1.3",
      6,
      2,
      "Velmora",
      "Powerfail",
      static_cast<uint32_t>(Number),
      R"([{"oid":"1.3.6.1.2.1.1.1.0","tag":4,"value":"Front office"},{"oid":"1.3.6.1.4.1.8743.1.3.2.3","tag":4,)"
      R"("value":"Mains lost"},{"oid":"1.3.6.1.2.1.1.5.0","tag":4,"value":"velmora-ups-07"}])",
      "01/24/14 10:15:30\tTrap! \t10.0.0.5/192.168.1.9\tVelmora\tPowerfail\r\n\tUpTime: 1-02:03:04\r\n"
      "\tName: Front office\r\n\tMessage: Mains lost #" +
          std::to_string(Number) + "\r\n\t1.3.6.1.2.1.1.5.0: velmora-ups-07\r\n",
      "",
  };
}

std::vector<THistoryRow> Batch(int64_t First, size_t Count, int64_t ReceivedUs) {
  std::vector<THistoryRow> rows;
  for (size_t i = 0; i < Count; ++i) rows.push_back(SampleRow(First + static_cast<int64_t>(i), ReceivedUs));
  return rows;
}

// Append of 1,000 rows a call. A store held at MaxBytes (the argument, MiB; 0: the default
// 1 GiB, never reached here) also removes as many rows as it adds, each call.
void BM_Append1000(benchmark::State& state) {
  TTempFolder folder;
  THistoryRetention retention;
  if (state.range(0) > 0) retention.MaxBytes = static_cast<uint64_t>(state.range(0)) << 20;
  THistoryWriter writer(folder / "history.sqlite3", retention,
                        [&](const std::string& line) { state.SkipWithError(line.c_str()); });
  int64_t next = 0;
  const int64_t now = SystemTimeUs();
  if (state.range(0) > 0)
    while (next < (state.range(0) << 20) / 300) writer.Append(Batch(next, 1000, now)), next += 1000;
  // The same rows each call but for their number: made beforehand, so that only Append is timed.
  std::vector<THistoryRow> rows = Batch(next, 1000, now);
  for (auto _ : state) {
    if (!writer.Append(rows)) state.SkipWithError("Append failed");
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Append1000)->Arg(0)->Arg(64)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

// One store of 1,000,000 rows for every query, made once.
struct TBigStore {
  TTempFolder Folder;
  std::string Path = Folder / "history.sqlite3";
  int64_t StartUs = 0;
  static constexpr int64_t Rows = 1'000'000;
  static constexpr int64_t SpanUs = int64_t{30} * 24 * 3600 * kSecondUs;
  TBigStore() {
    StartUs = SystemTimeUs() - SpanUs;
    THistoryWriter writer(Path, {}, {});
    for (int64_t first = 0; first < Rows; first += 1000) {
      std::vector<THistoryRow> rows;
      for (int64_t n = first; n < first + 1000; ++n) rows.push_back(SampleRow(n, StartUs + SpanUs / Rows * n));
      if (first == Rows / 2) rows[7].EntryText += "\tRARE-WORD\r\n";
      writer.Append(rows);
    }
  }
};

TBigStore& BigStore() {
  static TBigStore store;
  return store;
}

void RunQuery(benchmark::State& state, const THistoryFilter& Filter) {
  THistoryReader reader(BigStore().Path);
  size_t found = 0;
  for (auto _ : state) {
    const std::vector<THistoryRecord> records = reader.Query(Filter);
    found = records.size();
    benchmark::DoNotOptimize(records.data());
  }
  state.counters["rows"] = static_cast<double>(found);
}

void BM_QueryNewest100(benchmark::State& state) {
  THistoryFilter filter;
  filter.Limit = 100;
  RunQuery(state, filter);
}
BENCHMARK(BM_QueryNewest100)->Unit(benchmark::kMicrosecond);

// One hour in the middle of the month: about 1,400 rows.
void BM_QueryOneHour(benchmark::State& state) {
  const int64_t middle = BigStore().StartUs + TBigStore::SpanUs / 2;
  THistoryFilter filter;
  filter.SinceUs = middle;
  filter.UntilUs = middle + 3600 * kSecondUs;
  RunQuery(state, filter);
}
BENCHMARK(BM_QueryOneHour)->Unit(benchmark::kMicrosecond);

void BM_QuerySenderNewest100(benchmark::State& state) {
  THistoryFilter filter;
  filter.Sender = "10.0.4.42";
  filter.Limit = 100;
  RunQuery(state, filter);
}
BENCHMARK(BM_QuerySenderNewest100)->Unit(benchmark::kMicrosecond);

// A text found in one row: every row's texts are searched.
void BM_QueryGrepAllRows(benchmark::State& state) {
  THistoryFilter filter;
  filter.Grep = "rare-word";
  RunQuery(state, filter);
}
BENCHMARK(BM_QueryGrepAllRows)->Unit(benchmark::kMillisecond);

// The same search within one day.
void BM_QueryGrepOneDay(benchmark::State& state) {
  THistoryFilter filter;
  filter.Grep = "rare-word";
  filter.SinceUs = BigStore().StartUs + TBigStore::SpanUs / 2 - 12 * 3600 * kSecondUs;
  filter.UntilUs = *filter.SinceUs + 24 * 3600 * kSecondUs;
  RunQuery(state, filter);
}
BENCHMARK(BM_QueryGrepOneDay)->Unit(benchmark::kMillisecond);

// A follower's poll once a second when nothing is new.
void BM_AfterNothingNew(benchmark::State& state) {
  THistoryReader reader(BigStore().Path);
  const int64_t last = reader.LastId();
  for (auto _ : state) benchmark::DoNotOptimize(reader.After(last, 1000));
}
BENCHMARK(BM_AfterNothingNew)->Unit(benchmark::kMicrosecond);

// The restart view of a window: as much as a pane of 131,072 characters holds.
void BM_LatestForThePane(benchmark::State& state) {
  THistoryReader reader(BigStore().Path);
  size_t found = 0;
  for (auto _ : state) {
    const std::vector<THistoryRecord> records = reader.Latest(100'000, 131'072);
    found = records.size();
  }
  state.counters["rows"] = static_cast<double>(found);
}
BENCHMARK(BM_LatestForThePane)->Unit(benchmark::kMicrosecond);

}  // namespace
