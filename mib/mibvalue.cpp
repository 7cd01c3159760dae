/*
 * Turns a decoded SNMP value into display text. ShowMibValue chooses a path by the value's BER
 * tag, and the number and octet paths then use the syntax only if its base type fits that kind of
 * value. The parsers of hints, dates and object identifiers return nothing for input they cannot
 * read, and their callers fall back to a plainer form: decimal, the text itself or hex pairs. No
 * state is shared; the flag `labelled` tells ShowMibValue that a value takes no units.
 */
#include "mib/mibvalue.h"

#include <algorithm>

namespace {

// Lower case serves numbers and DISPLAY-HINT output, upper case the hex pairs of octets shown
// without a hint.
constexpr char HexDigits[] = "0123456789abcdef";
constexpr char UpperHexDigits[] = "0123456789ABCDEF";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The decoder's rule for octets that are not text: NUL or another C0 control but TAB, CR and LF.
bool IsText(std::string_view octets) {
  return std::none_of(octets.begin(), octets.end(), [](char octet) {
    // Where plain char is signed, octets from 0x80 up would compare below 0x20 and pass for
    // controls; the cast lets them count as text.
    const auto c = static_cast<unsigned char>(octet);
    return c < 0x20 && c != '\t' && c != '\r' && c != '\n';
  });
}

std::string HexPairs(std::string_view octets) {
  std::string text;
  text.reserve(octets.size() * 3);
  for (const char octet : octets) {
    const auto c = static_cast<unsigned char>(octet);
    if (!text.empty()) text += ':';
    text += UpperHexDigits[c >> 4];
    text += UpperHexDigits[c & 15];
  }
  return text;
}

// Empty octets count as text and give an empty string.
std::string DefaultOctets(std::string_view octets) { return IsText(octets) ? std::string(octets) : HexPairs(octets); }

// `n` in base 2, 8, 10 or 16.
std::string InBase(uint64_t n, unsigned base) {
  // The loop below would leave zero without a digit.
  if (n == 0) return "0";
  std::string digits;
  // Remainders come lowest digit first, hence the reversal afterwards.
  for (; n > 0; n /= base) digits += HexDigits[n % base];
  std::reverse(digits.begin(), digits.end());
  return digits;
}

// One octet-format specification of a DISPLAY-HINT. "*1x:/" parses to Repeat, Length 1, Format
// 'x', Separator ':' and Terminator '/'.
struct THintPart {
  bool Repeat = false;
  size_t Length = 0;
  char Format = 'a';
  char Separator = 0;  // 0: none
  char Terminator = 0;
};

// Splits a hint into its parts, or gives nothing if one is malformed. A returned list has at least
// one part, which ApplyOctetHint relies on when it takes size() - 1.
std::optional<std::vector<THintPart>> ParseOctetHint(std::string_view hint) {
  std::vector<THintPart> parts;
  size_t i = 0;
  const size_t n = hint.size();
  // A digit or '*' after the format letter starts the next part, so neither can be a separator or
  // terminator.
  const auto isMark = [&](size_t at) { return at < n && !IsDigit(hint[at]) && hint[at] != '*'; };
  while (i < n) {
    THintPart part;
    if (hint[i] == '*') {
      part.Repeat = true;
      ++i;
    }
    const size_t digits = i;
    for (; i < n && IsDigit(hint[i]); ++i) {
      part.Length = part.Length * 10 + static_cast<size_t>(hint[i] - '0');
      // A seventh digit is refused, which keeps Length at 999999 or less and the multiplication
      // far from overflow.
      if (i - digits >= 6) return std::nullopt;
    }
    // A part needs both a length and a format letter after it.
    if (i == digits || i >= n) return std::nullopt;
    part.Format = hint[i++];
    if (std::string_view("dxoat").find(part.Format) == std::string_view::npos) return std::nullopt;
    if (isMark(i)) {
      part.Separator = hint[i++];
      // Only a repeated part can have a terminator; without '*', a second mark is read as the
      // start of a new part and fails for want of a length.
      if (part.Repeat && isMark(i)) part.Terminator = hint[i++];
    }
    parts.push_back(part);
  }
  if (parts.empty()) return std::nullopt;
  return parts;
}

void AppendOctets(std::string& text, std::string_view chunk, char format) {
  if (format == 'a' || format == 't') {
    text += chunk;
    return;
  }
  if (format == 'x' || chunk.size() > 8) {
    // Hexadecimal keeps every octet's two digits; a number too long for 64 bits is shown so too.
    for (const char octet : chunk) {
      const auto c = static_cast<unsigned char>(octet);
      text += HexDigits[c >> 4];
      text += HexDigits[c & 15];
    }
    return;
  }
  uint64_t n = 0;
  // Octets are joined high octet first: 07 EA under 'd' becomes 0x07EA, shown as 2026. The limit
  // of eight octets above keeps bits from being shifted out.
  for (const char octet : chunk) n = n << 8 | static_cast<unsigned char>(octet);
  text += InBase(n, format == 'o' ? 8 : 10);
}

// The first entry with the number wins. The pointer refers into `named` and is valid only as long
// as that vector is unchanged.
const TMibNamedNumber* NamedOf(const std::vector<TMibNamedNumber>& named, int64_t number) {
  for (const TMibNamedNumber& entry : named)
    if (entry.Number == number) return &entry;
  return nullptr;
}

bool IsIntegerBase(TMibBaseType base) {
  return base == TMibBaseType::Integer || base == TMibBaseType::Unsigned32 || base == TMibBaseType::Counter32 ||
         base == TMibBaseType::Counter64 || base == TMibBaseType::TimeTicks;
}

bool IsOctetBase(TMibBaseType base) {
  return base == TMibBaseType::OctetString || base == TMibBaseType::Bits || base == TMibBaseType::Opaque;
}

// Sets `labelled` only when a label is found and otherwise leaves it alone, so the caller must
// start it as false.
std::string ShowNumber(int64_t number, const TMibSyntax* syntax, bool& labelled) {
  if (syntax && IsIntegerBase(syntax->Base)) {
    // A syntax with enumerations never reaches its DISPLAY-HINT: a number without a label is shown
    // in plain decimal.
    if (!syntax->Named.empty()) {
      if (const TMibNamedNumber* named = NamedOf(syntax->Named, number)) {
        labelled = true;
        return named->Name + "(" + std::to_string(number) + ")";
      }
    } else if (!syntax->DisplayHint.empty()) {
      if (std::optional<std::string> text = ApplyIntegerHint(syntax->DisplayHint, number)) return *text;
    }
  }
  return std::to_string(number);
}

std::string ShowOctets(std::string_view octets, const TMibSyntax* syntax) {
  if (syntax && IsOctetBase(syntax->Base)) {
    if (syntax->Base == TMibBaseType::Bits) return ShowBits(octets, syntax->Named);
    // The date form is tried before the type's own DISPLAY-HINT, which still applies when the
    // octets are not a valid date.
    if (syntax->TypeName == "DateAndTime")
      if (std::optional<std::string> text = DateAndTimeText(octets)) return *text;
    if (!syntax->DisplayHint.empty())
      if (std::optional<std::string> text = ApplyOctetHint(syntax->DisplayHint, octets)) return *text;
  }
  return DefaultOctets(octets);
}

}  // namespace

