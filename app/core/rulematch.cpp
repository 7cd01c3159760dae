/*
 * Judging has two stages. The constructor indexes the rules' terms once, in a hash table keyed by
 * each term's first word. For each trap, Judge splits the texts into word tokens, looks each one
 * up, confirms the whole term from that position and marks its rule. It then walks the rules in
 * their given order, and the first that passes both its words and its other keys wins. Tokens
 * point into the texts instead of copying them, so they mean something only during the Judge call
 * that made them.
 */
#include "app/core/rulematch.h"

#include <algorithm>
#include <array>
#include <map>

namespace {

// Each octet in lower case, and 0 for those that separate words.
constexpr auto WordOctets = [] {
  std::array<unsigned char, 256> table{};
  for (int c = 0; c < 256; ++c) {
    // 'P' (80) becomes 'p' (112), while '.' keeps 0. Octets from 0x80 up stay as they are, so
    // accented letters match only in the same case.
    if (c >= 'A' && c <= 'Z')
      table[c] = static_cast<unsigned char>(c - 'A' + 'a');
    else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c >= 0x80)
      table[c] = static_cast<unsigned char>(c);
  }
  return table;
}();

constexpr uint64_t FnvBasis = 14695981039346656037ull;
constexpr uint64_t FnvPrime = 1099511628211ull;

// Calls Word(start, size, hash) for each word of Text, the hash that of its folded octets.
template <typename TCall>
void ForEachWord(std::string_view Text, TCall Word) {
  const auto* octets = reinterpret_cast<const unsigned char*>(Text.data());
  const size_t size = Text.size();
  for (size_t i = 0; i < size;) {
    if (WordOctets[octets[i]] == 0) {
      ++i;
      continue;
    }
    const size_t start = i;
    uint64_t hash = FnvBasis;
    // The hash is 64-bit FNV-1a: exclusive or first, then a multiplication that wraps around.
    for (; i < size && WordOctets[octets[i]] != 0; ++i) hash = (hash ^ WordOctets[octets[i]]) * FnvPrime;
    Word(start, i - start, hash);
  }
}

// Folded has been through the table already, so only At's octets are folded here. Equal hashes
// alone do not prove equal words.
bool SameFolded(const char* At, size_t Size, const std::string& Folded) {
  if (Size != Folded.size()) return false;
  for (size_t i = 0; i < Size; ++i)
    if (WordOctets[static_cast<unsigned char>(At[i])] != static_cast<unsigned char>(Folded[i])) return false;
  return true;
}

}  // namespace

TRuleSet::TRuleSet(std::vector<TRule> Rules) : FRules(std::move(Rules)) {
  FHasTerms.assign(FRules.size(), 0);
  FWordsFound.assign(FRules.size(), 0);
  std::map<uint64_t, std::vector<uint32_t>> byFirstWord;
  for (size_t r = 0; r < FRules.size(); ++r) {
    for (const std::string& text : FRules[r].Terms) {
      TTerm term{r, {}};
      ForEachWord(text, [&](size_t start, size_t size, uint64_t hash) {
        std::string folded(text, start, size);
        for (char& c : folded) c = static_cast<char>(WordOctets[static_cast<unsigned char>(c)]);
        term.Words.push_back({hash, std::move(folded)});
      });
      // Set before the check for words: a rule whose only term is "--" must take no trap, not pass
      // for a rule without terms and take every one.
      FHasTerms[r] = 1;
      // A term of no word ("--") is in no trap.
      if (term.Words.empty()) continue;
      // The index is read before the push, so it is the one this term gets.
      byFirstWord[term.Words.front().Hash].push_back(static_cast<uint32_t>(FTerms.size()));
      FTerms.push_back(std::move(term));
    }
  }
  if (byFirstWord.empty()) return;
  // At least twice as many slots as distinct first words, so 9 words need 32. The free slots are
  // what ends a search for an absent word, and the power of two lets a mask replace the remainder.
  size_t capacity = 16;
  while (capacity < byFirstWord.size() * 2) capacity *= 2;
  FSlots.resize(capacity);
  for (const auto& [hash, terms] : byFirstWord) {
    size_t at = hash & (capacity - 1);
    while (FSlots[at].Count != 0) at = (at + 1) & (capacity - 1);
    // Each group holds at least one term, so a Count of 0 can mark a free slot.
    FSlots[at] = {hash, static_cast<uint32_t>(FStarts.size()), static_cast<uint32_t>(terms.size())};
    FStarts.insert(FStarts.end(), terms.begin(), terms.end());
  }
}

