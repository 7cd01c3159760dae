#include "app/traplog.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "app/appendfile.h"
#include "app/executable.h"

EInOutError::EInOutError(int ErrorCode, std::string Message)
    : FErrorCode(ErrorCode), FMessage(std::move(Message)) {}

TLogQueue::TLogQueue(std::initializer_list<std::string> Records) {
  for (const std::string& record : Records) push_back(record);
}

void TLogQueue::SetLimits(size_t MaxRecords, size_t MaxBytes) {
  FMaxRecords = MaxRecords;
  FMaxBytes = MaxBytes;
}

TLogPush TLogQueue::push_back(std::string Record) {
  if (Record.size() > FMaxBytes) return TLogPush::TooLarge;
  if (FRecords.size() >= FMaxRecords || Record.size() > FMaxBytes - std::min(FBytes, FMaxBytes)) {
    ++FNotKept;
    return TLogPush::QueueFull;
  }
  FBytes += Record.size();
  FRecords.push_back(std::move(Record));
  return TLogPush::Kept;
}

void TLogQueue::pop_front() {
  FBytes -= FRecords.front().size();
  FRecords.pop_front();
}

void TLogQueue::clear() {
  FRecords.clear();
  FBytes = 0;
}

uint64_t TLogQueue::TakeNotKept() { return std::exchange(FNotKept, 0); }

std::string QuoteForLog(const TDisplayEntry& Entry) {
  const std::string& text = Entry.Text();
  std::string record = "\"";
  record.reserve(text.size() + 16);
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\t' && Entry.IsColumnBreak(i)) {
      if (record.back() == ' ') record.pop_back();
      record += "\",\"";
    } else if (c == '"') {
      record += "\"\"";
    } else if (c != '\r' && c != '\n') {
      record += c;
    }
  }
  record += '"';
  return record;
}

namespace {

constexpr size_t WriteChunk = 64 * 1024;
constexpr std::string_view LineEnd = "\r\n";  // after every record

// Writes the queue in chunks of whole records; a record leaves the queue as soon as the bytes
// written reach its end. A write cut short is undone back to the end of the last whole record
// rather than resumed later where it stopped: a resumed record would stay torn for good if the
// program ended, or the file were renamed for rotation, before the disk had room again. The cut
// assumes this program is the file's only writer, as it is.
void WriteRecords(TAppendFile& file, TLogQueue& queue) {
  uint64_t whole = file.Size();  // the file's size up to the last whole record
  std::string chunk;
  while (!queue.empty()) {
    chunk.clear();
    size_t records = 0;
    while (records < queue.size() && (records == 0 || chunk.size() + queue[records].size() + LineEnd.size() <= WriteChunk)) {
      chunk += queue[records];
      chunk += LineEnd;
      ++records;
    }
    size_t written = 0;
    size_t recordEnd = queue.front().size() + LineEnd.size();
    while (written < chunk.size()) {
      try {
        written += file.Write(chunk.data() + written, chunk.size() - written);
      } catch (...) {
        file.CutTo(whole);
        throw;
      }
      while (records > 0 && written >= recordEnd) {
        whole += queue.front().size() + LineEnd.size();
        queue.pop_front();
        --records;
        if (records > 0) recordEnd += queue.front().size() + LineEnd.size();
      }
    }
  }
}

}  // namespace

std::string TrapLogPathIn(const std::string& Folder) { return PathIn(Folder, "traps.log"); }

void TTrapLogFile::FlushLogQueue(TLogQueue& Queue) const {
  TAppendFile file(FPath);
  WriteRecords(file, Queue);
  file.Close();
}
