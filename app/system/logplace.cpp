#include "app/logplace.h"

#include "app/traplog.h"

std::string ChooseLogPath(const std::string& LogFileOption, const std::string& ExecutableFolder) {
  if (!LogFileOption.empty()) return LogFileOption;
  const std::string beside = TrapLogPathIn(ExecutableFolder);
  return MayAppendOrCreate(beside, ExecutableFolder) ? beside : StateLogPath();
}
