// Hostile files: each gives a line, and the loader goes on with the rest. (That it does so in
// bounded time is the test's own time-out; speed is the benchmark's.)
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "mib/mibloader.h"
#include "support/tempfolder.h"

namespace {

using namespace std::literals;
using testing::ElementsAre;

std::string PathText(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

class MibLimitsTest : public testing::Test {
 protected:
  // Loads the folder holding `text` as "hostile.mib" and a good module beside it.
  TMibTree LoadBesideAGoodModule(const std::string& text) {
    std::ofstream(FFolder.Path() / "hostile.mib", std::ios::binary) << text;
    std::ofstream(FFolder.Path() / "good.mib", std::ios::binary)
        << "GOOD-MIB DEFINITIONS ::= BEGIN\ngood OBJECT IDENTIFIER ::= { iso 77 }\nEND\n";
    TMibTree tree = LoadMibFolders({FFolder.Path()});
    EXPECT_EQ(tree.NameOf(ParseMibOid("1.77").value()), "good");
    return tree;
  }
  std::vector<std::string> Lines(const TMibTree& tree) {
    std::vector<std::string> lines;
    for (const TMibMessage& message : tree.Messages()) lines.push_back(message.Format());
    return lines;
  }
  std::string Hostile() const { return PathText(FFolder.Path() / "hostile.mib"); }

  TTempFolder FFolder;
};

TEST_F(MibLimitsTest, ReadsATenMegabyteModule) {
  // 10 MB of definitions, each under the one before: a chain the resolver walks without recursion,
  // cut where the OIDs pass 128 arcs.
  std::string text = "BIG-MIB DEFINITIONS ::= BEGIN\nn0 OBJECT IDENTIFIER ::= { iso 1 }\n";
  for (int i = 1; text.size() < 10'000'000; ++i)
    text += "n" + std::to_string(i) + " OBJECT IDENTIFIER ::= { n" + std::to_string(i - 1) + " 1 }\n";
  text += "END\n";
  const TMibTree tree = LoadBesideAGoodModule(text);
  EXPECT_THAT(Lines(tree), ElementsAre(Hostile() + ":129: n127: OID longer than 128 arcs"));
  EXPECT_EQ(tree.NameOf(std::vector<uint32_t>(129, 1)), "n126.1");
}

TEST_F(MibLimitsTest, RefusesAFileOverSixteenMebibytes) {
  std::string text = "HUGE-MIB DEFINITIONS ::= BEGIN\n";
  text.resize((16u << 20) + 1, ' ');
  const TMibTree tree = LoadBesideAGoodModule(text + "END\n");
  EXPECT_THAT(Lines(tree), ElementsAre(Hostile() + ": larger than 16777216 bytes; not read"));
}

TEST_F(MibLimitsTest, RefusesNestingTenThousandDeep) {
  const std::string text = "DEEP-MIB DEFINITIONS ::= BEGIN\nx OBJECT-TYPE DEFVAL " + std::string(10000, '{') +
                           std::string(10000, '}') + " ::= { iso 1 }\nT ::= " +
                           [] {
                             std::string types;
                             for (int i = 0; i < 10000; ++i) types += "SEQUENCE OF ";
                             return types;
                           }() +
                           "X\nEND\n";
  const TMibTree tree = LoadBesideAGoodModule(text);
  EXPECT_THAT(Lines(tree), ElementsAre(Hostile() + ":2: nested deeper than 64 levels"));
}

TEST_F(MibLimitsTest, TellsBinaryOctetsInsideAndOutsideAModule) {
  std::string binary(4096, '\0');
  for (size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>(i * 7 + 3);
  EXPECT_THAT(Lines(LoadBesideAGoodModule(binary)),
              ElementsAre(Hostile() + ": no MIB module in this file (no \"NAME DEFINITIONS ::= BEGIN\")"));
  const std::string inside = "BIN-MIB DEFINITIONS ::= BEGIN\nx OBJECT IDENTIFIER ::= { iso 1 }\n" +
                             std::string("\xff\xfe\x00\x01", 4) + "\nEND\n";
  EXPECT_THAT(Lines(LoadBesideAGoodModule(inside)), ElementsAre(Hostile() + ":3: unexpected octet 0xFF"));
}

TEST_F(MibLimitsTest, ScansAFileOfFalseStartsInOnePass) {
  // A look back from each "DEFINITIONS" to the start of its line or to a "{" would make this
  // quadratic: a million candidates on one 15 MB line, none a module.
  std::string text;
  for (int i = 0; i < 1'000'000; ++i) text += "x } DEFINITIONS ";
  EXPECT_THAT(Lines(LoadBesideAGoodModule(text)),
              ElementsAre(Hostile() + ": no MIB module in this file (no \"NAME DEFINITIONS ::= BEGIN\")"));
}

TEST_F(MibLimitsTest, RefusesModulesPastTheLimitInAllFilesTogether) {
  TMibLimits limits;
  limits.MaxModules = 3;
  TMibLoader loader(limits);
  loader.AddText("one.mib", "A DEFINITIONS ::= BEGIN\nEND\nB DEFINITIONS ::= BEGIN\nEND\n");
  loader.AddText("two.mib", "C DEFINITIONS ::= BEGIN\nEND\nD DEFINITIONS ::= BEGIN\nEND\n");
  loader.AddText("three.mib", "E DEFINITIONS ::= BEGIN\nEND\n");
  const TMibTree tree = loader.Load();
  EXPECT_THAT(Lines(tree), ElementsAre("two.mib:3: too many modules; the rest is not read",
                                       "three.mib: not read: the limit of 3 modules is reached"));
}

}  // namespace
