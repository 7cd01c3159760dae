// The log file: created when missing, appended to, and every failure reported with the records kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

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

// A file held in memory, read as the log file reads it: what was asked for is kept.
struct TReadCounter {
  const std::string& File;
  size_t Read = 0;
  size_t Largest = 0;
  std::string operator()(uint64_t Offset, size_t Length) {
    const std::string data = File.substr(std::min<uint64_t>(Offset, File.size()), Length);
    Read += data.size();
    Largest = std::max(Largest, data.size());
    return data;
  }
};

TEST(MendLogTail, OnlyATornRecordIsCutAndAnyOtherUnendedTailGetsALineOfItsOwn) {
  const std::string whole = "\"01/24/14 10:15:30\",\"Trap!\"\r\n";
  const struct {
    std::string File;
    uint64_t Removed;
    std::string_view Before;
  } cases[] = {
      {"", 0, ""},
      {whole, 0, ""},
      {whole + "\"01/24/14 10:1", 14, ""},           // torn inside a field
      {whole + "\"01/24/14 10:15:30\",", 20, ""},    // torn between fields
      {whole + "\"", 1, ""},                         // torn after its first octet
      {"\"01/24/14", 9, ""},                         // the first record torn: the file empties
      {whole + "\"01/24/14 10:15:30\"\r", 0, "\n"},  // a whole record that lost only its LF
      {whole + "\"01/24/14\r", 0, "\r\n"},           // a CR after what is no whole record
      {"another writer's line\n", 0, "\r\n"},        // LF line ends
      {whole + "another writer's line", 0, "\r\n"},
      {whole + "\"quoted\nacross lines", 0, "\r\n"},
      {whole + "\"quoted\racross", 0, "\r\n"},
      {whole + "\r", 0, "\r\n"},
  };
  for (const auto& c : cases) {
    TReadCounter reader{c.File};
    EXPECT_EQ(MendLogTail(c.File.size(), std::ref(reader)), (TLogTailMend{c.File.size() - c.Removed, c.Before}))
        << c.File;
    if (c.File.ends_with("\r\n")) {
      EXPECT_EQ(reader.Read, 2u) << "a whole end is seen from its last two octets";
    }
  }
}

// A fragment up to MaxTornRecord long is cut, one octet more is kept, whether or not a line end
// comes before it; finding out reads no more than the bound and the line end.
TEST(MendLogTail, FragmentsBeyondTheBoundAreKept) {
  const std::string before = "\"earlier\"\r\n";
  for (const uint64_t length : {MaxTornRecord, MaxTornRecord + 1}) {
    const std::string fragment = "\"" + std::string(length - 1, 'x');
    for (const std::string& file : {fragment, before + fragment}) {
      TReadCounter reader{file};
      const TLogTailMend mend = MendLogTail(file.size(), std::ref(reader));
      if (length == MaxTornRecord)
        EXPECT_EQ(mend, (TLogTailMend{file.size() - length, ""}));
      else
        EXPECT_EQ(mend, (TLogTailMend{file.size(), "\r\n"}));
      EXPECT_LE(reader.Largest, MaxTornRecord + 2);
    }
  }
}

// The log file mends its end at the open of a write-out: a torn record is cut off and told once,
// with the number of octets removed; another writer's unended line is kept, and the first record
// starts a line of its own; a file that ends in a whole record is only appended to.
TEST(TrapLogFile, TornRecordIsCutOffOnceAndForeignTailKept) {
  const std::string whole = "\"a\",\"1\"\r\n";
  const struct {
    std::string Before, After;
    std::vector<std::string> Notices;
  } cases[] = {
      {whole + "\"b\",\"2", whole, {" ended in a torn record: its last 6 octets were removed"}},
      {"\"", "", {" ended in a torn record: its last octet was removed"}},
      {"foreign\n", "foreign\n\r\n", {}},
      {whole, whole, {}},
      {"", "", {}},
  };
  for (const auto& c : cases) {
    TTempFolder folder;
    const TTrapLogFile log(TrapLogPathIn(folder.Path().string()));
    std::ofstream(log.Path(), std::ios::binary) << c.Before;
    std::vector<std::string> notices;
    const TLogNotice notice = [&](const std::string& text) { notices.push_back(text.substr(log.Path().size())); };
    for (const char* record : {"\"c\"", "\"d\""}) {
      TLogQueue queue{record};
      log.FlushLogQueue(queue, notice);
    }
    EXPECT_EQ(ReadFile(log.Path()), c.After + "\"c\"\r\n\"d\"\r\n") << c.Before;
    EXPECT_EQ(notices, c.Notices) << c.Before;
  }
}

}  // namespace
