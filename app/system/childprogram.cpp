/*
 * Picks the last line with text out of the kept end of standard error: trailing blanks and line
 * ends go first, so "oops\r\n\n" gives "oops".
 */
#include "app/system/childprogram.h"

std::string TChildProgram::LastErrorLine() const {
  std::string_view tail = FErrorTail;
  const auto isEnd = [](char c) { return c == '\n' || c == '\r'; };
  while (!tail.empty() && (isEnd(tail.back()) || tail.back() == ' ' || tail.back() == '\t')) tail.remove_suffix(1);
  const size_t start = tail.find_last_of("\r\n");
  if (start != std::string_view::npos) tail.remove_prefix(start + 1);
  if (tail.size() > 200) tail.remove_prefix(tail.size() - 200);
  return std::string(tail);
}
