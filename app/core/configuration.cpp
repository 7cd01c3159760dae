/*
 * Reads configuration text into a TConfiguration, or stops at the first fault with a
 * TConfigurationError. LoadConfiguration reads the file, checks its owner and mode, and hands the
 * text to ParseConfiguration, where Parse cuts it into numbered lines and feeds them in order to
 * one TParser. The parser remembers the current section: a header switches it, and a key line goes
 * to that section's handler, which stores the value in the configuration. A user is the exception,
 * gathered in FUser and added by EndSection when the next header or Finish comes. Finish therefore
 * has to follow the last line.
 */
#include "app/core/configuration.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <utility>

#include "app/history/historyarguments.h"
#include "app/system/configurationfile.h"
#include "app/system/inouterror.h"

namespace {

constexpr std::size_t kMaxUserNameOctets = 32;
constexpr std::size_t kMinPasswordOctets = 8;
constexpr std::size_t kMaxRuleNameOctets = 64;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view Text) {
  while (!Text.empty() && IsBlank(Text.front())) Text.remove_prefix(1);
  while (!Text.empty() && IsBlank(Text.back())) Text.remove_suffix(1);
  return Text;
}

// A value that cannot hold "#": what comes before a comment, trimmed.
std::string_view WordsOf(std::string_view Value) { return Trim(Value.substr(0, Value.find('#'))); }

// Word is Lower (lower-case ASCII) in any case.
bool IsWord(std::string_view Word, std::string_view Lower) {
  // Only A to Z are folded, whatever the locale; Lower is compared as given, so a capital in it
  // would never match.
  if (Word.size() != Lower.size()) return false;
  for (std::size_t i = 0; i < Word.size(); ++i) {
    const char c = Word[i] >= 'A' && Word[i] <= 'Z' ? static_cast<char>(Word[i] - 'A' + 'a') : Word[i];
    if (c != Lower[i]) return false;
  }
  return true;
}

