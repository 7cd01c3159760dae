// A display entry as the polling cycle builds it: its text, which of its TABs separate columns and
// which of its CR LF pairs end lines. A TAB, CR or LF inside text that a device sent belongs to
// its column, so that the log record can keep it inside its field instead of letting the device
// add fields or lines.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class TDisplayEntry {
 public:
  // Room for an entry of about this many octets, so that it is made in one allocation.
  void Reserve(size_t Octets) { FText.reserve(Octets); }
  // Adds text to the current column, whatever octets it holds.
  void Append(std::string_view Text) { FText += Text; }
  // Ends the current column with a TAB.
  void NextColumn();
  // Ends the current line with CR LF; every later line begins with a TAB before its first column.
  void NextLine();

  // The entry: lines joined by CR LF, with no CR LF after the last.
  const std::string& Text() const { return FText; }
  // Whether the octet at Position is a TAB that separates two columns.
  bool IsColumnBreak(size_t Position) const;
  // Whether the octet at Position is the CR of a CR LF that ends a line.
  bool IsLineBreak(size_t Position) const;

 private:
  std::string FText;
  std::vector<size_t> FColumnBreaks;  // ascending
  std::vector<size_t> FLineBreaks;    // ascending
};
