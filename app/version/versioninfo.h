// The version-information interface of Windows. On Windows it is the system's own; elsewhere it
// reads a version block that the build stores in an ELF section of the executable (see
// versionblock.h for the block layout).
//
// As on Windows, the buffer that GetFileVersionInfoA fills holds the raw block followed by room
// for 8-bit copies of its texts: VerQueryValueA converts a string value from UTF-16 to code page
// 1252 into that room and hands back a pointer into the buffer, so the text lives exactly as long
// as the buffer does.
#pragma once

#include <cstdint>
#include <string>

// The buffer size that GetFileVersionInfoA needs for the file at FileName, or 0 when the file has
// no version information: on Windows no version resource; elsewhere the file is missing, is not a
// regular file, is not a 64-bit little-endian ELF file, has no version section, or the section
// does not start with a block that fits in it. Handle is set to 0 (kept for the interface; the read
// ignores it).
uint32_t GetFileVersionInfoSizeA(const std::string& FileName, uint32_t& Handle);

// Fills Data (Length bytes) with the file's version block and clears the room after it. Returns
// non-zero on success and 0 when the file has no block or Length is smaller than the size query
// reports; Data is left untouched then.
int32_t GetFileVersionInfoA(const std::string& FileName, uint32_t Handle, uint32_t Length, void* Data);

// Looks up SubBlock in a buffer filled by GetFileVersionInfoA (the root node's wLength tells where
// the block ends and the room for texts begins, as on Windows; the buffer has no other size). SubBlock is a path of
// keys separated by backslashes, compared without regard to ASCII case:
//   "\"                                  the fixed file information (binary)
//   "\VarFileInfo\Translation"           the language and code page pairs (binary)
//   "\StringFileInfo\<table>\<key>"      a string value
// Binary values come back as a pointer into the block and their length in bytes. Everything under
// "\StringFileInfo" comes back as zero-terminated code page 1252 text (characters that code page
// lacks become '?'), and Length counts its characters with the terminating zero. Returns non-zero
// on success, 0 when a key is missing or a binary value is empty. Damaged nodes (lengths that run
// past their parent, keys without a terminating zero) end the search; nothing outside the buffer
// is read or written.
int32_t VerQueryValueA(void* Block, const std::string& SubBlock, void*& Buffer, uint32_t& Length);
