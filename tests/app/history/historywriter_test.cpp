// The history store's writer: rows kept exactly, the store's settings, retention by age and by
// size a bounded part per call, and every failure told once, counted and recovered from.
#include "app/history/historywriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/history/historyreader.h"
#include "support/tempfolder.h"
#include "tests/app/history/historyfixture.h"

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

// Every octet from 0 to 255, NUL included.
std::string AllOctets() {
  std::string octets;
  for (int c = 0; c < 256; ++c) octets += static_cast<char>(c);
  return octets;
}

std::vector<THistoryRecord> AllRecords(const std::string& Path) { return THistoryReader(Path).After(0, 1'000'000); }

// Every field reads back exactly as written, whatever its octets or its extreme values.
TEST(HistoryWriter, EveryFieldReadsBackExactly) {
  TTempFolder folder;
  const std::string path = folder / "history.sqlite3";
  std::vector<THistoryRow> rows;
  {
    THistoryRow row = NumberedRow(1);
    row.EntryText = "01/24/14 10:15:30\tTrap!\r\n\tnul\0after, caf\xE9 \x80\x81\x9D\xFF"s;
    row.Family.clear();
    row.TrapName.clear();
    row.UptimeTicks = 0xFFFFFFFF;
    rows.push_back(row);
  }
  {
    THistoryRow row = NumberedRow(2, -1);  // a clock before 1970
    row.EntryText = AllOctets() + AllOctets();
    row.UtcOffsetMinutes = -570;
    row.Generic = INT32_MIN;
    row.Specific = INT32_MAX;
    row.Json = R"([{"value":"caf\u00e9 café \"q\" \\"}])";
    row.Sender = "[fe80::1%eth0]:50162";
    row.Version = "2c";
    row.PduKind = "inform";
    row.Severity = "critical";
    rows.push_back(row);
  }
  rows.push_back(THistoryRow{});  // every text empty, every number zero
  {
    THistoryRow row = NumberedRow(4, INT64_MAX);
    row.EntryText = std::string(70'000, '\0');
    row.UptimeTicks = 0;
    rows.push_back(row);
  }
  THistoryRetention keepAll;
  keepAll.Keep = std::chrono::seconds(0);
  TTestWriter writer(path, keepAll);
  ASSERT_TRUE(writer.Writer.Append(rows));
  const std::vector<THistoryRecord> records = AllRecords(path);
  ASSERT_EQ(records.size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(records[i].Id, static_cast<int64_t>(i + 1));
    EXPECT_EQ(records[i].Row, rows[i]) << "row " << i;
  }
  EXPECT_EQ(IntegerOf(path, "SELECT count(*) FROM trap WHERE typeof(entry) = 'blob'"), 4);
  EXPECT_TRUE(writer.Notices.empty()) << writer.Notices.front();
}

// A new store: a write-ahead log, incremental auto-vacuum, the layout's version and the
// application's id, and the indexes on time and sender. A writer that opens it again continues
// the ids.
TEST(HistoryWriter, ANewStoreHasItsSettingsAndAWriterOpeningItAgainContinues) {
  TTempFolder folder;
  const std::string path = folder / "state/dovrane/history.sqlite3";
  {
    TTestWriter writer(path);
    ASSERT_TRUE(writer.Writer.IsOpen());
    ASSERT_TRUE(writer.Writer.Append(NumberedRows(1, 3)));
    EXPECT_EQ(IntegerOf(path, "SELECT journal_mode = 'wal' FROM pragma_journal_mode"), 1);
    EXPECT_EQ(IntegerOf(path, "PRAGMA auto_vacuum"), 2);
    EXPECT_EQ(IntegerOf(path, "PRAGMA user_version"), 1);
    EXPECT_EQ(IntegerOf(path, "PRAGMA application_id"), 0x44765268);
    EXPECT_EQ(IntegerOf(path, "SELECT count(*) FROM pragma_index_info('trap_time') WHERE name = 'received_us'"), 1);
    EXPECT_EQ(IntegerOf(path, "SELECT group_concat(name) = 'sender,received_us' FROM pragma_index_info('trap_sender')"),
              1);
  }
  TTestWriter again(path);
  ASSERT_TRUE(again.Writer.Append(NumberedRows(4, 2)));
  const std::vector<THistoryRecord> records = AllRecords(path);
  ASSERT_EQ(records.size(), 5u);
  for (int64_t i = 0; i < 5; ++i) EXPECT_EQ(records[i].Row.EntryText, "trap " + std::to_string(i + 1));
  EXPECT_EQ(records.back().Id, 5);
  EXPECT_EQ(IntegrityCheck(path), "ok");
}

