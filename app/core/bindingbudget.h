// How many of a trap's bindings its entry and its JSON show. Items nested inside a binding make
// texts that are the rest of the message, one per binding, so that their sum grows with the square
// of the datagram (a 64 KiB datagram would make gigabytes of text); the bindings shown are bounded
// in proportion to the datagram instead, and the entry says what was left out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/core/trapreceiver.h"

// The most octets the names and values of the bindings shown may take together, for each octet of
// the datagram. No text is longer than four times the octets of the item it is read from, so a
// trap whose items do not nest never reaches it, and nothing of it is ever left out.
inline constexpr size_t BindingTextPerOctet = 4;

struct TShownBindings {
  size_t Count = 0;         // the first Count bindings are shown, each whole
  size_t Left = 0;          // the bindings after them, not shown
  uint64_t LeftOctets = 0;  // the octets of their names and values
};

// The bindings of the trap just received that fit in BindingTextPerOctet times its datagram's
// size, in message order.
TShownBindings ShownBindings(const TTrapReceiver& Trap);

// The entry's last line when Left bindings of LeftOctets octets were left out: "[N more bindings
// not shown: M octets]".
std::string BindingsLeftText(uint64_t Left, uint64_t LeftOctets);
