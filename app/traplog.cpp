#include "app/traplog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

EInOutError::EInOutError(int ErrorCode, std::string Message)
    : FErrorCode(ErrorCode), FMessage(std::move(Message)) {}

std::string QuoteForLog(const std::string& Entry) {
  std::string record = "\"";
  record.reserve(Entry.size() + 16);
  for (const char c : Entry) {
    if (c == '\t') {
      if (!record.empty() && record.back() == ' ') record.pop_back();
      record += "\",\"";
    } else if (c != '\r' && c != '\n') {
      record += c;
    }
  }
  record += '"';
  return record;
}

namespace {

constexpr size_t WriteChunk = 64 * 1024;

[[noreturn]] void RaiseIOError(int code, const std::string& what, const std::string& path) {
  throw EInOutError(code, what + " " + path + ": " + std::strerror(code));
}

// Opens the log for appending; creates it only when it does not exist, so an existing file that
// refuses appending is reported instead of being replaced.
int OpenForAppend(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) {
    fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) RaiseIOError(errno, "Cannot create", path);
  } else if (fd < 0) {
    RaiseIOError(errno, "Cannot open", path + " for appending");
  }
  return fd;
}

// Writes the queue in chunks of whole records; a record leaves the queue as soon as the bytes
// written reach its end.
void WriteRecords(int fd, TLogQueue& queue, const std::string& path) {
  std::string chunk;
  while (!queue.empty()) {
    chunk.clear();
    size_t records = 0;
    while (records < queue.size() && (records == 0 || chunk.size() + queue[records].size() + 2 <= WriteChunk)) {
      chunk += queue[records];
      chunk += "\r\n";
      ++records;
    }
    size_t written = 0;
    size_t recordEnd = queue.front().size() + 2;
    while (written < chunk.size()) {
      const ssize_t n = ::write(fd, chunk.data() + written, chunk.size() - written);
      if (n < 0) {
        if (errno == EINTR) continue;
        RaiseIOError(errno, "Cannot write to", path);
      }
      if (n == 0) RaiseIOError(EIO, "Cannot write to", path);
      written += static_cast<size_t>(n);
      while (records > 0 && written >= recordEnd) {
        queue.pop_front();
        --records;
        if (records > 0) recordEnd += queue.front().size() + 2;
      }
    }
  }
}

}  // namespace

TTrapLogFile::TTrapLogFile(std::string Folder) : FPath(std::move(Folder)) {
  if (!FPath.empty() && FPath.back() != '/') FPath += '/';
  FPath += "traps.log";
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
