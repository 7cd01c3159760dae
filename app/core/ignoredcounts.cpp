/*
 * Turns the counts per reason into a sum and a line of words. A reason's number is its index in
 * the array, so the enumerators, their texts here and ReasonCount must change together.
 */
#include "app/core/ignoredcounts.h"

const char* IgnoreReasonText(TIgnoreReason Reason) {
  switch (Reason) {
    case TIgnoreReason::Undecodable:
      return "not decodable";
    case TIgnoreReason::SecurityCheck:
      return "failed the security check";
    case TIgnoreReason::NotAccepted:
      return "not accepted";
    case TIgnoreReason::OtherEnterprise:
      return "of another enterprise";
    case TIgnoreReason::RepeatedInform:
      return "repeated inform";
  }
  // Reached only by a value that is none of the enumerators.
  return "";
}

uint64_t TIgnoredCounts::Total() const {
  uint64_t total = 0;
  for (const uint64_t count : FCounts) total += count;
  return total;
}

std::string TIgnoredCounts::ByReason() const {
  std::string text;
  for (size_t i = 0; i < ReasonCount; ++i) {
    if (FCounts[i] == 0) continue;
    if (!text.empty()) text += ", ";
    text += std::to_string(FCounts[i]) + " " + IgnoreReasonText(static_cast<TIgnoreReason>(i));
  }
  return text;
}
