// The configuration file as Windows reads it: where it is looked for, and what is refused, with the
// system's own code and words, before a single octet is taken.
#include "app/system/configurationfile.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/system/inouterror.h"
#include "app/system/systemerror.h"
#include "support/tempfolder.h"

namespace {

// The refusal's code and message; 0 and "read" when the file was read.
std::pair<int, std::string> ReadError(const std::string& Path) {
  try {
    ReadConfigurationFile(Path);
  } catch (const EInOutError& error) {
    return {error.ErrorCode(), error.Message()};
  }
  return {0, "read"};
}

TEST(ConfigurationPlaces, TheUsersRoamingFolderOrNowhere) {
  const char* old = std::getenv("APPDATA");
  const std::string kept = old ? old : "";
  _putenv_s("APPDATA", "C:\\Users\\ops\\AppData\\Roaming");
  EXPECT_EQ(ConfigurationPlaces(), std::vector<std::string>{"C:\\Users\\ops\\AppData\\Roaming\\Dovrane\\dovrane.conf"});
  _putenv_s("APPDATA", "");  // an empty value unsets it
  EXPECT_TRUE(ConfigurationPlaces().empty());
  _putenv_s("APPDATA", kept.c_str());
}

TEST(ConfigurationFileRead, GivesTheOctetsAndNoMode) {
  TTempFolder folder;
  const std::string path = folder / "dovrane.conf";
  const std::string octets = std::string("[user ops]\r\n\0\xff", 14) + std::string(70000, 'x');
  std::ofstream(path, std::ios::binary) << octets;
  const TConfigurationText text = ReadConfigurationFile(path);
  EXPECT_TRUE(text.Text == octets);
  EXPECT_FALSE(text.Mode);
}

TEST(ConfigurationFileRead, RefusesWhatIsNoRegularFileOrTooLarge) {
  TTempFolder folder;
  const std::string missing = folder / "missing.conf";
  const std::string large = folder / "large.conf";
  std::ofstream(large, std::ios::binary) << std::string(MaxConfigurationSize + 1, '#');
  // A pipe of the test's own, with an instance a reader can open.
  const std::string pipe = "\\\\.\\pipe\\dovrane-configuration-test-" + std::to_string(GetCurrentProcessId());
  const HANDLE server = CreateNamedPipeA(pipe.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 1, 0, 0, 0, nullptr);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  const std::string notFile = ": not a regular file (a folder, a device or a pipe)";
  const std::string folderPath = folder.Path().string();
  const struct {
    std::string Path;
    int Code;
    std::string Message;
  } cases[] = {
      {missing, ERROR_FILE_NOT_FOUND, missing + ": cannot be opened: " + SystemErrorText(ERROR_FILE_NOT_FOUND)},
      // A folder cannot be opened as a file at all.
      {folderPath, ERROR_ACCESS_DENIED, folderPath + ": cannot be opened: " + SystemErrorText(ERROR_ACCESS_DENIED)},
      {"NUL", ERROR_INVALID_PARAMETER, "NUL" + notFile},
      {pipe, ERROR_INVALID_PARAMETER, pipe + notFile},
      {large, EFBIG, large + ": too large for a configuration file (more than 1 MiB)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Path);
    const auto [code, message] = ReadError(c.Path);
    EXPECT_EQ(message, c.Message);
    EXPECT_EQ(code, c.Code);
  }
  CloseHandle(server);
}

}  // namespace
