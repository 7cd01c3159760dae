// The version reader: the four texts of a file's version information that the About box shows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

// Reads the version information of the file at a path once, at construction, and keeps four
// texts of string table "080904E4" in code page 1252. When the information cannot be read at all,
// the texts keep their defaults: "?" each, and the copyright sign (0xA9), a blank and "?" for the
// copyright line. When it is read, a key that is missing gives an empty text.
class TVersionReader {
 public:
  explicit TVersionReader(const std::string& Path);
  virtual ~TVersionReader();
  TVersionReader(const TVersionReader&) = delete;
  TVersionReader& operator=(const TVersionReader&) = delete;

  const std::string& FileVersion() const { return FFileVersion; }
  const std::string& FileDate() const { return FFileDate; }
  const std::string& FileDescription() const { return FFileDescription; }
  const std::string& LegalCopyright() const { return FLegalCopyright; }

 private:
  // The text under Key in string table "080904E4", or empty text. Not const: the lookup converts
  // the text into the room at the end of FInfo.
  std::string LookupValue(const std::string& Key);

  std::string FFileVersion;
  std::string FFileDate;
  std::string FFileDescription;
  std::string FLegalCopyright;
  uint32_t FInfoSize = 0;
  std::unique_ptr<unsigned char[]> FInfo;
  uint32_t FInfoHandle = 0;
  bool FInfoLoaded = false;
};
