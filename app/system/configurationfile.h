// Where the configuration file is, and its text read with the care a file of passwords needs
// (app/core/configuration.h makes it a configuration).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "crypto/secretbytes.h"

// The largest configuration file read: 1 MiB, far more than any list of users needs.
inline constexpr std::size_t MaxConfigurationSize = std::size_t{1} << 20;

// Where the configuration file may be, in the order they are tried. Linux:
// $XDG_CONFIG_HOME/dovrane/dovrane.conf (XDG_CONFIG_HOME unset, empty or not an absolute path:
// $HOME/.config), then /etc/dovrane/dovrane.conf. Windows: %APPDATA%\Dovrane\dovrane.conf, or
// nowhere when APPDATA is unset.
std::vector<std::string> ConfigurationPlaces();

// The file to load: Explicit (--config) when it is not empty, whether it exists or not (loading
// reports a missing one); otherwise the first of Places where there is something, a file or what
// stands in its name (a folder, a dangling link), which loading then reports rather than passing
// over to the next; none where nothing is: the program runs on its defaults. A place that cannot
// be looked at (in a folder the user may not search, as HOME=/root gives another user) is passed
// over, and told through Skipped: it is no file of this user's, and the next place may be.
std::optional<std::string> ConfigurationPath(const std::string& Explicit,
                                             const std::vector<std::string>& Places = ConfigurationPlaces(),
                                             const std::function<void(const std::string& Line)>& Skipped = {});

struct TConfigurationText {
  TSecretBytes Text;             // the file's octets, as they are
  std::optional<unsigned> Mode;  // its permission bits (07777); none on Windows, which has no such bits
  // The user who owns it, where that is neither this program's user nor root; none otherwise, and
  // on Windows, whose files' access is the folder's.
  std::optional<unsigned> OtherOwner;
};

// The file at Path, opened once and checked through what was opened (no name is looked up twice):
// a regular file, of at most MaxConfigurationSize octets, read into storage that is wiped when it
// goes. Throws EInOutError with a one-line message "Path: reason" (missing, unreadable, not a
// regular file, too large).
TConfigurationText ReadConfigurationFile(const std::string& Path);

// The part of ReadConfigurationFile the systems share, once the file is open and known to be a
// regular one: its octets to the end, ReadSome giving at most Room of them at Into a call, 0 at the
// end, and throwing EInOutError where it fails. Size, what the system says the file holds, refuses a
// file too large before anything is read and tells how much storage to begin with; a file that
// grows past MaxConfigurationSize while it is read is refused all the same.
TSecretBytes ReadConfigurationOctets(const std::string& Path, std::uint64_t Size,
                                     const std::function<std::size_t(char* Into, std::size_t Room)>& ReadSome);
