// A program an action starts: directly, never through a shell, with its standard input given
// whole and its standard error read for its last line; in a process group of its own (Linux) or a
// job object (Windows), so that ending it ends the children it started too.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct TProgramStart {
  std::vector<std::string> Argv;  // the program's absolute path, then its arguments (UTF-8)
  // Set in the program's environment, which is otherwise this program's own (UTF-8; no NUL).
  std::vector<std::pair<std::string, std::string>> Environment;
  std::string Input;  // its whole standard input; standard output goes nowhere
};

// How the program ended.
struct TProgramEnd {
  bool Signaled = false;  // Linux: ended by a signal, whose number Code is
  int64_t Code = 0;       // the exit status (Windows: the exit code)
};

class TChildProgram {
 public:
  // Starts the program; throws std::runtime_error with the system's reason when it cannot.
  explicit TChildProgram(const TProgramStart& Start);
  // Kills the program and its children while it runs.
  ~TChildProgram();
  TChildProgram(const TChildProgram&) = delete;
  TChildProgram& operator=(const TChildProgram&) = delete;

  // Takes what standard error holds now, without waiting, and tells how the program ended once
  // it has.
  std::optional<TProgramEnd> Poll();
  // Ends the program and every process it started that is still in its group or job.
  void Kill();
  // The last line the program wrote to standard error that had text (at most 200 octets of it,
  // the end kept), without its line end.
  std::string LastErrorLine() const;

 private:
  struct TSystem;
  std::unique_ptr<TSystem> FSystem;
  std::string FErrorTail;  // the end of what standard error gave
  bool FEnded = false;
};
