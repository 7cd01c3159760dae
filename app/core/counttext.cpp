/*
 * Joins a number and its noun, with an "s" for every count but 1, so zero gives "0 records".
 */
#include "app/core/counttext.h"

std::string CountText(uint64_t Count, const std::string& Thing) {
  return std::to_string(Count) + " " + Thing + (Count == 1 ? "" : "s");
}
