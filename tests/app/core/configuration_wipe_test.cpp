// A configuration loaded, used and dropped leaves no password in the memory it gives back: not the
// file's text, not a password on its way to a user, not on a failure. Every freed block is searched
// (tests/common/freedblocks.h), which is why this is a program of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/core/configuration.h"
#include "support/tempfolder.h"
#include "tests/common/freedblocks.h"

namespace fs = std::filesystem;

namespace {

// Longer than std::string keeps inside itself, so that any copy of one goes to the heap.
const std::vector<std::string> kSecrets = {"Zq8#Wv3!Kp7%Yx-auth-password", "Rj5=Lm2&Tn9*Cb-priv-password"};

std::string UserText(const std::string& Name) {
  return "[user " + Name + "]\nauth = sha1\nauth-password = " + kSecrets[0] +
         "\npriv = aes\npriv-password = " + kSecrets[1] + "\n";
}

TEST(FreedMemory, HoldsNoPasswordOnceAConfigurationIsLoadedAndDropped) {
  TTempFolder folder;
  const std::string loaded = folder / "loaded.conf";
  const std::string faulty = folder / "faulty.conf";
  const std::string exposed = folder / "exposed.conf";
  std::string many;  // enough users that the list of them grows and moves them
  for (int i = 0; i < 20; ++i) many += UserText("user" + std::to_string(i));
  std::ofstream(loaded) << "[notifications]\naccept = v3\n" << many;
  std::ofstream(faulty) << UserText("a") << UserText("b") << "auth = md5\n";  // b's second auth
  std::ofstream(exposed) << many;
  fs::permissions(loaded, fs::perms::owner_read | fs::perms::owner_write);
  fs::permissions(faulty, fs::perms::owner_read | fs::perms::owner_write);
  fs::permissions(exposed, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);

  // The search itself finds a password in a block freed unwiped.
  const std::vector<int> plain = FoundInFreedBlocks(kSecrets, [] { delete new std::string(kSecrets[1] + "!"); });
  EXPECT_EQ(plain[0], 0);
  EXPECT_GT(plain[1], 0);

  bool read = false;
  const std::vector<int> found = FoundInFreedBlocks(kSecrets, [&] {
    {
      const TConfiguration configuration = LoadConfiguration(loaded);
      const TUsmUser* user = configuration.Users.Find("user19");
      read = configuration.Users.size() == 20 && user && user->AuthPassword == kSecrets[0] &&
             user->PrivPassword == kSecrets[1];
    }
    EXPECT_THROW(LoadConfiguration(faulty), TConfigurationError);
    EXPECT_THROW(LoadConfiguration(exposed), TConfigurationError);
  });
  EXPECT_TRUE(read);
  EXPECT_EQ(found, (std::vector<int>{0, 0}));
}

}  // namespace
