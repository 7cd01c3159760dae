#include "app/core/traplog.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "app/system/appendfile.h"
#include "app/system/codepage1252.h"

TLogQueue::TLogQueue(std::initializer_list<std::string> Records) {
  for (const std::string& record : Records) Push(record);
}

void TLogQueue::SetLimits(size_t MaxRecords, size_t MaxBytes) {
  FMaxRecords = MaxRecords;
  FMaxBytes = MaxBytes;
}

TLogPush TLogQueue::Push(std::string Record) {
  if (Record.size() > FMaxBytes) return TLogPush::TooLarge;
  if (FRecords.size() >= FMaxRecords || Record.size() > FMaxBytes - std::min(FBytes, FMaxBytes)) {
    ++FNotKept;
    return TLogPush::QueueFull;
  }
  FBytes += Record.size();
  FRecords.push_back(std::move(Record));
  return TLogPush::Kept;
}

void TLogQueue::PopFront() {
  FBytes -= FRecords.front().size();
  FRecords.pop_front();
}

void TLogQueue::Clear() {
  FRecords.clear();
  FBytes = 0;
}

uint64_t TLogQueue::TakeNotKept() { return std::exchange(FNotKept, 0); }

namespace {

// Whether the log writes the octet as \xHH: the controls below 0x80 but TAB.
bool EscapedInLog(unsigned char Octet) { return Octet < 0x80 && ActsOnTerminal(Octet); }

bool IsUpperHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// Whether the record goes on, after a backslash the device sent, with what a reader would take
// that backslash to begin an escape with: the device text at Position is a backslash, an octet
// written as \xHH, or "x" and two upper-case hex digits (which are written as they are).
bool EscapeFollows(const TDisplayEntry& Entry, size_t Position) {
  const std::string& text = Entry.Text();
  if (Position >= text.size() || Entry.IsLineBreak(Position) || Entry.IsColumnBreak(Position)) return false;
  const auto octet = static_cast<unsigned char>(text[Position]);
  return octet == '\\' || EscapedInLog(octet) ||
         (octet == 'x' && Position + 2 < text.size() && IsUpperHexDigit(text[Position + 1]) &&
          IsUpperHexDigit(text[Position + 2]));
}

}  // namespace

std::string QuoteForLog(const TDisplayEntry& Entry) {
  const std::string& text = Entry.Text();
  std::string record = "\"";
  record.reserve(text.size() + 16);
  for (size_t i = 0; i < text.size(); ++i) {
    const auto octet = static_cast<unsigned char>(text[i]);
    // Nearly every octet is written as it is; only these few need a look at the entry's breaks.
    if (octet >= 0x20 && octet != 0x7F && octet != '"' && octet != '\\') {
      record += static_cast<char>(octet);
    } else if (octet == '\r' && Entry.IsLineBreak(i)) {
      ++i;  // the LF after the CR
    } else if (octet == '\t' && Entry.IsColumnBreak(i)) {
      if (record.back() == ' ') record.pop_back();
      record += "\",\"";
    } else if (octet == '"') {
      record += "\"\"";
    } else if (octet == '\\') {
      record += EscapeFollows(Entry, i + 1) ? "\\\\" : "\\";
    } else if (EscapedInLog(octet)) {
      AppendHexEscape(record, octet);
    } else {
      record += static_cast<char>(octet);  // TAB within a field
    }
  }
  record += '"';
  return record;
}