// Walks the parts and the octets together until the octets run out. With "*1x:/" and octets 02 AA
// BB 01 CC, the 02 asks for two rounds giving "aa:bb", then "/", then 01 asks for one giving "cc";
// the closing "/" is dropped, leaving "aa:bb/cc".
std::optional<std::string> ApplyOctetHint(std::string_view Hint, std::string_view Octets) {
  const std::optional<std::vector<THintPart>> parts = ParseOctetHint(Hint);
  if (!parts) return std::nullopt;
  std::string text;
  bool endsWithMark = false;
  size_t pos = 0;
  for (size_t index = 0; pos < Octets.size(); ++index) {
    const bool last = index >= parts->size() - 1;
    const THintPart& part = (*parts)[std::min(index, parts->size() - 1)];
    const size_t before = pos;
    size_t count = 1;
    // The repeat count is itself an octet of the value and is not shown. The outer loop's
    // condition guarantees that it exists; the inner loop stops early if fewer octets follow than
    // it promises.
    if (part.Repeat) count = static_cast<unsigned char>(Octets[pos++]);
    for (size_t k = 0; k < count && pos < Octets.size(); ++k) {
      const size_t take = std::min(part.Length, Octets.size() - pos);
      AppendOctets(text, Octets.substr(pos, take), part.Format);
      pos += take;
      endsWithMark = false;
      // The separator is left out where the terminator follows at once.
      if (part.Separator && !(part.Terminator && k + 1 == count)) {
        text += part.Separator;
        endsWithMark = true;
      }
      if (take == 0 && !part.Repeat) break;
    }
    if (part.Terminator) {
      text += part.Terminator;
      endsWithMark = true;
    }
    // The last part is used again for octets left over, but only while it takes some.
    if (last && pos == before) break;
  }
  // A mark is kept only between pieces of output: "1x:" on 00 1A 2B builds "00:1a:2b:" and loses
  // the last colon here.
  if (endsWithMark) text.pop_back();
  return text;
}

