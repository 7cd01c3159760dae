// Loading MIB modules from folders into one TMibTree: every file indexed by the modules it
// defines, imports resolved by module name, modules linked in the order their imports need.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "mib/mibparser.h"
#include "mib/mibtree.h"

// Gathers module texts, then links them with the program's built-in base modules (SNMPv2-SMI,
// SNMPv2-TC, SNMPv2-CONF, RFC1155-SMI, RFC-1212, RFC-1215, RFC1213-MIB, SNMPv2-MIB, IF-MIB and
// a few others that modules commonly import), so that a module loads where no system MIB folder
// exists. A module added under a built-in module's name takes over from it. The first module
// added wins over a later one of the same name (a warning says so). Nothing here throws for what a
// file holds: every problem is a message, and a module with a fault is left out.
class TMibLoader {
 public:
  explicit TMibLoader(const TMibLimits& Limits = {});

  // Every regular file of the folder, by name, hidden ones ("." first) left out; not sub-folders.
  void AddFolder(const std::filesystem::path& Folder);
  void AddFile(const std::filesystem::path& File);
  // A file's contents; `File` is the name messages give.
  void AddText(const std::string& File, std::string_view Text);

  TMibTree Load() const;

 private:
  TMibLimits FLimits;
  std::vector<TMibParsedModule> FModules;
  std::vector<TMibMessage> FMessages;
};

// The folders in order (the first one wins for a module name found twice), loaded.
TMibTree LoadMibFolders(const std::vector<std::filesystem::path>& Folders, const TMibLimits& Limits = {});
