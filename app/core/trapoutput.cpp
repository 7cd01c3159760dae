#include "app/core/trapoutput.h"

namespace {

// Runs Call for every output, then throws First, or else the first failure of a call.
template <typename Outputs, typename Call>
void ForEach(const Outputs& List, Call CallOne, std::exception_ptr First = nullptr) {
  for (const auto& output : List) {
    try {
      CallOne(*output);
    } catch (...) {
      if (!First) First = std::current_exception();
    }
  }
  if (First) std::rethrow_exception(First);
}

}  // namespace

void TTrapOutputs::Write(const TShownTrap& Shown) {
  ForEach(FOutputs, [&](TTrapOutput& output) { output.Write(Shown); });
}

void TTrapOutputs::EndCycle(std::exception_ptr Earlier) {
  ForEach(
      FOutputs, [](TTrapOutput& output) { output.EndCycle(); }, Earlier);
}
