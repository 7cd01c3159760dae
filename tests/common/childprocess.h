// Other programs started by tests: by PID only, output to files, every wait with a deadline.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/eventwait.h"

class TChildProcess {
 public:
  // Starts argv[0] (a path) with exactly this environment; standard output and error go to the
  // files named (created or emptied), standard input is /dev/null. The program starts with no
  // signal blocked, and SIGPIPE and SIGXFSZ at their default action: if it ignores either, it
  // does so by itself.
  TChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                const std::string& stdoutPath, const std::string& stderrPath)
      : TChildProcess(argv, env, -1, stdoutPath, stderrPath) {}
  // As above, with standard output going to StdoutDescriptor (the write end of a pipe, say).
  TChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env, int StdoutDescriptor,
                const std::string& stderrPath)
      : TChildProcess(argv, env, StdoutDescriptor, "", stderrPath) {}
  ~TChildProcess() {
    if (FPid > 0 && !FStatus) {
      kill(FPid, SIGKILL);
      int status = 0;
      waitpid(FPid, &status, 0);
    }
  }
  TChildProcess(const TChildProcess&) = delete;
  TChildProcess& operator=(const TChildProcess&) = delete;

  pid_t Pid() const { return FPid; }

  void Signal(int sig) const {
    if (!FStatus) kill(FPid, sig);
  }

  // The wait status once the program has ended, or nothing when it is still running at the deadline.
  std::optional<int> Wait(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!FStatus) {
      int status = 0;
      const pid_t done = waitpid(FPid, &status, WNOHANG);
      if (done == FPid) {
        FStatus = status;
      } else if (std::chrono::steady_clock::now() >= deadline) {
        break;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
    return FStatus;
  }

 private:
  TChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env, int stdoutDescriptor,
                const std::string& stdoutPath, const std::string& stderrPath) {
    std::vector<char*> cargv, cenv;
    for (const auto& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
    for (const auto& e : env) cenv.push_back(const_cast<char*>(e.c_str()));
    cargv.push_back(nullptr);
    cenv.push_back(nullptr);
    FPid = fork();
    if (FPid < 0) throw std::runtime_error("fork failed");
    if (FPid == 0) {
      const int in = open("/dev/null", O_RDONLY);
      const int out =
          stdoutDescriptor >= 0 ? stdoutDescriptor : open(stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int err = open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (in < 0 || out < 0 || err < 0) _exit(126);
      dup2(in, 0);
      dup2(out, 1);
      dup2(err, 2);
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      struct sigaction byDefault {};
      byDefault.sa_handler = SIG_DFL;
      for (const int sig : {SIGPIPE, SIGXFSZ}) sigaction(sig, &byDefault, nullptr);
      execve(cargv[0], cargv.data(), cenv.data());
      _exit(127);
    }
  }

  pid_t FPid = -1;
  std::optional<int> FStatus;
};