// Rows older than the time kept go, oldest first, at most the call's allowance each call (the
// fixed part plus twice the rows the call writes), and ids are never given again, even once every
// row is gone.
TEST(HistoryWriter, RowsOlderThanKeptGoABoundedNumberPerCallAndIdsAreNeverReused) {
  TTempFolder folder;
  const std::string path = folder / "history.sqlite3";
  const int64_t minuteUs = 60'000'000;
  THistoryRetention retention;
  retention.Keep = std::chrono::hours(1);
  retention.MaxBytes = 0;
  retention.TrimPerCall = 25;
  TTestWriter writer(path, retention);
  // Three hours of rows, one a minute, the newest now; none is old when written.
  std::vector<THistoryRow> rows;
  for (int64_t m = 180; m > 0; --m) rows.push_back(NumberedRow(181 - m, kDecember18Us - (m - 1) * minuteUs));
  writer.Now = kDecember18Us - 179 * minuteUs;
  ASSERT_TRUE(writer.Writer.Append(rows));
  writer.Now = kDecember18Us;
  size_t left = AllRecords(path).size();
  ASSERT_EQ(left, 180u);
  for (int call = 0; call < 10; ++call) {
    ASSERT_TRUE(writer.Writer.Append({}));
    const size_t now = AllRecords(path).size();
    EXPECT_LE(left - now, 25u) << "call " << call;
    left = now;
  }
  const std::vector<THistoryRecord> kept = AllRecords(path);
  ASSERT_EQ(kept.size(), 61u) << "the rows of the last hour, both ends included";
  EXPECT_EQ(kept.front().Row.ReceivedUs, kDecember18Us - 60 * minuteUs);
  EXPECT_EQ(kept.back().Id, 180);
  // A call that writes 10 rows may remove 25 + 20.
  writer.Now += 2 * 60 * minuteUs;
  ASSERT_TRUE(writer.Writer.Append(NumberedRows(181, 10, writer.Now)));
  EXPECT_EQ(AllRecords(path).size(), 61u + 10 - 45);
  for (int call = 0; call < 5; ++call) ASSERT_TRUE(writer.Writer.Append({}));
  writer.Now += 2 * 60 * minuteUs;
  for (int call = 0; call < 5; ++call) ASSERT_TRUE(writer.Writer.Append({}));
  EXPECT_TRUE(AllRecords(path).empty());
  ASSERT_TRUE(writer.Writer.Append(NumberedRows(191, 1, writer.Now)));
  const std::vector<THistoryRecord> last = AllRecords(path);
  ASSERT_EQ(last.size(), 1u);
  EXPECT_EQ(last[0].Id, 191);
}

// The data's pages (free pages not counted) are the size that the limit bounds.
uint64_t UsedBytes(const std::string& Path) {
  return static_cast<uint64_t>(
      IntegerOf(Path,
                "SELECT (p.page_count - f.freelist_count) * s.page_size FROM pragma_page_count p, "
                "pragma_freelist_count f, pragma_page_size s"));
}
uint64_t FileBytes(const std::string& Path) {
  return static_cast<uint64_t>(
      IntegerOf(Path, "SELECT p.page_count * s.page_size FROM pragma_page_count p, pragma_page_size s"));
}

// While rows keep coming, the oldest go so that the data stays within the limit after every call,
// the file no larger than the limit and the slack, and the rows kept are the newest, without gaps.
TEST(HistoryWriter, TheOldestRowsGoWhileRowsArriveSoThatTheStoreStaysWithinItsSize) {
  TTempFolder folder;
  const std::string path = folder / "history.sqlite3";
  THistoryRetention retention;
  retention.MaxBytes = 256 * 1024;
  TTestWriter writer(path, retention);
  int64_t next = 1;
  for (int call = 0; call < 40; ++call) {
    std::vector<THistoryRow> rows;
    for (int i = 0; i < 50; ++i, ++next) rows.push_back(NumberedRow(next, kDecember18Us, std::string(1000, 'e')));
    ASSERT_TRUE(writer.Writer.Append(rows));
    EXPECT_LE(UsedBytes(path), retention.MaxBytes) << "call " << call;
    EXPECT_LE(FileBytes(path), retention.MaxBytes + retention.MaxBytes / 16 + 50 * 1100) << "call " << call;
  }
  const std::vector<THistoryRecord> kept = AllRecords(path);
  ASSERT_GT(kept.size(), 100u);
  EXPECT_LT(kept.size(), 256u);
  EXPECT_EQ(kept.back().Id, next - 1);
  EXPECT_EQ(kept.back().Id - kept.front().Id + 1, static_cast<int64_t>(kept.size()));
  EXPECT_EQ(IntegrityCheck(path), "ok");
}