std::optional<std::string> ApplyIntegerHint(std::string_view Hint, int64_t Number) {
  if (Hint.empty()) return std::nullopt;
  const bool negative = Number < 0;
  // Negating in unsigned arithmetic also works for INT64_MIN, whose magnitude does not fit in
  // int64_t.
  const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(Number) : static_cast<uint64_t>(Number);
  const std::string sign = negative ? "-" : "";
  const char format = Hint[0];
  if (Hint.size() == 1) {
    switch (format) {
      case 'd':
        return std::to_string(Number);
      case 'x':
        return sign + InBase(magnitude, 16);
      case 'o':
        return sign + InBase(magnitude, 8);
      case 'b':
        return sign + InBase(magnitude, 2);
      default:
        return std::nullopt;
    }
  }
  // What remains is "d-" with one or two digits, so at most 99 decimal places.
  if (format != 'd' || Hint[1] != '-' || Hint.size() < 3 || Hint.size() > 4) return std::nullopt;
  size_t places = 0;
  for (const char c : Hint.substr(2)) {
    if (!IsDigit(c)) return std::nullopt;
    places = places * 10 + static_cast<size_t>(c - '0');
  }
  std::string digits = std::to_string(magnitude);
  if (places == 0) return sign + digits;
  // Zeros are added until one digit stands before the point: 5 under "d-2" becomes "005", then
  // "0.05". The sign is kept apart so that padding cannot land in front of it.
  if (digits.size() <= places) digits.insert(0, places + 1 - digits.size(), '0');
  digits.insert(digits.size() - places, 1, '.');
  return sign + digits;
}

std::optional<std::string> DateAndTimeText(std::string_view Octets) {
  if (Octets.size() != 8 && Octets.size() != 11) return std::nullopt;
  const auto o = [&](size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(Octets[i])); };
  // The year is two octets, high one first: 07 EA is 2026.
  const unsigned year = o(0) << 8 | o(1);
  // A seconds value of 60 is let through for a leap second. These limits also keep each number
  // within the two digits that `two` can write.
  if (o(2) < 1 || o(2) > 12 || o(3) < 1 || o(3) > 31 || o(4) > 23 || o(5) > 59 || o(6) > 60 || o(7) > 9)
    return std::nullopt;
  std::string text = std::to_string(year);
  if (text.size() < 4) text.insert(0, 4 - text.size(), '0');
  const auto two = [&text](char before, unsigned n) {
    text += before;
    text += static_cast<char>('0' + n / 10);
    text += static_cast<char>('0' + n % 10);
  };
  two('-', o(2));
  two('-', o(3));
  two('T', o(4));
  two(':', o(5));
  two(':', o(6));
  text += '.';
  text += static_cast<char>('0' + o(7));
  if (Octets.size() == 11) {
    if ((Octets[8] != '+' && Octets[8] != '-') || o(9) > 14 || o(10) > 59) return std::nullopt;
    two(Octets[8], o(9));
    two(':', o(10));
  }
  return text;
}

// Shows 0x05 as bits 5 and 7, and a set high bit in the second octet as bit 8. Named bits keep
// their number in brackets.
std::string ShowBits(std::string_view Octets, const std::vector<TMibNamedNumber>& Named) {
  std::string text;
  for (size_t i = 0; i < Octets.size(); ++i) {
    const auto octet = static_cast<unsigned char>(Octets[i]);
    for (int bit = 0; bit < 8; ++bit) {
      if (!(octet & (0x80 >> bit))) continue;
      const int64_t number = static_cast<int64_t>(i * 8) + bit;
      if (!text.empty()) text += ' ';
      const TMibNamedNumber* named = NamedOf(Named, number);
      text += named ? named->Name + "(" + std::to_string(number) + ")" : std::to_string(number);
    }
  }
  return text;
}

