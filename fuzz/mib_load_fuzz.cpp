// Arbitrary octets as a MIB file, loaded beside the built-in modules: never crashes, never hangs,
// every node the tree names is found again by its OID and its name, every value is shown by its
// object's syntax, and every message is one line.
// run_fuzz: at most 3000 runs
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "mib/mibloader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  TMibLoader loader;
  // The input twice, under two names: the second copy's modules are duplicates, told and ignored.
  loader.AddText("a.mib", text);
  loader.AddText("b.mib", text);
  const TMibTree tree = loader.Load();
  for (const std::string& line : tree.ListLines())
    if (line.find('\n') != std::string::npos) std::abort();
  for (const TMibNode& node : tree.Nodes()) {
    if (node.Name.empty()) continue;
    const TMibOid oid = tree.OidOf(node);
    const TMibTree::TMatch match = tree.Find(oid);
    if (match.Node != &node || match.Length != oid.size() || tree.NameOf(oid) != node.Name) std::abort();
    if (!tree.FindName(node.Name)) std::abort();
    if (const TMibObject* object = tree.ObjectOf(node)) {
      if (!object->Syntax) std::abort();
      ShowMibValue(TMibValue::OfOctets(0x04, text.substr(0, 64)), object->Syntax.get(), object->Units);
      ShowMibValue(TMibValue::OfInteger(static_cast<int64_t>(size) - 32), object->Syntax.get(), object->Units);
      ApplyOctetHint(object->Syntax->DisplayHint, text.substr(0, 300));
    }
  }
  return 0;
}
