#include "app/system/configurationfile.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "app/system/inouterror.h"

std::optional<std::string> ConfigurationPath(const std::string& Explicit, const std::vector<std::string>& Places,
                                             const std::function<void(const std::string& Line)>& Skipped) {
  if (!Explicit.empty()) return Explicit;
  for (const std::string& place : Places) {
    // "Nothing by that name" passes a place over, and so does a place that cannot be looked at; a
    // file there that cannot be read is the user's configuration all the same, and loading says
    // what is wrong with it.
    std::error_code error;
    const std::filesystem::file_type type = std::filesystem::symlink_status(place, error).type();
    if (type == std::filesystem::file_type::not_found) continue;
    if (type == std::filesystem::file_type::none) {
      if (Skipped) Skipped(place + ": cannot be looked at (" + error.message() + "), so it is passed over");
      continue;
    }
    return place;
  }
  return std::nullopt;
}

TSecretBytes ReadConfigurationOctets(const std::string& Path, std::uint64_t Size,
                                     const std::function<std::size_t(char* Into, std::size_t Room)>& ReadSome) {
  const auto tooLarge = [&] {
    return EInOutError(EFBIG, Path + ": too large for a configuration file (more than 1 MiB)");
  };
  if (Size > MaxConfigurationSize) throw tooLarge();
  TSecretBytes octets;
  // One octet more than the size, so that a file that grew since is seen to go on.
  octets.resize(static_cast<std::size_t>(Size) + 1);
  std::size_t got = 0;
  for (;;) {
    if (got == octets.size()) {
      if (got > MaxConfigurationSize) throw tooLarge();
      octets.resize(std::min(2 * got, MaxConfigurationSize + 1));
    }
    const std::size_t n = ReadSome(octets.data() + got, octets.size() - got);
    if (n == 0) break;
    got += n;
  }
  octets.resize(got);
  return octets;
}
