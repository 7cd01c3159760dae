// The history store's reader: its filters, following what a writer adds, the restart view, and
// reading while a writer writes; what it cannot read it says, and it never changes the file.
#include "app/history/historyreader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "app/history/historyerror.h"
#include "support/eventwait.h"
#include "support/tempfolder.h"
#include "tests/app/history/historyfixture.h"

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

// Stores are written through TTestWriter into a temporary folder and read back through
// THistoryReader, so each side is checked against the other. The HistoryQuery tests start from six
// rows whose ids, 1 to 6, follow the table in SetUp, and they name the rows they expect by those
// ids. Two orders matter: Query goes by time received, while After and Latest give rows by id. The
// HistoryReader tests make their own files, as they need a writer at work, an empty file or files
// that are no store.
constexpr int64_t kMinuteUs = 60'000'000;

// Keeps the order of the records, so comparing the result checks the order as well as which rows
// came.
std::vector<int64_t> Ids(const std::vector<THistoryRecord>& Records) {
  std::vector<int64_t> ids;
  for (const THistoryRecord& record : Records) ids.push_back(record.Id);
  return ids;
}

// Six rows a minute apart, from two senders, with texts to find in each searched field; written
// out of time order once (row 6 is dated before row 5), as after a clock set back.
class HistoryQuery : public testing::Test {
 protected:
  void SetUp() override {
    const struct {
      int64_t Minute;
      const char* Sender;
      // A std::string, unlike its neighbours, because row 3 holds a NUL and a plain C string would
      // end there.
      std::string Entry;
      const char* Family;
      const char* Name;
      const char* Bindings;
    } rows[] = {
        {0, "10.0.0.1", "Powerfail at the front office", "Velmora", "Powerfail", "[]"},
        {1, "10.0.0.10", "door open", "Castrel", "DoorOpen", R"([{"value":"caf\u00e9 café"}])"},
        {2, "10.0.0.1", "nul\0then MAINS lost"s, "", "", "[]"},
        {3, "10.0.0.10", "caf\xE9 closed", "", "", "[]"},
        {5, "10.0.0.1", "temperature high", "Velmora", "TempHigh", R"([{"value":"42 C"}])"},
        {4, "10.0.0.1", "100% load", "Velmora", "Load", "[]"},
    };
    std::vector<THistoryRow> written;
    for (const auto& r : rows) {
      THistoryRow row = NumberedRow(0, kDecember18Us + r.Minute * kMinuteUs, r.Entry);
      // The texts NumberedRow fills in must all be replaced: its family "Velmora" and name
      // "Powerfail" would otherwise make the grep cases match every row.
      row.Sender = r.Sender;
      row.Family = r.Family;
      row.TrapName = r.Name;
      row.Json = r.Bindings;
      written.push_back(row);
    }
    TTestWriter writer(Path);
    // One call writes all six, so the ids follow the table. If it fails, GoogleTest does not run
    // the test's body.
    ASSERT_TRUE(writer.Writer.Append(written));
  }

  // Declared before Path, which is initialised from it.
  TTempFolder Folder;
  const std::string Path = Folder / "history.sqlite3";
};

