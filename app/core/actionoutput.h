// Rules' programs as an output: the first trap of each burst that a rule with "run" takes starts
// the rule's program (actionrunner.h), with the trap's JSON line on its standard input.
#pragma once

#include "app/core/actionrunner.h"
#include "app/core/rulematch.h"
#include "app/core/trapoutput.h"

class TActionOutput : public TTrapOutput {
 public:
  TActionOutput(const TRuleSet& Rules, TActionRunner& Runner) : FRules(Rules), FRunner(Runner) {}
  void Write(const TShownTrap& Shown) override;

 private:
  const TRuleSet& FRules;
  TActionRunner& FRunner;
};
