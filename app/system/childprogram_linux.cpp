/*
 * Starts a program with posix_spawn and follows it by its pid. The constructor prepares the input,
 * the error pipe and the environment; Poll then drains the pipe and asks whether the program has
 * ended. FEnded ties the methods together: Poll sets it on reaping the program, and from then on
 * neither Kill nor the destructor uses the pid.
 */
#include "app/system/childprogram.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "app/system/systemerror.h"

extern char** environ;

namespace {

constexpr size_t MaxErrorTail = 4096;

[[noreturn]] void Fail(const std::string& What, int Error) {
  throw std::runtime_error(What + ": " + SystemErrorText(Error));
}

// This program's environment without the names Start sets, then those.
std::vector<std::string> ChildEnvironment(const TProgramStart& Start) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    bool replaced = false;
    // The character after the name must be '=', so setting PATH replaces "PATH=/bin" but keeps
    // "PATHS=x".
    for (const auto& [name, value] : Start.Environment)
      replaced = replaced || (text.starts_with(name) && text.size() > name.size() && text[name.size()] == '=');
    if (!replaced) env.emplace_back(text);
  }
  for (const auto& [name, value] : Start.Environment) env.push_back(name + "=" + value);
  return env;
}

// Owns one descriptor, or none when it is negative, and closes it on destruction. The constructor
// of TChildProgram relies on this when it throws, since ~TChildProgram does not run then.
class TDescriptor {
 public:
  explicit TDescriptor(int Fd = -1) : FFd(Fd) {}
  ~TDescriptor() { Reset(); }
  TDescriptor(const TDescriptor&) = delete;
  TDescriptor& operator=(const TDescriptor&) = delete;
  int Get() const { return FFd; }
  void Reset(int Fd = -1) {
    if (FFd >= 0) close(FFd);
    FFd = Fd;
  }

 private:
  int FFd;
};

}  // namespace

struct TChildProgram::TSystem {
  pid_t Pid = -1;
  TDescriptor Error;  // the read end of standard error's pipe, non-blocking
};

TChildProgram::TChildProgram(const TProgramStart& Start) : FSystem(std::make_unique<TSystem>()) {
  if (Start.Argv.empty()) throw std::runtime_error("no program");
  // The input in a file of memory: the program reads it when it likes, and the start never waits.
  TDescriptor input(memfd_create("dovrane-action-input", MFD_CLOEXEC));
  if (input.Get() < 0) Fail("cannot hold the program's input", errno);
  for (size_t done = 0; done < Start.Input.size();) {
    const ssize_t n = write(input.Get(), Start.Input.data() + done, Start.Input.size() - done);
    if (n < 0 && errno != EINTR) Fail("cannot hold the program's input", errno);
    if (n > 0) done += static_cast<size_t>(n);
  }
  // The program's descriptor shares this file offset; left at the end, it would read an empty
  // input.
  if (lseek(input.Get(), 0, SEEK_SET) != 0) Fail("cannot hold the program's input", errno);
  int errorPipe[2];
  if (pipe2(errorPipe, O_CLOEXEC) != 0) Fail("cannot make a pipe", errno);
  FSystem->Error.Reset(errorPipe[0]);
  TDescriptor errorWrite(errorPipe[1]);
  // Lets Poll read until the pipe is empty without waiting. The write end has its own flags, so
  // the program's standard error still blocks.
  fcntl(errorPipe[0], F_SETFL, fcntl(errorPipe[0], F_GETFL) | O_NONBLOCK);

  // The actions run in the order added: closing from 3 up comes last, because the descriptors
  // copied to 0 and 2 are still needed before it.
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_adddup2(&files, input.Get(), 0);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&files, errorWrite.Get(), 2);
  // Nothing else of this program's (its sockets, its log) is the program's.
  posix_spawn_file_actions_addclosefrom_np(&files, 3);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // A blocked or ignored signal would stay so in the new program; it starts with none blocked and
  // all at their default action.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  // Group 0 means a new group numbered by the program's own pid, which Kill relies on.
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(
      &attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_USEVFORK);

  // The pointers borrow from Start.Argv and env, so env is complete before any are taken and both
  // outlive the spawn.
  std::vector<char*> argv, envp;
  for (const std::string& arg : Start.Argv) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const std::vector<std::string> env = ChildEnvironment(Start);
  for (const std::string& entry : env) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);
  const int result = posix_spawn(&FSystem->Pid, argv[0], &files, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attributes);
  // posix_spawn returns its error instead of setting errno.
  if (result != 0) Fail("cannot start " + Start.Argv[0], result);
}

TChildProgram::~TChildProgram() {
  if (!FEnded && FSystem->Pid > 0) {
    Kill();
    // Reaps the killed program, so that no zombie is left; a signal that interrupts the wait only
    // repeats it.
    int status = 0;
    while (waitpid(FSystem->Pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
}

// The end is reported once: later calls still collect error text but return nothing.
std::optional<TProgramEnd> TChildProgram::Poll() {
  const auto takeError = [this] {
    char buffer[4096];
    for (;;) {
      const ssize_t n = read(FSystem->Error.Get(), buffer, sizeof buffer);
      if (n <= 0) break;
      FErrorTail.append(buffer, static_cast<size_t>(n));
      // Keeps the newest octets: 4000 held and 500 read make 4500, so the first 404 go.
      if (FErrorTail.size() > MaxErrorTail) FErrorTail.erase(0, FErrorTail.size() - MaxErrorTail);
    }
  };
  takeError();
  if (FEnded) return std::nullopt;
  int status = 0;
  if (waitpid(FSystem->Pid, &status, WNOHANG) != FSystem->Pid) return std::nullopt;
  FEnded = true;
  takeError();  // what it wrote just before it ended
  // A program ended by SIGKILL gives {true, 9}, one that exits with 3 gives {false, 3}.
  if (WIFSIGNALED(status)) return TProgramEnd{true, WTERMSIG(status)};
  return TProgramEnd{false, WEXITSTATUS(status)};
}

void TChildProgram::Kill() {
  // The group is the program's own: its pid names it, and it is not reaped yet, so the number is
  // not another's.
  if (!FEnded) kill(-FSystem->Pid, SIGKILL);
}
