// Standard output, where the console prints the traps. A write that fails because nobody reads any
// more (the reader gone, the terminal hung up) ends the console; any other failure (a full disk, a
// file size limit) is told once, and what could not be written waits, up to a limit, for the next
// try, while the console goes on receiving and logging; once it is written again, that is told,
// with the entries that found the wait full.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "app/system/standardoutput.h"

class TStandardOutput {
 public:
  using TWrite = std::function<TOutputWrite(std::string_view Octets)>;
  // The most octets of entries kept waiting for a standard output that cannot be written.
  static constexpr size_t MaxWaiting = size_t{16} << 20;

  // Say tells a line on standard error; Write writes to standard output.
  explicit TStandardOutput(std::function<void(const std::string&)> Say, TWrite Write = WriteStandardOutput);

  // One entry, written at the next Flush; dropped and counted when the wait is full.
  void Write(const std::string& Entry);
  // Writes what waits.
  void Flush();
  // At the end: writes what waits, and tells how many entries could not be written, if any.
  void Finish();
  // A write failed because nobody reads: the console ends.
  bool NobodyReads() const { return FNobodyReads; }

 private:
  std::function<void(const std::string&)> FSay;
  TWrite FWrite;
  std::string FWaiting;             // octets not yet written
  std::deque<size_t> FEntryOctets;  // the octets of each entry in FWaiting, the first perhaps partly written
  uint64_t FDropped = 0;            // entries that found the wait full since it last emptied
  bool FFailing = false;            // the last write failed, and it was told
  bool FNobodyReads = false;
};
