// The history store where only Linux can show it: what is refused at the path and the modes of
// what is made, a read-only file for a user who is not root, a disk that fills up, a writer
// killed while it appends, a file replaced under a reader, and local times by the zone's rules.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "app/history/historyarguments.h"
#include "app/history/historyreader.h"
#include "app/history/historywriter.h"
#include "support/eventwait.h"
#include "support/tempfolder.h"
#include "tests/app/history/historyfixture.h"
#include "tests/common/environmentvariable.h"
#include "tests/common/unprivileged.h"

namespace fs = std::filesystem;

namespace {

mode_t ModeOf(const std::string& Path) {
  struct stat status {};
  return ::lstat(Path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// What stands at the path, or beside it where SQLite looks too, is refused with its reason, told
// once, and left as it was: no link followed, no FIFO waited on, another user's file not used.
TEST(HistoryStoreLinux, WhatIsNoRegularFileOfTheUsersIsRefused) {
  const struct {
    const char* What;
    std::function<void(const TTempFolder&)> Make;
    const char* Reason;
    bool NeedsRoot;
  } cases[] = {
      {"a symbolic link to a file",
       [](const TTempFolder& f) {
         std::ofstream(f / "target") << "keep";
         fs::create_symlink(f / "target", f / "history.sqlite3");
       },
       "is a symbolic link, which is not followed", false},
      {"a dangling symbolic link",
       [](const TTempFolder& f) { fs::create_symlink(f / "target", f / "history.sqlite3"); },
       "is a symbolic link, which is not followed", false},
      {"a FIFO", [](const TTempFolder& f) { ASSERT_EQ(::mkfifo((f / "history.sqlite3").c_str(), 0600), 0); },
       "is not a regular file", false},
      {"a symbolic link as its log",
       [](const TTempFolder& f) {
         std::ofstream(f / "target") << "keep";
         fs::create_symlink(f / "target", f / "history.sqlite3-wal");
       },
       "history.sqlite3-wal: is a symbolic link", false},
      {"another user's file",
       [](const TTempFolder& f) {
         std::ofstream(f / "history.sqlite3").close();
         ASSERT_EQ(::chown((f / "history.sqlite3").c_str(), 65534, 65534), 0);
       },
       "belongs to another user", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    if (c.NeedsRoot && geteuid() != 0) continue;  // only root can give a file away
    TTempFolder folder;
    c.Make(folder);
    const std::string path = folder / "history.sqlite3";
    TTestWriter writer(path);
    EXPECT_FALSE(writer.Writer.Append(NumberedRows(1, 1)));
    ASSERT_EQ(writer.Notices.size(), 1u);
    EXPECT_TRUE(Contains(writer.Notices[0], c.Reason)) << writer.Notices[0];
    EXPECT_TRUE(Contains(writer.Notices[0], folder.Path().string())) << writer.Notices[0];
    if (fs::exists(folder / "target")) {
      EXPECT_EQ(ReadFile(folder / "target"), "keep");
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()),
              fs::exists(folder / "target") ? 2 : 1)
        << "nothing made beside it";
  }
}

// Only the file itself must be no link: a folder on the way may be one (a home reached through a
// link, /var/run), and the store is then where the link leads.
TEST(HistoryStoreLinux, AFolderOnTheWayMayBeASymbolicLink) {
  TTempFolder folder;
  fs::create_directory(folder / "real");
  fs::create_directory_symlink(folder / "real", folder / "link");
  const std::string path = folder / "link/history.sqlite3";
  {
    TTestWriter writer(path);
    ASSERT_TRUE(writer.Writer.Append(NumberedRows(1, 2)));
    EXPECT_TRUE(writer.Notices.empty()) << writer.Notices.front();
  }
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder / "real/history.sqlite3")));
  EXPECT_EQ(THistoryReader(path).After(0, 10).size(), 2u);
}

// Whatever the umask, the folders made are the user's alone and the store, its log and its index
// are readable by the user alone.
TEST(HistoryStoreLinux, WhatIsMadeIsForTheUserAlone) {
  TTempFolder folder;
  const std::string path = folder / "state/dovrane/history.sqlite3";
  const mode_t umaskBefore = ::umask(0);
  {
    TTestWriter writer(path);
    ASSERT_TRUE(writer.Writer.Append(NumberedRows(1, 1)));
    for (const char* made : {"state", "state/dovrane"}) EXPECT_EQ(ModeOf(folder / made), 0700u) << made;
    for (const std::string& file : {path, path + "-wal", path + "-shm"}) EXPECT_EQ(ModeOf(file), 0600u) << file;
  }
  ::umask(umaskBefore);
}

