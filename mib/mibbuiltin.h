// The base modules built into the program, in our own words: the SMI's nodes, types and macro
// names, SNMPv2-TC's textual conventions, and the standard notifications with the objects they carry.
#pragma once

#include <string_view>
#include <vector>

#include "mib/mibparser.h"

struct TMibBuiltinText {
  std::string_view Module;
  std::string_view Text;
};

const std::vector<TMibBuiltinText>& BuiltinMibTexts();

// BuiltinMibTexts() read once.
const std::vector<TMibParsedModule>& BuiltinMibModules();