// Control octets never belong in the text; TAB does, CR only before LF (taken off before this).
bool IsControl(char c) { return (static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == '\x7f'; }

// None holds before the first header and again once EndSection has closed a user section.
enum class TSection { None, Notifications, Mibs, History, User, Rule, Repeats };

// An enterprise identifier as enterprises takes it: dotted numbers, with a dot in front or not.
std::optional<std::string> EnterprisePrefix(std::string_view Word) {
  if (Word.starts_with('.')) Word.remove_prefix(1);
  if (Word.empty() || Word.front() == '.' || Word.back() == '.') return std::nullopt;
  char previous = '.';
  for (const char c : Word) {
    // A dot is refused after another dot, and anything else unless it is a digit: ".1.3.6" comes
    // out as "1.3.6", while "1..3" stops at its second dot.
    if (c == '.' ? previous == '.' : (c < '0' || c > '9')) return std::nullopt;
    previous = c;
  }
  return std::string(Word);
}

// The words of auth and priv, and what each names.
template <typename T>
struct TWord {
  std::string_view Word;
  T Value;
};

constexpr TWord<TV3Auth> AuthWords[] = {{"md5", TV3Auth::AuthMD5},       {"sha1", TV3Auth::AuthSHA1},
                                        {"sha224", TV3Auth::AuthSHA224}, {"sha256", TV3Auth::AuthSHA256},
                                        {"sha384", TV3Auth::AuthSHA384}, {"sha512", TV3Auth::AuthSHA512}};
constexpr TWord<TV3Priv> PrivWords[] = {{"des", TV3Priv::PrivDES},        {"3des", TV3Priv::Priv3DES},
                                        {"aes", TV3Priv::PrivAES},        {"aes192", TV3Priv::PrivAES192},
                                        {"aes256", TV3Priv::PrivAES256},  {"aes192c", TV3Priv::PrivAES192C},
                                        {"aes256c", TV3Priv::PrivAES256C}};

// What Word names among Words, in any case.
template <typename T, std::size_t N>
std::optional<T> Choice(std::string_view Word, const TWord<T> (&Words)[N]) {
  for (const TWord<T>& known : Words)
    if (IsWord(Word, known.Word)) return known.Value;
  // No match is not yet a fault: UserKey refuses it for auth, but for priv it still tries the word
  // none.
  return std::nullopt;
}

// The configuration as its lines arrive; what a user needs of its keys together is checked when
// its section ends. Lines are numbered from 1; 0 stands for a key not given.
class TParser {
 public:
  // Keeps a reference to FileName, not a copy, so the caller's string has to outlive the parser.
  explicit TParser(const std::string& FileName) : FFileName(FileName) {}

  // Handles one line without its line end. Control octets are looked for first, so even a comment
  // that holds one is refused. After that, blank lines and comments are dropped, a "[" goes to
  // Header, and the rest is split at its first "=", so a value may hold more of them.
  void Line(std::string_view Line, std::size_t Number) {
    for (const char c : Line)
      if (IsControl(c)) Fail(Number, "not a text file (it holds a NUL or another control octet)");
    const std::string_view content = Trim(Line);
    if (content.empty() || content.front() == '#' || content.front() == ';') return;
    if (content.front() == '[') return Header(content, Number);
    const std::size_t equals = content.find('=');
    // The line is never shown: it may be a password that lost its key.
    if (equals == std::string_view::npos) Fail(Number, "expected \"key = value\"");
    const std::string_view key = Trim(content.substr(0, equals));
    // The value still has its "#" part: a password may hold that character and a quoted folder
    // too, so each handler decides where a comment starts.
    const std::string_view value = Trim(content.substr(equals + 1));
    if (key.empty()) Fail(Number, "no key before \"=\"");
    switch (FSection) {
      case TSection::None:
        Fail(Number,
             "a key before any section; keys go under [notifications], [mibs], [history], [user NAME], [rule NAME] or "
             "[repeats]");
      case TSection::Notifications:
        return NotificationsKey(key, value, Number);
      case TSection::Mibs:
        return MibsKey(key, value, Number);
      case TSection::History:
        return HistoryKey(key, value, Number);
      case TSection::User:
        return UserKey(key, value, Number);
      case TSection::Rule:
        return RuleKey(key, value, Number);
      case TSection::Repeats:
        return RepeatsKey(key, value, Number);
    }
  }

  // Closes a last user section, which no later header ends, and moves the configuration out, so
  // the parser is spent afterwards.
  TConfiguration Finish() {
    EndSection();
    return std::move(FConfiguration);
  }

 private:
  // Callers rely on this not returning: the code after a failed test goes on to use positions and
  // values that the test has found missing.
  [[noreturn]] void Fail(std::size_t Number, const std::string& Reason) const {
    throw TConfigurationError(FFileName + ":" + std::to_string(Number) + ": " + Reason);
  }

  // Number on Seen, unless a line before gave the same key.
  void Once(std::size_t& Seen, std::string_view Key, std::size_t Number) {
    if (Seen != 0) Fail(Number, std::string(Key) + " is given twice (first on line " + std::to_string(Seen) + ")");
    Seen = Number;
  }

  // Splits the text before the first "]" at its first blank: "[User  ops desk] # x" gives the kind
  // "User", matched in any case, and the name "ops desk". After the bracket only "#" may start a
  // comment, and a section that takes no name falls to the last branch when it has one.
  void Header(std::string_view Content, std::size_t Number) {
    const std::size_t close = Content.find(']');
    if (close == std::string_view::npos) Fail(Number, "section header without \"]\"");
    const std::string_view after = Trim(Content.substr(close + 1));
    if (!after.empty() && after.front() != '#') Fail(Number, "text after the section header's \"]\"");
    const std::string_view inside = Trim(Content.substr(1, close - 1));
    std::size_t kindEnd = 0;
    while (kindEnd < inside.size() && !IsBlank(inside[kindEnd])) ++kindEnd;
    const std::string_view kind = inside.substr(0, kindEnd);
    const std::string_view name = Trim(inside.substr(kindEnd));
    // The section before is whole now, and its faults come first.
    EndSection();
    if (IsWord(kind, "notifications") && name.empty()) {
      Once(FNotificationsLine, "[notifications]", Number);
      FSection = TSection::Notifications;
    } else if (IsWord(kind, "mibs") && name.empty()) {
      Once(FMibsLine, "[mibs]", Number);
      FSection = TSection::Mibs;
    } else if (IsWord(kind, "history") && name.empty()) {
      Once(FHistoryLine, "[history]", Number);
      FSection = TSection::History;
    } else if (IsWord(kind, "user")) {
      UserHeader(name, Number);
    } else if (IsWord(kind, "rule")) {
      RuleHeader(name, Number);
    } else if (IsWord(kind, "repeats") && name.empty()) {
      Once(FRepeatsLine, "[repeats]", Number);
      FSection = TSection::Repeats;
    } else {
      Fail(Number,
           "unknown section; sections are [notifications], [mibs], [history], [user NAME], [rule NAME] and [repeats]");
    }
  }

  // Header has already run EndSection, so FUser is fresh here and takes just the name; the
  // section's keys fill in the rest.
  void UserHeader(std::string_view Name, std::size_t Number) {
    if (Name.empty()) Fail(Number, "a user section needs a name: [user NAME]");
    if (Name.size() > kMaxUserNameOctets) Fail(Number, "a user name is at most 32 octets long");
    // Names are compared octet for octet, so "Ops" and "ops" are two users. A refused insertion
    // leaves the first entry, whose line the message then gives.
    const auto [first, added] = FUserLines.try_emplace(std::string(Name), Number);
    if (!added)
      Fail(Number,
           "user \"" + first->first + "\" is defined twice (first on line " + std::to_string(first->second) + ")");
    // Counted after the insertion, so exactly MaxConfigurationUsers are still accepted.
    if (FUserLines.size() > MaxConfigurationUsers)
      Fail(Number, "more than " + std::to_string(MaxConfigurationUsers) + " users");
    FSection = TSection::User;
    FUser.Name = Name;
  }

  void RuleHeader(std::string_view Name, std::size_t Number) {
    if (Name.empty()) Fail(Number, "a rule section needs a name: [rule NAME]");
    if (Name.size() > kMaxRuleNameOctets) Fail(Number, "a rule name is at most 64 octets long");
    const auto [first, added] = FRuleLines.try_emplace(std::string(Name), Number);
    if (!added)
      Fail(Number,
           "rule \"" + first->first + "\" is defined twice (first on line " + std::to_string(first->second) + ")");
    if (FRuleLines.size() > MaxConfigurationRules)
      Fail(Number, "more than " + std::to_string(MaxConfigurationRules) + " rules");
    FSection = TSection::Rule;
    // The rule joins the list at its header, in file order, and its keys then change it in place
    // through Rules.back(); a rule without keys stays in the list.
    FConfiguration.Rules.emplace_back().Name = Name;
    // The next rule may give the same keys again, so the lines of the rule before are forgotten.
    FRuleKeyLines.clear();
  }

  void RuleKey(std::string_view Key, std::string_view Value, std::size_t Number) {
    std::string reason = SetRuleKey(FConfiguration.Rules.back(), Key, Value);
    // Compared with the exact text SetRuleKey returns; if the wording there changed, the error
    // would no longer list the keys a rule takes.
    if (reason == "unknown key")
      Fail(Number,
           "unknown key in [rule]; it takes match, enterprise, specific, sender, severity, run, timeout, forward and "
           "facility");
    if (!reason.empty()) Fail(Number, reason);
    std::string key(Key);
    // Lower-cased so that "Match" and "match" count as one key; the map gives 0 for a key not seen
    // yet, which Once reads as not given.
    for (char& c : key) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    Once(FRuleKeyLines[key], key, Number);
  }

  void RepeatsKey(std::string_view Key, std::string_view Value, std::size_t Number) {
    if (!IsWord(Key, "window")) Fail(Number, "unknown key in [repeats]; it takes window");
    Once(FWindowLine, "window", Number);
    // A window of 0 is a valid result; only a missing one is a fault.
    const auto window = ConfigurationTime(WordsOf(Value));
    if (!window) Fail(Number, "window takes a time up to an hour (10s, 500ms, 2m), or 0 for none");
    FConfiguration.RepeatWindow = *window;
  }

  void NotificationsKey(std::string_view Key, std::string_view Value, std::size_t Number) {
    if (IsWord(Key, "answer-informs")) {
      Once(FAnswerInformsLine, "answer-informs", Number);
      const std::string_view word = WordsOf(Value);
      if (IsWord(word, "yes"))
        FConfiguration.AnswerInforms = true;
      else if (IsWord(word, "no"))
        FConfiguration.AnswerInforms = false;
      else
        Fail(Number, "answer-informs takes yes or no");
      return;
    }
    if (IsWord(Key, "enterprises")) return EnterprisesKey(Value, Number);
    if (!IsWord(Key, "accept"))
      Fail(Number, "unknown key in [notifications]; it takes accept, answer-informs and enterprises");
    Once(FAcceptLine, "accept", Number);
    // The list replaces the defaults: after "accept = v3" the other two versions are off.
    FConfiguration.AcceptV1 = FConfiguration.AcceptV2c = FConfiguration.AcceptV3 = false;
    std::string_view words = WordsOf(Value);
    bool any = false;
    while (!words.empty()) {
      // Each separator ends a word, so a comma and a blank leave an empty one between them, which
      // is skipped: "v1, v2c" gives "v1", "" and "v2c".
      const std::size_t end = words.find_first_of(" \t,");
      const std::string_view word = words.substr(0, end);
      words.remove_prefix(end == std::string_view::npos ? words.size() : end + 1);
      if (word.empty()) continue;
      if (IsWord(word, "v1"))
        FConfiguration.AcceptV1 = true;
      else if (IsWord(word, "v2c"))
        FConfiguration.AcceptV2c = true;
      else if (IsWord(word, "v3"))
        FConfiguration.AcceptV3 = true;
      else
        Fail(Number, "accept takes the versions v1, v2c and v3, and no other word");
      any = true;
    }
    if (!any) Fail(Number, "accept names no version; it takes v1, v2c or v3");
  }

  void EnterprisesKey(std::string_view Value, std::size_t Number) {
    Once(FEnterprisesLine, "enterprises", Number);
    TEnterpriseSelection& selection = FConfiguration.Enterprises;
    // The key replaces the whole default selection rather than adding to it.
    selection = {.Any = false, .Maker = false, .Prefixes = {}};
    std::string_view words = WordsOf(Value);
    size_t count = 0;
    while (!words.empty()) {
      const std::size_t end = words.find_first_of(" \t,");
      const std::string_view word = words.substr(0, end);
      words.remove_prefix(end == std::string_view::npos ? words.size() : end + 1);
      if (word.empty()) continue;
      ++count;
      if (IsWord(word, "any"))
        selection.Any = true;
      else if (IsWord(word, "maker"))
        selection.Maker = true;
      else if (const std::optional<std::string> prefix = EnterprisePrefix(word))
        selection.Prefixes.push_back(*prefix);
      else
        Fail(Number, "enterprises takes maker, any, or enterprise identifiers such as 1.3.6.1.4.1.9");
    }
    if (count == 0) Fail(Number, "enterprises names none; it takes maker, any, or enterprise identifiers");
    // count takes in repeated words too, so "any any" is refused just like "any maker".
    if (selection.Any && count > 1) Fail(Number, "enterprises = any stands alone");
  }

  // The value is not quoted in the error, as no value is: it could be a password put in the wrong place.
  void HistoryKey(std::string_view Key, std::string_view Value, std::size_t Number) {
    // Each key writes its own field, so one given alone leaves the other at its default.
    THistoryRetention& retention = FConfiguration.HistoryRetention;
    if (IsWord(Key, "keep")) {
      Once(FKeepLine, "keep", Number);
      const TParsed<std::chrono::seconds> keep = ParseDuration(WordsOf(Value));
      if (!keep.Value) Fail(Number, "keep takes a duration: a whole number and s, m, h, d or w (30d)");
      retention.Keep = *keep.Value;
    } else if (IsWord(Key, "max-size")) {
      Once(FMaxSizeLine, "max-size", Number);
      const TParsed<uint64_t> size = ParseSize(WordsOf(Value));
      if (!size.Value)
        Fail(Number, "max-size takes a size: a whole number of bytes, or with kB, MB, GB, KiB, MiB or GiB (1GiB)");
      retention.MaxBytes = *size.Value;
    } else {
      Fail(Number, "unknown key in [history]; it takes keep and max-size");
    }
  }

  void MibsKey(std::string_view Key, std::string_view Value, std::size_t Number) {
    if (!IsWord(Key, "folders")) Fail(Number, "unknown key in [mibs]; it takes folders");
    Once(FFoldersLine, "folders", Number);
    // Relative to the file, so that the folders stay the ones meant wherever the program starts.
    const std::filesystem::path base = std::filesystem::path(FFileName).parent_path();
    // The value is walked by hand instead of through WordsOf, because a quoted name may hold
    // blanks and "#". The value base "my mibs" # old names the two folders base and my mibs. Each
    // turn moves i past what it has read, so the loop comes to an end.
    for (std::size_t i = 0; i < Value.size();) {
      if (IsBlank(Value[i])) {
        ++i;
        continue;
      }
      if (Value[i] == '#') break;
      std::string_view folder;
      if (Value[i] == '"') {
        const std::size_t close = Value.find('"', i + 1);
        if (close == std::string_view::npos) Fail(Number, "a folder's opening quote has no closing one");
        folder = Value.substr(i + 1, close - i - 1);
        i = close + 1;
        if (i < Value.size() && !IsBlank(Value[i]) && Value[i] != '#') Fail(Number, "text right after a quoted folder");
      } else {
        std::size_t end = i;
        while (end < Value.size() && !IsBlank(Value[end]) && Value[end] != '#' && Value[end] != '"') ++end;
        folder = Value.substr(i, end - i);
        i = end;
        if (i < Value.size() && Value[i] == '"') Fail(Number, "a quote inside a folder's name");
      }
      // Only an empty pair of quotes arrives here empty; an unquoted name has at least one
      // character.
      if (folder.empty()) Fail(Number, "an empty folder name");
      // An absolute folder replaces base in this join instead of being put below it.
      FConfiguration.MibFolders.push_back((base / std::filesystem::path(folder)).string());
    }
    if (FConfiguration.MibFolders.empty()) Fail(Number, "folders names no folder");
  }

  void UserKey(std::string_view Key, std::string_view Value, std::size_t Number) {
    if (IsWord(Key, "auth")) {
      Once(FAuthLine, "auth", Number);
      const std::optional<TV3Auth> auth = Choice(WordsOf(Value), AuthWords);
      if (!auth) Fail(Number, "auth takes md5, sha1, sha224, sha256, sha384 or sha512");
      FUser.Auth = *auth;
    } else if (IsWord(Key, "priv")) {
      Once(FPrivLine, "priv", Number);
      const std::string_view word = WordsOf(Value);
      // The word none leaves FUser.Priv unset although FPrivLine is set; EndSection therefore asks
      // Priv, not the line, whether the user encrypts.
      if (const std::optional<TV3Priv> priv = Choice(word, PrivWords))
        FUser.Priv = *priv;
      else if (!IsWord(word, "none"))
        Fail(Number, "priv takes des, 3des, aes, aes192, aes256, aes192c, aes256c or none");
    } else if (IsWord(Key, "auth-password")) {
      Once(FAuthPasswordLine, "auth-password", Number);
      Password(FUser.AuthPassword, "auth-password", Value, Number);
    } else if (IsWord(Key, "priv-password")) {
      Once(FPrivPasswordLine, "priv-password", Number);
      Password(FUser.PrivPassword, "priv-password", Value, Number);
    } else {
      Fail(Number, "unknown key in [user]; it takes auth, auth-password, priv, priv-password");
    }
  }

  // Value, the whole rest of the line, goes from the text into Into and nowhere else.
  void Password(TSecretBytes& Into, const char* Key, std::string_view Value, std::size_t Number) {
    // Octets are counted, not characters, after Line has trimmed the blanks at both ends; a "#"
    // and what follows it belong to the password.
    if (Value.size() < kMinPasswordOctets)
      Fail(Number, std::string(Key) + " is shorter than " + std::to_string(kMinPasswordOctets) + " octets");
    Into = Value;
  }

  // A user's keys checked together, each fault at the line of the key that is out of place or
  // alone, then the user added.
  void EndSection() {
    // Other sections have nothing left to check, since their handlers checked and stored each key
    // as it came.
    if (FSection != TSection::User) return;
    const bool encrypts = FUser.Priv.has_value();
    // auth and its password must come together, and priv needs both auth and a password of its
    // own; a user with none of the four keys passes.
    if (FAuthPasswordLine != 0 && FAuthLine == 0) Fail(FAuthPasswordLine, "auth-password without auth");
    if (FAuthLine != 0 && FAuthPasswordLine == 0) Fail(FAuthLine, "auth without auth-password");
    if (encrypts && FAuthLine == 0) Fail(FPrivLine, "priv without auth: SNMPv3 encrypts only authenticated messages");
    if (encrypts && FPrivPasswordLine == 0) Fail(FPrivLine, "priv without priv-password");
    if (!encrypts && FPrivPasswordLine != 0)
      Fail(FPrivPasswordLine, "priv-password without priv (des, 3des, aes, ...)");
    // The exchange leaves a fresh TUsmUser behind and the lines go back to 0; otherwise the next
    // user would inherit these keys, or have its own refused as given twice.
    FConfiguration.Users.Add(std::exchange(FUser, TUsmUser{}));
    FAuthLine = FAuthPasswordLine = FPrivLine = FPrivPasswordLine = 0;
    FSection = TSection::None;
  }

  const std::string& FFileName;
  TConfiguration FConfiguration;
  TSection FSection = TSection::None;
  // The lines of sections that take no name last for the whole file, so such a section opened
  // again further down is refused.
  std::size_t FNotificationsLine = 0;
  std::size_t FAcceptLine = 0;
  std::size_t FAnswerInformsLine = 0;
  std::size_t FEnterprisesLine = 0;
  std::size_t FMibsLine = 0;
  std::size_t FFoldersLine = 0;
  std::size_t FHistoryLine = 0;
  std::size_t FKeepLine = 0;
  std::size_t FMaxSizeLine = 0;
  // Each user's name and the line of its header. A map, so that many users cost no more than
  // their number times its logarithm to check for a repeated name.
  std::map<std::string, std::size_t, std::less<>> FUserLines;
  TUsmUser FUser;                                                 // the user of the section being read
  std::map<std::string, std::size_t, std::less<>> FRuleLines;     // each rule's name and header line
  std::map<std::string, std::size_t, std::less<>> FRuleKeyLines;  // the keys of the rule being read
  std::size_t FRepeatsLine = 0;
  std::size_t FWindowLine = 0;
  // These four count for one user section; EndSection clears them.
  std::size_t FAuthLine = 0;
  std::size_t FAuthPasswordLine = 0;
  std::size_t FPrivLine = 0;
  std::size_t FPrivPasswordLine = 0;
};

TConfiguration Parse(std::string_view Text, const std::string& FileName) {
  constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
  if (Text.substr(0, byteOrderMark.size()) == byteOrderMark) Text.remove_prefix(byteOrderMark.size());
  TParser parser(FileName);
  std::size_t number = 0;
  for (std::size_t start = 0; start < Text.size();) {
    std::size_t end = Text.find('\n', start);
    if (end == std::string_view::npos) end = Text.size();
    std::string_view line = Text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    parser.Line(line, ++number);
    // After a final LF, start equals the size and the loop ends, so no empty last line is counted.
    start = end + 1;
  }
  return parser.Finish();
}

// Path as a shell word: quoted where it holds anything but the characters paths mostly have.
std::string ShellWord(const std::string& Path) {
  // An empty path is not plain and comes out as a pair of quotes.
  bool plain = !Path.empty();
  for (const char c : Path)
    plain = plain && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      std::string_view("/._-+,:@%").find(c) != std::string_view::npos);
  if (plain) return Path;
  std::string quoted = "'";
  // A quote cannot stand inside single quotes, so it closes them, adds an escaped quote and opens
  // them again: it's becomes 'it'\''s'.
  for (const char c : Path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Turns a read failure into the error type the parser throws, so LoadConfiguration reports both in
// one way.
TConfigurationText ReadOrRaise(const std::string& Path) {
  try {
    return ReadConfigurationFile(Path);
  } catch (const EInOutError& error) {
    throw TConfigurationError(error.Message());
  }
}

}  // namespace

TConfiguration ParseConfiguration(std::string_view Text, const std::string& FileName) { return Parse(Text, FileName); }

// Whether a line of Text gives a password key, whatever else the text holds: a file others may
// read is refused for that before any fault of its lines is told.
bool GivesPasswords(std::string_view Text) {
  for (std::size_t start = 0; start < Text.size();) {
    std::size_t end = Text.find('\n', start);
    if (end == std::string_view::npos) end = Text.size();
    const std::string_view line = Text.substr(start, end - start);
    const std::size_t equals = line.find('=');
    if (equals != std::string_view::npos) {
      // Sections and values are not looked at; a commented line does not count, since its key then
      // starts with "#".
      const std::string_view key = Trim(line.substr(0, equals));
      if (IsWord(key, "auth-password") || IsWord(key, "priv-password")) return true;
    }
    start = end + 1;
  }
  return false;
}

// Owner and mode are checked before anything is parsed, so a file refused for either never reaches
// the parser.
TConfiguration LoadConfiguration(const std::string& Path) {
  const TConfigurationText file = ReadOrRaise(Path);
  // Read only from a file of this user's or root's: another user's could set what is accepted.
  if (file.OtherOwner)
    throw TConfigurationError(Path + ": owned by another user (uid " + std::to_string(*file.OtherOwner) +
                              "); it is read only when it is this user's or root's");
  // 044 is the read bit of the group and of others: 0640 & 044 is 040 and is refused, 0600 & 044
  // is 0 and passes. Without a Mode, or without a password key in the text, nothing is refused
  // here.
  if (file.Mode && (*file.Mode & 044) != 0 && GivesPasswords(file.Text)) {
    char mode[16];
    std::snprintf(mode, sizeof mode, "%04o", *file.Mode);
    throw TConfigurationError(Path + ": holds SNMPv3 passwords but other users may read it (mode " + mode +
                              "); run: chmod 600 " + ShellWord(Path));
  }
  return ParseConfiguration(file.Text, Path);
}
