/*
 * Finds and reads the configuration file on Linux. ReadConfigurationFile opens the path once, and
 * the type, size, permission bits and owner all come from that descriptor, so a name swapped
 * meanwhile cannot mix two files. ReadConfigurationOctets then pulls the octets through a
 * callback, and any failure leaves as EInOutError with the descriptor closed on the way out.
 */
#include "app/system/configurationfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "app/system/inouterror.h"
#include "app/system/systemerror.h"
#include "app/system/xdgfolder.h"

namespace {

// The failure errno tells of, in what Path could not be.
[[noreturn]] void Raise(const std::string& Path, const char* Could) {
  // Saved first, since building the message may itself change errno.
  const int code = errno;
  throw EInOutError(code, Path + ": cannot be " + Could + ": " + SystemErrorText(code));
}

// Closes the descriptor on each way out, exceptions included; it cannot be copied, so the close
// happens once. Give it only a descriptor that opened.
class TDescriptor {
 public:
  explicit TDescriptor(int Descriptor) : FDescriptor(Descriptor) {}
  ~TDescriptor() { ::close(FDescriptor); }
  TDescriptor(const TDescriptor&) = delete;
  TDescriptor& operator=(const TDescriptor&) = delete;
  int operator*() const { return FDescriptor; }

 private:
  int FDescriptor;
};

}  // namespace

std::vector<std::string> ConfigurationPlaces() {
  return {XdgBaseFolder("XDG_CONFIG_HOME", ".config") + "/dovrane/dovrane.conf", "/etc/dovrane/dovrane.conf"};
}

TConfigurationText ReadConfigurationFile(const std::string& Path) {
  // Without O_NONBLOCK a FIFO in the file's place would hold the open until something writes to it.
  const int opened = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (opened < 0) Raise(Path, "opened");
  const TDescriptor file(opened);
  struct stat status {};
  if (::fstat(*file, &status) != 0) Raise(Path, "read");
  if (!S_ISREG(status.st_mode)) throw EInOutError(EINVAL, Path + ": not a regular file (a folder, a device or a pipe)");

  TConfigurationText text;
  text.Mode = status.st_mode & 07777;
  // The effective user counts, being the one file access is checked against.
  if (status.st_uid != ::geteuid() && status.st_uid != 0) text.OtherOwner = status.st_uid;
  text.Text =
      ReadConfigurationOctets(Path, static_cast<std::uint64_t>(status.st_size), [&](char* into, std::size_t room) {
        for (;;) {
          const ssize_t n = ::read(*file, into, room);
          // 0 is the end of the file and ends the shared loop; a read interrupted by a signal is
          // tried again.
          if (n >= 0) return static_cast<std::size_t>(n);
          if (errno != EINTR) Raise(Path, "read");
        }
      });
  return text;
}
