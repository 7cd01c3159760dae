/*
 * Finds the modules in a text and reads each by recursive descent into names and numbers that are
 * still unresolved. ParseMibText searches for the word DEFINITIONS, steps back over an optional
 * braced value to the module's name, and starts a TModuleParser there. The parser pulls tokens
 * from its lexer through a small look-ahead buffer and fills FModule as it goes. A fault at any
 * depth is thrown as TModuleFault and caught once per module, where it becomes a message. The scan
 * then resumes where the lexer stopped, so position and line number have to move forward together.
 */
#include "mib/mibparser.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <utility>

#include "mib/miblexer.h"

namespace {

constexpr std::string_view DefinitionsWord = "DEFINITIONS";

// A module's fault: it is left out and the line told.
struct TModuleFault {
  uint32_t Line;
  std::string Text;
};

struct TMacroKind {
  std::string_view Name;
  TMibKind Kind;
};

// A name in this table does double duty: it selects the kind of a definition, and where a clause
// is being read it shows that the definition before it was not finished. A macro not listed here
// has its values skipped.
constexpr std::array MacroKinds{
    TMacroKind{"MODULE-IDENTITY", TMibKind::ModuleIdentity},
    TMacroKind{"OBJECT-IDENTITY", TMibKind::ObjectIdentity},
    TMacroKind{"OBJECT-TYPE", TMibKind::ObjectType},
    TMacroKind{"NOTIFICATION-TYPE", TMibKind::Notification},
    TMacroKind{"TRAP-TYPE", TMibKind::Trap},
    TMacroKind{"OBJECT-GROUP", TMibKind::ObjectGroup},
    TMacroKind{"NOTIFICATION-GROUP", TMibKind::NotificationGroup},
    TMacroKind{"MODULE-COMPLIANCE", TMibKind::ModuleCompliance},
    TMacroKind{"AGENT-CAPABILITIES", TMibKind::AgentCapabilities},
};

std::optional<TMibKind> MacroKindOf(std::string_view name) {
  for (const TMacroKind& macro : MacroKinds)
    if (macro.Name == name) return macro.Kind;
  return std::nullopt;
}

// What [APPLICATION n] makes of a type (RFC 1155 and RFC 2578 give the numbers).
TMibBaseType BaseOfApplicationTag(uint32_t tag) {
  // [APPLICATION 1] IMPLICIT INTEGER thus becomes Counter32 rather than Integer. A number without
  // a case, such as 5, gives Unknown.
  switch (tag) {
    case 0:
      return TMibBaseType::IpAddress;
    case 1:
      return TMibBaseType::Counter32;
    case 2:
      return TMibBaseType::Unsigned32;
    case 3:
      return TMibBaseType::TimeTicks;
    case 4:
      return TMibBaseType::Opaque;
    case 6:
      return TMibBaseType::Counter64;
    default:
      return TMibBaseType::Unknown;
  }
}

std::string Describe(const TMibToken& token) {
  switch (token.Kind) {
    case TMibTokenKind::End:
      return "the end of the file";
    case TMibTokenKind::String:
      return "a quoted string";
    case TMibTokenKind::HexString:
    case TMibTokenKind::BinString:
      return "quoted octets";
    default:
      return "'" + std::string(token.Text) + "'";
  }
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// Reads one module from its first token on; throws TModuleFault.
class TModuleParser {
 public:
  TModuleParser(const std::string& file, std::string_view text, const TMibLimits& limits, size_t start, uint32_t line)
      : FLimits(limits), FLexer(text, limits.MaxIdentifierLength, start, line) {
    FModule.File = file;
  }

  // Whether the text here reads "NAME [{ ... }] DEFINITIONS ... ::= BEGIN", without reading it.
  bool StartsModule() const {
    // Works on a copy of the lexer, so FLexer stays at the module's name for Parse. This holds
    // only before the first Peek or Take: tokens already moved into FLook would be missing from
    // the copy.
    TMibLexer look = FLexer;
    if (look.Next().Kind != TMibTokenKind::Identifier) return false;
    TMibToken token = look.Next();
    if (token.Is('{')) {
      // The bound keeps a stray brace from costing a read of the whole remaining text at each
      // candidate.
      for (int i = 0; i < 256 && !token.Is('}'); ++i) token = look.Next();
      if (!token.Is('}')) return false;
      token = look.Next();
    }
    if (!token.IsWord(DefinitionsWord)) return false;
    // Reads up to eight tokens, so at most seven words may stand before the ::=. For "IMPLICIT
    // TAGS ::= BEGIN" the third read ends the loop and BEGIN is the fourth.
    for (int i = 0; i < 8; ++i) {
      token = look.Next();
      if (token.Kind != TMibTokenKind::Identifier) break;
    }
    return token.Kind == TMibTokenKind::Assign && look.Next().IsWord("BEGIN");
  }

  // Good for one call, because FModule is moved out at END. Position and Line come from the lexer
  // and can still be asked afterwards, also when a fault was thrown.
  TMibParsedModule Parse() {
    const TMibToken name = Take();
    FModule.Name = name.Text;
    FModule.Line = name.Line;
    if (Peek().Is('{')) SkipGroup(Take());
    ExpectWord(DefinitionsWord);
    while (Peek().Kind == TMibTokenKind::Identifier) Take();  // tagging and extensibility defaults
    ExpectAssign();
    ExpectWord("BEGIN");
    if (Peek().IsWord("EXPORTS")) {
      while (!Take().Is(';')) {
      }
    }
    if (Peek().IsWord("IMPORTS")) ParseImports();
    for (;;) {
      const TMibToken token = Peek();
      if (token.IsWord("END")) {
        Take();
        return std::move(FModule);
      }
      // Peek, unlike Take, hands over End and Error tokens, so both can arrive here. End gets a
      // message naming the module; for Error, Fault replaces the text passed with the lexer's
      // reason.
      if (token.Kind != TMibTokenKind::Identifier) {
        if (token.Kind == TMibTokenKind::End) Fault(token, "module " + FModule.Name + " has no END");
        Fault(token, "expected a definition, found " + Describe(token));
      }
      ParseAssignment();
    }
  }

  // Where the lexer stands, which is past any tokens still waiting in FLook. After a successful
  // Parse nothing waits there and END was the last token read, so the text of the next module is
  // untouched.
  size_t Position() const { return FLexer.Position(); }
  uint32_t Line() const { return FLexer.Line(); }

 private:
  // What cannot be read is told as such, whatever the parser expected there.
  [[noreturn]] void Fault(const TMibToken& at, std::string text) {
    if (at.Kind == TMibTokenKind::Error) {
      text = at.Why;
      if (text == "unexpected octet") {
        static constexpr char Digits[] = "0123456789ABCDEF";
        const auto octet = static_cast<unsigned char>(at.Text[0]);
        text += std::string(" 0x") + Digits[octet >> 4] + Digits[octet & 15];
      }
    }
    throw TModuleFault{at.Line, std::move(text)};
  }

  // Reads ahead as far as asked; FLook has three places, so `ahead` may be 2 at most. The
  // reference points into FLook and the next Take shifts other contents under it, so callers that
  // go on reading copy the token first.
  const TMibToken& Peek(size_t ahead = 0) {
    while (FLookCount <= ahead) FLook[FLookCount++] = FLexer.Next();
    return FLook[ahead];
  }

  // Tokens are consumed only here, and End and Error both throw. That is what lets the loops that
  // wait for a closing symbol or word run without an end check of their own.
  TMibToken Take() {
    const TMibToken token = Peek();
    FLook[0] = FLook[1];
    FLook[1] = FLook[2];
    --FLookCount;
    if (token.Kind == TMibTokenKind::Error) Fault(token, {});
    if (token.Kind == TMibTokenKind::End) Fault(token, "module " + FModule.Name + " is cut short (no END)");
    return token;
  }

  void ExpectWord(std::string_view word) {
    const TMibToken token = Take();
    if (!token.IsWord(word)) Fault(token, "expected " + std::string(word) + ", found " + Describe(token));
  }
  void ExpectAssign() {
    const TMibToken token = Take();
    if (token.Kind != TMibTokenKind::Assign) Fault(token, "expected ::=, found " + Describe(token));
  }
  void ExpectSymbol(char c) {
    const TMibToken token = Take();
    if (!token.Is(c)) Fault(token, std::string("expected '") + c + "', found " + Describe(token));
  }
  std::string TakeIdentifier(const char* what) {
    const TMibToken token = Take();
    if (token.Kind != TMibTokenKind::Identifier)
      Fault(token, std::string("expected ") + what + ", found " + Describe(token));
    return std::string(token.Text);
  }

  // On bad text from_chars reports an error or stops early, so kind, error and full length are
  // checked beside the range. As an arc, 4294967295 passes and 4294967296 faults.
  int64_t ToNumber(const TMibToken& token, int64_t low, int64_t high) {
    int64_t value = 0;
    const char* first = token.Text.data();
    const char* last = first + token.Text.size();
    const auto [end, error] = std::from_chars(first, last, value);
    if (token.Kind != TMibTokenKind::Number || error != std::errc() || end != last || value < low || value > high)
      Fault(token, "number " + Describe(token) + " out of range");
    return value;
  }
  uint32_t ToArc(const TMibToken& token) { return static_cast<uint32_t>(ToNumber(token, 0, UINT32_MAX)); }

  // Skips a group whose opening symbol was taken, to its matching close.
  void SkipGroup(const TMibToken& open) {
    // A stack of the closing symbols still due; its size is the nesting depth. For "{ a (1) }" it
    // goes "}", "})", "}" and then empty, which ends the loop. Braces inside a quoted string are
    // part of a String token and do not count.
    std::string closers(1, open.Is('{') ? '}' : open.Is('(') ? ')' : ']');
    while (!closers.empty()) {
      const TMibToken token = Take();
      if (token.Kind != TMibTokenKind::Symbol) continue;
      const char c = token.Text[0];
      if (c == '{' || c == '(' || c == '[') {
        if (closers.size() >= FLimits.MaxNesting)
          Fault(token, "nested deeper than " + std::to_string(FLimits.MaxNesting) + " levels");
        closers += c == '{' ? '}' : c == '(' ? ')' : ']';
      } else if (c == '}' || c == ')' || c == ']') {
        if (c != closers.back()) Fault(token, std::string("'") + c + "' where '" + closers.back() + "' was expected");
        closers.pop_back();
      }
    }
  }

  void ParseImports() {
    Take();
    // Names wait here until their FROM. "a, b FROM X c FROM Y;" yields X with a and b, then Y with
    // c. Commas are skipped wherever they stand, so a missing or doubled one changes nothing.
    std::vector<std::string> names;
    for (;;) {
      const TMibToken token = Take();
      if (token.Is(';')) {
        if (!names.empty()) Fault(token, "imported names without FROM");
        return;
      }
      if (token.Is(',')) continue;
      if (token.Kind != TMibTokenKind::Identifier) Fault(token, "unexpected " + Describe(token) + " in IMPORTS");
      if (token.Text != "FROM") {
        names.emplace_back(token.Text);
        continue;
      }
      if (names.empty()) Fault(token, "FROM without imported names");
      const TMibToken module = Take();
      if (module.Kind != TMibTokenKind::Identifier) Fault(module, "expected a module name, found " + Describe(module));
      FModule.Imports.push_back({std::string(module.Text), module.Line, std::move(names)});
      names.clear();
      if (Peek().Is('{')) SkipGroup(Take());
      if (Peek().Is(';')) {
        Take();
        return;
      }
      // With the semicolon forgotten, the first definition follows: a name that neither a comma
      // nor FROM follows.
      if (Peek().Kind != TMibTokenKind::Identifier || Peek().IsWord("END")) return;
      // END has been ruled out above before a second token is looked at. Otherwise the lexer could
      // run past the module's END, and Position would skip the start of the next module.
      if (!Peek(1).Is(',') && !Peek(1).IsWord("FROM")) return;
    }
  }

  void ParseAssignment() {
    const TMibToken name = Take();
    const TMibToken next = Peek();
    if (next.Kind == TMibTokenKind::Assign) {
      Take();
      ParseTypeAssignment(name);
      return;
    }
    if (next.IsWord("MACRO")) {
      Take();
      ExpectAssign();
      ExpectWord("BEGIN");
      while (!Take().IsWord("END")) {
      }
      FModule.Macros.emplace_back(name.Text);
      return;
    }
    TMibParsedDefinition definition;
    definition.Name = name.Text;
    definition.Line = name.Line;
    if (next.IsWord("OBJECT") && Peek(1).IsWord("IDENTIFIER")) {
      Take();
      Take();
      ExpectAssign();
      definition.Kind = TMibKind::Node;
      definition.Oid = ParseOidValue();
      FModule.Definitions.push_back(std::move(definition));
      return;
    }
    if (next.Kind != TMibTokenKind::Identifier)
      Fault(next, "expected a definition of " + definition.Name + ", found " + Describe(next));
    Take();
    const std::optional<TMibKind> kind = MacroKindOf(next.Text);
    if (!kind) {
      // A value of another type or of a macro we do not read: its clauses and value are skipped.
      ParseClauses(definition);
      // The value may be a single token or a group. "x INTEGER ::= 5" ends with the 5, while "{ 1
      // 2 }" has to be skipped to its close, or the next definition would start inside it.
      const TMibToken value = Take();
      if (value.Is('{') || value.Is('(')) SkipGroup(value);
      return;
    }
    definition.Kind = *kind;
    ParseClauses(definition);
    // A trap's value is a plain number; its OID starts from what the ENTERPRISE clause left in
    // definition.Oid. ENTERPRISE acme with ::= 5 gives Base acme and Arcs {0, 5}, the form that
    // TMibTree::FindTrap tries first. The length is checked again since two arcs were added.
    if (definition.Kind == TMibKind::Trap) {
      const TMibToken number = Take();
      if (definition.Oid.Base.empty() && definition.Oid.Arcs.empty())
        Fault(number, "TRAP-TYPE " + definition.Name + " has no ENTERPRISE");
      definition.Oid.Arcs.push_back(0);
      definition.Oid.Arcs.push_back(static_cast<uint32_t>(ToNumber(number, 0, INT32_MAX)));
      CheckOidLength(number, definition.Oid);
    } else {
      definition.Oid = ParseOidValue();
    }
    FModule.Definitions.push_back(std::move(definition));
  }

  void ParseTypeAssignment(const TMibToken& name) {
    TMibParsedType type;
    type.Name = name.Text;
    type.Line = name.Line;
    if (Peek().IsWord("TEXTUAL-CONVENTION")) {
      Take();
      type.IsTextualConvention = true;
      for (;;) {
        const TMibToken token = Take();
        if (token.IsWord("SYNTAX")) break;
        if (token.IsWord("DISPLAY-HINT")) {
          const TMibToken hint = Take();
          if (hint.Kind != TMibTokenKind::String) Fault(hint, "DISPLAY-HINT without its string");
          type.DisplayHint = hint.Text;
        } else if (token.Kind == TMibTokenKind::Assign || token.IsWord("END") ||
                   (token.Kind == TMibTokenKind::Identifier && MacroKindOf(token.Text))) {
          // These tokens mean that the convention ended without its SYNTAX. Reading on would take
          // the SYNTAX of a later definition as this type's.
          Fault(token, "TEXTUAL-CONVENTION " + type.Name + " has no SYNTAX");
        } else if (token.Is('{') || token.Is('(') || token.Is('[')) {
          SkipGroup(token);
        }
      }
    }
    type.Syntax = ParseType(0);
    FModule.Types.push_back(std::move(type));
  }

  // Calls itself for a tagged type and for the element of a SEQUENCE OF, one level deeper each
  // time; the depth check bounds the call stack. Clauses and type assignments start at 0.
  TMibTypeRef ParseType(size_t depth) {
    TMibToken token = Take();
    if (depth >= FLimits.MaxNesting) Fault(token, "types nested deeper than " + std::to_string(FLimits.MaxNesting));
    TMibTypeRef type;
    if (token.Is('[')) {
      // A tag: "[APPLICATION n] IMPLICIT type" is how the SMI defines its own types.
      bool application = false;
      TMibToken part = Take();
      if (part.Kind == TMibTokenKind::Identifier) {
        application = part.Text == "APPLICATION";
        part = Take();
      }
      const uint32_t tag = ToArc(part);
      ExpectSymbol(']');
      if (Peek().IsWord("IMPLICIT") || Peek().IsWord("EXPLICIT")) Take();
      type = ParseType(depth + 1);
      // The tag overrides the type under it: "[APPLICATION 6] IMPLICIT INTEGER" is read as
      // Integer, then turned into Counter64. Without the word APPLICATION the tag is dropped and
      // the inner type stands.
      if (application) {
        type.Base = BaseOfApplicationTag(tag);
        type.Name.clear();
      }
      return type;
    }
    if (token.Kind != TMibTokenKind::Identifier) Fault(token, "expected a type, found " + Describe(token));
    const std::string_view word = token.Text;
    if (word == "INTEGER") {
      type.Base = TMibBaseType::Integer;
    } else if (word == "OCTET") {
      ExpectWord("STRING");
      type.Base = TMibBaseType::OctetString;
    } else if (word == "OBJECT") {
      ExpectWord("IDENTIFIER");
      type.Base = TMibBaseType::ObjectIdentifier;
    } else if (word == "BITS") {
      type.Base = TMibBaseType::Bits;
    } else if (word == "BIT") {
      ExpectWord("STRING");
      type.Base = TMibBaseType::Bits;
    } else if (word == "SEQUENCE" || word == "SET") {
      type.Base = TMibBaseType::Sequence;
      if (Peek().IsWord("OF")) {
        Take();
        ParseType(depth + 1);
      } else {
        const TMibToken open = Take();
        if (!open.Is('{')) Fault(open, "expected '{' after " + std::string(word));
        SkipGroup(open);
      }
      return type;
    } else if (word == "CHOICE") {
      const TMibToken open = Take();
      if (!open.Is('{')) Fault(open, "expected '{' after CHOICE");
      SkipGroup(open);
      return type;
    } else if (word == "NULL" || word == "BOOLEAN") {
      return type;
    } else {
      type.Name = word;
      if (Peek().Is('.') && Peek(1).Kind == TMibTokenKind::Identifier) {
        Take();
        type.Name = Take().Text;  // Module.Type
      }
    }
    // Labels come before any constraint. Ranges and sizes such as (SIZE (0..255)) are then skipped
    // to their close, as TMibTypeRef has no place for them.
    if (Peek().Is('{')) ParseNamedNumbers(type);
    while (Peek().Is('(')) SkipGroup(Take());
    return type;
  }

  void ParseNamedNumbers(TMibTypeRef& type) {
    Take();
    type.HasNamed = true;
    for (;;) {
      const TMibToken token = Take();
      if (token.Is('}')) return;
      if (token.Is(',')) continue;
      if (token.Kind != TMibTokenKind::Identifier) Fault(token, "expected a label, found " + Describe(token));
      ExpectSymbol('(');
      const int64_t number = ToNumber(Take(), INT64_MIN, INT64_MAX);
      ExpectSymbol(')');
      type.Named.push_back({std::string(token.Text), number});
    }
  }

  // The clauses of a macro's value up to its "::=", keeping those the loader reads.
  void ParseClauses(TMibParsedDefinition& definition) {
    // A clause with no branch below is passed over token by token. This works because a string is
    // one token and a group is skipped whole, so words inside a DESCRIPTION or a DEFVAL are not
    // mistaken for clauses. The ::= is consumed, leaving the value for the caller.
    for (;;) {
      const TMibToken token = Take();
      if (token.Kind == TMibTokenKind::Assign) return;
      if (token.Kind == TMibTokenKind::Symbol) {
        const char c = token.Text[0];
        if (c == '{' || c == '(' || c == '[') SkipGroup(token);
        if (c == '}' || c == ')' || c == ']') Fault(token, std::string("'") + c + "' without its opening");
        continue;
      }
      if (token.Kind != TMibTokenKind::Identifier) continue;
      const std::string_view word = token.Text;
      if (word == "SYNTAX") {
        // If SYNTAX occurs more than once the last one stays, whereas repeated INDEX, OBJECTS or
        // VARIABLES lists add up.
        definition.Syntax = ParseType(0);
        definition.HasSyntax = true;
      } else if (word == "UNITS") {
        if (Peek().Kind == TMibTokenKind::String) definition.Units = Take().Text;
      } else if (word == "INDEX") {
        ParseNameList(definition.Index);
      } else if (word == "AUGMENTS") {
        std::vector<std::string> augments;
        ParseNameList(augments);
        if (!augments.empty()) definition.Augments = augments.front();
      } else if (word == "OBJECTS" || word == "VARIABLES") {
        ParseNameList(definition.Objects);
      } else if (word == "ENTERPRISE") {
        if (Peek().Is('{')) {
          definition.Oid = ParseOidValue();
        } else {
          definition.Oid.Base = TakeIdentifier("an enterprise");
        }
      } else if (word == "END" || MacroKindOf(word)) {
        Fault(token, "expected ::= in the definition of " + definition.Name + " before " + Describe(token));
      }
    }
  }

  void ParseNameList(std::vector<std::string>& names) {
    ExpectSymbol('{');
    for (;;) {
      const TMibToken token = Take();
      if (token.Is('}')) return;
      if (token.Is(',') || token.IsWord("IMPLIED")) continue;
      if (token.Kind != TMibTokenKind::Identifier) Fault(token, "expected a name, found " + Describe(token));
      names.emplace_back(token.Text);
    }
  }

  void CheckOidLength(const TMibToken& at, const TMibOidValue& value) {
    // Exactly MaxOidLength arcs still pass. ParseOidValue calls this after each part, so a long
    // list faults early instead of being gathered whole.
    if (value.Arcs.size() > FLimits.MaxOidLength)
      Fault(at, "OID value longer than " + std::to_string(FLimits.MaxOidLength) + " arcs");
  }

  TMibOidValue ParseOidValue() {
    ExpectSymbol('{');
    // A bare name is accepted in first place only, where it becomes Base. "{ iso org(3) 6 }" gives
    // Base iso with arcs 3 and 6; "{ iso(1) org(3) }" gives an empty Base with arcs 1 and 3,
    // because a number in parentheses replaces its name.
    TMibOidValue value;
    for (bool first = true;; first = false) {
      const TMibToken token = Take();
      if (token.Is('}')) {
        if (first) Fault(token, "empty OID value");
        return value;
      }
      if (token.Kind == TMibTokenKind::Number) {
        value.Arcs.push_back(ToArc(token));
      } else if (token.Kind == TMibTokenKind::Identifier && Peek().Is('(')) {
        Take();  // name(number): the number counts
        value.Arcs.push_back(ToArc(Take()));
        ExpectSymbol(')');
      } else if (token.Kind == TMibTokenKind::Identifier && first) {
        value.Base = token.Text;
        if (Peek().Is('.') && Peek(1).Kind == TMibTokenKind::Identifier) {
          Take();
          value.Base = Take().Text;  // Module.name
        }
      } else {
        Fault(token, "unexpected " + Describe(token) + " in an OID value");
      }
      CheckOidLength(token, value);
    }
  }

  const TMibLimits& FLimits;
  TMibLexer FLexer;
  std::array<TMibToken, 3> FLook;
  size_t FLookCount = 0;
  TMibParsedModule FModule;
};

}  // namespace

std::string TMibMessage::Format() const {
  std::string text = File;
  if (Line > 0) text += ":" + std::to_string(Line);
  text += Warning ? ": warning: " : ": ";
  text += Text;
  return text;
}

TMibParseResult ParseMibText(const std::string& File, std::string_view Text, const TMibLimits& Limits) {
  TMibParseResult result;
  size_t pos = 0;
  uint32_t line = 1;
  // Moves pos and counts the newlines it passes, so `line` stays the line of pos. A target behind
  // pos does nothing.
  const auto advance = [&](size_t to) {
    for (; pos < to; ++pos) line += Text[pos] == '\n';
  };
  bool started = false;
  for (;;) {
    const size_t found = Text.find(DefinitionsWord, pos);
    if (found == std::string_view::npos) break;
    const size_t after = found + DefinitionsWord.size();
    const bool word =
        (found == 0 || !IsMibNameChar(Text[found - 1])) && (after == Text.size() || !IsMibNameChar(Text[after]));
    // The module's name, and perhaps an OID value, before the word; all on lines not commented.
    // Every look back stops where the scan stood, so that the scan stays linear in the text.
    size_t lineStart = found;
    while (lineStart > pos && Text[lineStart - 1] != '\n') --lineStart;
    if (Text.substr(lineStart, found - lineStart).find("--") != std::string_view::npos) {
      const size_t lineEnd = Text.find('\n', found);
      advance(lineEnd == std::string_view::npos ? Text.size() : lineEnd);
      continue;
    }
    size_t nameEnd = found;
    while (nameEnd > pos && IsBlank(Text[nameEnd - 1])) --nameEnd;
    if (nameEnd > pos && Text[nameEnd - 1] == '}') {
      // For "X { iso 1 } DEFINITIONS" this walks back to the brace, then to X. If no brace turns
      // up within the bound, nameEnd falls back to pos, which leaves an empty name and rejects the
      // candidate below.
      size_t open = nameEnd - 1;
      while (open > pos && nameEnd - open < 4096 && Text[open] != '{') --open;
      nameEnd = Text[open] == '{' ? open : pos;
      while (nameEnd > pos && IsBlank(Text[nameEnd - 1])) --nameEnd;
    }
    size_t nameStart = nameEnd;
    while (nameStart > pos && IsMibNameChar(Text[nameStart - 1])) --nameStart;
    // Advancing past the word guarantees progress: the next search cannot find the same
    // occurrence.
    if (!word || nameStart == nameEnd || !IsMibLetter(Text[nameStart])) {
      advance(after);
      continue;
    }
    advance(nameStart);
    TModuleParser parser(File, Text, Limits, pos, line);
    if (!parser.StartsModule()) {
      advance(after);
      continue;
    }
    // Set before Parse, so a module that then faults is reported by its fault and not also as a
    // file without modules.
    started = true;
    if (result.Modules.size() >= Limits.MaxModules) {
      result.Messages.push_back({File, line, "too many modules; the rest is not read"});
      break;
    }
    try {
      result.Modules.push_back(parser.Parse());
    } catch (const TModuleFault& fault) {
      result.Messages.push_back({File, fault.Line, fault.Text});
    }
    // The parser counted the lines it read; the scan goes on after them.
    pos = std::max(parser.Position(), pos);
    // Position and line are taken over together and without advance, which would walk the same
    // text a second time. The max keeps both from going back.
    line = std::max(parser.Line(), line);
  }
  if (!started) result.Messages.push_back({File, 0, "no MIB module in this file (no \"NAME DEFINITIONS ::= BEGIN\")"});
  return result;
}
