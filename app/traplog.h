// The trap log: the one-line record of a display entry and the file "traps.log".
#pragma once

#include <deque>
#include <exception>
#include <string>

// Log records waiting to be written, oldest first.
using TLogQueue = std::deque<std::string>;

// An I/O failure of the log file: the OS error code and a message naming the path and the
// reason, e.g. "Cannot open /opt/dovrane/traps.log for appending: Permission denied".
class EInOutError : public std::exception {
 public:
  EInOutError(int ErrorCode, std::string Message);
  const char* what() const noexcept override { return FMessage.c_str(); }
  int ErrorCode() const { return FErrorCode; }
  const std::string& Message() const { return FMessage; }

 private:
  int FErrorCode;
  std::string FMessage;
};

// The record of one display entry: every TAB-separated column becomes one double-quoted field,
// the fields joined by commas, CR and LF dropped, one space before each TAB removed.
std::string QuoteForLog(const std::string& Entry);

// The file "traps.log" in one folder (the program gives the executable's folder).
class TTrapLogFile {
 public:
  explicit TTrapLogFile(std::string Folder);
  // Folder + "/traps.log" (one separator).
  const std::string& Path() const { return FPath; }

  // Appends every queued record followed by CR LF, removing each from the queue once it is
  // written. The file is created only when it does not exist; an existing file that cannot be
  // opened for appending is reported, never re-created. The file is closed on every path.
  // Throws EInOutError; the records not written stay in the queue.
  void FlushLogQueue(TLogQueue& Queue) const;

 private:
  std::string FPath;
};

// The folder of the running executable (from /proc/self/exe), ending with "/".
std::string ExecutableFolder();
