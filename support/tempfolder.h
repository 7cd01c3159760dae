// A temporary folder for tests and benchmarks, removed with everything in it.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>

class TTempFolder {
 public:
  // A new folder of a random name: creating it fails where the name is taken, so it is never
  // one that another test or program uses.
  TTempFolder() {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
      const auto name = "dovrane-test-" + std::to_string(random()) + std::to_string(random());
      const std::filesystem::path path = std::filesystem::temp_directory_path() / name;
      if (std::filesystem::create_directory(path)) {
        FPath = path;
        return;
      }
    }
    throw std::runtime_error("cannot create a temporary folder");
  }
  ~TTempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(FPath, ignored);
  }
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;

  const std::filesystem::path& Path() const { return FPath; }
  std::string operator/(const std::string& name) const { return (FPath / name).string(); }

 private:
  std::filesystem::path FPath;
};

// The whole content of a file, or empty when it cannot be read.
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
