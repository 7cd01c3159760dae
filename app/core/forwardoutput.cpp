/*
 * Sends traps to the syslog destinations of the rules that took them. The constructor resolves
 * each rule to a forwarder once, and Write then finds it by the rule's position. The rule set is
 * held by reference, so it must outlive this object and its rules must stay where they are.
 */
#include "app/core/forwardoutput.h"

#include <map>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "app/core/syslogmessage.h"

TForwardOutput::TForwardOutput(const TRuleSet& Rules) : FRules(Rules) {
  std::map<std::tuple<bool, std::string, uint16_t>, TSyslogForwarder*> byTarget;
  for (const TRule& rule : Rules.Rules()) {
    TSyslogForwarder* forwarder = nullptr;
    if (rule.Forward) {
      const auto key = std::make_tuple(rule.Forward->Tcp, rule.Forward->Host, rule.Forward->Port);
      if (const auto found = byTarget.find(key); found != byTarget.end()) {
        forwarder = found->second;
      } else {
        try {
          forwarder = FForwarders.emplace_back(std::make_unique<TSyslogForwarder>(*rule.Forward)).get();
        } catch (const std::runtime_error& e) {
          FNotices.push_back("rule " + rule.Name + ": " + e.what() + "; its traps are not forwarded");
        }
        // A failed destination is kept too, as null, so that later rules naming it neither try it
        // again nor add a second notice.
        byTarget.emplace(key, forwarder);
      }
    }
    // Every rule gets an entry, null included, to keep the indexes equal to those of Rules().
    FByRule.push_back(forwarder);
  }
}

void TForwardOutput::Write(const TShownTrap& Shown) {
  const TTrap& trap = Shown.Trap;
  if (!trap.Rule) return;
  // The index comes from pointer subtraction, so trap.Rule must point into FRules' own rules, not
  // at a copy.
  TSyslogForwarder* forwarder = FByRule[static_cast<size_t>(trap.Rule - FRules.Rules().data())];
  if (!forwarder) return;
  const std::string& entry = Shown.Entry.Text();
  // Only the entry's text before its first CR LF is sent, or all of it when there is none.
  forwarder->Send(
      SyslogMessage(trap, trap.Severity, std::string_view(entry).substr(0, entry.find("\r\n")), trap.Rule->Facility));
}

std::vector<std::string> TForwardOutput::TakeNotices() {
  std::vector<std::string> notices = std::exchange(FNotices, {});
  for (const auto& forwarder : FForwarders)
    for (std::string& notice : forwarder->TakeNotices()) notices.push_back(std::move(notice));
  return notices;
}

uint64_t TForwardOutput::Lost() const {
  uint64_t lost = 0;
  for (const auto& forwarder : FForwarders) lost += forwarder->Lost();
  return lost;
}