namespace {

constexpr size_t WriteChunk = 64 * 1024;
constexpr std::string_view LineEnd = "\r\n";  // after every record

// Writes the queue in chunks of whole records, Before ahead of the first; a record leaves the
// queue as soon as the bytes written reach its end. A write cut short is undone back to the end
// of the last whole record rather than resumed later where it stopped: a resumed record would
// stay torn for good if the program ended, or the file were renamed for rotation, before the disk
// had room again. The cut assumes this program is the file's only writer, as it is.
void WriteRecords(TAppendFile& file, TLogQueue& queue, std::string_view before) {
  uint64_t whole = file.Size();  // the file's size up to the last whole record
  std::string chunk;
  while (!queue.Empty()) {
    chunk.assign(before);
    size_t records = 0;
    while (records < queue.Count() &&
           (records == 0 || chunk.size() + queue[records].size() + LineEnd.size() <= WriteChunk)) {
      chunk += queue[records];
      chunk += LineEnd;
      ++records;
    }
    const uint64_t chunkStart = whole;
    size_t written = 0;
    size_t recordEnd = before.size() + queue.Front().size() + LineEnd.size();
    while (written < chunk.size()) {
      try {
        written += file.Write(chunk.data() + written, chunk.size() - written);
      } catch (...) {
        file.CutTo(whole);
        throw;
      }
      while (records > 0 && written >= recordEnd) {
        whole = chunkStart + recordEnd;
        queue.PopFront();
        before = {};
        --records;
        if (records > 0) recordEnd += queue.Front().size() + LineEnd.size();
      }
    }
  }
}

// Mends the end of the file as MendLogTail decides and tells of a torn record cut off; returns
// what goes before the first record. The end of a file that may be appended to but not read is
// left as it is; a fragment that cannot be cut off (a file that may only grow) stays, and the
// first record starts a line of its own.
std::string_view MendEnd(TAppendFile& file, const std::string& path, const TLogNotice& notice) {
  if (!file.Readable()) return {};
  const uint64_t size = file.Size();
  const TLogTailMend mend =
      MendLogTail(size, [&file](uint64_t offset, size_t length) { return file.ReadAt(offset, length); });
  if (mend.CutTo == size) return mend.Before;
  if (!file.CutTo(mend.CutTo)) return LineEnd;  // the fragment stays, on a line of its own
  const uint64_t removed = size - mend.CutTo;
  if (notice)
    notice(path + " ended in a torn record: its last " +
           (removed == 1 ? "octet was" : std::to_string(removed) + " octets were") + " removed");
  return mend.Before;
}

}  // namespace

TLogTailMend MendLogTail(uint64_t Size, const std::function<std::string(uint64_t Offset, size_t Length)>& ReadAt) {
  const TLogTailMend keep{Size, {}};
  // Nearly every open finds a whole record at the end, which the last two octets show.
  if (Size == 0 || ReadAt(Size - std::min<uint64_t>(Size, 2), 2) == LineEnd) return keep;
  const TLogTailMend newLine{Size, LineEnd};
  const uint64_t start = Size - std::min<uint64_t>(Size, MaxTornRecord + LineEnd.size());
  const std::string tail = ReadAt(start, static_cast<size_t>(Size - start));
  const size_t lastLineEnd = tail.rfind(LineEnd);
  if (lastLineEnd == std::string::npos && start > 0) return newLine;  // longer than any record
  const std::string_view fragment =
      lastLineEnd == std::string::npos ? std::string_view(tail) : std::string_view(tail).substr(lastLineEnd + 2);
  const bool lostItsLf = fragment.ends_with('\r');
  const std::string_view record = fragment.substr(0, fragment.size() - (lostItsLf ? 1 : 0));
  if (!record.starts_with('"') || record.find_first_of("\r\n") != std::string_view::npos ||
      fragment.size() > MaxTornRecord)
    return newLine;
  if (!lostItsLf) return {Size - fragment.size(), {}};
  // The CR follows only a record written whole, which ends in a double quote.
  return record.size() >= 2 && record.ends_with('"') ? TLogTailMend{Size, "\n"} : newLine;
}

void TTrapLogFile::FlushLogQueue(TLogQueue& Queue, const TLogNotice& Notice) const {
  TAppendFile file(FPath);
  const std::string_view before = MendEnd(file, FPath, Notice);
  WriteRecords(file, Queue, before);
  file.Close();
}
