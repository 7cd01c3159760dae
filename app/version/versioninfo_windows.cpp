/*
 * Passes each call on to the Windows function of the same name, converting the argument types and
 * turning BOOL results into 1 or 0.
 */
#include "app/version/versioninfo.h"

#include <windows.h>

// The system's own interface; these take the program's string and integer types.

uint32_t GetFileVersionInfoSizeA(const std::string& FileName, uint32_t& Handle) {
  // DWORD is unsigned long, so a pointer to the caller's uint32_t would not fit the parameter.
  DWORD handle = 0;
  const DWORD size = ::GetFileVersionInfoSizeA(FileName.c_str(), &handle);
  Handle = handle;
  return size;
}

int32_t GetFileVersionInfoA(const std::string& FileName, uint32_t Handle, uint32_t Length, void* Data) {
  if (Data == nullptr) return 0;
  return ::GetFileVersionInfoA(FileName.c_str(), DWORD{Handle}, DWORD{Length}, Data) ? 1 : 0;
}

int32_t VerQueryValueA(void* Block, const std::string& SubBlock, void*& Buffer, uint32_t& Length) {
  if (Block == nullptr) return 0;
  UINT length = 0;
  const BOOL found = ::VerQueryValueA(Block, SubBlock.c_str(), &Buffer, &length);
  Length = length;
  return found ? 1 : 0;
}