// Each octet gives seven bits, high group first, and a set top bit means that more follow. The
// content 88 37 reads as 8 * 128 + 55 = 1079, which splits into arcs 2 and 999.
std::optional<std::vector<uint32_t>> DecodeBerOid(std::string_view Content) {
  std::vector<uint32_t> arcs;
  uint64_t value = 0;
  bool inArc = false;
  for (const char octet : Content) {
    const auto c = static_cast<unsigned char>(octet);
    if (!inArc && c == 0x80) return std::nullopt;  // a sub-identifier padded with a leading zero
    value = value << 7 | (c & 0x7F);
    // The first sub-identifier holds two arcs, so it may reach 2 * 40 + 2^32 - 1.
    if (value > uint64_t{UINT32_MAX} + 80) return std::nullopt;
    inArc = c & 0x80;
    if (inArc) continue;
    if (arcs.empty()) {
      // The first sub-identifier is 40 * first arc + second arc. Second arcs stay below 40 under 0
      // and 1, so everything from 80 up belongs to 2: 43 gives 1.3.
      const uint64_t first = value < 40 ? 0 : value < 80 ? 1 : 2;
      arcs.push_back(static_cast<uint32_t>(first));
      value -= first * 40;
    }
    // The check inside an arc allows 80 too much for later arcs, so the exact 32-bit limit is
    // applied here, along with a cap of 128 arcs.
    if (value > UINT32_MAX || arcs.size() >= 128) return std::nullopt;
    arcs.push_back(static_cast<uint32_t>(value));
    value = 0;
  }
  // Content that ends in the middle of a sub-identifier, or is empty, is not an object identifier.
  if (inArc || arcs.empty()) return std::nullopt;
  return arcs;
}

std::string ShowMibValue(const TMibValue& Value, const TMibSyntax* Syntax, std::string_view Units) {
  std::string text;
  bool labelled = false;
  switch (Value.Tag) {
    case MibTag::Integer:
      text = ShowNumber(Value.Integer, Syntax, labelled);
      break;
    case MibTag::Counter32:
    case MibTag::Gauge32:
    case MibTag::TimeTicks:
    case MibTag::Counter64:
      // A Counter64 above INT64_MAX would turn negative as int64_t, so it is printed directly,
      // without label or hint.
      text = Value.Unsigned <= uint64_t{INT64_MAX} ? ShowNumber(static_cast<int64_t>(Value.Unsigned), Syntax, labelled)
                                                   : std::to_string(Value.Unsigned);
      break;
    case MibTag::OctetString:
      text = ShowOctets(Value.Octets, Syntax);
      // Bit names and numbers are not quantities, so BITS never take units, even when no bit has a
      // name.
      labelled = Syntax && Syntax->Base == TMibBaseType::Bits;
      break;
    case MibTag::IpAddress:
      if (Value.Octets.size() == 4) {
        for (size_t i = 0; i < 4; ++i) {
          if (i > 0) text += '.';
          text += std::to_string(static_cast<unsigned char>(Value.Octets[i]));
        }
      } else {
        text = HexPairs(Value.Octets);
      }
      break;
    case MibTag::ObjectIdentifier:
      if (const std::optional<std::vector<uint32_t>> arcs = DecodeBerOid(Value.Octets)) {
        for (const uint32_t arc : *arcs) {
          if (!text.empty()) text += '.';
          text += std::to_string(arc);
        }
      } else {
        text = HexPairs(Value.Octets);
      }
      labelled = true;
      break;
    case MibTag::Null:
      // This and the exception tags below return at once, so no units are added to them.
      return {};
    case MibTag::NoSuchObject:
      return "noSuchObject";
    case MibTag::NoSuchInstance:
      return "noSuchInstance";
    case MibTag::EndOfMibView:
      return "endOfMibView";
    default:
      // Opaque and tags without a case of their own are shown as hex pairs whatever the syntax,
      // and without units.
      return HexPairs(Value.Octets);
  }
  // Empty text gets no units, which would otherwise stand alone after a space.
  if (!labelled && !Units.empty() && !text.empty()) {
    text += ' ';
    text += Units;
  }
  return text;
}