// A store the user may only read is told once and written again once the user may write it. A
// matter of rights, which root has whatever the mode says: the writer runs as another user.
TEST(HistoryStoreLinux, AStoreTheUserMayOnlyReadIsToldOnceAndWrittenAgainOnceWritable) {
  TTempFolder folder;
  const std::string own = folder / "own";
  fs::create_directory(own);
  if (geteuid() == 0) {
    ASSERT_EQ(::chown(own.c_str(), 65534, 65534), 0);
  }
  const std::string answer = AsUnprivileged([&]() -> std::string {
    const std::string path = own + "/history.sqlite3";
    {
      TTestWriter writer(path);
      if (!writer.Writer.Append(NumberedRows(1, 1))) return "the first write failed";
    }
    if (::chmod(path.c_str(), 0400) != 0) return "chmod failed";
    TTestWriter writer(path);
    for (int call = 0; call < 3; ++call)
      if (writer.Writer.Append(NumberedRows(2, 1))) return "written while read-only";
    if (writer.Notices.size() != 1 || !Contains(writer.Notices[0], path + ": the file may only be read"))
      return "notices: " + (writer.Notices.empty() ? std::string("none") : writer.Notices[0]);
    if (::chmod(path.c_str(), 0600) != 0) return "chmod back failed";
    if (!writer.Writer.Append(NumberedRows(5, 1))) return "not written once writable";
    if (writer.Notices.size() != 2 ||
        writer.Notices[1] != path + " is written again; 3 traps not kept in the history meanwhile")
      return "notices: " + writer.Notices.back();
    const std::vector<THistoryRecord> records = THistoryReader(path).After(0, 10);
    if (records.size() != 2 || records[1].Row != NumberedRow(5)) return "wrong rows";
    return "ok";
  });
  EXPECT_EQ(answer, "ok");
}

// A real file system that fills up: a small tmpfs, mounted in a mount namespace of this process
// alone, so that it disappears with the process whatever happens.
TEST(HistoryStoreLinux, AFullDiskIsToldOnceAndWritingResumesWhenRoomReturns) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
  if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    GTEST_SKIP() << "no mount namespace here: " << std::strerror(errno);
  TTempFolder folder;
  ASSERT_EQ(mount("tmpfs", folder.Path().c_str(), "tmpfs", 0, "size=512k"), 0) << std::strerror(errno);
  const struct TUnmount {
    std::string Path;
    ~TUnmount() { umount2(Path.c_str(), MNT_DETACH); }
  } unmount{folder.Path().string()};
  const std::string path = folder / "history.sqlite3";
  const auto batch = [](int64_t first) {
    std::vector<THistoryRow> rows;
    for (int64_t n = first; n < first + 20; ++n) rows.push_back(NumberedRow(n, kDecember18Us, std::string(1000, 'e')));
    return rows;
  };
  int kept = 0;
  {
    TTestWriter writer(path);
    ASSERT_TRUE(writer.Writer.Append(batch(1)));
    {
      std::ofstream filler(folder / "filler", std::ios::binary);
      while (filler.put('f') && filler.flush()) {
      }
    }
    // The log may still have room it took before; the calls fail once it must grow.
    int64_t next = 21;
    int failures = 0;
    kept = 1;
    for (int call = 0; call < 200 && failures < 3; ++call, next += 20)
      (writer.Writer.Append(batch(next)) ? kept : failures) += 1;
    ASSERT_EQ(failures, 3);
    ASSERT_EQ(writer.Notices.size(), 1u);
    EXPECT_TRUE(Contains(writer.Notices[0], path + ": database or disk is full")) << writer.Notices[0];
    EXPECT_EQ(writer.Writer.RowsNotKept(), 60u);
    fs::remove(folder / "filler");
    ASSERT_TRUE(writer.Writer.Append(batch(next)));
    ASSERT_EQ(writer.Notices.size(), 2u);
    EXPECT_EQ(writer.Notices[1], path + " is written again; 60 traps not kept in the history meanwhile");
  }
  EXPECT_EQ(IntegrityCheck(path), "ok");
  const std::vector<THistoryRecord> records = THistoryReader(path).After(0, 100'000);
  ASSERT_EQ(records.size(), 20u * (kept + 1));
  for (const THistoryRecord& record : records)
    ASSERT_EQ(record.Row, NumberedRow(0, kDecember18Us, std::string(1000, 'e')));
}

