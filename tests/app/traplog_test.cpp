// The log file: created when missing, appended to, and every failure reported with the records kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/traplog.h"
#include "support/tempfolder.h"
#include "tests/app/flusherror.h"

namespace fs = std::filesystem;

namespace {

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

// A state folder, or the folder --log-file names, is made on the first write.
TEST(TrapLogFile, MissingFoldersAreCreated) {
  TTempFolder folder;
  const TTrapLogFile log((folder.Path() / "state" / "dovrane" / "traps.log").string());
  TLogQueue queue{"\"one\""};
  log.FlushLogQueue(queue);
  EXPECT_EQ(ReadFile(log.Path()), "\"one\"\r\n");
}

TEST(TrapLogFile, FolderThatCannotBeMadeKeepsRecordsUntilItCan) {
  TTempFolder folder;
  // The folder's place is taken by a regular file: it can be neither opened nor made.
  std::ofstream(folder / "plain");
  const TTrapLogFile log((folder.Path() / "plain" / "sub" / "traps.log").string());
  TLogQueue queue{"\"one\"", "\"two\""};
  const auto error = FlushError(log, queue);
  ASSERT_TRUE(error) << log.Path();
  EXPECT_NE(error->ErrorCode(), 0);
  EXPECT_NE(std::string(error->what()).find(log.Path()), std::string::npos) << error->what();
  EXPECT_EQ(queue, (TLogQueue{"\"one\"", "\"two\""}));

  fs::remove(folder / "plain");
  log.FlushLogQueue(queue);
  EXPECT_TRUE(queue.empty());
  EXPECT_EQ(ReadFile(log.Path()), "\"one\"\r\n\"two\"\r\n");
}

TEST(TrapLogFile, ExistingFileThatRefusesAppendingIsReportedNotRecreated) {
  TTempFolder folder;
  fs::create_directory(folder / "traps.log");
  std::ofstream(folder.Path() / "traps.log" / "earlier") << "kept";
  const TTrapLogFile log(TrapLogPathIn(folder.Path().string()));
  TLogQueue queue{"\"r\""};
  const auto error = FlushError(log, queue);
  ASSERT_TRUE(error);
  EXPECT_NE(std::string(error->what()).find("appending"), std::string::npos) << error->what();
  EXPECT_EQ(queue.size(), 1u);
  EXPECT_EQ(ReadFile((folder.Path() / "traps.log" / "earlier").string()), "kept");
}

}  // namespace
