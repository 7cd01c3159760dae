// The log's file on either system: appends go to the end whatever the file holds, and a cut takes
// the file back to a length, as a write cut short needs.
#include "app/system/appendfile.h"

#include <gtest/gtest.h>

#include <string>

#include "support/tempfolder.h"

namespace {

TEST(AppendFile, WritesGoToTheEndAndACutTakesTheFileBack) {
  TTempFolder folder;
  const std::string path = folder / "traps.log";
  {
    TAppendFile file(path);
    EXPECT_EQ(file.Size(), 0u);
    EXPECT_EQ(file.Write("whole\r\n", 7), 7u);
    EXPECT_EQ(file.Write("torn", 4), 4u);
    EXPECT_EQ(file.Size(), 11u);
    EXPECT_TRUE(file.CutTo(7));
    EXPECT_EQ(file.Size(), 7u);
    EXPECT_EQ(file.Write("next\r\n", 6), 6u);
    file.Close();
  }
  EXPECT_EQ(ReadFile(path), "whole\r\nnext\r\n");
  {
    TAppendFile again(path);  // an existing file is appended to, never emptied
    EXPECT_EQ(again.Size(), 13u);
    EXPECT_EQ(again.Write("more\r\n", 6), 6u);
  }
  EXPECT_EQ(ReadFile(path), "whole\r\nnext\r\nmore\r\n");
}

// Reading at an offset, as the mend of a torn end does, neither moves the appends nor reads past
// the end.
TEST(AppendFile, ReadsAtAnOffsetUpToTheEnd) {
  TTempFolder folder;
  const std::string path = folder / "traps.log";
  TAppendFile file(path);
  ASSERT_TRUE(file.Readable());
  EXPECT_EQ(file.ReadAt(0, 4), "");
  EXPECT_EQ(file.Write("0123456789", 10), 10u);
  const struct {
    uint64_t Offset;
    size_t Length;
    std::string Expected;
  } cases[] = {{0, 10, "0123456789"}, {8, 2, "89"}, {8, 5, "89"}, {3, 0, ""}, {10, 1, ""}, {20, 3, ""}};
  for (const auto& c : cases) EXPECT_EQ(file.ReadAt(c.Offset, c.Length), c.Expected) << c.Offset << "+" << c.Length;
  EXPECT_EQ(file.Write("ab", 2), 2u);
  file.Close();
  EXPECT_EQ(ReadFile(path), "0123456789ab");
}

}  // namespace
