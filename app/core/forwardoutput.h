// Rules' syslog destinations as an output: every trap a rule with "forward" takes, repeats
// included (a log pipeline counts them itself), goes to the rule's destination as an RFC 5424
// message (syslogmessage.h) through its forwarder (syslogforwarder.h).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/core/rulematch.h"
#include "app/core/syslogforwarder.h"
#include "app/core/trapoutput.h"

class TForwardOutput : public TTrapOutput {
 public:
  // A forwarder for each destination of Rules, shared by the rules that name the same one. A
  // destination whose name cannot be looked up is told through Notices, and its rules forward
  // nothing.
  explicit TForwardOutput(const TRuleSet& Rules);
  void Write(const TShownTrap& Shown) override;

  bool Empty() const { return FForwarders.empty(); }
  // The forwarders' notices and those of the start, since the last call.
  std::vector<std::string> TakeNotices();
  // Messages lost by every forwarder.
  uint64_t Lost() const;

 private:
  const TRuleSet& FRules;
  std::vector<std::unique_ptr<TSyslogForwarder>> FForwarders;
  std::vector<TSyslogForwarder*> FByRule;  // each rule's forwarder, or none
  std::vector<std::string> FNotices;
};
