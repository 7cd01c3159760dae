// The configuration's rules made ready to judge many traps fast: the first rule that takes a trap,
// and the severity the trap then has.
//
// How match's terms are found. The trap's texts are its family, its name, its agent address, its
// sender address (when it is not the agent's) and each binding line of its entry (not the uptime
// line, nor the line that counts bindings left out). A word is a run of ASCII letters and digits
// and of octets from 0x80 up (letters of code page 1252 or UTF-8 text); every other octet (blanks,
// punctuation, dots, colons, controls) only separates words. A term's words are found when the
// same words, ASCII letters in any case, come one after another in one text, whatever separates
// them there: "mains lost" is in "Message: Mains  lost!", "10.0.0.5" in "10.0.0.5/127.0.0.1", but
// "power" is not in "Powerfail", nor "lost mains" in "mains lost", nor a term in two texts.
//
// A trap's texts are read once into words, each looked up in a table of the terms' first words,
// so that a hundred rules cost little more than one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/displayentry.h"
#include "app/core/rule.h"
#include "app/core/severity.h"
#include "app/core/trap.h"

struct TRuleVerdict {
  const TRule* Rule = nullptr;           // the first rule that takes the trap; none: no rule does
  TSeverity Severity = TSeverity::None;  // the rule's, when it gives one; else the trap's default
};

class TRuleSet {
 public:
  TRuleSet() = default;
  explicit TRuleSet(std::vector<TRule> Rules);
  TRuleSet(const TRuleSet&) = delete;
  TRuleSet& operator=(const TRuleSet&) = delete;

  const std::vector<TRule>& Rules() const { return FRules; }

  // The verdict on a trap the catalogue has named and Entry (BuildEntry's) shows. Not for two
  // threads at once: it keeps its working storage from one trap to the next.
  TRuleVerdict Judge(const TTrap& Trap, const TDisplayEntry& Entry);

 private:
  struct TWord {
    uint64_t Hash;
    std::string Folded;
  };
  struct TTerm {
    size_t Rule;
    std::vector<TWord> Words;
  };
  struct TToken {
    uint64_t Hash;
    uint32_t Text;  // which of the trap's texts it is in
    uint32_t Size;
    const char* At;
  };
  struct TSlot {
    uint64_t Hash = 0;
    uint32_t First = 0;  // the terms starting with the word: FStarts[First .. First + Count)
    uint32_t Count = 0;
  };

  void AddTokens(std::string_view Text);
  void AddBindingLines(const TTrap& Trap, const TDisplayEntry& Entry);
  const TSlot* Find(uint64_t Hash) const;
  bool TermAt(const TTerm& Term, size_t Token) const;
  // Sender: the trap's sender parsed, once a rule needs it (none: not yet).
  bool TakesBeyondWords(const TRule& Rule, const TTrap& Trap,
                        std::optional<std::optional<TAddressOctets>>& Sender) const;

  std::vector<TRule> FRules;
  std::vector<uint8_t> FHasTerms;  // by rule
  std::vector<TTerm> FTerms;
  std::vector<uint32_t> FStarts;  // term indices, grouped by first word
  std::vector<TSlot> FSlots;      // open addressing, a power of two long; empty: no terms
  // Working storage, kept from one trap to the next.
  std::vector<TToken> FTokens;
  std::vector<uint8_t> FWordsFound;  // by rule
  uint32_t FText = 0;
};
