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
  TBasicSecretBytes(TBasicSecretBytes&&) noexcept = default;
  ~TBasicSecretBytes() { WipeBytes(FBytes.data(), FBytes.size()); }

  TBasicSecretBytes& operator=(const TBasicSecretBytes& other) { return *this = std::string_view(other); }
  TBasicSecretBytes& operator=(TBasicSecretBytes&& other) noexcept {
    if (this != &other) {
      clear();
      FBytes.swap(other.FBytes);
    }
    return *this;
  }
  // bytes may be a part of these very bytes.
  TBasicSecretBytes& operator=(std::string_view bytes) {
    if (bytes.size() > FBytes.capacity()) {
      TBasicSecretBytes fresh(bytes);
      FBytes.swap(fresh.FBytes);  // the old bytes go with fresh, which wipes them
    } else {
      if (bytes.size() > FBytes.size()) FBytes.resize(bytes.size());  // within the capacity: nothing moves
      if (!bytes.empty()) std::memmove(FBytes.data(), bytes.data(), bytes.size());
      Truncate(bytes.size());
    }
    return *this;
  }

  operator std::string_view() const noexcept { return {FBytes.data(), FBytes.size()}; }

  const char* data() const noexcept { return FBytes.data(); }
  char* data() noexcept { return FBytes.data(); }
  std::size_t size() const noexcept { return FBytes.size(); }
  bool empty() const noexcept { return FBytes.empty(); }
  std::size_t capacity() const noexcept { return FBytes.capacity(); }

  void clear() noexcept { Truncate(0); }
  void reserve(std::size_t capacity) {
    if (capacity > FBytes.capacity()) Regrow(capacity, {});
  }
  // Exactly n bytes: cut, or followed by copies of fill.
  void resize(std::size_t n, char fill = 0) {
    reserve(n);
    Truncate(n);
    FBytes.resize(n, fill);
  }
  // bytes may be a part of these very bytes.
  TBasicSecretBytes& append(std::string_view bytes) {
    const std::size_t needed = FBytes.size() + bytes.size();
    if (needed > FBytes.capacity())
      Regrow(std::max(needed, 2 * FBytes.capacity()), bytes);
    else
      FBytes.insert(FBytes.end(), bytes.begin(), bytes.end());
    return *this;
  }

  friend bool operator==(const TBasicSecretBytes& a, std::string_view b) noexcept { return std::string_view(a) == b; }

 private:
  // These bytes then extra, in new storage of the given capacity; the old storage is wiped.
  void Regrow(std::size_t capacity, std::string_view extra) {
    std::vector<char, Allocator> grown(FBytes.get_allocator());
    grown.reserve(capacity);
    grown.insert(grown.end(), FBytes.begin(), FBytes.end());
    grown.insert(grown.end(), extra.begin(), extra.end());
    clear();
    FBytes.swap(grown);
  }

  void Truncate(std::size_t n) noexcept {
    if (n >= FBytes.size()) return;
    WipeBytes(FBytes.data() + n, FBytes.size() - n);
    FBytes.resize(n);
  }

  std::vector<char, Allocator> FBytes;
};

using TSecretBytes = TBasicSecretBytes<>;
