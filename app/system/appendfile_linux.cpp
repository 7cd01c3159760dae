#include "app/system/appendfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "app/system/inouterror.h"

namespace {

[[noreturn]] void RaiseIOError(int code, const std::string& what, const std::string& path) {
  throw EInOutError(code, what + " " + path + ": " + std::strerror(code));
}

void CreateFolders(const std::string& path) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return;  // the open reports why
  }
}

}  // namespace

TAppendFile::TAppendFile(std::string Path) : FPath(std::move(Path)) {
  int fd = ::open(FPath.c_str(), O_RDWR | O_APPEND | O_CLOEXEC);
  if (fd < 0 && errno == EACCES) {
    fd = ::open(FPath.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    FReadable = false;
  }
  if (fd < 0 && errno == ENOENT) {
    CreateFolders(FPath);
    fd = ::open(FPath.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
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

std::string TAppendFile::ReadAt(uint64_t Offset, size_t Length) const {
  std::string data(Length, '\0');
  size_t got = 0;
  while (got < Length) {
    const ssize_t n =
        ::pread(static_cast<int>(FHandle), data.data() + got, Length - got, static_cast<off_t>(Offset + got));
    if (n == 0) break;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) RaiseIOError(errno, "Cannot read", FPath);
    got += static_cast<size_t>(n);
  }
  data.resize(got);
  return data;
}

size_t TAppendFile::Write(const char* Data, size_t Length) {
  for (;;) {
    const ssize_t n = ::write(static_cast<int>(FHandle), Data, Length);
    if (n > 0) return static_cast<size_t>(n);
    if (n < 0 && errno == EINTR) continue;
    RaiseIOError(n == 0 ? EIO : errno, "Cannot write to", FPath);
  }
}

bool TAppendFile::CutTo(uint64_t Length) noexcept {
  return ::ftruncate(static_cast<int>(FHandle), static_cast<off_t>(Length)) == 0;
}

void TAppendFile::Close() {
  const int fd = static_cast<int>(std::exchange(FHandle, -1));
  if (::close(fd) != 0) RaiseIOError(errno, "Cannot close", FPath);
}
