/*
 * Each step feeds the next: the size query sizes FInfo, the load fills it, and the lookups then
 * read from it.
 */
#include "app/version/QueryVersion.h"

#include "app/version/versioninfo.h"

TVersionReader::TVersionReader(const std::string& Path) {
  FFileVersion = "?";
  FFileDate = "?";
  FLegalCopyright = "\xA9 ?";
  FFileDescription = "?";
  FInfoSize = GetFileVersionInfoSizeA(Path, FInfoHandle);
  // With size 0 FInfo stays null and the load below returns 0, so the defaults above survive.
  if (FInfoSize != 0) FInfo = std::make_unique<unsigned char[]>(FInfoSize);
  FInfoLoaded = GetFileVersionInfoA(Path, FInfoHandle, FInfoSize, FInfo.get()) != 0;
  if (FInfoLoaded) {
    FFileVersion = LookupValue("FileVersion");
    FFileDate = LookupValue("FileDate");
    FLegalCopyright = LookupValue("LegalCopyright");
    FFileDescription = LookupValue("FileDescription");
  }
}

TVersionReader::~TVersionReader() = default;

std::string TVersionReader::LookupValue(const std::string& Key) {
  void* text = nullptr;
  uint32_t length = 0;
  if (VerQueryValueA(FInfo.get(), "\\StringFileInfo\\080904E4\\" + Key, text, length) == 0) return {};
  // The pointer leads into FInfo; the returned string is a copy.
  return static_cast<const char*>(text);
}
