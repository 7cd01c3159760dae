// The command that gives the program the right to a privileged port: pasted into a shell, it names
// this very file whatever its path holds.
#include "app/system/portaccess.h"

#include <gtest/gtest.h>

namespace {

TEST(PortAccessRemedy, NamesTheProgramAsAShellReadsItBack) {
  const std::string command = "allow the program the port: sudo setcap cap_net_bind_service=+ep ";
  const std::pair<std::string, std::string> cases[] = {
      {"/usr/bin/dovrane", "/usr/bin/dovrane"},
      {"/opt/dovrane-2.0/bin/dovrane_x+y", "/opt/dovrane-2.0/bin/dovrane_x+y"},
      {"/home/op/my tools/dovrane", "'/home/op/my tools/dovrane'"},
      {"/home/op/it's/dovrane", "'/home/op/it'\\''s/dovrane'"},
      {"/srv/$HOME/`id`;dovrane", "'/srv/$HOME/`id`;dovrane'"},
      {"", "''"},
  };
  for (const auto& [path, word] : cases) EXPECT_EQ(PortAccessRemedy(path), command + word) << path;
}

}  // namespace
