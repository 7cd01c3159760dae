#include "app/core/displayentry.h"

#include <algorithm>

void TDisplayEntry::NextColumn() {
  FColumnBreaks.push_back(FText.size());
  FText += '\t';
}

void TDisplayEntry::NextLine() {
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
