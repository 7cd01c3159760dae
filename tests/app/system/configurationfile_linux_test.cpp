// Where the configuration file is looked for, and how it is read: one open, checks through what was
// opened, a size limit that holds however the file changes.
#include "app/system/configurationfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/system/inouterror.h"
#include "support/tempfolder.h"
#include "tests/common/environmentvariable.h"
#include "tests/common/unprivileged.h"

namespace fs = std::filesystem;

namespace {

std::string ReadError(const std::string& Path) {
  try {
    ReadConfigurationFile(Path);
  } catch (const EInOutError& error) {
    return error.Message();
  }
  return "read";
}

TEST(ConfigurationPath, ExplicitElseTheFirstPlaceWhereSomethingIs) {
  TTempFolder folder;
  const std::string user = folder / "user/dovrane.conf";
  const std::string system = folder / "etc/dovrane.conf";
  const std::vector<std::string> places = {user, system};

  EXPECT_EQ(ConfigurationPath("", places), std::nullopt);
  EXPECT_EQ(ConfigurationPath("", {}), std::nullopt);
  // --config is taken whether or not it is there: loading reports a missing one.
  EXPECT_EQ(ConfigurationPath(folder / "nowhere.conf", places), folder / "nowhere.conf");

  fs::create_directories(folder / "etc");
  std::ofstream(system) << "";
  EXPECT_EQ(ConfigurationPath("", places), system);
  fs::create_directories(folder / "user");
  std::ofstream(user) << "";
  EXPECT_EQ(ConfigurationPath("", places), user);
  EXPECT_EQ(ConfigurationPath(folder / "other.conf", places), folder / "other.conf");

  // What stands in the user's place and cannot be loaded is reported, not passed over for /etc's.
  fs::remove(user);
  fs::create_symlink(folder / "user/gone.conf", user);
  EXPECT_EQ(ConfigurationPath("", places), user);
  fs::remove(user);
  fs::create_directory(user);
  EXPECT_EQ(ConfigurationPath("", places), user);
}

// A place in a folder the user may not search (HOME=/root for another user) holds no file of the
// user's: it is passed over, told once, and the next place is taken.
TEST(ConfigurationPath, APlaceTheUserMayNotLookAtIsPassedOverAndTold) {
  TTempFolder folder;
  fs::permissions(folder.Path(), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  const std::string user = folder / "user/dovrane.conf";
  const std::string system = folder / "etc/dovrane.conf";
  fs::create_directories(folder / "user");
  fs::create_directories(folder / "etc");
  std::ofstream(user) << "";
  std::ofstream(system) << "";
  fs::permissions(folder / "etc", fs::perms::all);
  fs::permissions(system, fs::perms::all);
  fs::permissions(folder / "user", fs::perms::none);
  EXPECT_EQ(AsUnprivileged([&] {
              std::string told;
              const std::string path = ConfigurationPath("", {user, system}, [&](const std::string& line) {
                                         told += line + "\n";
                                       }).value_or("none");
              return path + "\n" + told;
            }),
            system + "\n" + user + ": cannot be looked at (Permission denied), so it is passed over\n");
  // Named outright, it is refused for what it is.
  EXPECT_EQ(AsUnprivileged([&] { return ConfigurationPath(user, {system}).value_or("none"); }), user);
  EXPECT_EQ(AsUnprivileged([&] { return ReadError(user); }), user + ": cannot be opened: Permission denied");
  fs::permissions(folder / "user", fs::perms::owner_all);
}

TEST(ConfigurationPath, PlacesFollowTheXdgRuleThenEtc) {
  const TEnvironmentVariable home("HOME", "/home/operator");
  const std::string etc = "/etc/dovrane/dovrane.conf";
  {
    const TEnvironmentVariable xdg("XDG_CONFIG_HOME", "/srv/config");
    EXPECT_EQ(ConfigurationPlaces(), (std::vector<std::string>{"/srv/config/dovrane/dovrane.conf", etc}));
  }
  for (const char* ignored : {"relative/config", "", static_cast<const char*>(nullptr)}) {
    SCOPED_TRACE(ignored ? ignored : "unset");
    const TEnvironmentVariable xdg("XDG_CONFIG_HOME", ignored);
    EXPECT_EQ(ConfigurationPlaces(), (std::vector<std::string>{"/home/operator/.config/dovrane/dovrane.conf", etc}));
  }
}

TEST(ConfigurationFileRead, GivesARegularFilesOctetsAndMode) {
  TTempFolder folder;
  const std::string path = folder / "dovrane.conf";
  const std::string octets = std::string("[user ops]\r\n\0\xff\xEF\xBB\xBF", 17) + std::string(70000, 'x');
  std::ofstream(path, std::ios::binary) << octets;
  chmod(path.c_str(), 0640);
  TConfigurationText text = ReadConfigurationFile(path);
  EXPECT_TRUE(text.Text == octets);
  EXPECT_EQ(text.Mode, 0640u);

  std::ofstream(path, std::ios::binary | std::ios::trunc) << "";
  chmod(path.c_str(), 04600);
  text = ReadConfigurationFile(path);
  EXPECT_TRUE(text.Text.empty());
  EXPECT_EQ(text.Mode, 04600u);

  std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(MaxConfigurationSize, '#');
  EXPECT_EQ(ReadConfigurationFile(path).Text.size(), MaxConfigurationSize);

  // A file whose size the system gives as 0 is read to its end all the same.
  const TConfigurationText status = ReadConfigurationFile("/proc/self/status");
  EXPECT_EQ(std::string_view(status.Text).substr(0, 5), "Name:");
}

TEST(ConfigurationFileRead, RefusesWhatIsNoRegularFileOrTooLarge) {
  TTempFolder folder;
  const std::string missing = folder / "missing.conf";
  EXPECT_EQ(ReadError(missing), missing + ": cannot be opened: No such file or directory");
  const std::string notFile = ": not a regular file (a folder, a device or a pipe)";
  EXPECT_EQ(ReadError(folder.Path().string()), folder.Path().string() + notFile);
  EXPECT_EQ(ReadError("/dev/null"), "/dev/null" + notFile);
  // Opening a FIFO waits for a writer unless asked not to: this one never gets one.
  const std::string fifo = folder / "fifo.conf";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(ReadError(fifo), fifo + notFile);

  const std::string large = folder / "large.conf";
  std::ofstream(large, std::ios::binary) << std::string(MaxConfigurationSize + 1, '#');
  EXPECT_EQ(ReadError(large), large + ": too large for a configuration file (more than 1 MiB)");

  const std::string locked = folder / "locked.conf";
  std::ofstream(locked) << "";
  chmod(locked.c_str(), 0);
  chmod(folder.Path().c_str(), 0755);
  EXPECT_EQ(AsUnprivileged([&] { return ReadError(locked); }), locked + ": cannot be opened: Permission denied");
}

// The size the system gave when the file was opened is no promise: a file that turns out longer is
// read to its end, and one that goes on past the limit is refused all the same.
TEST(ConfigurationFileRead, TheLimitHoldsForAFileThatGrowsWhileItIsRead) {
  for (const std::size_t grownTo : {std::size_t{5000}, MaxConfigurationSize, MaxConfigurationSize + 1}) {
    SCOPED_TRACE(grownTo);
    std::size_t given = 0;
    const auto readSome = [&](char* into, std::size_t room) {
      const std::size_t n = std::min({room, grownTo - given, std::size_t{3000}});
      std::fill(into, into + n, 'g');
      given += n;
      return n;
    };
    std::string read = "read";
    try {
      read = ReadConfigurationOctets("grown.conf", 10, readSome);
    } catch (const EInOutError& error) {
      read = error.Message();
    }
    EXPECT_EQ(read, grownTo <= MaxConfigurationSize
                        ? std::string(grownTo, 'g')
                        : "grown.conf: too large for a configuration file (more than 1 MiB)");
  }
}

}  // namespace
