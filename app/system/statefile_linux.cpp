/*
 * Reads and replaces one small file through raw descriptors, turning failures into EInOutError.
 * Reading opens first and then tests the descriptor, so the checks and the octets concern the same
 * file. Writing goes through a ".new" file in the same folder: folders, write, fsync, rename, then
 * fsync of the folder, in that order.
 */
#include "app/system/statefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "app/system/inouterror.h"
#include "app/system/systemerror.h"
#include "app/system/xdgfolder.h"

namespace {

[[noreturn]] void Raise(const std::string& Path, int Code, const std::string& What) {
  throw EInOutError(Code, Path + ": " + What + ": " + SystemErrorText(Code));
}

// Closes its descriptor on every way out, throws included. It cannot be copied, since two holders
// would close the same number twice.
class TDescriptor {
 public:
  explicit TDescriptor(int Descriptor) : FDescriptor(Descriptor) {}
  ~TDescriptor() {
    if (FDescriptor >= 0) ::close(FDescriptor);
  }
  TDescriptor(const TDescriptor&) = delete;
  TDescriptor& operator=(const TDescriptor&) = delete;
  int operator*() const { return FDescriptor; }

 private:
  int FDescriptor;
};

// The folder Path is in ("." for a bare name).
std::string FolderOf(const std::string& Path) {
  // "/a" gives "/", "a/b" gives "a"; the result is never empty, so it can be opened as a folder.
  const size_t slash = Path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : Path.substr(0, slash);
}

void MakeFolders(const std::string& Folder) {
  // The search starts at 1 to skip a leading slash: "/a/b" makes "/a", then, with no slash left,
  // the whole "/a/b".
  for (size_t slash = Folder.find('/', 1);; slash = Folder.find('/', slash + 1)) {
    const std::string part = Folder.substr(0, slash);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return;  // what follows reports why
    if (slash == std::string::npos) return;
  }
}

}  // namespace

std::string StateFolder() { return XdgBaseFolder("XDG_STATE_HOME", ".local/state") + "/dovrane"; }

std::optional<std::string> ReadStateFile(const std::string& Path, std::size_t MaxSize) {
  // O_NONBLOCK keeps the open from waiting for a writer when Path is a FIFO, which the type check
  // below then refuses. O_NOFOLLOW guards only the last part of Path; links among its folders are
  // followed.
  const TDescriptor file(::open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW));
  if (*file < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;  // nothing there, or no folder for it
    if (errno == ELOOP) throw EInOutError(ELOOP, Path + ": a symbolic link, which is not followed");
    Raise(Path, errno, "cannot be opened");
  }
  struct stat status {};
  if (::fstat(*file, &status) != 0) Raise(Path, errno, "cannot be read");
  if (!S_ISREG(status.st_mode)) throw EInOutError(EINVAL, Path + ": not a regular file");
  if (status.st_uid != ::geteuid()) throw EInOutError(EPERM, Path + ": another user's file");
  // Any group or other bit refuses the file: 0640 & 077 leaves 040, 0600 leaves 0.
  if ((status.st_mode & 077) != 0) throw EInOutError(EPERM, Path + ": other users may read or write it");
  if (static_cast<std::size_t>(status.st_size) > MaxSize) throw EInOutError(EFBIG, Path + ": too large");
  // One octet more than allowed, so that a file growing after fstat is noticed: with MaxSize 100,
  // a 101st octet throws. It also keeps the length asked for above zero, so a read of 0 can only
  // mean the end.
  std::string text(MaxSize + 1, '\0');
  std::size_t got = 0;
  for (;;) {
    const ssize_t n = ::read(*file, text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Raise(Path, errno, "cannot be read");
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
    if (got > MaxSize) throw EInOutError(EFBIG, Path + ": too large");
  }
  text.resize(got);
  return text;
}

void WriteStateFile(const std::string& Path, std::string_view Text) {
  const std::string folder = FolderOf(Path);
  MakeFolders(folder);
  const std::string temporary = Path + ".new";
  // A new file of our own: whatever a crash left under that name, a link included, goes first.
  ::unlink(temporary.c_str());
  {
    // O_EXCL makes the open fail if the name has reappeared since the unlink.
    const TDescriptor file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (*file < 0) Raise(Path, errno, "cannot be written");
    for (std::size_t done = 0; done < Text.size();) {
      const ssize_t n = ::write(*file, Text.data() + done, Text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        // Kept first, because unlink may change errno.
        const int code = errno;
        ::unlink(temporary.c_str());
        Raise(Path, code, "cannot be written");
      }
      done += static_cast<std::size_t>(n);
    }
    // The text must reach the disk before the rename, or a crash could leave Path naming an
    // incomplete file.
    if (::fsync(*file) != 0) {
      const int code = errno;
      ::unlink(temporary.c_str());
      Raise(Path, code, "cannot be written");
    }
  }
  if (::rename(temporary.c_str(), Path.c_str()) != 0) {
    const int code = errno;
    ::unlink(temporary.c_str());
    Raise(Path, code, "cannot be written");
  }
  // The rename itself is on the disk once the folder is.
  const TDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // A failure here is not reported: the new text is already in place under Path.
  if (*directory >= 0) ::fsync(*directory);
}
