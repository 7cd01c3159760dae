/*
 * Gathers entries in one string, with a queue of their sizes beside it, and writes them out on
 * Flush. A partial write shortens both together, so the number of entries still waiting stays
 * right for Finish. Once nobody reads, Write and Flush do nothing.
 */
#include "app/console/standardoutput.h"

#include <cstring>
#include <utility>

#include "app/core/counttext.h"

TStandardOutput::TStandardOutput(std::function<void(const std::string&)> Say, TWrite Write)
    : FSay(std::move(Say)), FWrite(std::move(Write)) {}

void TStandardOutput::Write(const std::string& Entry) {
  if (FNobodyReads) return;
  if (FWaiting.size() + Entry.size() > MaxWaiting) {
    ++FDropped;
    return;
  }
  FWaiting += Entry;
  FEntryOctets.push_back(Entry.size());
}

void TStandardOutput::Flush() {
  if (FNobodyReads || FWaiting.empty()) return;
  const TOutputWrite written = FWrite(FWaiting);
  FWaiting.erase(0, written.Written);
  // Takes the written octets off the entry sizes: with entries of 10 and 20 octets and 15 written,
  // the first goes and the second keeps 15.
  for (size_t left = written.Written; left > 0 && !FEntryOctets.empty();) {
    const size_t part = std::min(left, FEntryOctets.front());
    FEntryOctets.front() -= part;
    left -= part;
    if (FEntryOctets.front() == 0) FEntryOctets.pop_front();
  }
  if (written.NobodyReads) {
    FNobodyReads = true;
    FSay(std::string("standard output could not be written: ") + std::strerror(written.Error));
    return;
  }
  if (written.Error != 0) {
    if (!std::exchange(FFailing, true))
      FSay(std::string("standard output cannot be written: ") + std::strerror(written.Error) +
           "; the traps wait for it and are still logged");
    return;
  }
  if (!std::exchange(FFailing, false)) return;
  FSay("standard output is written again" +
       (FDropped == 0 ? std::string() : "; " + CountText(FDropped, "trap") + " could not be written to it meanwhile"));
  FDropped = 0;
}

void TStandardOutput::Finish() {
  Flush();
  // An entry written in part still has its size in the queue, so it counts as lost.
  const uint64_t lost = FDropped + FEntryOctets.size();
  if (lost > 0 && !FNobodyReads) FSay(CountText(lost, "trap") + " could not be written to standard output");
}
