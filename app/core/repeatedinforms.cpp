#include "app/core/repeatedinforms.h"

#include <functional>
#include <string_view>

#include "snmp/snmprec.h"

namespace {

// The fields of an inform that a retransmission repeats, and a digest of the rest: its
// retransmissions are encoded anew (a new msgID, salt and time for SNMPv3), so the datagrams
// differ while these stay the same.
std::string KeyOf(const TSNMPRec& Record, const std::string& Address, uint16_t Port) {
  std::string content;
  const auto field = [&content](std::string_view text) {
    content += std::to_string(text.size());
    content += ':';
    content += text;
  };
  field(Record.Version == 3 ? Record.UserName : Record.Community);
  field(Record.ContextEngineID);
  field(Record.ContextName);
  for (const TSNMPMib& binding : Record.BindingList) {
    field(binding.ObjectId);
    field(std::to_string(binding.ValueTag));
    field(binding.ValueOctets);
  }
  std::string key = Address + "|" + std::to_string(Port) + "|" + std::to_string(Record.Version) + "|" +
                    std::to_string(Record.ID) + "|";
  key += std::to_string(std::hash<std::string_view>{}(content));
  return key;
}

}  // namespace

bool TRepeatedInforms::Repeated(const TSNMPRec& Record, const std::string& Address, uint16_t Port,
                                TClock::time_point Now) {
  while (!FOrder.empty() && (Now - FOrder.front().At >= Window || FOrder.size() >= Capacity)) {
    FKeys.erase(FOrder.front().Key);
    FOrder.pop_front();
  }
  std::string key = KeyOf(Record, Address, Port);
  if (FKeys.contains(key)) return true;
  FKeys.insert(key);
  FOrder.push_back({std::move(key), Now});
  return false;
}
