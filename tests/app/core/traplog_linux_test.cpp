// The log file where only POSIX systems can show it: the system's codes and reasons, the access of
// the folders made, no descriptor left open, and writes cut short by a file size limit or a full disk.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "app/core/traplog.h"
#include "app/system/logplace.h"
#include "support/tempfolder.h"
#include "tests/app/core/flusherror.h"

namespace fs = std::filesystem;

namespace {

size_t OpenDescriptors() {
  return static_cast<size_t>(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

TEST(TrapLogFile, MadeFoldersAreForTheUserAlone) {
  TTempFolder folder;
  const TTrapLogFile log(folder / "state/dovrane/traps.log");
  TLogQueue queue{"\"one\""};
  log.FlushLogQueue(queue);
  for (const char* made : {"state", "state/dovrane"})
    EXPECT_EQ(fs::status(folder / made).permissions(), fs::perms::owner_all) << made;
}

// What stands in the way is told by the system's code and reason, and leaves no file open.
TEST(TrapLogFile, FailureCarriesTheSystemsCodeAndReason) {
  TTempFolder folder;
  std::ofstream(folder / "plain");
  fs::create_directory(folder / "traps.log");
  const struct {
    std::string path;
    int code;
  } cases[] = {{folder / "plain/sub/traps.log", ENOTDIR}, {folder / "traps.log", EISDIR}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const size_t descriptors = OpenDescriptors();
    TLogQueue queue{"\"one\""};
    const auto error = FlushError(TTrapLogFile(c.path), queue);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->ErrorCode(), c.code);
    EXPECT_NE(std::string(error->what()).find(std::strerror(c.code)), std::string::npos) << error->what();
    EXPECT_EQ(OpenDescriptors(), descriptors);
  }
}

// Only a regular file is appended to: a link is not followed (another user may have planted it in a
// shared folder; its target keeps what it had), and a FIFO or a device is refused at once,
// so that records are neither lost into it nor held up by a FIFO nobody reads.
TEST(TrapLogFile, OnlyARegularFileIsAppendedTo) {
  TTempFolder folder;
  std::ofstream(folder / "target") << "precious\n";
  fs::create_symlink(folder / "target", folder / "link.log");
  fs::create_symlink(folder / "nowhere", folder / "dangling.log");
  ASSERT_EQ(mkfifo((folder / "fifo.log").c_str(), 0600), 0);
  const struct {
    std::string Path;
    std::string Reason;
  } cases[] = {
      {folder / "link.log", "it is a symbolic link"},
      {folder / "dangling.log", "it is a symbolic link"},
      {folder / "fifo.log", "it is a FIFO, not a regular file"},
      {"/dev/null", "it is a device, not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Path);
    const size_t descriptors = OpenDescriptors();
    TLogQueue queue{"\"one\""};
    const auto error = FlushError(TTrapLogFile(c.Path), queue);
    ASSERT_TRUE(error);
    EXPECT_EQ(std::string(error->what()), "Cannot open " + c.Path + " for appending: " + c.Reason);
    EXPECT_EQ(queue.Count(), 1u);
    EXPECT_EQ(OpenDescriptors(), descriptors);
  }
  std::ifstream target(folder / "target");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(target), {}), "precious\n");
  EXPECT_FALSE(fs::exists(folder / "nowhere"));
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
    if (queue.Count() != 2 || queue.Front() != record + "3" || ReadFile(log.Path()) != whole) _exit(11);
    limit.rlim_cur = RLIM_INFINITY;
    setrlimit(RLIMIT_FSIZE, &limit);
    log.FlushLogQueue(queue);
    _exit(queue.Empty() ? 0 : 12);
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
      queue.Push(std::move(record));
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
  EXPECT_TRUE(queue.Empty());
  EXPECT_EQ(ReadFile(log.Path()), expected);
}

}  // namespace
