/*
 * Chooses the log file's path and supplies the textual folder comparison; nothing is opened or
 * created in this code itself.
 */
#include "app/system/logplace.h"

#include <algorithm>

#include "app/system/executable.h"

std::string TrapLogPathIn(const std::string& Folder) { return PathIn(Folder, "traps.log"); }

std::string ChooseLogPath(const std::string& LogFileOption, const std::string& ExecutableFolder) {
  if (!LogFileOption.empty()) return LogFileOption;
  const std::string beside = TrapLogPathIn(ExecutableFolder);
  // The system folder test comes first, so write access is not even tried there.
  return !IsSystemFolder(ExecutableFolder) && MayAppendOrCreate(beside, ExecutableFolder) ? beside : StateLogPath();
}

bool IsWithin(const std::string& Path, const std::string& Folder, bool IgnoreCase) {
  auto separator = [](char c) { return c == '/' || c == '\\'; };
  // Trailing separators are not counted, so "/usr/" compares as the four characters "/usr".
  size_t folderSize = Folder.size();
  while (folderSize > 0 && separator(Folder[folderSize - 1])) --folderSize;
  if (folderSize == 0 || Path.size() < folderSize) return false;
  // ASCII only, whatever the locale: letters beyond it are folded by no rule both systems share.
  auto lower = [IgnoreCase](char c) {
    return IgnoreCase && c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  auto same = [&](char a, char b) { return (separator(a) && separator(b)) || lower(a) == lower(b); };
  // For "/usr2" the first four characters match, but the next is '2' and no separator, so it lies
  // outside. The size check above keeps the comparison within Path.
  return std::equal(Folder.begin(), Folder.begin() + static_cast<std::ptrdiff_t>(folderSize), Path.begin(), same) &&
         (Path.size() == folderSize || separator(Path[folderSize]));
}
