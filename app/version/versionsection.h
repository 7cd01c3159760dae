// Where the Linux build keeps the program's version block: in an ELF section of the executable,
// which the version-information layer (versioninfo_linux.cpp) reads as Windows reads a resource.
#pragma once

#include <cstdint>

// The section's name.
inline constexpr char VersionSectionName[] = ".dovrane_version";

// The buffer size GetFileVersionInfoA asks for with a version block of BlockLength bytes: the
// block and the room for its 8-bit texts.
uint32_t VersionInfoBufferSize(uint32_t BlockLength);
