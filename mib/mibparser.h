// Reading MIB module text into what the loader needs: each module's imports, its OID values, its
// objects and notifications, its types. Names are left unresolved: that needs the other modules.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "mib/mibtypes.h"

// Bounds against hostile text; every one gives a line when crossed.
struct TMibLimits {
  size_t MaxFileSize = 16u << 20;
  size_t MaxNesting = 64;  // of braces, parentheses and brackets, and of types within types
  size_t MaxIdentifierLength = 256;
  size_t MaxModules = 10000;   // in all sources together
  size_t MaxImportDepth = 64;  // modules in one chain of imports
  size_t MaxOidLength = 128;   // arcs
};

// A problem, as "FILE:LINE: reason" (with "warning: " before the reason for a warning).
struct TMibMessage {
  std::string File;
  uint32_t Line = 0;  // 0: the file as a whole
  std::string Text;
  bool Warning = false;

  std::string Format() const;
};

// "{ base 1 2 }" as written: a name (empty when the value starts with a number) and the arcs after it.
struct TMibOidValue {
  std::string Base;
  std::vector<uint32_t> Arcs;
};

// A type as written in a SYNTAX clause or a type assignment.
struct TMibTypeRef {
  TMibBaseType Base = TMibBaseType::Unknown;  // known from the ASN.1 type or an [APPLICATION n] tag
  std::string Name;                           // a named type (Counter32, DisplayString); Base stays Unknown
  bool HasNamed = false;                      // an enumeration or named bits written here
  std::vector<TMibNamedNumber> Named;
};

struct TMibParsedType {
  std::string Name;
  uint32_t Line = 0;
  TMibTypeRef Syntax;
  std::string DisplayHint;
  bool IsTextualConvention = false;
};

struct TMibParsedDefinition {
  std::string Name;
  uint32_t Line = 0;
  TMibKind Kind = TMibKind::Node;
  TMibOidValue Oid;    // for a TRAP-TYPE: Base is the enterprise, Arcs is { 0, number }
  TMibTypeRef Syntax;  // OBJECT-TYPE
  bool HasSyntax = false;
  std::string Units;
  std::vector<std::string> Index;  // INDEX names; IMPLIED left out
  std::string Augments;
  std::vector<std::string> Objects;  // OBJECTS, VARIABLES
};

struct TMibParsedImport {
  std::string Module;
  uint32_t Line = 0;
  std::vector<std::string> Names;
};

struct TMibParsedModule {
  std::string Name;
  std::string File;
  uint32_t Line = 0;
  std::vector<TMibParsedImport> Imports;
  std::vector<TMibParsedDefinition> Definitions;
  std::vector<TMibParsedType> Types;
  std::vector<std::string> Macros;  // MACRO definitions: names others may import
};

// Every module that `Text` defines ("NAME DEFINITIONS ::= BEGIN ... END", any number of them, with
// any text between), in order. A module with a fault is left out with a line in Messages; the
// modules after it are still read. A text without any module gives a line too.
struct TMibParseResult {
  std::vector<TMibParsedModule> Modules;
  std::vector<TMibMessage> Messages;
};
TMibParseResult ParseMibText(const std::string& File, std::string_view Text, const TMibLimits& Limits);
