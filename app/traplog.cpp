#include "app/traplog.h"

#include <fcntl.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>

EInOutError::EInOutError(int ErrorCode, std::string Message)
    : FErrorCode(ErrorCode), FMessage(std::move(Message)) {}

TLogQueue::TLogQueue(std::initializer_list<std::string> Records) {
  for (const std::string& record : Records) push_back(record);
}

void TLogQueue::SetLimits(size_t MaxRecords, size_t MaxBytes) {
  FMaxRecords = MaxRecords;
  FMaxBytes = MaxBytes;
}

bool TLogQueue::push_back(std::string Record) {
  if (FRecords.size() >= FMaxRecords || Record.size() > FMaxBytes - std::min(FBytes, FMaxBytes)) {
    ++FNotKept;
    return false;
  }
  FBytes += Record.size();
  FRecords.push_back(std::move(Record));
  return true;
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

[[noreturn]] void RaiseIOError(int code, const std::string& what, const std::string& path) {
  throw EInOutError(code, what + " " + path + ": " + std::strerror(code));
}

// Creates the folders a new log file goes in (a state folder on the first write, or the folder
// that --log-file names), readable by the user alone: the log holds what devices sent.
void CreateFolders(const std::string& path) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return;  // the open reports why
  }
}

// Opens the log for appending; creates it only when it does not exist, so an existing file that
// refuses appending is reported instead of being replaced.
int OpenForAppend(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) {
    CreateFolders(path);
    fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) RaiseIOError(errno, "Cannot create", path);
  } else if (fd < 0) {
    RaiseIOError(errno, "Cannot open", path + " for appending");
  }
  return fd;
}

// Writes the queue in chunks of whole records; a record leaves the queue as soon as the bytes
// written reach its end. A write cut short is undone back to the end of the last whole record
// rather than resumed later where it stopped: a resumed record would stay torn for good if the
// program ended, or the file were renamed for rotation, before the disk had room again. The cut
// assumes this program is the file's only writer, as it is.
void WriteRecords(int fd, TLogQueue& queue, const std::string& path) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) RaiseIOError(errno, "Cannot write to", path);
  off_t whole = status.st_size;  // the file's size up to the last whole record
  const auto fail = [&](int code) {
    // Should the cut fail as well, the error that made it necessary is still the one to report.
    [[maybe_unused]] const int cut = ::ftruncate(fd, whole);
    RaiseIOError(code, "Cannot write to", path);
  };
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
      const ssize_t n = ::write(fd, chunk.data() + written, chunk.size() - written);
      if (n < 0) {
        if (errno == EINTR) continue;
        fail(errno);
      }
      if (n == 0) fail(EIO);
      written += static_cast<size_t>(n);
      while (records > 0 && written >= recordEnd) {
        whole += static_cast<off_t>(queue.front().size() + LineEnd.size());
        queue.pop_front();
        --records;
        if (records > 0) recordEnd += queue.front().size() + LineEnd.size();
      }
    }
  }
}

}  // namespace

std::string TrapLogPathIn(const std::string& Folder) {
  return Folder + (Folder.empty() || Folder.back() != '/' ? "/" : "") + "traps.log";
}

void TTrapLogFile::FlushLogQueue(TLogQueue& Queue) const {
  const int fd = OpenForAppend(FPath);
  try {
    WriteRecords(fd, Queue, FPath);
  } catch (...) {
    ::close(fd);
    throw;
  }
  if (::close(fd) != 0) RaiseIOError(errno, "Cannot close", FPath);
}

std::string ExecutableFolder() {
  char path[4096];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "./";
  const std::string exe(path, static_cast<size_t>(n));
  return exe.substr(0, exe.rfind('/') + 1);
}
