/*
 * Walks the bindings once, adding up name and value sizes until one would pass the budget, and
 * counts the rest as left out.
 */
#include "app/core/bindingbudget.h"

#include "app/core/counttext.h"
#include "snmp/snmprec.h"

TShownBindings ShownBindings(const TTrapReceiver& Trap) {
  TShownBindings shown;
  const size_t count = Trap.BindingCount();
  const uint64_t budget = uint64_t{BindingTextPerOctet} * Trap.DatagramSize();
  uint64_t octets = 0;
  for (size_t i = 0; i < count; ++i) {
    const TSNMPMib& binding = Trap.Binding(i);
    const uint64_t size = binding.ObjectId.size() + binding.ValueText.size();
    // Once one is left out, all later ones are too, even if they would fit, so the shown ones stay
    // a leading run.
    if (shown.Left == 0 && octets + size <= budget) {
      octets += size;
      ++shown.Count;
    } else {
      ++shown.Left;
      shown.LeftOctets += size;
    }
  }
  return shown;
}

std::string BindingsLeftText(uint64_t Left, uint64_t LeftOctets) {
  return "[" + CountText(Left, "more binding") + " not shown: " + std::to_string(LeftOctets) + " octets]";
}
