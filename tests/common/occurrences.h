// How often a text holds another, counted without overlap.
#pragma once

#include <cstddef>
#include <string>

inline size_t Occurrences(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++count;
  return count;
}
