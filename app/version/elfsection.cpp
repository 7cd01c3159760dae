/*
 * Finds a section by going from the ELF header to the section header table, from there to the
 * names table, and then through the headers until a name matches. All reads share one bounded view
 * of the stream, which measures the size once and checks each range against it. Offsets and sizes
 * from the file are therefore only numbers to test, and a bad one ends in an empty result or a
 * skipped header.
 */
#include "app/version/elfsection.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

// ELF64 header and section header layout (System V ABI, gABI chapter 4).
constexpr size_t HeaderSize = 64;
constexpr size_t SectionHeaderSize = 64;
constexpr uint8_t ElfClass64 = 2;
constexpr uint8_t ElfDataLittleEndian = 1;
constexpr uint32_t SectionTypeNoBits = 8;

template <size_t N>
uint64_t LittleEndian(const std::array<char, N>& Bytes, size_t At, size_t Width) {
  uint64_t value = 0;
  // Runs from the highest byte down: bytes 34 12 with Width 2 give 0x12, then 0x1234. Without the
  // cast, a signed char of 0x80 or more would fill the upper bits with ones.
  for (size_t i = Width; i-- > 0;) value = value << 8 | static_cast<uint8_t>(Bytes[At + i]);
  return value;
}

// A random-access view of the file that refuses every read outside it.
class TBoundedFile {
 public:
  explicit TBoundedFile(std::istream& File) : FFile(File) {
    FFile.seekg(0, std::ios::end);
    const std::streamoff end = FFile.tellg();
    // A failed seek or an empty file counts as size 0, which refuses any read of one byte or more.
    FSize = (FFile && end > 0) ? static_cast<uint64_t>(end) : 0;
  }

  // Subtracts because Offset + Length could wrap around. With FSize 100, Offset 90 allows a Length
  // of at most 10.
  bool Contains(uint64_t Offset, uint64_t Length) const { return Offset <= FSize && Length <= FSize - Offset; }

  bool Read(uint64_t Offset, char* Out, size_t Length) {
    if (!Contains(Offset, Length)) return false;
    // A short read leaves the stream in a failed state, in which the next read would fail too.
    FFile.clear();
    FFile.seekg(static_cast<std::streamoff>(Offset));
    FFile.read(Out, static_cast<std::streamsize>(Length));
    return FFile.gcount() == static_cast<std::streamsize>(Length);
  }

 private:
  std::istream& FFile;
  uint64_t FSize = 0;
};

struct TSectionHeader {
  uint32_t NameOffset = 0;
  uint32_t Type = 0;
  uint64_t Offset = 0;
  uint64_t Size = 0;
};

std::optional<TSectionHeader> ReadSectionHeader(TBoundedFile& File, uint64_t TableOffset, uint64_t EntrySize,
                                                uint64_t Index) {
  std::array<char, SectionHeaderSize> raw{};
  // EntrySize is the distance between entries and may exceed 64; only the first 64 bytes of an
  // entry are used.
  if (!File.Read(TableOffset + Index * EntrySize, raw.data(), raw.size())) return std::nullopt;
  return TSectionHeader{static_cast<uint32_t>(LittleEndian(raw, 0, 4)), static_cast<uint32_t>(LittleEndian(raw, 4, 4)),
                        LittleEndian(raw, 24, 8), LittleEndian(raw, 32, 8)};
}

// Whether the section names table holds Name, zero-terminated, at NameOffset.
bool HasName(TBoundedFile& File, const TSectionHeader& Names, uint32_t NameOffset, std::string_view Name) {
  const uint64_t length = Name.size() + 1;
  // The first test keeps the subtraction from wrapping. A name of 5 characters needs 6 bytes left
  // in the table.
  if (NameOffset > Names.Size || length > Names.Size - NameOffset) return false;
  std::string stored(length, '\0');
  if (!File.Read(Names.Offset + NameOffset, stored.data(), stored.size())) return false;
  // The zero must follow at once, or a longer stored name that begins with Name would match.
  return stored.back() == '\0' && std::string_view(stored.data(), Name.size()) == Name;
}

}  // namespace

std::optional<std::string> ReadElfSection(std::istream& File, std::string_view Name, size_t MaxBytes) {
  TBoundedFile file(File);
  std::array<char, HeaderSize> header{};
  if (!file.Read(0, header.data(), header.size())) return std::nullopt;
  if (std::string_view(header.data(), 4) !=
          "\x7F"
          "ELF" ||
      header[4] != ElfClass64 || header[5] != ElfDataLittleEndian) {
    return std::nullopt;
  }
  const uint64_t tableOffset = LittleEndian(header, 40, 8);
  const uint64_t entrySize = LittleEndian(header, 58, 2);
  const uint64_t count = LittleEndian(header, 60, 2);
  const uint64_t namesIndex = LittleEndian(header, 62, 2);
  // The 16-bit count and entry size cannot overflow the product; the offset is checked against it.
  if (entrySize < SectionHeaderSize || namesIndex >= count || !file.Contains(tableOffset, count * entrySize)) {
    return std::nullopt;
  }
  const auto names = ReadSectionHeader(file, tableOffset, entrySize, namesIndex);
  if (!names || names->Type == SectionTypeNoBits || !file.Contains(names->Offset, names->Size)) return std::nullopt;

  for (uint64_t i = 0; i < count; ++i) {
    const auto section = ReadSectionHeader(file, tableOffset, entrySize, i);
    if (!section || !HasName(file, *names, section->NameOffset, Name)) continue;
    // The first section with the name decides: if it has no usable contents, later ones are not
    // tried.
    if (section->Type == SectionTypeNoBits || !file.Contains(section->Offset, section->Size)) return std::nullopt;
    std::string contents(static_cast<size_t>(std::min<uint64_t>(section->Size, MaxBytes)), '\0');
    if (!file.Read(section->Offset, contents.data(), contents.size())) return std::nullopt;
    return contents;
  }
  return std::nullopt;
}
