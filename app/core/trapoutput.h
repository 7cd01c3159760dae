// Where a shown trap goes: an ordered list of outputs (the pane, the log, the console, ...), each
// taking what it needs of the trap and failing on its own.
#pragma once

#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include "app/core/displayentry.h"
#include "app/core/trap.h"

// A trap as the cycle shows it: its record and its display entry, valid during the call only; an
// output that keeps anything of it keeps a copy.
struct TShownTrap {
  const TTrap& Trap;
  const TDisplayEntry& Entry;
};

class TTrapOutput {
 public:
  virtual ~TTrapOutput() = default;
  // One trap shown by the cycle.
  virtual void Write(const TShownTrap& Shown) = 0;
  // The cycle has shown its traps: what an output does once a cycle (the pane's trim, the log's
  // write-out, a flush). Called after every cycle, also one that failed.
  virtual void EndCycle() {}
};

// The outputs in the order they are given each trap. One that throws does not keep the trap, or
// the end of the cycle, from the others: its failure is thrown again once all have had their turn.
class TTrapOutputs {
 public:
  // Adds an output of type T, made from Args, at the end of the list.
  template <typename T, typename... Args>
  T& Add(Args&&... Arguments) {
    auto output = std::make_unique<T>(std::forward<Args>(Arguments)...);
    T& added = *output;
    FOutputs.push_back(std::move(output));
    return added;
  }

  // Throws the first failure of an output.
  void Write(const TShownTrap& Shown);
  // Throws Earlier, a failure of the cycle before it ended, else the first failure of an output.
  void EndCycle(std::exception_ptr Earlier = nullptr);

 private:
  std::vector<std::unique_ptr<TTrapOutput>> FOutputs;
};
