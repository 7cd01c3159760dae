// The log file: created when missing, appended to, and every failure reported with the records kept.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#include "app/traplog.h"
#include "support/tempfolder.h"

namespace fs = std::filesystem;

namespace {

std::optional<EInOutError> FlushError(const TTrapLogFile& log, TLogQueue& queue) {
  try {
    log.FlushLogQueue(queue);
  } catch (const EInOutError& e) {
    return e;
  }
  return std::nullopt;
}

size_t OpenDescriptors() {
  return static_cast<size_t>(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

TEST(TrapLogFile, CreatesWhenMissingThenAppendsWithCrLf) {
  TTempFolder folder;
  const TTrapLogFile log(TrapLogPathIn(folder.Path().string()));
  EXPECT_EQ(log.Path(), folder / "traps.log");
  TLogQueue queue{"\"a\",\"1\"", "\"b\""};
  log.FlushLogQueue(queue);
  EXPECT_TRUE(queue.empty());
  queue = {"\"c\xe9\x01\""};
  log.FlushLogQueue(queue);
  EXPECT_EQ(ReadFile(log.Path()), "\"a\",\"1\"\r\n\"b\"\r\n\"c\xe9\x01\"\r\n");
}

// A state folder, or the folder --log-file names, is made on the first write, for the user alone.
TEST(TrapLogFile, MissingFoldersAreCreatedForTheUserAlone) {
  TTempFolder folder;
  const TTrapLogFile log(folder / "state/dovrane/traps.log");
  TLogQueue queue{"\"one\""};
  log.FlushLogQueue(queue);
  EXPECT_EQ(ReadFile(log.Path()), "\"one\"\r\n");
  for (const char* made : {"state", "state/dovrane"})
    EXPECT_EQ(fs::status(folder / made).permissions(), fs::perms::owner_all) << made;
}

TEST(TrapLogFile, FolderThatCannotBeMadeKeepsRecordsUntilItCan) {
  TTempFolder folder;
  const size_t descriptors = OpenDescriptors();
  // The folder's place is taken by a regular file: it can be neither opened nor made.
  std::ofstream(folder / "plain");
  const TTrapLogFile log(folder / "plain/sub/traps.log");
  TLogQueue queue{"\"one\"", "\"two\""};
  const auto error = FlushError(log, queue);
  ASSERT_TRUE(error) << log.Path();
  EXPECT_EQ(error->ErrorCode(), ENOTDIR);
  EXPECT_NE(std::string(error->what()).find(log.Path()), std::string::npos) << error->what();
  EXPECT_NE(std::string(error->what()).find(std::strerror(ENOTDIR)), std::string::npos) << error->what();
  EXPECT_EQ(queue, (TLogQueue{"\"one\"", "\"two\""}));
  EXPECT_EQ(OpenDescriptors(), descriptors);

  fs::remove(folder / "plain");
  log.FlushLogQueue(queue);
  EXPECT_TRUE(queue.empty());
  EXPECT_EQ(ReadFile(log.Path()), "\"one\"\r\n\"two\"\r\n");
}

TEST(TrapLogFile, ExistingFileThatRefusesAppendingIsReportedNotRecreated) {
  TTempFolder folder;
  fs::create_directory(folder / "traps.log");
  std::ofstream(folder / "traps.log/earlier") << "kept";
  const TTrapLogFile log(TrapLogPathIn(folder.Path().string()));
  TLogQueue queue{"\"r\""};
  const auto error = FlushError(log, queue);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->ErrorCode(), EISDIR);
  EXPECT_NE(std::string(error->what()).find("appending"), std::string::npos) << error->what();
  EXPECT_EQ(queue.size(), 1u);
  EXPECT_EQ(ReadFile(folder / "traps.log/earlier"), "kept");
}

// A file size limit makes the write fail midway through the third record: the records written
// leave the queue, the failing one and those after it stay, and the file keeps no part of the
// third. Once the limit is gone the rest is written, each record once. Runs in a child so that
// the limit and the ignored SIGXFSZ stay there; the child reports through its exit status.
TEST(TrapLogFile, WriteCutShortLeavesOnlyWholeRecordsAndWritesTheRestOnceItCan) {
  TTempFolder folder;
  const TTrapLogFile log(TrapLogPathIn(folder.Path().string()));
  const std::string record(40, 'x');  // 42 bytes a line with CR LF
  const std::string whole = record + "1\r\n" + record + "2\r\n";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{100, RLIM_INFINITY};
    setrlimit(RLIMIT_FSIZE, &limit);
    TLogQueue queue{record + "1", record + "2", record + "3", record + "4"};
    const auto error = FlushError(log, queue);
    if (!error || error->ErrorCode() != EFBIG) _exit(10);
    if (queue.size() != 2 || queue.front() != record + "3" || ReadFile(log.Path()) != whole) _exit(11);
    limit.rlim_cur = RLIM_INFINITY;
    setrlimit(RLIMIT_FSIZE, &limit);
    log.FlushLogQueue(queue);
    _exit(queue.empty() ? 0 : 12);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10: no EFBIG; 11: wrong queue or file after the failure; 12: not written after";
  EXPECT_EQ(ReadFile(log.Path()), whole + record + "3\r\n" + record + "4\r\n");
}

// A real file system that fills up: a small tmpfs, mounted in a mount namespace of this process
// alone, so that it disappears with the process whatever happens.
class FullDisk : public testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      GTEST_SKIP() << "no mount namespace here: " << std::strerror(errno);
    ASSERT_EQ(mount("tmpfs", Folder.Path().c_str(), "tmpfs", 0, "size=256k"), 0) << std::strerror(errno);
  }

  // Fills the file system with a file of its own, up to the last byte.
  void Fill() {
    std::ofstream filler(Folder / "filler", std::ios::binary);
    while (filler.put('f') && filler.flush()) {
    }
  }

  TTempFolder Folder;
};

// Traps keep coming while the disk is full; once there is room again every record is in the
// file exactly once, in order, and at no time does the file end in a torn record.
TEST_F(FullDisk, RecordsWaitWholeWhileTheDiskIsFullAndAreWrittenOnceWhenRoomReturns) {
  const TTrapLogFile log(TrapLogPathIn(Folder.Path().string()));
  std::string expected;
  TLogQueue queue;
  auto queueRecords = [&](int from, int to) {
    for (int i = from; i < to; ++i) {
      std::string record = "\"" + std::to_string(i) + "\",\"" + std::string(300, 'r') + "\"";
      expected += record + "\r\n";
      queue.push_back(std::move(record));
    }
  };
  queueRecords(0, 10);
  log.FlushLogQueue(queue);
  Fill();
  const size_t wholeSize = ReadFile(log.Path()).size();
  for (int round = 0; round < 3; ++round) {
    queueRecords(10 + round * 20, 30 + round * 20);
    const auto error = FlushError(log, queue);
    ASSERT_TRUE(error) << "the disk is full";
    EXPECT_EQ(error->ErrorCode(), ENOSPC);
    const std::string file = ReadFile(log.Path());
    EXPECT_EQ(file, expected.substr(0, file.size())) << "round " << round;
    EXPECT_TRUE(file.empty() || file.ends_with("\r\n")) << "a torn record in round " << round;
  }
  EXPECT_GE(ReadFile(log.Path()).size(), wholeSize);
  fs::remove(Folder / "filler");
  log.FlushLogQueue(queue);
  EXPECT_TRUE(queue.empty());
  EXPECT_EQ(ReadFile(log.Path()), expected);
}

}  // namespace
