// Names from the MIB modules loaded: a trap's notification, and a binding's object with its value
// as the object's syntax shows it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/core/trap.h"
#include "mib/mibtree.h"

// The module and name of the notification a version-1 trap (or one mapped from a notification)
// stands for, as TMibTree::FindTrap finds it.
struct TMibTrapName {
  std::string_view Module;
  std::string_view Name;
};
std::optional<TMibTrapName> MibTrapName(const TMibTree& Mibs, std::string_view Enterprise, int32_t Generic,
                                        int32_t Specific);

// A binding named: "ifOperStatus.3" and "down(2)".
struct TMibBindingText {
  std::string Name;
  std::string Value;
};

// The binding's name and value where its identifier is an object a module defines, or its
// instance, or a node named exactly; nothing where only a node above it has a name (enterprises,
// mib-2), which says less than its numbers. Arcs is the caller's storage, kept from one call to
// the next.
std::optional<TMibBindingText> MibBindingText(const TMibTree& Mibs, const TTrapBinding& Binding, TMibOid& Arcs);
