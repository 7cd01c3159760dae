#include "app/system/logplace.h"

#include "app/system/executable.h"

std::string TrapLogPathIn(const std::string& Folder) { return PathIn(Folder, "traps.log"); }

std::string ChooseLogPath(const std::string& LogFileOption, const std::string& ExecutableFolder) {
  if (!LogFileOption.empty()) return LogFileOption;
  const std::string beside = TrapLogPathIn(ExecutableFolder);
  return MayAppendOrCreate(beside, ExecutableFolder) ? beside : StateLogPath();
}
