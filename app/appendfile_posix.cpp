/*
 * Appends bytes to one file through a POSIX descriptor, opened in the constructor and given up by
 * Close or, failing that, the destructor. With O_APPEND each write lands at the file's current
 * end, so writing goes on from the new end after CutTo has shortened the file. Failures throw
 * EInOutError with the errno value, except in CutTo and the destructor.
 */
#include "app/appendfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "app/traplog.h"

namespace {

[[noreturn]] void RaiseIOError(int code, const std::string& what, const std::string& path) {
  throw EInOutError(code, what + " " + path + ": " + std::strerror(code));
}

void CreateFolders(const std::string& path) {
  // Starts at 1 to skip a leading slash: "/a/b/c.log" makes "/a", then "/a/b", and leaves the last
  // part to open.
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return;  // the open reports why
  }
}

}  // namespace

TAppendFile::TAppendFile(std::string Path) : FPath(std::move(Path)) {
  int fd = ::open(FPath.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) {
    CreateFolders(FPath);
    fd = ::open(FPath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) RaiseIOError(errno, "Cannot create", FPath);
  } else if (fd < 0) {
    RaiseIOError(errno, "Cannot open", FPath + " for appending");
  }
  FHandle = fd;
}

TAppendFile::~TAppendFile() {
  if (FHandle >= 0) ::close(static_cast<int>(FHandle));
}

uint64_t TAppendFile::Size() const {
  struct stat status {};
  if (::fstat(static_cast<int>(FHandle), &status) != 0) RaiseIOError(errno, "Cannot write to", FPath);
  return static_cast<uint64_t>(status.st_size);
}

size_t TAppendFile::Write(const char* Data, size_t Length) {
  for (;;) {
    const ssize_t n = ::write(static_cast<int>(FHandle), Data, Length);
    // May be fewer than Length; the caller passes the rest again.
    if (n > 0) return static_cast<size_t>(n);
    if (n < 0 && errno == EINTR) continue;
    RaiseIOError(n == 0 ? EIO : errno, "Cannot write to", FPath);
  }
}

void TAppendFile::CutTo(uint64_t Length) noexcept {
  [[maybe_unused]] const int cut = ::ftruncate(static_cast<int>(FHandle), static_cast<off_t>(Length));
}

void TAppendFile::Close() {
  // Cleared first, so the destructor cannot close the number again when this throws.
  const int fd = static_cast<int>(std::exchange(FHandle, -1));
  if (::close(fd) != 0) RaiseIOError(errno, "Cannot close", FPath);
}
