// Reads one named section out of an ELF file, trusting nothing in the file.
#pragma once

#include <cstddef>
#include <istream>
#include <optional>
#include <string>
#include <string_view>

// The first bytes of the section called Name in the 64-bit little-endian ELF image that File holds
// (at most MaxBytes of them; the section may be longer). Gives nothing when the image is not such an
// ELF file, has no section of that name, or when any offset, size or index in its headers points
// outside the image. A section without file contents (SHT_NOBITS) counts as missing.
std::optional<std::string> ReadElfSection(std::istream& File, std::string_view Name, size_t MaxBytes);