// A store far over a lowered limit is brought down a bounded number of rows per call, and its
// file given back to the file system down to the limit and the slack, without a VACUUM.
TEST(HistoryWriter, AStoreOverALoweredLimitShrinksABoundedPartPerCall) {
  TTempFolder folder;
  const std::string path = folder / "history.sqlite3";
  {
    TTestWriter writer(path);
    std::vector<THistoryRow> rows;
    for (int64_t n = 1; n <= 2000; ++n) rows.push_back(NumberedRow(n, kDecember18Us, std::string(500, 'e')));
    ASSERT_TRUE(writer.Writer.Append(rows));
  }
  const uint64_t before = FileBytes(path);
  ASSERT_GT(before, 1'000'000u);
  THistoryRetention retention;
  retention.MaxBytes = 100'000;
  retention.TrimPerCall = 150;
  TTestWriter writer(path, retention);  // its first call is the open, which writes nothing
  size_t left = AllRecords(path).size();
  ASSERT_LE(2000 - left, 150u);
  int calls = 0;
  while (UsedBytes(path) > retention.MaxBytes && calls < 100) {
    ASSERT_TRUE(writer.Writer.Append({}));
    const size_t now = AllRecords(path).size();
    EXPECT_LE(left - now, 150u);
    left = now;
    ++calls;
  }
  EXPECT_LT(calls, 100);
  for (int call = 0; call < 20; ++call) ASSERT_TRUE(writer.Writer.Append({}));
  EXPECT_LE(FileBytes(path), retention.MaxBytes + retention.MaxBytes / 16);
  EXPECT_EQ(AllRecords(path).back().Id, 2000);
  EXPECT_EQ(IntegrityCheck(path), "ok");
}

// A damaged store is moved aside under a name with the time, and a new one takes the rows; the
// damaged file stays as it was, for whoever wants to look at it.
TEST(HistoryWriter, ADamagedStoreIsMovedAsideAndANewOneBegun) {
  const struct {
    const char* Kind;
    bool WholeFirstPage;  // the damage leaves the first page, so the file opens and fails later
  } cases[] = {{"no database at all", false}, {"damaged pages", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Kind);
    TTempFolder folder;
    const std::string path = folder / "history.sqlite3";
    if (c.WholeFirstPage) {
      {
        TTestWriter writer(path);
        ASSERT_TRUE(writer.Writer.Append(NumberedRows(1, 500)));
      }
      std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
      file.seekp(4096);
      const std::string garbage(static_cast<size_t>(fs::file_size(path)) - 4096, '\xA5');
      file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
    } else {
      std::ofstream(path, std::ios::binary) << std::string(8192, 'x');
    }
    const std::string damaged = ReadFile(path);
    TTestWriter writer(path);
    ASSERT_TRUE(writer.Writer.Append(NumberedRows(1, 2)));
    const std::string aside = path + ".corrupt-20261218-021530";
    ASSERT_EQ(writer.Notices.size(), 1u);
    EXPECT_TRUE(Contains(writer.Notices[0], path + " was damaged (")) << writer.Notices[0];
    EXPECT_TRUE(Contains(writer.Notices[0], "moved aside as " + aside)) << writer.Notices[0];
    EXPECT_EQ(ReadFile(aside), damaged);
    EXPECT_EQ(AllRecords(path).size(), 2u);
    EXPECT_EQ(IntegrityCheck(path), "ok");
    EXPECT_EQ(writer.Writer.RowsNotKept(), 0u);
  }
}

// A second damaged store in the same second gets a name of its own.
TEST(HistoryWriter, AsideNamesAreNeverTakenTwice) {
  TTempFolder folder;
  const std::string path = folder / "history.sqlite3";
  const std::pair<const char*, char> cases[] = {{".corrupt-20261218-021530", 'a'}, {".corrupt-20261218-021530-2", 'b'}};
  for (const auto& [aside, fill] : cases) {
    std::ofstream(path, std::ios::binary) << std::string(4096, fill);
    TTestWriter writer(path);
    ASSERT_TRUE(writer.Writer.IsOpen());
    EXPECT_EQ(ReadFile(path + aside), std::string(4096, fill));
  }
}

