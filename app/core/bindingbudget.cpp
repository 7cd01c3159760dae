#include "app/core/bindingbudget.h"

#include "app/core/counttext.h"

TShownBindings ShownBindings(const TTrapReceiver& Trap) {
  TShownBindings shown;
  const size_t count = Trap.BindingCount();
  const uint64_t budget = uint64_t{BindingTextPerOctet} * Trap.DatagramSize();
  uint64_t octets = 0;
  for (size_t i = 0; i < count; ++i) {
    const uint64_t size = Trap.BindingObjectId(i).size() + Trap.BindingValueText(i).size();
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

std::string BindingsLeftText(const TShownBindings& Shown) {
  return "[" + CountText(Shown.Left, "more binding") + " not shown: " + std::to_string(Shown.LeftOctets) + " octets]";
}