TEST_F(HistoryQuery, FiltersTogether) {
  const auto at = [](int64_t minute) { return kDecember18Us + minute * kMinuteUs; };
  const struct {
    const char* What;
    std::function<void(THistoryFilter&)> Set;
    std::vector<int64_t> Ids;
  } cases[] = {
      {"everything, by time", [](THistoryFilter&) {}, {1, 2, 3, 4, 6, 5}},
      {"newest first", [&](THistoryFilter& f) { f.NewestFirst = true; }, {5, 6, 4, 3, 2, 1}},
      {"since includes its time", [&](THistoryFilter& f) { f.SinceUs = at(2); }, {3, 4, 6, 5}},
      {"until excludes its time", [&](THistoryFilter& f) { f.UntilUs = at(2); }, {1, 2}},
      {"a window",
       [&](THistoryFilter& f) {
         // Minutes 1, 2 and 3 are inside; row 6, at minute 4 exactly, is already outside.
         f.SinceUs = at(1);
         f.UntilUs = at(4);
       },
       {2, 3, 4}},
      {"an empty window",
       [&](THistoryFilter& f) {
         // Row 6 is dated at this very minute, yet a window that ends where it starts holds
         // nothing.
         f.SinceUs = at(4);
         f.UntilUs = at(4);
       },
       {}},
      {"the sender exactly, not a prefix", [&](THistoryFilter& f) { f.Sender = "10.0.0.1"; }, {1, 3, 6, 5}},
      {"an unknown sender", [&](THistoryFilter& f) { f.Sender = "10.0.0"; }, {}},
      {"grep in either case", [&](THistoryFilter& f) { f.Grep = "POWERFAIL"; }, {1}},
      {"grep past a NUL", [&](THistoryFilter& f) { f.Grep = "mains"; }, {3}},
      {"grep in the family", [&](THistoryFilter& f) { f.Grep = "castrel"; }, {2}},
      {"grep in the name", [&](THistoryFilter& f) { f.Grep = "temphigh"; }, {5}},
      {"grep in the JSON", [&](THistoryFilter& f) { f.Grep = "42 c"; }, {5}},
      {"grep of code page 1252 in entries and in the JSON's UTF-8",
       [&](THistoryFilter& f) { f.Grep = "CAF\xE9"; },
       {2, 4}},
      {"grep of a character that is not a letter", [&](THistoryFilter& f) { f.Grep = "%"; }, {6}},
      {"grep finds nothing in the sender", [&](THistoryFilter& f) { f.Grep = "10.0.0"; }, {}},
      {"the newest two, oldest first", [&](THistoryFilter& f) { f.Limit = 2; }, {6, 5}},
      {"the newest two, newest first",
       [&](THistoryFilter& f) {
         // The limit picks the newest rows whichever way they are listed: the same two as in the
         // case before, only turned round.
         f.Limit = 2;
         f.NewestFirst = true;
       },
       {5, 6}},
      {"a limit beyond the rows", [&](THistoryFilter& f) { f.Limit = 100; }, {1, 2, 3, 4, 6, 5}},
      {"all of them",
       [&](THistoryFilter& f) {
         // Since leaves rows 2 to 6, the sender leaves 3, 5 and 6, and all three contain an "e",
         // row 6 only in its family "Velmora". The limit then drops row 3, the oldest by time.
         f.SinceUs = at(1);
         f.Sender = "10.0.0.1";
         f.Grep = "e";
         f.Limit = 2;
       },
       {6, 5}},
  };
  // One reader serves all the cases, so a filter that lingered from one query to the next would
  // show.
  THistoryReader reader(Path);
  for (const auto& c : cases) {
    THistoryFilter filter;
    c.Set(filter);
    EXPECT_EQ(Ids(reader.Query(filter)), c.Ids) << c.What;
  }
}

