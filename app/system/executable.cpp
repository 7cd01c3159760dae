/*
 * Splits and joins paths textually, without asking the file system whether anything exists.
 */
#include "app/system/executable.h"

std::string ExecutableFolder() {
  const std::string exe = ExecutablePath();
  // '/' is looked for as well, since Windows accepts both separators; the cut keeps the one found.
  const size_t end = exe.find_last_of(std::string("/") + PathSeparator);
  if (end == std::string::npos) return std::string(".") + PathSeparator;
  return exe.substr(0, end + 1);
}

std::string PathIn(const std::string& Folder, const std::string& Name) {
  const bool separated = !Folder.empty() && (Folder.back() == '/' || Folder.back() == PathSeparator);
  return Folder + (separated ? "" : std::string(1, PathSeparator)) + Name;
}
