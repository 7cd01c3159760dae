// A rule of the configuration file: which traps it takes, and the severity, program and syslog
// destination it gives them. Its keys, each optional and each at most once:
//
//   match = Powerfail, running on battery  terms separated by commas; a term is one or more words,
//                                          found as whole words, one after another, in any case,
//                                          in the trap's family, name, agent, sender or a binding
//                                          line of its entry (rulematch.h); any term will do
//   enterprise = 1.3.6.1.4.1.8743.1.3      the enterprise identifier, or an identifier it is under
//   specific = 2                           the specific-trap code
//   sender = 192.0.2.0/24                  an address or a prefix, IPv4 or IPv6
//   severity = critical                    critical | major | minor | warning | info | clear
//   run = /usr/local/bin/page-oncall -q    an absolute program path and its arguments, split at
//                                          blanks; "double quotes" keep blanks in one argument
//   timeout = 30s                          how long the program may run before it is killed: a
//                                          number and s (or no unit), ms or m, up to an hour; 30s
//                                          by default
//   forward = syslog://192.0.2.10:514      or syslog+tcp://HOST[:PORT]; HOST a numeric address,
//                                          [IPv6] in brackets, or a name; PORT 514 by default
//   facility = local0                      the forwarded messages' facility: local0..local7,
//                                          user or daemon; local0 by default
//
// A rule takes a trap when every key it gives holds for it; a rule without such keys takes every
// trap. A "#" outside double quotes starts a comment.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/addressprefix.h"
#include "app/core/severity.h"

// Where a rule forwards its traps as RFC 5424 syslog messages.
struct TForwardTarget {
  bool Tcp = false;  // syslog+tcp: octet counting (RFC 6587 section 3.4.1, RFC 5425's framing)
  std::string Host;  // a numeric address or a name, without brackets
  uint16_t Port = 514;

  bool operator==(const TForwardTarget&) const = default;
};

struct TRule {
  std::string Name;
  std::vector<std::string> Terms;  // match's terms as written, blanks around them left out
  std::string Enterprise;          // empty: any
  std::optional<int32_t> Specific;
  std::optional<TAddressPrefix> Sender;
  std::optional<TSeverity> Severity;
  std::vector<std::string> Run;  // the program and its arguments; empty: none
  std::chrono::milliseconds TimeLimit{30000};
  std::optional<TForwardTarget> Forward;
  int Facility = 16;  // local0
};

// A time as the configuration writes it (Text without blanks around it): a number and its unit, s
// (also without one), ms or m, up to an hour; 0 included.
std::optional<std::chrono::milliseconds> ConfigurationTime(std::string_view Text);

// Sets Key of Rule from Value (blanks around it taken off already), in any case of Key. Returns
// empty, or the reason it cannot, in a few words that hold none of Value: "unknown key" when the
// key is no rule key. It does not check that a key comes once.
std::string SetRuleKey(TRule& Rule, std::string_view Key, std::string_view Value);
