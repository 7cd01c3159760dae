// Walks arbitrary octets with ReadBerItem, entering every constructed item as the decoder does and
// walking the content of every OCTET STRING again with a second walk, as the decoder does with the
// security parameters: never crashes, never reads out of bounds, always ends, every number read
// converts back to its text, and the item's place, tag and text are those LocateBerItem,
// BerTextIsContent and WriteBerText give without making a text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "snmp/asn1util.h"
#include "snmp/netutil.h"

namespace {

// The text ReadBerItem gives, made the other way.
std::string TextOf(const TBerContent& item) {
  if (!item.Fits) return {};
  if (BerTextIsContent(item.Tag)) return std::string(item.Content);
  std::string text(MaxBerTextLength(item.Content.size()), '\0');
  text.resize(static_cast<size_t>(WriteBerText(text.data(), item.Tag, item.Content) - text.data()));
  return text;
}

void Walk(std::string_view data, int depth) {
  int32_t pos = 1;
  std::string text;
  // Every read that finds an item moves past at least its identifier and length octets.
  for (size_t reads = 0; reads <= data.size(); ++reads) {
    const int32_t before = pos;
    int32_t located = pos;
    const TBerContent item = LocateBerItem(data, located);
    if (item.Tag & 0x20) {
      // Entered: its text would be the rest of its content, which the walk reads item by item.
      if (SkipBerItem(data, pos) != item.Tag) std::abort();
    } else {
      if (ReadBerItem(data, pos, text) != item.Tag || text != TextOf(item)) std::abort();
    }
    if (pos != located) std::abort();
    if (pos == before) {
      if (item.Tag != BerNoItem || item.Fits) std::abort();
      return;
    }
    if (pos < before + 2) std::abort();
    switch (item.Tag) {
      case 0x01:
      case 0x02:
      case 0x0A:
      case 0x41:
      case 0x42:
      case 0x43:
        // (an item whose content does not fit has an empty text)
        if (!text.empty() && std::to_string(StrToIntDef(text, 0)) != text) std::abort();
        break;
      case 0x04:
        if (item.Fits && depth < 8) Walk(item.Content, depth + 1);
        break;
      default:
        break;
    }
  }
  std::abort();  // the walk did not end
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Walk(std::string_view(reinterpret_cast<const char*>(data), size), 0);
  return 0;
}
