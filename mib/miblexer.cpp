/*
 * Cuts MIB text into tokens, one for each call of Next(). A call first moves past blanks and
 * comments, then picks a branch by the first character left, sets FPos behind what it read and
 * returns a token whose Text is a view into the caller's text. FLine counts the newlines passed,
 * while a token carries the line it starts on. An unreadable spot gives an Error token and still
 * moves FPos forward, so a caller that loops until End gets there.
 */
#include "mib/miblexer.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

TMibLexer::TMibLexer(std::string_view Text, size_t MaxIdentifierLength, size_t Start, uint32_t Line)
    : FText(Text), FMaxIdentifier(MaxIdentifierLength), FPos(Start), FLine(Line) {}

void TMibLexer::SkipBlanksAndComments() {
  const size_t n = FText.size();
  while (FPos < n) {
    const char c = FText[FPos];
    if (c == '\n') {
      ++FLine;
      ++FPos;
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v' || c == '\x1a') {
      // (0x1A: the end-of-file mark that some DOS-era files still carry)
      ++FPos;
    } else if (c == '-' && FPos + 1 < n && FText[FPos + 1] == '-') {
      FPos += 2;
      bool closed = false;
      while (FPos < n && FText[FPos] != '\n') {
        if (FText[FPos] == '-' && FPos + 1 < n && FText[FPos + 1] == '-') {
          FPos += 2;
          closed = true;
          break;
        }
        ++FPos;
      }
      // A ruler of five dashes opens with two, closes with two and leaves one, which is swallowed
      // here because the line ends after it. In "-- a -- b" the scan stops at b, so FPos stays and
      // b is read as a token.
      if (closed) {
        size_t p = FPos;
        while (p < n && (FText[p] == '-' || FText[p] == ' ' || FText[p] == '\t' || FText[p] == '\r')) ++p;
        if (p > FPos && (p == n || FText[p] == '\n')) FPos = p;
      }
    } else if (FPos == 0 && FText.substr(0, 3) == "\xEF\xBB\xBF") {
      FPos = 3;  // a UTF-8 byte order mark
    } else {
      return;
    }
  }
}

TMibToken TMibLexer::Fail(size_t Start, uint32_t Line, const char* Why) {
  TMibToken token;
  token.Kind = TMibTokenKind::Error;
  token.Text = FText.substr(Start, 1);
  token.Line = Line;
  token.Why = Why;
  return token;
}

TMibToken TMibLexer::Next() {
  SkipBlanksAndComments();
  TMibToken token;
  token.Line = FLine;
  const size_t n = FText.size();
  // The token is still of its default kind, End, so further calls at the end of the text return
  // End again.
  if (FPos >= n) return token;
  const size_t start = FPos;
  const char c = FText[FPos];
  if (IsMibLetter(c)) {
    size_t p = FPos + 1;
    // "--" ends an identifier: it starts a comment.
    while (p < n && IsMibNameChar(FText[p]) && !(FText[p] == '-' && p + 1 < n && FText[p + 1] == '-')) ++p;
    FPos = p;
    // FPos is already behind the whole name, so one overlong name gives one error and not a run of
    // pieces.
    if (p - start > FMaxIdentifier) return Fail(start, token.Line, "identifier too long");
    token.Kind = TMibTokenKind::Identifier;
    token.Text = FText.substr(start, p - start);
    return token;
  }
  if (IsDigit(c) || (c == '-' && FPos + 1 < n && IsDigit(FText[FPos + 1]))) {
    size_t p = FPos + 1;
    while (p < n && IsDigit(FText[p])) ++p;
    FPos = p;
    token.Kind = TMibTokenKind::Number;
    token.Text = FText.substr(start, p - start);
    return token;
  }
  if (c == '"') {
    size_t p = FPos + 1;
    uint32_t lines = 0;
    for (;;) {
      const size_t close = FText.find('"', p);
      if (close == std::string_view::npos) {
        // Only the opening quote is passed: the text after it is read again as tokens, and FLine
        // has not yet counted its newlines.
        ++FPos;
        return Fail(start, token.Line, "string never ends");
      }
      for (size_t i = p; i < close; ++i) lines += FText[i] == '\n';
      p = close + 1;
      if (p < n && FText[p] == '"') {
        ++p;  // a doubled quote stands for one
        continue;
      }
      break;
    }
    FPos = p;
    FLine += lines;
    token.Kind = TMibTokenKind::String;
    // p is one past the closing quote: for "ab" at start 0 it is 4, and 4 - 0 - 2 leaves the two
    // characters inside.
    token.Text = FText.substr(start + 1, p - start - 2);
    return token;
  }
  if (c == '\'') {
    const size_t close = FText.find('\'', FPos + 1);
    if (close == std::string_view::npos) {
      ++FPos;
      return Fail(start, token.Line, "quoted octets never end");
    }
    const char suffix = close + 1 < n ? FText[close + 1] : '\0';
    if (suffix != 'H' && suffix != 'h' && suffix != 'B' && suffix != 'b') {
      ++FPos;
      return Fail(start, token.Line, "quoted octets not followed by H or B");
    }
    for (size_t i = FPos; i < close; ++i) FLine += FText[i] == '\n';
    FPos = close + 2;
    token.Kind = suffix == 'H' || suffix == 'h' ? TMibTokenKind::HexString : TMibTokenKind::BinString;
    token.Text = FText.substr(start + 1, close - start - 1);
    return token;
  }
  if (c == ':' && FText.substr(FPos, 3) == "::=") {
    FPos += 3;
    token.Kind = TMibTokenKind::Assign;
    token.Text = FText.substr(start, 3);
    return token;
  }
  if (c == '.' && FPos + 1 < n && FText[FPos + 1] == '.') {
    FPos += 2;
    token.Kind = TMibTokenKind::Range;
    token.Text = FText.substr(start, 2);
    return token;
  }
  ++FPos;
  const auto octet = static_cast<unsigned char>(c);
  // Only printable ASCII becomes a Symbol; a UTF-8 letter outside a string gives one error for
  // each of its bytes.
  if (octet < 0x20 || octet >= 0x7F) return Fail(start, token.Line, "unexpected octet");
  token.Kind = TMibTokenKind::Symbol;
  token.Text = FText.substr(start, 1);
  return token;
}
