// The SNMPv3 engine's state kept between runs, in real files of a temporary folder: its text, and
// each start's boots, with every file that cannot be used said once and replaced.
#include "app/core/enginestate.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "snmp/localengine.h"
#include "support/tempfolder.h"

namespace {

const std::string kId("\x80\x00\x22\x27\x05\x01\x02\x03\x04\x05\x06\x07\x08", 13);

TEST(EngineState, TextReadsBackAndOnlyTheProgramsOwnIsTaken) {
  const TEngineState state{kId, 12};
  const std::string text = EngineStateText(state);
  EXPECT_EQ(text.substr(text.find('\n') + 1), "engine-id = 80002227050102030405060708\nboots = 12\n");
  const std::optional<TEngineState> read = ParseEngineState(text);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->EngineId, kId);
  EXPECT_EQ(read->Boots, 12);
  const std::optional<TEngineState> other =
      ParseEngineState("\r\n  boots=2147483647 \r\n# x\nengine-id =\t0102030405\n");
  ASSERT_TRUE(other);
  EXPECT_EQ(other->EngineId, std::string("\x01\x02\x03\x04\x05"));
  EXPECT_EQ(other->Boots, 2147483647);
  for (const char* refused : {"", "boots = 1\n", "engine-id = 8000222705\n", "engine-id = 80002227\nboots = 1\n",
                              "engine-id = "
                              "8000222705000000000000000000000000000000000000000000000000000000"
                              "00\nboots = 1\n",
                              "engine-id = 800022270G\nboots = 1\n", "engine-id = 800022270\nboots = 1\n",
                              "engine-id = 8000222705\nboots = 0\n", "engine-id = 8000222705\nboots = -1\n",
                              "engine-id = 8000222705\nboots = +1\n", "engine-id = 8000222705\nboots = 2147483648\n",
                              "engine-id = 8000222705\nboots = 1x\n", "engine-id = 8000222705\nboots = 1\nboots = 2\n",
                              "engine-id = 8000222705\nboots = 1\ntime = 3\n", "engine-id = 8000222705\nboots\n",
                              "\x7f"
                              "ELF\x02\x01"})
    EXPECT_EQ(ParseEngineState(refused), std::nullopt) << refused;
}

class EngineStart : public testing::Test {
 protected:
  TEngineState Start() {
    return StartEngine(FPath, [this](const std::string& Text) { FSaid.push_back(Text); });
  }

  TTempFolder FFolder;
  const std::string FPath = (FFolder.Path() / "state" / "dovrane" / "snmp-engine").string();
  std::vector<std::string> FSaid;
};

// The first start makes an engine and its folders; each start after it keeps the id and counts one
// more boot, with nothing to say.
TEST_F(EngineStart, TheIdStaysAndTheBootsGrowByOneAtEachStart) {
  const TEngineState first = Start();
  EXPECT_EQ(first.Boots, 1);
  EXPECT_EQ(first.EngineId.size(), 13u);
  EXPECT_EQ(first.EngineId.substr(0, 5), std::string("\x80\x00\x22\x27\x05", 5));
  for (int32_t boots = 2; boots <= 4; ++boots) {
    const TEngineState next = Start();
    EXPECT_EQ(next.EngineId, first.EngineId);
    EXPECT_EQ(next.Boots, boots);
  }
  EXPECT_TRUE(FSaid.empty());
  std::ifstream file(FPath);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(ParseEngineState(text)->Boots, 4);
  EXPECT_FALSE(std::filesystem::exists(FPath + ".new"));
  // Two engines made apart are told apart.
  TTempFolder other;
  EXPECT_NE(StartEngine((other.Path() / "e").string(), [](const std::string&) {}).EngineId, first.EngineId);
}

// A file that is not the program's own, or whose boots are spent, is said once and replaced by a
// new engine, which the next start then keeps.
TEST_F(EngineStart, AFileThatCannotBeUsedIsSaidOnceAndReplaced) {
  const struct {
    const char* What;
    std::string Text;
    const char* Said;
  } cases[] = {
      {"not the program's", "engine-id = zz\n", "not the program's SNMPv3 engine state; a new engine is made"},
      {"cut short", "engine-id = 8000222705010203\nboo", "not the program's SNMPv3 engine state"},
      {"too large", std::string(8192, '#'), "too large; a new SNMPv3 engine is made"},
      {"boots spent", "engine-id = 8000222705010203\nboots = 2147483646\n", "has started as often as it may"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    FSaid.clear();
    std::filesystem::create_directories(std::filesystem::path(FPath).parent_path());
    std::ofstream(FPath, std::ios::binary | std::ios::trunc) << c.Text;
    std::filesystem::permissions(FPath, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const TEngineState state = Start();
    EXPECT_EQ(state.Boots, 1);
    EXPECT_NE(state.EngineId, std::string("\x80\x00\x22\x27\x05\x01\x02\x03", 8));
    ASSERT_EQ(FSaid.size(), 1u);
    EXPECT_NE(FSaid[0].find(FPath + ": "), std::string::npos) << FSaid[0];
    EXPECT_NE(FSaid[0].find(c.Said), std::string::npos) << FSaid[0];
    const TEngineState again = Start();
    EXPECT_EQ(again.EngineId, state.EngineId);
    EXPECT_EQ(again.Boots, 2);
    EXPECT_EQ(FSaid.size(), 1u);
  }
}

// Where the state cannot be written the engine still starts, from memory, and says so once.
TEST_F(EngineStart, AStateThatCannotBeWrittenIsKeptInMemory) {
  // A file where the folder would go: no folder can be made there, whoever runs the test.
  std::ofstream((FFolder.Path() / "state").string()) << "a file";
  const TEngineState state = Start();
  EXPECT_EQ(state.Boots, 1);
  EXPECT_TRUE(IsEngineIdLength(state.EngineId));
  ASSERT_EQ(FSaid.size(), 1u);
  EXPECT_NE(FSaid[0].find("the SNMPv3 engine's boots are kept in memory only"), std::string::npos) << FSaid[0];
}

}  // namespace
