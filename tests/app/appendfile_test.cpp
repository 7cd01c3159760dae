// The log's file on either system: appends go to the end whatever the file holds, and a cut takes
// the file back to a length, as a write cut short needs.
#include "app/appendfile.h"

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
    file.CutTo(7);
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

}  // namespace
