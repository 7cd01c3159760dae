// What the rules cost a trap: its entry built (BuildEntry) alone, against the entry built and the
// trap judged by 1, 10 and 100 rules of every kind, none of which takes it, so that each is tried
// (the worst case: a rule that takes it ends the search); and with repeats folded besides. The
// goal: 100 rules cost at most 1.3 times the entry alone.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/core/pollcycle.h"
#include "app/core/repeatfolder.h"
#include "app/core/rule.h"
#include "app/core/rulematch.h"
#include "app/core/trapcatalogue.h"

namespace {

// The maker's Powerfail with three OCTET STRING bindings, named by the catalogue as the cycle names it.
TTrap SampleTrap() {
  TTrap trap;
  trap.Sender = "192.168.1.9";
  trap.Agent = "10.0.0.5";
  trap.Enterprise = "1.3.6.1.4.1.8743.1.3";
  trap.Generic = 6;
  trap.Specific = 2;
  trap.UpTime = 9318400;
  trap.AddBinding("1.3.6.1.2.1.1.1.0", 4, "Front office");
  trap.AddBinding("1.3.6.1.4.1.8743.1.3.2.3", 4, "Mains lost");
  trap.AddBinding("1.3.6.1.2.1.1.5.0", 4, "velmora-ups-07");
  TTrapCatalogue().NameTrap(trap);
  return trap;
}

// Count rules, in turn: a word, a phrase of two words, an enterprise and a code, a sender's prefix,
// and words with a prefix. Some words and the enterprise are the trap's, so that the matcher has
// work to do, but no rule takes it.
std::vector<TRule> Rules(size_t Count) {
  std::vector<TRule> rules;
  for (size_t i = 0; i < Count; ++i) {
    TRule& rule = rules.emplace_back();
    rule.Name = "rule" + std::to_string(i);
    const std::string n = std::to_string(i);
    switch (i % 5) {
      case 0:
        SetRuleKey(rule, "match", "door" + n + "open");
        break;
      case 1:
        SetRuleKey(rule, "match", "mains restored" + n);
        break;
      case 2:
        SetRuleKey(rule, "enterprise", "1.3.6.1.4.1.8743.1.3");
        SetRuleKey(rule, "specific", std::to_string(100 + i));
        break;
      case 3:
        SetRuleKey(rule, "sender", "192.0." + std::to_string(i % 256) + ".0/24");
        break;
      case 4:
        SetRuleKey(rule, "match", "front office, battery" + n);
        SetRuleKey(rule, "sender", "198.51.100.0/24");
        break;
    }
    SetRuleKey(rule, "severity", "major");
  }
  return rules;
}

const std::string kDateTime = "01/24/14 10:15:30";

void BM_BuildEntry(benchmark::State& State) {
  const TTrap trap = SampleTrap();
  for (auto _ : State) benchmark::DoNotOptimize(BuildEntry(trap, kDateTime));
}
BENCHMARK(BM_BuildEntry);

void BM_BuildEntryWithRules(benchmark::State& State) {
  const TTrap trap = SampleTrap();
  TRuleSet rules(Rules(static_cast<size_t>(State.range(0))));
  for (auto _ : State) {
    const TDisplayEntry entry = BuildEntry(trap, kDateTime);
    const TRuleVerdict verdict = rules.Judge(trap, entry);
    benchmark::DoNotOptimize(entry);
    benchmark::DoNotOptimize(verdict);
  }
  if (rules.Judge(trap, BuildEntry(trap, kDateTime)).Rule) State.SkipWithError("a rule takes the trap");
}
BENCHMARK(BM_BuildEntryWithRules)->Arg(1)->Arg(10)->Arg(100);

// 100 rules and the repeat folder, each trap a repeat of the one before (its burst never ends).
void BM_BuildEntryWithRulesAndRepeats(benchmark::State& State) {
  const TTrap trap = SampleTrap();
  TRuleSet rules(Rules(100));
  TRepeatFolder repeats(std::chrono::hours(1));
  const auto now = std::chrono::steady_clock::now();
  uint64_t number = 0;
  for (auto _ : State) {
    const TDisplayEntry entry = BuildEntry(trap, kDateTime);
    benchmark::DoNotOptimize(rules.Judge(trap, entry));
    benchmark::DoNotOptimize(repeats.Offer(trap, ++number, now));
    benchmark::DoNotOptimize(entry);
  }
}
BENCHMARK(BM_BuildEntryWithRulesAndRepeats);

}  // namespace
