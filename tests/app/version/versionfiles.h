// ELF files that carry a given version section, made with binutils' objcopy in a temporary folder.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "app/version/versioninfo.h"
#include "app/version/versionsection.h"
#include "support/tempfolder.h"

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path);
}

inline void RunObjcopy(const std::string& arguments) {
  const std::string command = std::string("'") + DOVRANE_OBJCOPY + "' " + arguments;
  if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

// This test program: a real, linked executable without a version section.
inline std::string ThisExecutable() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

// A copy of this test program, named Name in Folder, with Contents added as the version section.
inline std::string ExecutableWithVersion(const TTempFolder& folder, const std::string& name,
                                         const std::string& contents) {
  const std::string section = folder / (name + ".section");
  const std::string output = folder / name;
  WriteFile(section, contents);
  RunObjcopy(std::string("--add-section ") + VersionSectionName + "='" + section + "' '" + ThisExecutable() + "' '" +
             output + "'");
  return output;
}

// A small relocatable object whose only contents are Contents in the version section.
inline std::string ObjectWithVersion(const TTempFolder& folder, const std::string& contents) {
  const std::string input = folder / "contents.bin";
  const std::string output = folder / "small.o";
  WriteFile(input, contents);
  RunObjcopy("-I binary -O elf64-x86-64 --rename-section .data=" + std::string(VersionSectionName) + " '" + input +
             "' '" + output + "'");
  return output;
}
