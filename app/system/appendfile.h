// A file opened for appending: the one place the trap log meets the file system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Every failure throws EInOutError (traplog.h) with the system's code and a message naming the
// path and the reason.
class TAppendFile {
 public:
  // Opens Path for appending, and for reading too where the user may read it. Creates the file
  // only when it does not exist, and the folders it is in, for the user alone: the log holds what
  // devices sent. An existing file that cannot be opened for appending is reported, never
  // re-created; so is a path that is not a regular file: a symbolic link (not followed, as another
  // user may have planted it), a FIFO, a device, a socket or a folder.
  explicit TAppendFile(std::string Path);
  // Closes the file when Close was not called, ignoring failure.
  ~TAppendFile();
  TAppendFile(const TAppendFile&) = delete;
  TAppendFile& operator=(const TAppendFile&) = delete;

  // The file's size in bytes.
  uint64_t Size() const;
  // Whether ReadAt may be called: false when the user may append to the file but not read it.
  bool Readable() const { return FReadable; }
  // Up to Length bytes from Offset on; fewer only where the file ends.
  std::string ReadAt(uint64_t Offset, size_t Length) const;
  // Appends at most Length bytes of Data; returns how many were written (at least one).
  size_t Write(const char* Data, size_t Length);
  // Cuts the file back to Length bytes; false when the system refuses (a file that may only be
  // appended to). Never throws, since it also runs while a failure is reported.
  bool CutTo(uint64_t Length) noexcept;
  void Close();

 private:
  std::string FPath;
  intptr_t FHandle = -1;
  bool FReadable = true;
};
