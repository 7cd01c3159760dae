// The log file: created when missing, appended to, and every failure reported with the records kept.
#include <gtest/gtest.h>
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
#include "tests/common/tempfolder.h"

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
  const TTrapLogFile log(folder.Path().string());
  EXPECT_EQ(log.Path(), folder / "traps.log");
  TLogQueue queue{"\"a\",\"1\"", "\"b\""};
  log.FlushLogQueue(queue);
  EXPECT_TRUE(queue.empty());
  queue = {"\"c\xe9\x01\""};
  log.FlushLogQueue(queue);
  EXPECT_EQ(ReadFile(log.Path()), "\"a\",\"1\"\r\n\"b\"\r\n\"c\xe9\x01\"\r\n");
}

TEST(TrapLogFile, FolderThatCannotBeWrittenKeepsRecordsUntilItCan) {
  TTempFolder folder;
  const size_t descriptors = OpenDescriptors();
  // A folder that does not exist, and one whose parent is a regular file.
  const TTrapLogFile missing(folder / "missing");
  std::ofstream(folder / "plain");
  const TTrapLogFile underFile(folder / "plain/sub");
  const std::pair<const TTrapLogFile*, int> cases[] = {{&missing, ENOENT}, {&underFile, ENOTDIR}};
  for (const auto& [log, code] : cases) {
    TLogQueue queue{"\"one\"", "\"two\""};
    const auto error = FlushError(*log, queue);
    ASSERT_TRUE(error) << log->Path();
    EXPECT_EQ(error->ErrorCode(), code);
    EXPECT_NE(std::string(error->what()).find(log->Path()), std::string::npos) << error->what();
    EXPECT_NE(std::string(error->what()).find(std::strerror(code)), std::string::npos) << error->what();
    EXPECT_EQ(queue, (TLogQueue{"\"one\"", "\"two\""}));
  }
  EXPECT_EQ(OpenDescriptors(), descriptors);

  fs::create_directory(folder / "missing");
  TLogQueue queue{"\"one\"", "\"two\""};
  missing.FlushLogQueue(queue);
  EXPECT_TRUE(queue.empty());
  EXPECT_EQ(ReadFile(missing.Path()), "\"one\"\r\n\"two\"\r\n");
}

TEST(TrapLogFile, ExistingFileThatRefusesAppendingIsReportedNotRecreated) {
  TTempFolder folder;
  fs::create_directory(folder / "traps.log");
  std::ofstream(folder / "traps.log/earlier") << "kept";
  const TTrapLogFile log(folder.Path().string());
  TLogQueue queue{"\"r\""};
  const auto error = FlushError(log, queue);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->ErrorCode(), EISDIR);
  EXPECT_NE(std::string(error->what()).find("appending"), std::string::npos) << error->what();
  EXPECT_EQ(queue.size(), 1u);
  EXPECT_EQ(ReadFile(folder / "traps.log/earlier"), "kept");
}

// A file size limit makes the write fail midway through the third record: the records written
// leave the queue, the failing one and those after it stay. Runs in a child so that the limit and
// the ignored SIGXFSZ stay there; the child reports through its exit status.
TEST(TrapLogFile, WriteFailingMidwayKeepsTheUnwrittenRecords) {
  TTempFolder folder;
  const TTrapLogFile log(folder.Path().string());
  const std::string record(40, 'x');  // 42 bytes a line with CR LF
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{100, 100};
    setrlimit(RLIMIT_FSIZE, &limit);
    TLogQueue queue{record + "1", record + "2", record + "3", record + "4"};
    int status = 10;
    try {
      log.FlushLogQueue(queue);
    } catch (const EInOutError& e) {
      status = e.ErrorCode() == EFBIG && queue.size() == 2 && queue.front() == record + "3" ? 0 : 11;
    }
    _exit(status);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10: no error raised; 11: wrong code or queue";
  // The two whole records, then as much of the third as the limit let through.
  EXPECT_EQ(ReadFile(log.Path()), record + "1\r\n" + record + "2\r\n" + record.substr(0, 14));
}

}  // namespace