// Another writer holding its transaction makes the calls fail after a short wait: told once,
// counted, and told again when the store is written again.
TEST(HistoryWriter, ALockedStoreIsToldOnceAndWrittenAgainOnceFree) {
  TTempFolder folder;
  const std::string path = folder / "history.sqlite3";
  TTestWriter writer(path);
  ASSERT_TRUE(writer.Writer.Append(NumberedRows(1, 1)));
  {
    const TSqliteConnection other(path, SQLITE_OPEN_READWRITE);
    other.Execute("BEGIN IMMEDIATE");
    for (int call = 0; call < 3; ++call) EXPECT_FALSE(writer.Writer.Append(NumberedRows(2, 2)));
    ASSERT_EQ(writer.Notices.size(), 1u);
    EXPECT_TRUE(Contains(writer.Notices[0], path + ": database is locked")) << writer.Notices[0];
    other.Execute("ROLLBACK");
  }
  EXPECT_EQ(writer.Writer.RowsNotKept(), 6u);
  ASSERT_TRUE(writer.Writer.Append(NumberedRows(8, 1)));
  ASSERT_EQ(writer.Notices.size(), 2u);
  EXPECT_EQ(writer.Notices[1], path + " is written again; 6 traps not kept in the history meanwhile");
  const std::vector<THistoryRecord> records = AllRecords(path);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].Row.EntryText, "trap 8");
}

// What is not a store of ours, or of a layout this build does not know, is never changed, nor
// moved aside: it is refused, once.
TEST(HistoryWriter, AnotherProgramsDatabaseOrANewerLayoutIsLeftAsItIs) {
  const struct {
    const char* Sql;
    const char* Reason;
  } cases[] = {
      {"CREATE TABLE notes(text)", "is not a Dovrane history store"},
      {"CREATE TABLE trap(x); PRAGMA application_id = 1148605032; PRAGMA user_version = 2",
       "was made by a newer Dovrane (layout 2)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Reason);
    TTempFolder folder;
    const std::string path = folder / "history.sqlite3";
    {
      const TSqliteConnection other(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
      other.Execute(c.Sql);
    }
    const std::string before = ReadFile(path);
    TTestWriter writer(path);
    EXPECT_FALSE(writer.Writer.Append(NumberedRows(1, 2)));
    EXPECT_FALSE(writer.Writer.Append(NumberedRows(3, 2)));
    ASSERT_EQ(writer.Notices.size(), 1u);
    EXPECT_TRUE(Contains(writer.Notices[0], path + ": " + c.Reason)) << writer.Notices[0];
    EXPECT_EQ(writer.Writer.RowsNotKept(), 4u);
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1);
  }
}

// A folder where the file should be is refused, told with the path, and never replaced.
TEST(HistoryWriter, AFolderAtThePathIsRefused) {
  TTempFolder folder;
  const std::string path = folder / "history.sqlite3";
  fs::create_directory(path);
  TTestWriter writer(path);
  EXPECT_FALSE(writer.Writer.IsOpen());
  EXPECT_FALSE(writer.Writer.Append(NumberedRows(1, 1)));
  ASSERT_EQ(writer.Notices.size(), 1u);
  EXPECT_TRUE(Contains(writer.Notices[0], path + ": is not a regular file")) << writer.Notices[0];
  EXPECT_TRUE(fs::is_directory(path));
}

// A path with a letter outside ASCII names one file for the program and for SQLite alike: on
// Windows the program's paths are in the ANSI code page and SQLite's in UTF-8.
TEST(HistoryWriter, APathOutsideAsciiIsOneFileForTheProgramAndForSqlite) {
  TTempFolder folder;
  const std::string path = folder.Path().string() + "/caf\xE9/history.sqlite3";
  {
    TTestWriter writer(path);
    ASSERT_TRUE(writer.Writer.Append(NumberedRows(1, 2)));
    EXPECT_TRUE(writer.Notices.empty()) << writer.Notices.front();
  }
  ASSERT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1);
  EXPECT_EQ(std::distance(fs::directory_iterator(*fs::directory_iterator(folder.Path())), fs::directory_iterator()), 1)
      << "the store alone, its log and index gone with the writer";
  EXPECT_EQ(AllRecords(path).size(), 2u);
}

// A notice that throws stays in the notice: the writer goes on.
TEST(HistoryWriter, ANoticeThatThrowsDoesNotReachTheCaller) {
  TTempFolder folder;
  fs::create_directory(folder / "history.sqlite3");
  THistoryWriter writer(
      folder / "history.sqlite3", {}, [](const std::string&) { throw std::runtime_error("no"); }, SystemTimeUs);
  EXPECT_FALSE(writer.Append(NumberedRows(1, 1)));
  EXPECT_EQ(writer.RowsNotKept(), 1u);
}

}  // namespace
