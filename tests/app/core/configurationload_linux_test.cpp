// A configuration file loaded from disk: a file of passwords that others may read is refused by its
// real mode, and every failure, the file's own or its text's, names the file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/core/configuration.h"
#include "app/system/configurationfile.h"
#include "support/tempfolder.h"
#include "tests/common/unprivileged.h"

namespace fs = std::filesystem;

namespace {

const std::string kWithPasswords =
    "[notifications]\naccept = v3\n[user ops]\nauth = sha1\nauth-password = Zq8#Wv3!Kp7%Yx\n";
const std::string kWithoutPasswords = "[notifications]\naccept = v1 v3\n[user guest]\n";

// A new file each time: a read-only one before cannot be written again but by root.
void WriteFile(const std::string& Path, const std::string& Text, unsigned Mode) {
  fs::remove(Path);
  std::ofstream(Path, std::ios::binary) << Text;
  fs::permissions(Path, static_cast<fs::perms>(Mode));
}

std::string LoadError(const std::string& Path) {
  try {
    LoadConfiguration(Path);
  } catch (const TConfigurationError& error) {
    return error.what();
  }
  return "loaded";
}

TEST(ConfigurationFile, PasswordsOnlyInAFileNoOtherUserMayRead) {
  TTempFolder folder;
  const std::string path = folder / "dovrane.conf";
  const struct {
    unsigned Mode;
    bool Refused;
  } cases[] = {{0600, false}, {0400, false}, {0700, false}, {0620, false}, {0602, false},
               {0640, true},  {0604, true},  {0644, true},  {0660, true},  {0444, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Mode);
    WriteFile(path, kWithPasswords, c.Mode);
    if (c.Refused) {
      char mode[8];
      std::snprintf(mode, sizeof mode, "%04o", c.Mode);
      EXPECT_EQ(LoadError(path), path + ": holds SNMPv3 passwords but other users may read it (mode " + mode +
                                     "); run: chmod 600 " + path);
    } else {
      const TConfiguration configuration = LoadConfiguration(path);
      ASSERT_NE(configuration.Users.Find("ops"), nullptr);
      EXPECT_TRUE(configuration.Users.Find("ops")->AuthPassword == "Zq8#Wv3!Kp7%Yx");
      EXPECT_TRUE(configuration.AcceptV3);
      EXPECT_FALSE(configuration.AcceptV1);
    }
    // The same users without passwords keep nothing from anyone.
    WriteFile(path, kWithoutPasswords, c.Mode);
    const TConfiguration open = LoadConfiguration(path);
    EXPECT_NE(open.Users.Find("guest"), nullptr);
    EXPECT_TRUE(open.AcceptV1 && open.AcceptV3);
  }

  // The command given works as it is written, blanks in the path and all.
  fs::create_directory(folder / "my files");
  const std::string blank = folder / "my files/dovrane.conf";
  WriteFile(blank, kWithPasswords, 0644);
  EXPECT_EQ(LoadError(blank),
            blank + ": holds SNMPv3 passwords but other users may read it (mode 0644); run: chmod 600 '" + blank + "'");
}

// How the file is kept is told before what is wrong in it: a file others may read that gives a
// password is refused for that, whatever line is wrong.
TEST(ConfigurationFile, ItsModeIsCheckedBeforeItsLines) {
  TTempFolder folder;
  const std::string path = folder / "dovrane.conf";
  WriteFile(path, "[user ops]\nauth = sha1\nauth-password = Zq8#Wv3!Kp7%Yx\nbogus line\n", 0644);
  EXPECT_EQ(LoadError(path),
            path + ": holds SNMPv3 passwords but other users may read it (mode 0644); run: chmod 600 " + path);
  WriteFile(path, "[user ops]\nbogus line\nPriv-Password = Zq8#Wv3!Kp7%Yx\n", 0604);
  EXPECT_NE(LoadError(path).find("holds SNMPv3 passwords"), std::string::npos);
  WriteFile(path, "[user ops]\nbogus line\n", 0644);  // no password: the line is what is wrong
  EXPECT_EQ(LoadError(path), path + ":2: expected \"key = value\"");
}

// Only a file of the program's user or of root is read: another user's could set which traps are
// accepted, and with whose passwords.
TEST(ConfigurationFile, AFileOfAnotherUserIsRefused) {
  TTempFolder folder;
  const std::string path = folder / "dovrane.conf";
  WriteFile(path, kWithoutPasswords, 0644);
  if (geteuid() == 0) {
    ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    EXPECT_EQ(LoadError(path),
              path + ": owned by another user (uid 65534); it is read only when it is this user's or root's");
  }
  // Root's file, read by another user, is taken: the system's configuration is root's.
  WriteFile(path, kWithoutPasswords, 0644);
  fs::permissions(folder.Path(), fs::perms::all);
  EXPECT_EQ(AsUnprivileged([&] { return LoadError(path); }), "loaded");
}

TEST(ConfigurationFile, EveryFailureNamesTheFile) {
  TTempFolder folder;
  const std::string missing = folder / "missing.conf";
  EXPECT_EQ(LoadError(missing), missing + ": cannot be opened: No such file or directory");
  EXPECT_EQ(LoadError(folder.Path().string()),
            folder.Path().string() + ": not a regular file (a folder, a device or a pipe)");

  const std::string large = folder / "large.conf";
  WriteFile(large, std::string(MaxConfigurationSize + 1, '#'), 0600);
  EXPECT_EQ(LoadError(large), large + ": too large for a configuration file (more than 1 MiB)");

  const std::string faulty = folder / "faulty.conf";
  WriteFile(faulty, "[notifications]\naccept = v4\n", 0644);
  EXPECT_EQ(LoadError(faulty).rfind(faulty + ":2: ", 0), 0u) << LoadError(faulty);

  WriteFile(faulty, kWithPasswords + "priv = aes\n", 0600);
  EXPECT_EQ(LoadError(faulty), faulty + ":6: priv without priv-password");
}

}  // namespace
