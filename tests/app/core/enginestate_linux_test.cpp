// The SNMPv3 engine's state file opened with care on Linux: a symbolic link is neither followed nor
// written through, a file others may read is not taken, and what the program writes is its user's
// alone.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/core/enginestate.h"
#include "support/tempfolder.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const std::string& Path) {
  std::ifstream file(Path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class EngineStateFile : public testing::Test {
 protected:
  TEngineState Start() {
    return StartEngine(FPath, [this](const std::string& Text) { FSaid.push_back(Text); });
  }

  TTempFolder FFolder;
  const std::string FPath = FFolder / "snmp-engine";
  const std::string FElsewhere = FFolder / "elsewhere";
  const std::string FState = "engine-id = 8000222705AABBCCDD\nboots = 5\n";
  std::vector<std::string> FSaid;
};

// A link in the file's place, even to a state of the program's own, is refused, said once, and
// replaced by a file: what it pointed to is left as it was.
TEST_F(EngineStateFile, ALinkIsNotFollowedAndWhatItPointsToIsLeftAlone) {
  std::ofstream(FElsewhere) << FState;
  fs::permissions(FElsewhere, fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink(FElsewhere, FPath);
  const TEngineState state = Start();
  EXPECT_EQ(state.Boots, 1);
  ASSERT_EQ(FSaid.size(), 1u);
  EXPECT_EQ(FSaid[0], FPath + ": a symbolic link, which is not followed; a new SNMPv3 engine is made");
  EXPECT_EQ(ReadAll(FElsewhere), FState);
  EXPECT_FALSE(fs::is_symlink(FPath));
  EXPECT_TRUE(fs::is_regular_file(FPath));
}

// A file that other users may read or write is refused; the program's own is mode 0600, and its
// temporary file is gone.
TEST_F(EngineStateFile, OnlyAFileOfTheUsersOwnIsTakenAndItIsWrittenSo) {
  std::ofstream(FPath) << FState;
  fs::permissions(FPath, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(Start().Boots, 1);
  ASSERT_EQ(FSaid.size(), 1u);
  EXPECT_EQ(FSaid[0], FPath + ": other users may read or write it; a new SNMPv3 engine is made");
  struct stat status {};
  ASSERT_EQ(::stat(FPath.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0600u);
  EXPECT_EQ(Start().Boots, 2);
  EXPECT_EQ(FSaid.size(), 1u);
  EXPECT_FALSE(fs::exists(FPath + ".new"));
  // A folder in its place is no state either.
  fs::remove(FPath);
  fs::create_directory(FPath);
  FSaid.clear();
  EXPECT_EQ(Start().Boots, 1);
  ASSERT_EQ(FSaid.size(), 2u);  // it cannot be read, and nothing can replace a folder
  EXPECT_EQ(FSaid[0], FPath + ": not a regular file; a new SNMPv3 engine is made");
  EXPECT_NE(FSaid[1].find("kept in memory only"), std::string::npos) << FSaid[1];
}

}  // namespace
