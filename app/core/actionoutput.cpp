#include "app/core/actionoutput.h"

#include "app/core/trapjson.h"

void TActionOutput::Write(const TShownTrap& Shown) {
  const TTrap& trap = Shown.Trap;
  // A repeat is the same event again: its burst's first trap ran the program.
  if (!trap.Rule || trap.Rule->Run.empty() || trap.Repeat > 0) return;
  const auto rule = static_cast<size_t>(trap.Rule - FRules.Rules().data());
  FRunner.Run(rule, trap.Rule->Name, ActionStart(trap.Rule->Run, trap, trap.Severity, TrapJson(trap)),
              trap.Rule->TimeLimit);
}
