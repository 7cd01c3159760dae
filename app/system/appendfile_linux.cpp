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

// What the file open as fd is when it is not a regular file, as a reason: nothing is appended to a
// FIFO (which would block, or lose what it is given) or a device.
std::string NotRegular(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return std::strerror(errno);
  if (S_ISREG(status.st_mode)) return {};
  if (S_ISFIFO(status.st_mode)) return "it is a FIFO, not a regular file";
  if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)) return "it is a device, not a regular file";
  return "it is not a regular file";
}

// The flags of every open: a link at the path is not followed (another user may have planted it
// in a shared folder), and opening a FIFO does not wait for its other end.
constexpr int kOpenFlags = O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;

void CreateFolders(const std::string& path) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return;  // the open reports why
  }
}

}  // namespace

TAppendFile::TAppendFile(std::string Path) : FPath(std::move(Path)) {
  int fd = ::open(FPath.c_str(), O_RDWR | kOpenFlags);
  if (fd < 0 && errno == EACCES) {
    fd = ::open(FPath.c_str(), O_WRONLY | kOpenFlags);
    FReadable = false;
  }
  if (fd < 0 && errno == ENOENT) {
    CreateFolders(FPath);
    // O_EXCL: a file that appeared meanwhile, or a link planted meanwhile, is not taken for ours.
    fd = ::open(FPath.c_str(), O_RDWR | O_CREAT | O_EXCL | kOpenFlags, 0666);
    if (fd < 0) RaiseIOError(errno, "Cannot create", FPath);
  } else if (fd < 0) {
    struct stat link {};
    if (errno == ELOOP && ::lstat(FPath.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
      throw EInOutError(ELOOP, "Cannot open " + FPath + " for appending: it is a symbolic link");
    RaiseIOError(errno, "Cannot open", FPath + " for appending");
  }
  if (const std::string reason = NotRegular(fd); !reason.empty()) {
    ::close(fd);
    throw EInOutError(EINVAL, "Cannot open " + FPath + " for appending: " + reason);
  }
  ::fcntl(fd, F_SETFL, O_APPEND);  // writes wait again as on any file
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
