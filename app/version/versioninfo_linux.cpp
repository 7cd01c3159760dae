#include "app/version/versioninfo.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>
#include <vector>

#include "app/system/codepage1252.h"
#include "app/version/elfsection.h"
#include "app/version/versionblock.h"
#include "app/version/versionsection.h"

namespace {

constexpr size_t NodeHeaderSize = 6;  // wLength, wValueLength, wType
constexpr size_t MaxBlockLength = 0xFFFF;
constexpr std::string_view RootKey = "VS_VERSION_INFO";
constexpr std::string_view StringFileInfoKey = "StringFileInfo";

bool IsHighSurrogate(char16_t Unit) { return Unit >= 0xD800 && Unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t Unit) { return Unit >= 0xDC00 && Unit <= 0xDFFF; }

char AsciiLower(char C) { return (C >= 'A' && C <= 'Z') ? static_cast<char>(C - 'A' + 'a') : C; }

bool SameKey(std::string_view A, std::string_view B) {
  return std::ranges::equal(A, B, [](char X, char Y) { return AsciiLower(X) == AsciiLower(Y); });
}

uint16_t Word(const uint8_t* Block, size_t At) { return static_cast<uint16_t>(Block[At] | Block[At + 1] << 8); }

size_t AlignToDword(size_t Offset) { return (Offset + 3) & ~size_t{3}; }

// Where the parts of one node lie, every range inside the node.
struct TVersionNode {
  size_t KeyStart = 0;
  size_t KeyUnits = 0;  // without the terminating zero
  size_t ValueStart = 0;
  size_t ValueBytes = 0;
  size_t ChildrenStart = 0;
  size_t End = 0;
};

// The node at Start, which must end by Limit. A value longer than its node is cut at the node's end.
std::optional<TVersionNode> ReadNode(const uint8_t* Block, size_t Start, size_t Limit) {
  if (Start > Limit || Limit - Start < NodeHeaderSize) return std::nullopt;
  const size_t length = Word(Block, Start);
  if (length < NodeHeaderSize || length > Limit - Start) return std::nullopt;
  TVersionNode node;
  node.End = Start + length;
  node.KeyStart = Start + NodeHeaderSize;
  size_t at = node.KeyStart;
  for (;; at += 2) {
    if (node.End - at < 2) return std::nullopt;  // the key runs to the end of its node
    if (Word(Block, at) == 0) break;
  }
  node.KeyUnits = (at - node.KeyStart) / 2;
  node.ValueStart = std::min(AlignToDword(at + 2), node.End);
  const size_t unitSize = Word(Block, Start + 4) == VersionTextValue ? 2 : 1;
  node.ValueBytes = std::min(Word(Block, Start + 2) * unitSize, node.End - node.ValueStart);
  node.ChildrenStart = AlignToDword(node.ValueStart + node.ValueBytes);
  return node;
}

bool KeyIs(const uint8_t* Block, const TVersionNode& Node, std::string_view Key) {
  if (Node.KeyUnits != Key.size()) return false;
  for (size_t i = 0; i < Key.size(); ++i) {
    const auto c = Cp1252FromUnicode(Word(Block, Node.KeyStart + 2 * i));
    if (!c || AsciiLower(*c) != AsciiLower(Key[i])) return false;
  }
  return true;
}

std::optional<TVersionNode> FindChild(const uint8_t* Block, const TVersionNode& Parent, std::string_view Key) {
  for (size_t at = Parent.ChildrenStart;;) {
    const auto child = ReadNode(Block, at, Parent.End);
    if (!child) return std::nullopt;
    if (KeyIs(Block, *child, Key)) return child;
    at = AlignToDword(child->End);
  }
}

// Writes the UTF-16 text of Units units (or fewer, up to a zero) at Text as code page 1252, one
// octet per character, and returns how many octets it wrote.
size_t WriteCp1252(const uint8_t* Text, size_t Units, char* Out) {
  size_t written = 0;
  for (size_t i = 0; i < Units; ++i) {
    const char16_t unit = Word(Text, 2 * i);
    if (unit == 0) break;
    if (IsHighSurrogate(unit) && i + 1 < Units && IsLowSurrogate(Word(Text, 2 * i + 2))) ++i;
    Out[written++] = Cp1252FromUnicode(unit).value_or('?');
  }
  return written;
}

std::vector<std::string_view> SplitPath(std::string_view Path) {
  std::vector<std::string_view> keys;
  while (!Path.empty()) {
    const size_t slash = Path.find('\\');
    if (slash != 0) keys.push_back(Path.substr(0, slash));
    if (slash == std::string_view::npos) break;
    Path.remove_prefix(slash + 1);
  }
  return keys;
}

// The file's version block, cut to the length its root node declares.
std::optional<std::string> ReadVersionBlock(const std::string& FileName) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(FileName, error)) return std::nullopt;
  std::ifstream file(FileName, std::ios::binary);
  if (!file) return std::nullopt;
  auto block = ReadElfSection(file, VersionSectionName, MaxBlockLength);
  if (!block) return std::nullopt;
  const auto* bytes = reinterpret_cast<const uint8_t*>(block->data());
  if (block->size() < NodeHeaderSize) return std::nullopt;
  const size_t length = Word(bytes, 0);
  const auto root = ReadNode(bytes, 0, std::min(length, block->size()));
  if (!root || !KeyIs(bytes, *root, RootKey)) return std::nullopt;
  block->resize(length);
  return block;
}

}  // namespace

uint32_t VersionInfoBufferSize(uint32_t BlockLength) {
  // A string value of n bytes at offset v converts into at most n / 2 octets and a zero at
  // BlockLength + v / 2, so every value has its own slot and the last one ends by BlockLength * 3 / 2.
  return BlockLength + BlockLength / 2 + 1;
}

uint32_t GetFileVersionInfoSizeA(const std::string& FileName, uint32_t& Handle) {
  Handle = 0;
  const auto block = ReadVersionBlock(FileName);
  return block ? VersionInfoBufferSize(static_cast<uint32_t>(block->size())) : 0;
}

int32_t GetFileVersionInfoA(const std::string& FileName, uint32_t /*Handle*/, uint32_t Length, void* Data) {
  const auto block = ReadVersionBlock(FileName);
  if (!block || Data == nullptr || Length < VersionInfoBufferSize(static_cast<uint32_t>(block->size()))) return 0;
  auto* out = static_cast<char*>(Data);
  std::memcpy(out, block->data(), block->size());
  std::memset(out + block->size(), 0, Length - block->size());
  return 1;
}

int32_t VerQueryValueA(void* Block, const std::string& SubBlock, void*& Buffer, uint32_t& Length) {
  if (Block == nullptr) return 0;
  auto* block = static_cast<uint8_t*>(Block);
  const size_t blockLength = Word(block, 0);
  auto node = ReadNode(block, 0, blockLength);
  const std::vector<std::string_view> keys = SplitPath(SubBlock);
  for (std::string_view key : keys) {
    if (!node) return 0;
    node = FindChild(block, *node, key);
  }
  if (!node) return 0;

  if (!keys.empty() && SameKey(keys.front(), StringFileInfoKey)) {
    char* text = reinterpret_cast<char*>(block + blockLength + node->ValueStart / 2);
    const size_t written = WriteCp1252(block + node->ValueStart, node->ValueBytes / 2, text);
    text[written] = '\0';
    Buffer = text;
    Length = static_cast<uint32_t>(written + 1);
    return 1;
  }
  if (node->ValueBytes == 0) return 0;
  Buffer = block + node->ValueStart;
  Length = static_cast<uint32_t>(node->ValueBytes);
  return 1;
}
