#include "app/console/terminaltext.h"

#include "app/system/codepage1252.h"

namespace {

// One line in UTF-8: its characters (read as UTF-8 where it is UTF-8 text, else every octet as code
// page 1252), those a terminal would act on written as the escapes of their octets.
void AppendLine(std::string& out, std::string_view line) {
  const bool utf8 = IsUtf8Text(line);
  for (size_t i = 0; i < line.size();) {
    const auto c = static_cast<unsigned char>(line[i]);
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);  // printable ASCII, nearly every octet: the same in UTF-8
      ++i;
      continue;
    }
    const size_t start = i;
    const char32_t character = utf8 ? DecodeUtf8(line, i) : Cp1252ToUnicode(line[i++]);
    if (character < 0x10000 && ActsOnTerminal(static_cast<char16_t>(character))) {
      for (size_t k = start; k < i; ++k) AppendHexEscape(out, static_cast<unsigned char>(line[k]));
    } else if (utf8) {
      out.append(line, start, i - start);
    } else {
      AppendUtf8(out, character);
    }
  }
}

// Text for a terminal, each line as AppendLine writes it; a CR LF pair, which ends a line, becomes
// LF when LineBreaks are kept, and is a line's lone CR and LF otherwise.
void AppendForTerminal(std::string& out, std::string_view text, bool LineBreaks) {
  if (!LineBreaks) return AppendLine(out, text);
  for (size_t start = 0;;) {
    const size_t end = text.find("\r\n", start);
    AppendLine(out, text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return;
    out += '\n';
    start = end + 2;
  }
}

}  // namespace

std::string ForTerminal(std::string_view Line) {
  std::string out;
  AppendForTerminal(out, Line, false);
  return out;
}

std::string FormatEntryForConsole(const std::string& Entry) {
  std::string out;
  out.reserve(Entry.size() + 8);
  AppendForTerminal(out, Entry, true);
  out += "\n\n";
  return out;
}
