// ParseMessage on arbitrary datagrams: never crashes, never reads out of bounds, never
// hangs, and keeps the record's promises. One record decodes every input, as the trap
// receiver's Reply does, so what carries over between messages is exercised too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "snmp/snmprec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TSNMPRec record;
  const std::string message(reinterpret_cast<const char*>(data), size);
  const bool result = record.ParseMessage(message);
  for (const TSNMPMib& mib : record.BindingList) {
    if (mib.ObjectId.empty()) std::abort();  // nameless bindings are skipped
  }
  if (!result && !record.BindingList.empty()) std::abort();  // failures come before the bindings
  if (record.Version != 3 && record.Flags != TV3Flags::NoAuthNoPriv) std::abort();
  return 0;
}
