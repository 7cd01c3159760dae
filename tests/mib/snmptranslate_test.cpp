/*
 * Checks the MIB loader against Net-SNMP's snmptranslate, run as a child process. The built-in MIB
 * texts are written to a temporary folder for the tool, which searches them along with the folders
 * LoadMibFolders is given. Both results become sets of name and OID pairs, so order and repeats
 * don't matter, and the sets must be equal. The test is skipped where the tool can't be executed.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "mib/mibbuiltin.h"
#include "mib/mibloader.h"
#include "support/tempfolder.h"
#include "tests/common/childprocess.h"

namespace {

constexpr const char* DebianMibs = "/usr/share/snmp/mibs";

using TNames = std::set<std::pair<std::string, std::string>>;

// snmptranslate -Tz prints every node as "name" TABs "dotted OID"; its names for the unnamed
// nodes on the way to a trap ("velmora#") are left out.
TNames ReadTz(const std::string& path) {
  TNames names;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    const size_t nameEnd = line.find('"', 1);
    const size_t oidStart = line.find('"', nameEnd + 1);
    // When no quote is found, nameEnd + 1 wraps to 0, so the second search is still defined and
    // this check drops the line before either position is used.
    if (line.empty() || line[0] != '"' || nameEnd == std::string::npos || oidStart == std::string::npos) continue;
    const std::string name = line.substr(1, nameEnd - 1);
    // The OID's closing quote must end the line: with the OID's opening quote at 13 in a line of
    // 30 characters, 30 - 13 - 2 = 15 are kept.
    if (name.find('#') == std::string::npos) names.emplace(name, line.substr(oidStart + 1, line.size() - oidStart - 2));
  }
  return names;
}

TEST(MibSnmpTranslate, GivesEveryNameTheOidNetSnmpGivesIt) {
  if (access(DOVRANE_SNMPTRANSLATE, X_OK) != 0) GTEST_SKIP() << "snmptranslate is missing (Debian package snmp)";
  TTempFolder folder;
  const std::filesystem::path builtin = folder.Path() / "builtin";
  std::filesystem::create_directory(builtin);
  // Each temporary stream closes at the end of its statement, so the texts are on disk before the
  // child starts.
  for (const TMibBuiltinText& text : BuiltinMibTexts())
    std::ofstream(builtin / (std::string(text.Module) + ".txt")) << text.Text;

  std::vector<std::filesystem::path> folders{MAKER_MIB_DIR};
  std::string searchPath = builtin.string() + ":" + MAKER_MIB_DIR;
  if (std::filesystem::is_directory(DebianMibs)) {
    folders.emplace_back(DebianMibs);
    searchPath += std::string(":") + DebianMibs;
  }
  // Its own configuration and persistent files in the temporary folder, none of the machine's.
  TChildProcess translate({DOVRANE_SNMPTRANSLATE, "-M", searchPath, "-m", "ALL", "-Tz"},
                          {"SNMPCONFPATH=" + folder / "conf", "SNMP_PERSISTENT_DIR=" + folder / "persist",
                           "HOME=" + folder.Path().string()},
                          folder / "tz.txt", folder / "tz.err");
  const std::optional<int> status = translate.Wait(std::chrono::seconds(60));
  ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << ReadFile(folder / "tz.err");
  const TNames theirs = ReadTz(folder / "tz.txt");

  const TMibTree tree = LoadMibFolders(folders);
  TNames ours;
  for (const TMibNode& node : tree.Nodes())
    if (!node.Name.empty() && node.Module != TMibNode::NoModule)
      ours.emplace(node.Name, FormatMibOid(tree.OidOf(node)));
  // Two empty sets would compare equal, so a minimum size is required first.
  EXPECT_GT(ours.size(), 400u);
  EXPECT_EQ(ours, theirs);
}

}  // namespace
