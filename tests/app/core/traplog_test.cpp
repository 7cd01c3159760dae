// The log file: created when missing, appended to, and every failure reported with the records kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "app/core/traplog.h"
#include "app/system/logplace.h"
#include "support/tempfolder.h"
#include "tests/app/core/flusherror.h"

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

// The record of an entry of one column holding Text.
std::string RecordOf(const std::string& Text) {
  TDisplayEntry entry;
  entry.Append(Text);
  return QuoteForLog(entry);
}

// Controls become \xHH; a device's backslash is doubled only where a reader would otherwise take
// it for the start of an escape; everything else, code page 1252 octets included, stays.
TEST(QuoteForLog, ControlsAreEscapedAndBackslashesDoubledOnlyWhereTheyWouldReadAsAnEscape) {
  const std::pair<std::string, std::string> cases[] = {
      {"\x1b[31mred", "\\x1B[31mred"},
      {"\x9b"
       "31m \x9d \xe9 \x80",
       "\x9b"
       "31m \x9d \xe9 \x80"},  // code page 1252 text
      {"bell\x07 nul\x00 del\x7f"s, "bell\\x07 nul\\x00 del\\x7F"},
      {"cr\rlf\ncrlf\r\n", "cr\\x0Dlf\\x0Acrlf\\x0D\\x0A"},
      {"tab\tquote\"", "tab\tquote\"\""},
      {"C:\\new\\x.txt \\", "C:\\new\\x.txt \\"},  // no escape to mistake them for
      {"\\x1B typed", "\\\\x1B typed"},            // a device's own "\x1B"
      {"\\x1b \\xZZ \\x1", "\\x1b \\xZZ \\x1"},    // no escape: lower case, not hex, too short
      {"\\\x1b", "\\\\\\x1B"},                     // a backslash before a control
      {"\\\\", "\\\\\\"},                          // two: the first would start "\\"
      {"\\\\x41", "\\\\\\\\x41"},
  };
  for (const auto& [text, field] : cases) EXPECT_EQ(RecordOf(text), "\"" + field + "\"") << text;
}

// The columns of a record: RFC 4180 quoted fields, then each unescaped by the reader's rule ("\\"
// is one backslash, "\xHH" the octet HH, any other backslash itself).
std::vector<std::string> ReadRecord(const std::string& record) {
  std::vector<std::string> quoted(1);
  for (size_t i = 1; i < record.size(); ++i) {
    if (record[i] != '"')
      quoted.back() += record[i];
    else if (record[i + 1] == '"')
      quoted.back() += record[++i];
    else if (record[i + 1] == ',')
      quoted.emplace_back(), i += 2;  // past the closing quote, the comma and the opening quote
  }
  const std::string upperHex = "0123456789ABCDEF";
  std::vector<std::string> fields;
  for (const std::string& field : quoted) {
    std::string octets;
    for (size_t i = 0; i < field.size(); ++i) {
      const std::string next = field.substr(i, 4);
      if (next.starts_with("\\\\")) {
        octets += '\\';
        ++i;
      } else if (next.size() == 4 && next.starts_with("\\x") && upperHex.find(next[2]) != std::string::npos &&
                 upperHex.find(next[3]) != std::string::npos) {
        octets += static_cast<char>(upperHex.find(next[2]) * 16 + upperHex.find(next[3]));
        i += 3;
      } else {
        octets += field[i];
      }
    }
    fields.push_back(octets);
  }
  return fields;
}

// Entries of random columns and lines from the octets that matter here: every record holds no
// control but TAB, and reads back as exactly the columns' octets (less the one space before each
// column break).
TEST(QuoteForLog, EveryRecordReadsBackAsItsColumnsOctets) {
  const std::string alphabet =
      "\\\\\\xxX0189ABFf\"\", \t\r\n\x1b\x7f\x07\x9b\x9d\xe9"
      "a"s +
      '\0';
  std::mt19937 random(2014);
  auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
  for (int round = 0; round < 3000; ++round) {
    TDisplayEntry entry;
    std::vector<std::string> columns;
    for (size_t line = 0, lines = 1 + pick(3); line < lines; ++line) {
      if (line > 0) entry.NextLine();
      for (size_t column = 0, count = 1 + pick(4); column < count; ++column) {
        if (column > 0) entry.NextColumn();
        std::string text;
        for (size_t n = pick(10); n > 0; --n) text += alphabet[pick(alphabet.size())];
        entry.Append(text);
        if (!columns.empty() && columns.back().ends_with(' ')) columns.back().pop_back();
        columns.push_back(text);
      }
    }
    const std::string record = QuoteForLog(entry);
    ASSERT_EQ(ReadRecord(record), columns) << record;
    ASSERT_FALSE(std::any_of(record.begin(), record.end(), [](char c) {
      const auto octet = static_cast<unsigned char>(c);
      return (octet < 0x20 && octet != '\t') || octet == 0x7F;
    })) << record;
  }
}

TEST(TrapLogFile, CreatesWhenMissingThenAppendsWithCrLf) {
  TTempFolder folder;
  const TTrapLogFile log(TrapLogPathIn(folder.Path().string()));
  EXPECT_EQ(log.Path(), folder / "traps.log");
  TLogQueue queue{"\"a\",\"1\"", "\"b\""};
  log.FlushLogQueue(queue);
  EXPECT_TRUE(queue.Empty());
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
  EXPECT_TRUE(queue.Empty());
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
  EXPECT_EQ(queue.Count(), 1u);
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