// Needs a table that is not empty, which Judge checks: with no slots the mask would wrap to all
// ones.
const TRuleSet::TSlot* TRuleSet::Find(uint64_t Hash) const {
  const size_t mask = FSlots.size() - 1;
  for (size_t at = Hash & mask;; at = (at + 1) & mask) {
    const TSlot& slot = FSlots[at];
    if (slot.Count == 0) return nullptr;
    if (slot.Hash == Hash) return &slot;
  }
}

void TRuleSet::AddTokens(std::string_view Text) {
  ForEachWord(Text, [&](size_t start, size_t size, uint64_t hash) {
    FTokens.push_back({hash, FText, static_cast<uint32_t>(size), Text.data() + start});
  });
  // Each text gets its own number, even one without words, so that TermAt can refuse a term that
  // runs from one text into the next.
  ++FText;
}

// The entry's lines after its first, but the uptime line and the count of bindings left out. A
// CR LF that a device sent stays inside its line.
void TRuleSet::AddBindingLines(const TTrap& Trap, const TDisplayEntry& Entry) {
  const std::string& text = Entry.Text();
  size_t skip = Trap.UpTime != 0 ? 1 : 0;
  size_t lines = Trap.BindingCount();
  size_t start = std::string::npos;  // where the line being read starts, after the first line
  // With an uptime and two bindings, the first break only sets start, the second ends the uptime
  // line, and the third and fourth (or the text's end) each add a binding. Lines then reaches 0,
  // and whatever follows is not read.
  for (size_t at = text.find("\r\n"); lines > 0; at = text.find("\r\n", at + 1)) {
    const bool last = at == std::string::npos;
    if (!last && !Entry.IsLineBreak(at)) continue;
    if (start != std::string::npos) {
      if (skip > 0) {
        --skip;
      } else {
        AddTokens(std::string_view(text).substr(start, (last ? text.size() : at) - start));
        --lines;
      }
    }
    if (last) break;
    start = at + 2;
  }
}

bool TRuleSet::TermAt(const TTerm& Term, size_t Token) const {
  // Terms kept in FTerms have at least one word, so this also ensures that Token itself is in
  // range.
  if (Token + Term.Words.size() > FTokens.size()) return false;
  const uint32_t text = FTokens[Token].Text;
  for (size_t w = 0; w < Term.Words.size(); ++w) {
    const TToken& token = FTokens[Token + w];
    if (token.Text != text || token.Hash != Term.Words[w].Hash ||
        !SameFolded(token.At, token.Size, Term.Words[w].Folded))
      return false;
  }
  return true;
}

bool TRuleSet::TakesBeyondWords(const TRule& Rule, const TTrap& Trap,
                                std::optional<std::optional<TAddressOctets>>& Sender) const {
  if (Rule.Specific && *Rule.Specific != Trap.Specific) return false;
  if (!Rule.Enterprise.empty()) {
    const std::string& enterprise = Trap.Enterprise;
    if (!enterprise.starts_with(Rule.Enterprise) ||
        (enterprise.size() != Rule.Enterprise.size() && enterprise[Rule.Enterprise.size()] != '.'))
      return false;
  }
  if (!Rule.Sender) return true;
  // The outer optional says whether parsing was tried, the inner whether it gave an address. An
  // unreadable sender is thus parsed once and fails each rule that has a Sender.
  if (!Sender) Sender = ParseAddress(Trap.Sender);
  return *Sender && Rule.Sender->Contains(**Sender);
}

TRuleVerdict TRuleSet::Judge(const TTrap& Trap, const TDisplayEntry& Entry) {
  if (!FSlots.empty()) {
    FTokens.clear();
    FText = 0;
    std::fill(FWordsFound.begin(), FWordsFound.end(), 0);
    AddTokens(Trap.Family);
    AddTokens(Trap.Name);
    AddTokens(Trap.Agent);
    if (Trap.Sender != Trap.Agent) AddTokens(Trap.Sender);
    AddBindingLines(Trap, Entry);
    for (size_t t = 0; t < FTokens.size(); ++t) {
      const TSlot* slot = Find(FTokens[t].Hash);
      if (!slot) continue;
      for (uint32_t k = slot->First; k < slot->First + slot->Count; ++k) {
        const TTerm& term = FTerms[FStarts[k]];
        if (!FWordsFound[term.Rule] && TermAt(term, t)) FWordsFound[term.Rule] = 1;
      }
    }
  }
  std::optional<std::optional<TAddressOctets>> sender;
  for (size_t r = 0; r < FRules.size(); ++r) {
    if (FHasTerms[r] && !FWordsFound[r]) continue;
    if (!TakesBeyondWords(FRules[r], Trap, sender)) continue;
    // The pointer leads into FRules, so the verdict must not outlive this set.
    return {&FRules[r], FRules[r].Severity.value_or(DefaultSeverity(Trap))};
  }
  return {nullptr, DefaultSeverity(Trap)};
}
