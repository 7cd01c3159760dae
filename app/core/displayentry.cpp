#include "app/core/displayentry.h"

#include <algorithm>

// An entry has a few lines and columns: their breaks take one allocation each.
void TDisplayEntry::NextColumn() {
  if (FColumnBreaks.empty()) FColumnBreaks.reserve(16);
  FColumnBreaks.push_back(FText.size());
  FText += '\t';
}

void TDisplayEntry::NextLine() {
  if (FLineBreaks.empty()) FLineBreaks.reserve(8);
  FLineBreaks.push_back(FText.size());
  FText += "\r\n";
  NextColumn();
}

bool TDisplayEntry::IsColumnBreak(size_t Position) const {
  return std::binary_search(FColumnBreaks.begin(), FColumnBreaks.end(), Position);
}

bool TDisplayEntry::IsLineBreak(size_t Position) const {
  return std::binary_search(FLineBreaks.begin(), FLineBreaks.end(), Position);
}