// Following: the rows after an id in the order written, as many as asked; nothing after the last.
TEST_F(HistoryQuery, AfterGivesTheRowsWrittenSinceAnId) {
  THistoryReader reader(Path);
  EXPECT_EQ(reader.LastId(), 6);
  // Row 5 comes before row 6 here, though Query lists them the other way round by time.
  EXPECT_EQ(Ids(reader.After(0, 100)), (std::vector<int64_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(Ids(reader.After(2, 3)), (std::vector<int64_t>{3, 4, 5}));
  EXPECT_TRUE(reader.After(6, 100).empty());
  EXPECT_TRUE(reader.After(2, 0).empty());
  {
    // Opened while the reader is open: the same reader must see the new rows without being made
    // again.
    TTestWriter writer(Path);
    ASSERT_TRUE(writer.Writer.Append(NumberedRows(7, 2)));
  }
  const std::vector<THistoryRecord> added = reader.After(6, 100);
  EXPECT_EQ(Ids(added), (std::vector<int64_t>{7, 8}));
  EXPECT_EQ(added[1].Row, NumberedRow(8));
  EXPECT_EQ(reader.LastId(), 8);
}

// The restart view: the newest rows, oldest first, as many as fit both bounds.
TEST_F(HistoryQuery, LatestIsTheNewestRowsThatFitBothBounds) {
  THistoryReader reader(Path);
  // Entry sizes by id: 29, 9, 19, 11, 16, 9.
  const struct {
    // Octets bounds the sum of the entry sizes, counted from the newest row back, and a sum equal
    // to it still fits: 9 + 16 + 11 = 36 takes row 4, and 35 does not. The first row that does not
    // fit ends the view; with 35, row 2 would still fit (25 + 9 = 34) but is left out, so the view
    // has no gaps.
    size_t Rows, Octets;
    std::vector<int64_t> Ids;
  } cases[] = {
      {100, 1000, {1, 2, 3, 4, 5, 6}},
      {3, 1000, {4, 5, 6}},
      {100, 25, {5, 6}},
      {100, 36, {4, 5, 6}},
      {100, 35, {5, 6}},
      {100, 8, {}},
      {0, 1000, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Ids(reader.Latest(c.Rows, c.Octets)), c.Ids) << c.Rows << " " << c.Octets;
}

// A reader follows a writer that appends in another thread: every row, once, in order, whole.
TEST(HistoryReader, FollowsAWriterThatAppendsMeanwhile) {
  TTempFolder folder;
  const std::string path = folder / "history.sqlite3";
  TTestWriter writer(path);
  THistoryReader reader(path);
  constexpr int kBatches = 100, kRows = 50;
  std::thread appending([&] {
    // Batch 0 writes rows 1 to 50, batch 1 rows 51 to 100, so a row's number equals the id it
    // should get.
    for (int b = 0; b < kBatches; ++b) writer.Writer.Append(NumberedRows(b * kRows + 1, kRows));
  });
  std::vector<THistoryRecord> seen;
  const bool all = WaitUntil([&] {
    // Each round asks from the last id seen, 0 at first. That id is read once, before the loop
    // adds to seen.
    for (THistoryRecord& record : reader.After(seen.empty() ? 0 : seen.back().Id, 1000))
      seen.push_back(std::move(record));
    return seen.size() >= kBatches * kRows;
  });
  // Joined before any ASSERT can leave the test, since destroying a thread that is still joinable
  // ends the program. It also makes reading Notices below free of a race.
  appending.join();
  EXPECT_TRUE(all) << seen.size();
  // The wait ends at 5000 rows or more; the exact count here rules out rows given twice.
  ASSERT_EQ(seen.size(), size_t{kBatches * kRows});
  for (size_t i = 0; i < seen.size(); ++i) {
    ASSERT_EQ(seen[i].Id, static_cast<int64_t>(i + 1));
    ASSERT_EQ(seen[i].Row, NumberedRow(static_cast<int64_t>(i + 1)));
  }
  EXPECT_TRUE(writer.Notices.empty());
}

// A reader that comes between the file's making and its table's sees no rows, and then the rows.
TEST(HistoryReader, AStoreWithoutItsTableYetHasNoRows) {
  TTempFolder folder;
  const std::string path = folder / "history.sqlite3";
  // Leaves a file of zero bytes, which SQLite opens as an empty database.
  std::ofstream(path).close();
  THistoryReader reader(path);
  EXPECT_TRUE(reader.Query({}).empty());
  EXPECT_EQ(reader.LastId(), 0);
  TTestWriter writer(path);
  ASSERT_TRUE(writer.Writer.Append(NumberedRows(1, 1)));
  // Still the reader opened on the empty file: it finds the table once the writer has made it.
  EXPECT_EQ(Ids(reader.After(0, 10)), std::vector<int64_t>{1});
}

// What a reader cannot read is said with the path, and left exactly as it was.
TEST(HistoryReader, WhatItCannotReadItSaysAndLeavesAsItIs) {
  TTempFolder folder;
  const std::string missing = folder / "missing.sqlite3", garbage = folder / "garbage.sqlite3",
                    foreign = folder / "foreign.sqlite3";
  std::ofstream(garbage, std::ios::binary) << std::string(8192, 'x');
  {
    // The inner scope closes this connection before the file's octets are taken for the
    // comparison.
    const TSqliteConnection other(foreign, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    other.Execute("CREATE TABLE notes(text)");
  }
  const std::string foreignBefore = ReadFile(foreign);
  const std::pair<std::string, const char*> cases[] = {
      {missing, "unable to open database file"},
      {garbage, "file is not a database"},
      {foreign, "is not a Dovrane history store"},
  };
  for (const auto& [path, reason] : cases) {
    try {
      // Making the reader is enough to fail; no query is needed.
      THistoryReader reader(path);
      ADD_FAILURE() << path << " was read";
    } catch (const EHistoryError& error) {
      EXPECT_TRUE(Contains(error.what(), path + ": ")) << error.what();
      EXPECT_TRUE(Contains(error.what(), reason)) << error.what();
    }
  }
  EXPECT_FALSE(fs::exists(missing));
  EXPECT_EQ(ReadFile(garbage), std::string(8192, 'x'));
  EXPECT_EQ(ReadFile(foreign), foreignBefore);
  // Only the garbage and the foreign file: a log, an index or a copy moved aside would raise the
  // count.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 2);
}

}  // namespace
