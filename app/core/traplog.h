// The trap log: the one-line record of a display entry and the file "traps.log".
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "app/core/displayentry.h"
#include "app/system/inouterror.h"

// What became of a record offered to the log queue.
enum class TLogPush {
  Kept,
  QueueFull,  // the queue holds its limit of records or bytes: not kept, counted by TakeNotKept
  TooLarge,   // larger than the byte limit on its own, so no wait would make room: not kept, not
              // counted by TakeNotKept, whose count is of records lost to a log that could not be written
};

// Log records waiting to be written, oldest first. While the log cannot be written they wait
// here, up to a limit in records and in bytes; records that find it full are not kept but
// counted, so a log that stays unwritable cannot take all memory.
class TLogQueue {
 public:
  static constexpr size_t DefaultMaxRecords = 1'000'000;
  static constexpr size_t DefaultMaxBytes = size_t{256} << 20;

  TLogQueue() = default;
  TLogQueue(std::initializer_list<std::string> Records);
  void SetLimits(size_t MaxRecords, size_t MaxBytes);

  // Adds Record at the end, unless the queue is full or Record alone exceeds the byte limit.
  TLogPush Push(std::string Record);
  const std::string& Front() const { return FRecords.front(); }
  const std::string& operator[](size_t Index) const { return FRecords[Index]; }
  void PopFront();
  void Clear();
  bool Empty() const { return FRecords.empty(); }
  size_t Count() const { return FRecords.size(); }
  bool operator==(const TLogQueue& Other) const { return FRecords == Other.FRecords; }

  // Records not kept since the last call because the queue was full.
  uint64_t TakeNotKept();

 private:
  std::deque<std::string> FRecords;
  size_t FBytes = 0;
  size_t FMaxRecords = DefaultMaxRecords;
  size_t FMaxBytes = DefaultMaxBytes;
  uint64_t FNotKept = 0;
};

// The record of one display entry: every column becomes one double-quoted field, the fields joined
// by commas, the entry's own line breaks dropped, one space before each column break removed. A
// double quote is doubled and a TAB inside a column stays in its field (RFC 4180), so whatever a
// device sends reads back as the same fields.
// No record holds a control octet but TAB, for `tail -f` to act on: the other C0 controls (a
// device's CR and LF included) and DEL are written as \xHH (two upper-case hex digits); octets
// from 0x80 up stay as they are, the log being code page 1252. A reader gets a field's octets
// back by this rule: "\\" is one backslash, "\xHH" is the octet HH, any other backslash is
// itself. So a device's backslash is written as "\\" only where it would otherwise be read as the
// start of one of those two (before a backslash, an escaped control, or "x" and two upper-case hex
// digits), and an entry with no such octets gives the same record as plain quoting.
std::string QuoteForLog(const TDisplayEntry& Entry);

// The longest fragment after a log's last line end that is taken for a record of ours torn by a
// crash. Far beyond any record (a datagram of at most 64 KiB gives a record of at most a few MiB,
// its octets escaped), yet bounded, so that a file of another writer that merely lacks a last line end is
// never cut by much, and finding the fragment never reads more than this.
inline constexpr uint64_t MaxTornRecord = uint64_t{16} << 20;

// How the end of an existing log is mended before records are appended to it.
struct TLogTailMend {
  uint64_t CutTo = 0;       // the length the file keeps; its size when nothing is cut
  std::string_view Before;  // written before the first record: "", "\n" or "\r\n"
  bool operator==(const TLogTailMend&) const = default;
};

// Decides the mend of a log of Size octets, reading what it needs through ReadAt(Offset, Length)
// (fewer octets only where the file ends). A file that is empty or ends in CR LF is kept as it
// is. Otherwise only a fragment after the last CR LF that can be nothing but a record of ours
// torn by a crash is cut off: one that begins with a double quote, holds no CR and no LF and is at
// most MaxTornRecord long. One that is that and then a CR is a whole record that lost only its
// LF: the LF is added. Any other end is another writer's, kept as it is: the first record gets a
// CR LF before it, so that it starts a line of its own.
TLogTailMend MendLogTail(uint64_t Size, const std::function<std::string(uint64_t Offset, size_t Length)>& ReadAt);

// A line for the user about the log file; the log file tells of a mend through it.
using TLogNotice = std::function<void(const std::string& Text)>;

// The log file, at a path the program chose (see logplace.h).
class TTrapLogFile {
 public:
  explicit TTrapLogFile(std::string Path) : FPath(std::move(Path)) {}
  const std::string& Path() const { return FPath; }

  // Appends every queued record followed by CR LF, removing each from the queue once it is
  // written. The file is created only when it does not exist, and so are the folders it is in,
  // for the user alone; an existing file that cannot be opened for appending is reported, never
  // re-created. The file is closed on every path.
  // The end of an existing file is first mended as MendLogTail decides, where the file can be read
  // and cut: a torn record cut off is told through Notice, with the number of octets removed.
  // Throws EInOutError; the records not written stay in the queue, and a record whose write was
  // cut short (disk full, file size limit) is taken out of the file again, so that the file ends
  // with a whole record and the next write-out writes it whole, once.
  void FlushLogQueue(TLogQueue& Queue, const TLogNotice& Notice = {}) const;

 private:
  std::string FPath;
};
