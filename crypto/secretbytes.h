#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Bytes that hold a secret (a password, a key, bytes made from a key) and overwrite themselves
// with zeros before their storage goes back to the allocator.

// Overwrites size bytes at bytes with zeros through a store the compiler may not drop as dead,
// even when the bytes are about to be freed or go out of scope.
void WipeBytes(void* bytes, std::size_t size);

// A byte string, any value and zero included, like the std::string of crypto/bytes.h, that
// keeps its bytes in storage from Allocator and never gives that storage back holding them:
// - the destructor, clear(), and every assignment or resize that leaves it shorter overwrite the
//   bytes they drop with zeros, so no byte beyond size() ever holds a secret;
// - growing moves the bytes to new storage and overwrites the old before it goes back;
// - a std::string given as an rvalue to the constructor is overwritten and emptied once its
//   bytes are copied: that is how a digest's result becomes a secret.
// The wiping is this class's own work, not the allocator's, so a test may give it an allocator
// that inspects what it is handed back. Storage is always on the heap: there is no small
// buffer inside the object, whose copies moving or returning would scatter.
//
// It reads as a std::string_view (implicitly, so it passes where one is taken), compares with
// anything that converts to one, and takes a std::string_view, std::string or C string by
// assignment.
template <typename Allocator = std::allocator<char>>
class TBasicSecretBytes {
 public:
  TBasicSecretBytes() = default;
  explicit TBasicSecretBytes(std::string_view bytes) { append(bytes); }
  explicit TBasicSecretBytes(const char* bytes) : TBasicSecretBytes(std::string_view(bytes)) {}
  explicit TBasicSecretBytes(std::string&& bytes) : TBasicSecretBytes(std::string_view(bytes)) {
    WipeBytes(bytes.data(), bytes.size());
    bytes.clear();
  }
  TBasicSecretBytes(const TBasicSecretBytes&) = default;
  TBasicSecretBytes(TBasicSecretBytes&& other) noexcept
      : FStorage(std::move(other.FStorage)), FSize(std::exchange(other.FSize, 0)) {}
  ~TBasicSecretBytes() { clear(); }

  TBasicSecretBytes& operator=(const TBasicSecretBytes& other) { return *this = std::string_view(other); }
  TBasicSecretBytes& operator=(TBasicSecretBytes&& other) noexcept {
    if (this != &other) {
      clear();
      FStorage.swap(other.FStorage);
      std::swap(FSize, other.FSize);
    }
    return *this;
  }
  // bytes may be a part of these very bytes.
  TBasicSecretBytes& operator=(std::string_view bytes) {
    if (bytes.size() > capacity()) {
      *this = TBasicSecretBytes(bytes);
    } else {
      if (!bytes.empty()) std::memmove(data(), bytes.data(), bytes.size());
      if (bytes.size() < FSize)
        Truncate(bytes.size());
      else
        FSize = bytes.size();
    }
    return *this;
  }

  operator std::string_view() const noexcept { return {data(), FSize}; }

  const char* data() const noexcept { return FStorage.data(); }
  char* data() noexcept { return FStorage.data(); }
  std::size_t size() const noexcept { return FSize; }
  bool empty() const noexcept { return FSize == 0; }
  std::size_t capacity() const noexcept { return FStorage.size(); }

  void clear() noexcept { Truncate(0); }
  void reserve(std::size_t capacity) {
    if (capacity > this->capacity()) Regrow(capacity, {});
  }
  // Exactly n bytes: cut, or followed by copies of fill.
  void resize(std::size_t n, char fill = 0) {
    reserve(n);
    if (n < FSize) Truncate(n);
    std::fill(data() + FSize, data() + n, fill);
    FSize = n;
  }
  // bytes may be a part of these very bytes.
  TBasicSecretBytes& append(std::string_view bytes) {
    const std::size_t needed = FSize + bytes.size();
    if (needed > capacity()) {
      Regrow(std::max(needed, 2 * capacity()), bytes);
    } else {
      if (!bytes.empty()) std::memcpy(data() + FSize, bytes.data(), bytes.size());
      FSize = needed;
    }
    return *this;
  }

  friend bool operator==(const TBasicSecretBytes& a, std::string_view b) noexcept { return std::string_view(a) == b; }
  // Two secrets compare without the reversed form of the one above, which would be as good a match.
  friend bool operator==(const TBasicSecretBytes& a, const TBasicSecretBytes& b) noexcept {
    return std::string_view(a) == std::string_view(b);
  }

 private:
  // These bytes then extra, in new storage of the given capacity; the old storage is wiped.
  void Regrow(std::size_t capacity, std::string_view extra) {
    std::vector<char, Allocator> grown(capacity, 0, FStorage.get_allocator());
    const std::size_t size = FSize + extra.size();
    if (FSize > 0) std::memcpy(grown.data(), data(), FSize);
    if (!extra.empty()) std::memcpy(grown.data() + FSize, extra.data(), extra.size());
    clear();
    FStorage.swap(grown);
    FSize = size;
  }

  void Truncate(std::size_t n) noexcept {
    if (n < FSize) WipeBytes(data() + n, FSize - n);
    FSize = n;
  }

  // All of it is the bytes' storage, and zeros beyond FSize.
  std::vector<char, Allocator> FStorage;
  std::size_t FSize = 0;
};

using TSecretBytes = TBasicSecretBytes<>;