// The batch numbers a child reports through a pipe, until Enough have come or the child ends.
class TReports {
 public:
  explicit TReports(int Descriptor) : FDescriptor(Descriptor) {}
  // Reads what is there within Timeout; false when the writer closed the pipe.
  bool ReadFor(int TimeoutMs) {
    pollfd ready{FDescriptor, POLLIN, 0};
    if (::poll(&ready, 1, TimeoutMs) <= 0) return true;
    int64_t batch = 0;
    const ssize_t n = ::read(FDescriptor, &batch, sizeof batch);
    if (n == sizeof batch) Last = batch;
    return n > 0;
  }
  int64_t Last = -1;

 private:
  int FDescriptor;
};

// A writer killed at any moment, in a transaction or not, leaves a whole file that holds whole
// batches only: every batch it reported written, and at most the one it was writing. The next
// writer goes on from there. Meanwhile a reader in this process follows what the other writes.
TEST(HistoryStoreLinux, AWriterKilledWhileItAppendsLeavesAWholeFileWithWholeBatches) {
  TTempFolder folder;
  const std::string path = folder / "history.sqlite3";
  constexpr int64_t kRows = 100;
  int64_t committed = 0;  // batches in the file
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(ends[0]);
      THistoryRetention retention;
      retention.Keep = std::chrono::seconds(0);
      THistoryWriter writer(path, retention, {});
      for (int64_t b = committed; b < committed + 1'000'000; ++b) {
        if (!writer.Append(NumberedRows(b * kRows + 1, kRows))) _exit(3);
        if (::write(ends[1], &b, sizeof b) != sizeof b) _exit(4);
      }
      _exit(0);
    }
    ::close(ends[1]);
    TReports reports(ends[0]);
    std::optional<THistoryReader> reader;
    int64_t seen = 0;
    const bool enough = WaitUntil([&] {
      if (!reports.ReadFor(10)) return true;  // the child ended: its status tells why
      if (!reader && reports.Last >= 0) reader.emplace(path);
      if (reader)
        for (const THistoryRecord& record : reader->After(seen, 1000)) {
          EXPECT_EQ(record.Id, seen + 1);
          EXPECT_EQ(record.Row, NumberedRow(record.Id));
          seen = record.Id;
        }
      return reports.Last >= committed + 20 && seen > committed * kRows;
    });
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    while (reports.ReadFor(0)) {
    }
    ::close(ends[0]);
    reader.reset();
    ASSERT_TRUE(enough);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself with " << WEXITSTATUS(status);
    EXPECT_GT(seen, committed * kRows) << "the reader saw rows while the other process wrote";

    EXPECT_EQ(IntegrityCheck(path), "ok");
    const std::vector<THistoryRecord> records = THistoryReader(path).After(0, 10'000'000);
    ASSERT_EQ(records.size() % kRows, 0u) << "a batch is written whole or not at all";
    const auto batches = static_cast<int64_t>(records.size()) / kRows;
    EXPECT_GE(batches, reports.Last + 1) << "every batch reported is kept";
    EXPECT_LE(batches, reports.Last + 2) << "and the one being written at most";
    for (size_t i = 0; i < records.size(); ++i) {
      ASSERT_EQ(records[i].Id, static_cast<int64_t>(i + 1));
      ASSERT_EQ(records[i].Row, NumberedRow(records[i].Id));
    }
    committed = batches;
  }
}

// A reader knows when the path names another file than the one it has open: a writer moved a
// damaged store aside and began a new one.
TEST(HistoryStoreLinux, AReaderKnowsWhenThePathNamesAnotherFile) {
  TTempFolder folder;
  const std::string path = folder / "history.sqlite3";
  {
    TTestWriter writer(path);
    ASSERT_TRUE(writer.Writer.Append(NumberedRows(1, 1)));
  }
  THistoryReader reader(path);
  EXPECT_FALSE(reader.Replaced());
  fs::rename(path, path + ".old");
  TTestWriter writer(path);
  EXPECT_TRUE(reader.Replaced());
  EXPECT_FALSE(THistoryReader(path).Replaced());
}

// Local dates and times by the zone's own rules, summer time included.
TEST(HistoryStoreLinux, LocalTimesAreTheZonesRules) {
  {
    const TEnvironmentVariable zone("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    tzset();
    const struct {
      TLocalDateTime Local;
      int64_t Utc;
    } cases[] = {
        {{2026, 12, 18, 3, 15, 30}, 1'797'560'130},  // winter: one hour ahead
        {{2026, 7, 1, 2, 0, 0}, 1'782'864'000},      // summer: two hours ahead
        {{1970, 1, 1, 1, 0, 0}, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(LocalToUtcSeconds(c.Local), c.Utc) << c.Local.Month;
  }
  tzset();
}

}  // namespace
