#include "app/console/terminaltext.h"

#include "app/system/codepage1252.h"

namespace {

// Text in UTF-8, every octet taken as code page 1252, those a terminal would act on escaped; a CR
// LF pair becomes LF when LineBreaks are kept.
void AppendForTerminal(std::string& out, std::string_view text, bool LineBreaks) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);  // printable ASCII, nearly every octet: the same in UTF-8
    } else if (LineBreaks && c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out += '\n';
      ++i;
    } else if (const char16_t character = Cp1252ToUnicode(c); ActsOnTerminal(character)) {
      AppendHexEscape(out, c);
    } else {
      AppendUtf8(out, character);
    }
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
