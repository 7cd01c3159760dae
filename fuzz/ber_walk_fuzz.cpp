// Walks arbitrary octets with ReadBerItem, entering every constructed item's text with a
// second walk as the decoder does with the security parameters: never crashes, never
// reads out of bounds, always ends, and every number read converts back to its text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "snmp/asn1util.h"
#include "snmp/netutil.h"

namespace {

void Walk(std::string_view data, int depth) {
  int32_t pos = 1;
  std::string text;
  // Every read that finds an item moves past at least its identifier and length octets.
  for (size_t reads = 0; reads <= data.size(); ++reads) {
    const int32_t before = pos;
    const int32_t tag = ReadBerItem(data, pos, text);
    if (pos == before) {
      if (tag != BerNoItem || !text.empty()) std::abort();
      return;
    }
    if (pos < before + 2) std::abort();
    switch (tag) {
      case 0x01: case 0x02: case 0x0A: case 0x41: case 0x42: case 0x43:
        // (an item whose content does not fit has an empty text)
        if (!text.empty() && std::to_string(StrToIntDef(text, 0)) != text) std::abort();
        break;
      default:
        if ((tag & 0x20) && depth < 8) Walk(text, depth + 1);
    }
  }
  std::abort();  // the walk did not end
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Walk(std::string_view(reinterpret_cast<const char*>(data), size), 0);
  return 0;
}
