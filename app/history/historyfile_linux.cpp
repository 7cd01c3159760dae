#include "app/history/historyfile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#include <sqlite3.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "app/history/historyerror.h"
#include "app/system/systemerror.h"

namespace {

[[noreturn]] void Raise(const std::string& path, const std::string& reason) {
  throw EHistoryError(path + ": " + reason);
}

[[noreturn]] void RaiseSystem(const std::string& path, const char* what, int code) {
  Raise(path, std::string(what) + ": " + SystemErrorText(code));
}

void CreateFolders(const std::string& path) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return;  // the open tells why
  }
}

class TPathDescriptor {
 public:
  // O_PATH opens nothing for reading or writing, and closing such a descriptor leaves the
  // process's POSIX locks on the file alone, which closing any other descriptor of it would
  // release under a connection of this process that has it open. O_NOFOLLOW with O_PATH gives
  // the symbolic link itself, so that it can be told apart.
  explicit TPathDescriptor(const std::string& Path)
      : FDescriptor(::open(Path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC)) {}
  ~TPathDescriptor() {
    if (FDescriptor >= 0) ::close(FDescriptor);
  }
  TPathDescriptor(const TPathDescriptor&) = delete;
  TPathDescriptor& operator=(const TPathDescriptor&) = delete;
  int operator*() const { return FDescriptor; }

 private:
  int FDescriptor;
};

// The identity of the file at Path when it is a regular file of this user's; throws otherwise.
// Nothing when there is no file and it may be missing.
std::optional<TFileIdentity> CheckedFile(const std::string& Path, bool MayBeMissing) {
  const TPathDescriptor file(Path);
  if (*file < 0 && errno == ENOENT && MayBeMissing) return std::nullopt;
  if (*file < 0) RaiseSystem(Path, "cannot be opened", errno);
  struct stat status {};
  if (::fstat(*file, &status) != 0) RaiseSystem(Path, "cannot be opened", errno);
  if (S_ISLNK(status.st_mode)) Raise(Path, "is a symbolic link, which is not followed");
  if (!S_ISREG(status.st_mode)) Raise(Path, "is not a regular file (a folder, a device or a pipe)");
  if (status.st_uid != ::geteuid()) Raise(Path, "belongs to another user");
  return TFileIdentity{static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)};
}

bool Exists(const std::string& Path) {
  struct stat status {};
  return ::lstat(Path.c_str(), &status) == 0;
}

// Renames From to To unless To exists; false when it does.
bool RenameAside(const std::string& From, const std::string& To) {
  if (::renameat2(AT_FDCWD, From.c_str(), AT_FDCWD, To.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno == EEXIST) return false;
  // A file system without RENAME_NOREPLACE: the check and the rename are then two steps, in a
  // folder where only this user makes names.
  if (errno == EINVAL && !Exists(To) && ::rename(From.c_str(), To.c_str()) == 0) return true;
  if (errno == EINVAL && Exists(To)) return false;
  RaiseSystem(From, ("cannot be moved aside to " + To).c_str(), errno);
}

}  // namespace

TFileIdentity PrepareHistoryFile(const std::string& Path) {
  for (const char* companion : {"-wal", "-shm"}) CheckedFile(Path + companion, true);
  if (!CheckedFile(Path, true)) {
    CreateFolders(Path);
    // O_EXCL: a file that appeared meanwhile is checked below like any other. The descriptor of
    // a file just made can be closed at once: no connection has it open.
    const int made = ::open(Path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (made >= 0)
      ::close(made);
    else if (errno != EEXIST)
      RaiseSystem(Path, "cannot be created", errno);
  }
  return *CheckedFile(Path, false);
}

std::optional<TFileIdentity> FileIdentity(const std::string& Path) {
  struct stat status {};
  if (::lstat(Path.c_str(), &status) != 0) return std::nullopt;
  return TFileIdentity{static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)};
}

std::string SqlitePath(const std::string& Path) {
  const size_t slash = Path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : Path.substr(0, slash);
  char* resolved = ::realpath(folder.c_str(), nullptr);
  if (!resolved) return Path;  // SQLite's open then tells why
  std::string path = resolved;
  std::free(resolved);
  if (path != "/") path += '/';
  return path + (slash == std::string::npos ? Path : Path.substr(slash + 1));
}

int SqliteNoFollow() { return SQLITE_OPEN_NOFOLLOW; }

std::string MoveCorruptAside(const std::string& Path, int64_t StampUs) {
  const std::string base = Path + ".corrupt-" + CorruptStamp(StampUs);
  std::string aside = base;
  for (int n = 2; !RenameAside(Path, aside); ++n) {
    if (n > 100) Raise(Path, "cannot be moved aside: every name like " + base + " is taken");
    aside = base + "-" + std::to_string(n);
  }
  // The log belongs to the damaged file: left in place, it would be played into the new one.
  if (Exists(Path + "-wal") && !RenameAside(Path + "-wal", aside + "-wal"))
    Raise(Path + "-wal", "cannot be moved aside: " + aside + "-wal exists");
  if (::unlink((Path + "-shm").c_str()) != 0 && errno != ENOENT) RaiseSystem(Path + "-shm", "cannot be removed", errno);
  return aside;
}
